// The program's own folders may be the user's links to folders of theirs (a
// dotfile manager links the configuration folder into the user's dotfiles, a
// sync folder holds the data folder): the real stores save through such a
// link, and the folder it leads to is closed to others. A link to another
// user's folder, one that leads nowhere or one to a file is refused: the
// stores neither read nor write there, and say the true reason in their line
// and where the user acted (the save problem the settings window shows).

#include "fixtures/TestHelpers.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "platform/linux/JsonFileKeyValueStore.h"
#include "platform/linux/PlistDefaultsStorage.h"
#include "platform/testing/CapturedOutput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using corvane::platform::Paths;
using corvane::platform::UserDefaults;
using corvane::platform::linux_impl::JsonFileKeyValueStore;
using corvane::platform::linux_impl::PlistDefaultsStorage;
using corvane::platform::testing::CapturedOutput;
using corvane::testing::fileContents;
using corvane::testing::modeOf;
using corvane::testing::writeFile;

namespace {

/// The user nobody, whose folder a test makes with root's right to give it away.
constexpr uid_t kAnotherUser = 65534;

/// A folder of the test's, laid out under a temporary root: the three XDG
/// homes, and "target", where a link at "<home>/Corvane" may lead.
struct Layout {
    QTemporaryDir root;
    QString home(const QString& which) const { return root.filePath(which); }
    QString own(const QString& which) const { return home(which) + QStringLiteral("/Corvane"); }
    QString target() const { return root.filePath(QStringLiteral("target")); }
    Paths paths() const {
        return Paths(Paths::Roots{root.path(),
                                  home(QStringLiteral("data")),
                                  home(QStringLiteral("cache")),
                                  home(QStringLiteral("config")),
                                  {},
                                  {}});
    }
};

bool makeLink(const QString& at, const QString& to) {
    return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()) == 0;
}

