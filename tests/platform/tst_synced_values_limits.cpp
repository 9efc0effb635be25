// The synced-values file under limits the system sets: a file-size limit
// (`ulimit -f`) and a read-only file system. Each case runs in a child process
// (this test program started again) that sets the limit on itself and says
// what the store answered.

#include "platform/linux/FileSizeSignal.h"
#include "platform/linux/JsonFileKeyValueStore.h"
#include "platform/testing/CapturedOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

using corvane::platform::linux_impl::JsonFileKeyValueStore;
using corvane::platform::testing::CapturedOutput;

namespace {

/// Writes one value in the child and prints the outcome: "saved", or
/// "failed: <reason>" and the lines the store printed.
int writeAndSay(const QString& path) {
    auto output = std::make_shared<CapturedOutput>();
    JsonFileKeyValueStore store(path, output);
    QString error;
    if (store.setString(QStringLiteral("searchCommands"), QString(8192, u'a'), &error))
        std::cout << "saved" << std::endl;
    else
        std::cout << "failed: " << error.toStdString() << std::endl;
    for (const QString& line : output->errorLines())
        std::cout << "error line: " << line.toStdString() << std::endl;
    return 0;
}

/// "--under-size-limit <ignore|default> <path>": a 4 KiB file-size limit,
/// with SIGXFSZ ignored as the program does, or left as the system sets it.
int runUnderSizeLimit(const QString& signal, const QString& path) {
    if (signal == u"ignore")
        corvane::platform::linux_impl::ignoreFileSizeSignal();
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 4096;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        qFatal("setrlimit failed");
    return writeAndSay(path);
}

/// "--on-read-only <folder>": a private mount namespace in which `folder` is
/// a tmpfs holding the store's private folder, remounted read-only.
int runOnReadOnly(const QString& folder) {
    const QByteArray where = QFile::encodeName(folder);
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr))
        qFatal("no private mount namespace: %s", std::strerror(errno));
    if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=1m") != 0)
        qFatal("cannot mount a tmpfs: %s", std::strerror(errno));
    const QString data = QDir(folder).filePath(QStringLiteral("Corvane"));
    if (!QDir().mkpath(data) ||
        !QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner))
        qFatal("cannot make the data folder");
    if (::mount(nullptr, where.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        qFatal("cannot remount read-only: %s", std::strerror(errno));
    return writeAndSay(QDir(data).filePath(QStringLiteral("synced-values.json")));
}

QByteArray runChild(const QStringList& arguments, QProcess::ExitStatus* status = nullptr) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(60000))
        return "<the child did not finish>";
    if (status)
        *status = child.exitStatus();
    return child.readAll();
}

} // namespace

class SyncedValuesLimitsTest : public QObject {
    Q_OBJECT
private slots:
    // By default a write past the limit kills the process with SIGXFSZ before
    // anything is printed; with the signal ignored it fails like a full disk.
    void aFileSizeLimitMakesTheWriteFailNotTheProgram() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("synced-values.json"));
        QProcess::ExitStatus status = QProcess::CrashExit;
        const QByteArray said = runChild(
            {QStringLiteral("--under-size-limit"), QStringLiteral("ignore"), path}, &status);
        QVERIFY2(status == QProcess::NormalExit, said);
        QVERIFY2(said.startsWith("failed: File too large\n"), said);
        QVERIFY2(said.contains("error line: saveSyncedValues() "), said);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

        // What the program guards against.
        runChild({QStringLiteral("--under-size-limit"), QStringLiteral("default"), path}, &status);
        QCOMPARE(status, QProcess::CrashExit);
    }

    void aReadOnlyFileSystemIsNamed() {
        QTemporaryDir folder;
        const QByteArray said = runChild({QStringLiteral("--on-read-only"), folder.path()});
        QVERIFY2(said.startsWith("failed: "), said);
        QVERIFY2(said.toLower().contains("read-only file system"), said);
        QVERIFY2(!said.contains("cannot be made private"), said);
    }
};

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--under-size-limit") == 0)
        return runUnderSizeLimit(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 3 && qstrcmp(argv[1], "--on-read-only") == 0)
        return runOnReadOnly(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    SyncedValuesLimitsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_synced_values_limits.moc"
