// A full disk, simulated without a mount: a child process lowers its own
// file-size limit (RLIMIT_FSIZE) and ignores SIGXFSZ as the program does, so every write past
// the limit fails with EFBIG the way a write to a full disk fails with ENOSPC.
// The child makes one change under the limit, reports, then lifts the limit
// when the test says so and makes a second change: the first write must leave
// the previous file byte for byte as it was and be printed once, and the
// second must write both changes (the first one was kept in memory).

#include "model/CommandFile.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "platform/linux/FileSizeSignal.h"
#include "platform/linux/JsonFileKeyValueStore.h"
#include "platform/linux/PlistDefaultsStorage.h"
#include "platform/linux/XdgAutostart.h"
#include "platform/testing/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <sys/resource.h>

using namespace corvane;
using corvane::platform::testing::CapturedOutput;
using corvane::platform::testing::TestEnvironment;

namespace {

/// Far below what the first change writes, far above nothing.
constexpr rlim_t kFileSizeLimit = 1024;

/// Small enough that a buffered writer keeps it all until it closes the file.
QString firstChange() {
    return QString(3000, u'a');
}

QString secondChange() {
    return QStringLiteral("second");
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void setFileSizeLimit(rlim_t limit) {
    rlimit current{};
    ::getrlimit(RLIMIT_FSIZE, &current);
    current.rlim_cur = limit;
    if (::setrlimit(RLIMIT_FSIZE, &current) != 0)
        qFatal("setrlimit failed");
}

/// One way the program writes a file, run in the child.
class Scenario {
public:
    virtual ~Scenario() = default;
    /// Makes a change that saves; whether the program said the save succeeded.
    virtual bool change(const QString& value) = 0;
};

class SyncedValues final : public Scenario {
public:
    SyncedValues(const QString& path, std::shared_ptr<CapturedOutput> output)
        : store_(path, std::move(output)) {}
    bool change(const QString& value) override {
        const QString key = value == firstChange() ? QStringLiteral("searchCommands")
                                                   : QStringLiteral("AppleScriptCommands");
        return store_.setString(key, value);
    }

private:
    platform::linux_impl::JsonFileKeyValueStore store_;
};

class Preferences final : public Scenario {
public:
    Preferences(const QString& path, std::shared_ptr<CapturedOutput> output)
        : defaults_(std::make_unique<platform::linux_impl::PlistDefaultsStorage>(
              path, std::move(output))) {}
    /// The change is kept in memory either way; saved only when no save problem remains.
    bool change(const QString& value) override {
        const QString key = value == firstChange() ? QStringLiteral("usage") : QStringLiteral("b");
        return defaults_.setValue(key, value) && defaults_.lastSaveProblem().isEmpty();
    }

private:
    platform::UserDefaults defaults_;
};

class Export final : public Scenario {
public:
    explicit Export(QString path)
        : path_(std::move(path)) {}
    bool change(const QString& value) override {
        QString error;
        const bool written = CommandFile::writeText(path_, value, &error);
        std::cout << "error: " << error.toStdString() << std::endl;
        return written;
    }

private:
    QString path_;
};

class Autostart final : public Scenario {
public:
    explicit Autostart(const QString& path)
        : path_(path) {}
    bool change(const QString& executable) override {
        const QFileInfo entry(path_);
        platform::linux_impl::XdgAutostart autostart(entry.path(), executable, {},
                                                     entry.fileName());
        const std::optional<QString> failure = autostart.setEnabled(true);
        if (failure)
            std::cout << "error: " << failure->toStdString() << std::endl;
        return !failure;
    }

private:
    QString path_;
};

/// The child's side: argv is "--write-under-limit <scenario> <path>".
int runChild(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString kind = QString::fromLocal8Bit(argv[2]);
    const QString path = QString::fromLocal8Bit(argv[3]);
    TestEnvironment environment;
    std::unique_ptr<Scenario> scenario;
    if (kind == u"synced")
        scenario = std::make_unique<SyncedValues>(path, environment.output);
    else if (kind == u"preferences")
        scenario = std::make_unique<Preferences>(path, environment.output);
    else if (kind == u"export")
        scenario = std::make_unique<Export>(path);
    else
        scenario = std::make_unique<Autostart>(path);

    platform::linux_impl::ignoreFileSizeSignal();
    setFileSizeLimit(kFileSizeLimit);
    const bool first = scenario->change(firstChange());
    std::cout << "first: " << (first ? "saved" : "failed") << '\n';
    for (const QString& line : environment.output->lines())
        std::cout << "printed: " << line.toStdString() << '\n';
    std::cout << "limited" << std::endl;

    std::string go;
    std::getline(std::cin, go);
    setFileSizeLimit(RLIM_INFINITY);
    environment.output->clear();
    const bool second = scenario->change(secondChange());
    std::cout << "second: " << (second ? "saved" : "failed") << std::endl;
    return 0;
}

/// What the child said before "limited".
struct ChildReport {
    QByteArrayList lines;
    qsizetype printed() const {
        qsizetype count = 0;
        for (const QByteArray& line : lines)
            count += line.startsWith("printed: ");
        return count;
    }
};

} // namespace

class FullDiskWritesTest : public QObject {
    Q_OBJECT
private slots:
    void aFailedWriteKeepsThePreviousFileAndTheNextChangeWritesAgain_data() {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("previous");
        QTest::addColumn<QByteArrayList>("afterRetry"); // texts the rewritten file holds

        const QByteArray values = QJsonDocument(QJsonObject{{"searchCommands", "[]"}}).toJson();
        QTest::newRow("synced values")
            << "synced"
            << "synced-values.json" << values << QByteArrayList{QByteArray(3000, 'a'), "second"};
        const QByteArray plist = *platform::PropertyList::toXml(
            QVariantMap{{QStringLiteral("usage"), QStringLiteral("kept")}});
        QTest::newRow("preferences")
            << "preferences"
            << "defaults.plist" << plist << QByteArrayList{QByteArray(3000, 'a'), "second"};
        QTest::newRow("command export")
            << "export"
            << "search-commands.json" << QByteArray("[{\"name\":\"Old\"}]")
            << QByteArrayList{"second"};
        QTest::newRow("autostart entry")
            << "autostart"
            << "corvane.desktop" << QByteArray("[Desktop Entry]\nExec=old\n")
            << QByteArrayList{"Exec=second"};
    }
    void aFailedWriteKeepsThePreviousFileAndTheNextChangeWritesAgain() {
        QFETCH(QString, scenario);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, previous);
        QFETCH(QByteArrayList, afterRetry);