bool makeFolder(const QString& path, mode_t mode) {
    return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

class LinkedFoldersTest : public QObject {
    Q_OBJECT

private slots:
    // Each of the three folders as the user's link to a folder of theirs,
    // private already or open to others: the real store saves there and the
    // folder ends private.
    void theUsersLinkIsSavedThroughAndMadePrivate_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("targetMode");
        for (const char* which : {"config", "data", "cache"})
            for (const int mode : {0700, 0755})
                QTest::addRow("%s to a folder of mode %o", which, mode)
                    << QString::fromLatin1(which) << mode;
    }

    void theUsersLinkIsSavedThroughAndMadePrivate() {
        QFETCH(QString, which);
        QFETCH(int, targetMode);
        Layout layout;
        QVERIFY(layout.root.isValid());
        QVERIFY(QDir().mkpath(layout.home(which)));
        QVERIFY(makeFolder(layout.target(), mode_t(targetMode)));
        QVERIFY(makeLink(layout.own(which), layout.target()));
        const Paths paths = layout.paths();
        auto output = std::make_shared<CapturedOutput>();

        QString saved;
        if (which == u"config") {
            UserDefaults defaults(std::make_unique<PlistDefaultsStorage>(
                PlistDefaultsStorage::defaultFilePath(paths), output));
            QVERIFY(defaults.setValue(QStringLiteral("showMenuItems"), false));
            QCOMPARE(defaults.lastSaveProblem(), QString());
            saved = QStringLiteral("defaults.plist");
        } else if (which == u"data") {
            JsonFileKeyValueStore store(JsonFileKeyValueStore::defaultFilePath(paths), output);
            QString failure;
            QVERIFY2(
                store.setString(QStringLiteral("searchCommands"), QStringLiteral("[]"), &failure),
                qPrintable(failure));
            store.waitForWorker();
            saved = QStringLiteral("synced-values.json");
        } else {
            QCOMPARE(paths.appCacheDirectory(), layout.own(which));
            QVERIFY(writeFile(paths.appCacheDirectory() + QStringLiteral("/favicons/a.png"), "x"));
            saved = QStringLiteral("favicons/a.png");
        }
        QVERIFY2(QFile::exists(layout.target() + QLatin1Char('/') + saved),
                 qPrintable(output->lines().join(u'\n')));
        QCOMPARE(modeOf(layout.target()), 0700);
        QVERIFY(QFileInfo(layout.own(which)).isSymLink());
        QCOMPARE(output->errorLines(), QStringList());

        // Read back through the same link by a new store.
        if (which == u"config") {
            UserDefaults again(std::make_unique<PlistDefaultsStorage>(
                PlistDefaultsStorage::defaultFilePath(paths), output));
            QCOMPARE(again.value(QStringLiteral("showMenuItems")), QVariant(false));
        } else if (which == u"data") {
            JsonFileKeyValueStore again(JsonFileKeyValueStore::defaultFilePath(paths), output);
            QCOMPARE(again.string(QStringLiteral("searchCommands")), QStringLiteral("[]"));
        }
    }

    // A link the stores may not go through: the folder it leads to is
    // another user's, it leads nowhere, or it leads to a file. Neither store
    // reads or writes there (what is there stays as it was, unread), and
    // each says the true reason: in its printed lines and as the save
    // problem the settings window and the notice at quit show.
    void aLinkTheStoresMayNotUseIsRefusedWithItsReason_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        for (const char* which : {"config", "data"}) {
            QTest::addRow("%s: another user's folder", which)
                << QString::fromLatin1(which) << "another user's"
                << "a folder that belongs to another user";
            QTest::addRow("%s: a link that leads nowhere", which)
                << QString::fromLatin1(which) << "nowhere"
                << "which does not exist";
            QTest::addRow("%s: a link to a file", which) << QString::fromLatin1(which) << "file"
                                                         << "which is not a folder";
        }
    }

    void aLinkTheStoresMayNotUseIsRefusedWithItsReason() {
        QFETCH(QString, which);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        Layout layout;
        QVERIFY(layout.root.isValid());
        QVERIFY(QDir().mkpath(layout.home(which)));
        const QString fileName = which == u"config" ? QStringLiteral("defaults.plist")
                                                    : QStringLiteral("synced-values.json");
        const QString planted = layout.target() + QLatin1Char('/') + fileName;
        // What another user left there, which must not be taken in.
        const QByteArray theirs =
            which == u"config"
                ? QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
                             "version=\"1.0\"><dict><key>showMenuItems</key><false/></dict>"
                             "</plist>\n")
                : QByteArray("{\"searchCommands\":\"[]\"}");
        if (kind == u"another user's") {
            if (::geteuid() != 0)
                CORVANE_CANNOT_RUN("giving a folder to another user takes root");
            QVERIFY(makeFolder(layout.target(), 0777));
            QVERIFY(writeFile(planted, theirs));
            QCOMPARE(
                ::chown(QFile::encodeName(layout.target()).constData(), kAnotherUser, kAnotherUser),
                0);
        } else if (kind == u"file") {
            QVERIFY(writeFile(layout.target(), "a file of the user's"));
        }
        QVERIFY(makeLink(layout.own(which), layout.target()));
        const QStringList before =
            QDir(layout.target()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const Paths paths = layout.paths();
        auto output = std::make_shared<CapturedOutput>();

        QString problem;
        if (which == u"config") {
            UserDefaults defaults(std::make_unique<PlistDefaultsStorage>(
                PlistDefaultsStorage::defaultFilePath(paths), output));
            QCOMPARE(defaults.value(QStringLiteral("showMenuItems")), QVariant());
            QVERIFY(defaults.setValue(QStringLiteral("showMenuItems"), true));
            problem = defaults.lastSaveProblem();
        } else {
            JsonFileKeyValueStore store(JsonFileKeyValueStore::defaultFilePath(paths), output);
            store.waitForWorker();
            QCOMPARE(store.string(QStringLiteral("searchCommands")), std::nullopt);
            QVERIFY(
                !store.setString(QStringLiteral("searchCommands"), QStringLiteral("[]"), &problem));
            // At quit nothing is kept in the folder either, and the reason is told.
            QString notKept;
            QCOMPARE(store.finishWrites(nullptr, &notKept),
                     QStringList{QStringLiteral("searchCommands")});
            QVERIFY2(notKept.contains(reason), qPrintable(notKept));
        }
        QVERIFY2(problem.contains(layout.own(which)) && problem.contains(reason),
                 qPrintable(problem));
        QVERIFY(!problem.contains(QStringLiteral("cannot be made private")));
        const QStringList lines = output->lines();
        QVERIFY(!lines.isEmpty());
        for (const QString& line : lines)
            QVERIFY2(line.contains(reason), qPrintable(line));

        QVERIFY(QFileInfo(layout.own(which)).isSymLink());
        if (kind == u"another user's") {
            QCOMPARE(modeOf(layout.target()), 0777);
            QCOMPARE(QDir(layout.target())
                         .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     before);
            QCOMPARE(fileContents(planted), theirs);
        } else if (kind == u"file") {
            QCOMPARE(fileContents(layout.target()), QByteArray("a file of the user's"));
        } else {
            QVERIFY(!QFileInfo::exists(layout.target()));
        }
    }
};

QTEST_GUILESS_MAIN(LinkedFoldersTest)
#include "tst_linked_folders.moc"