        QTemporaryDir folder;
        const QString path = folder.filePath(fileName);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(previous) == previous.size());
        }

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--write-under-limit"), scenario, path});
        QVERIFY(child.waitForStarted());
        ChildReport report;
        while (!report.lines.contains("limited")) {
            if (!child.canReadLine())
                QVERIFY2(child.waitForReadyRead(60000), "the child stopped answering");
            else
                report.lines.append(child.readLine().trimmed());
        }
        const QByteArray said = report.lines.join('\n');
        // Every writer says the write failed; the stores keep the change in memory.
        const bool keptInMemory = scenario == u"synced" || scenario == u"preferences";
        QVERIFY2(report.lines.contains("first: failed"), said);
        QCOMPARE(contents(path), previous);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{fileName}); // no temporary file left behind
        if (keptInMemory) {
            QVERIFY2(report.printed() == 1, said);
            QVERIFY2(said.contains("File too large"), said);
        }
        if (scenario == u"export")
            QVERIFY2(said.contains("error: The file “search-commands.json” couldn’t be saved: "
                                   "File too large"),
                     said);

        child.write("go\n");
        QVERIFY(child.waitForFinished(60000));
        const QByteArray rest = child.readAll();
        QVERIFY2(child.exitCode() == 0 && rest.contains("second: saved"), rest);
        const QByteArray now = contents(path);
        for (const QByteArray& text : afterRetry)
            QVERIFY2(now.contains(text), now.left(200));
    }
};

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--write-under-limit") == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    FullDiskWritesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_full_disk_writes.moc"
