// The Safari data-folder grant: asking for it with the folder dialog, keeping
// it across launches, and refusing any other folder.

#include "browser/SafariFolderBookmark.h"
#include "model/SettingsKeys.h"
#include "platform/FolderGrantPath.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <memory>

using namespace corvane;
using corvane::platform::BrowserProfileLayout;
using corvane::platform::FolderGrantPath;
using corvane::platform::testing::FakeFolderGrants;
using corvane::platform::testing::TestEnvironment;

namespace {

/// Lets queued work (dialog answers, alerts) run; bounded.
void settle() {
    // Five waits of 5 ms each let queued dialog answers and alerts run, so the total stays near 25
    // ms even when a test expects nothing to happen.
    for (int i = 0; i < 5; ++i)
        QTest::qWait(5);
}

// Symlinks and dot parts are resolved, so a path such as `.../Safari/.` or `.../../Safari`
// compares equal to the folder itself; QFileInfo gives an empty string when the path does not
// exist.
QString canonical(const QString& path) {
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

// Each test gets a fresh TestEnvironment from `init`, which `cleanup` destroys, and reaches the
// grant object only through `current` or `relaunched`, so it sees the object as the application
// would at launch.
class SafariFolderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;

    /// The grant object as the application makes it at launch, made on first use.
    std::unique_ptr<SafariFolderBookmark> launched;

    // The object is built from the stored grant only on the first call; later calls return the
    // same object until `relaunched` or `cleanup` drops it.
    SafariFolderBookmark& current() {
        if (!launched)
            launched = SafariFolderBookmark::fromStoredGrant();
        return *launched;
    }

    /// A fresh object, as after a relaunch.
    SafariFolderBookmark& relaunched() {
        // The old object is dropped first, so the new one reads the stored grant again instead of
        // keeping any state in memory.
        launched.reset();
        return current();
    }

    // Arms the fake dialog so that the next request is answered as if the user had picked
    // `folder`.
    void choose(const QString& folder) {
        env->folderGrants->nextAnswer = FakeFolderGrants::Answer::Choose;
        env->folderGrants->chosenFolder = folder;
    }

private slots:
    void init() {
        // A new environment per test keeps settings, recorded dialog requests and shown alerts
        // from carrying over between tests, and the macOS table fixes where the expected folder
        // lies under the fake home.
        env = std::make_unique<TestEnvironment>(BrowserProfileLayout::Table::MacOS);
        // The folder must exist beforehand, since a grant for a folder that is gone gives no
        // access (see `aGrantWhoseFolderIsGoneIsDropped`).
        QVERIFY(QDir().mkpath(SafariFolderBookmark::expectedFolder()));
    }

    void cleanup() {
        // The grant object goes before the environment it was made in.
        launched.reset();
        env.reset();
    }

    // With nothing stored, the object starts unselected with no url, and the expected folder is
    // `Library/Safari` under the fake home.
    void withoutAStoredGrantThereIsNoAccess() {
        SafariFolderBookmark& folder = current();
        QVERIFY(!folder.isFolderSelected());
        QVERIFY(!folder.url());
        QCOMPARE(SafariFolderBookmark::expectedFolder(),
                 env->home() + QStringLiteral("/Library/Safari"));
    }

    // Each suffix spells the same folder another way, and every row must be accepted and stored
    // under the one canonical path.
    void confirmingTheProposedFolderGrantsAccessThatSurvivesRelaunch_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("as proposed") << QString();
        QTest::newRow("trailing separator") << QStringLiteral("/");
        QTest::newRow("dot part") << QStringLiteral("/.");
        QTest::newRow("through its parent") << QStringLiteral("/../Safari");
    }

    void confirmingTheProposedFolderGrantsAccessThatSurvivesRelaunch() {
        QFETCH(QString, suffix);
        SafariFolderBookmark& folder = current();
        QSignalSpy changes(&folder, &SafariFolderBookmark::isFolderSelectedChanged);
        choose(SafariFolderBookmark::expectedFolder() + suffix);
        // The default call passes no parent window; the refusal test passes one to check where the
        // alert goes.
        folder.requestAccess();

        // The single recorded request is checked for its start folder and its button text, which
        // are what the dialog shows the user.
        QCOMPARE(env->folderGrants->requests.size(), 1);
        QCOMPARE(env->folderGrants->requests.first().startFolder,
                 SafariFolderBookmark::expectedFolder());
        QCOMPARE(env->folderGrants->requests.first().prompt, QStringLiteral("Allow Access"));
        QVERIFY(!folder.isFolderSelected()); // the answer comes later

        // The fake answers later through the event loop, so the flag is polled for up to 2 s.
        QTRY_VERIFY_WITH_TIMEOUT(folder.isFolderSelected(), 2000);
        // The change signal must fire exactly once for the single transition to selected.
        QCOMPARE(changes.size(), 1);
        QVERIFY(folder.url());
        // The stored bytes are the canonical path in UTF-8, so whatever suffix the dialog returned
        // is not kept.
        QCOMPARE(
            Settings::bookmarkForSafariBookmarksFolder().read(),
            std::optional<QByteArray>(canonical(SafariFolderBookmark::expectedFolder()).toUtf8()));
        QVERIFY(env->alerts->shown.isEmpty());

        // A relaunch must restore access from the stored grant alone, which the unchanged request
        // count confirms.
        SafariFolderBookmark& again = relaunched();
        QVERIFY(again.isFolderSelected());
        QCOMPARE(again.url(),
                 std::optional<QString>(canonical(SafariFolderBookmark::expectedFolder())));
        QCOMPARE(env->folderGrants->requests.size(), 1); // no dialog at launch
    }

    // Every row is a folder near the expected one but not equal to it; the empty row is the home
    // folder itself.
    void anotherFolderIsRefusedWithTheAlert_data() {
        QTest::addColumn<QString>("relative");
        QTest::newRow("home") << QString();
        QTest::newRow("inside the folder") << QStringLiteral("/Library/Safari/Favicon Cache");
        QTest::newRow("sibling") << QStringLiteral("/Library/Safari Technology Preview");
    }

    void anotherFolderIsRefusedWithTheAlert() {
        QFETCH(QString, relative);
        const QString other = env->home() + relative;
        QVERIFY(QDir().mkpath(other));
        SafariFolderBookmark& folder = current();
        choose(other);
        QWidget settingsWindow;
        // The window given here is the one the alert must be modal to.
        folder.requestAccess(&settingsWindow);
        settle();

        QVERIFY(!folder.isFolderSelected());
        QVERIFY(!folder.url());
        // A refused choice writes nothing to the settings.
        QVERIFY(!Settings::bookmarkForSafariBookmarksFolder().read());
        QCOMPARE(env->alerts->shown.size(), 1);
        const platform::WarningAlert alert = env->alerts->shown.first().alert;
        QCOMPARE(alert.title, QStringLiteral("You haven’t allow access to the folder."));
        QCOMPARE(alert.detail,
                 QStringLiteral("Try again and do not change the folder panel’s path."));
        QCOMPARE(alert.buttonTitle, QStringLiteral("OK"));
        // The user pressed "Allow Access": the alert is modal to that window.
        QCOMPARE(env->alerts->shown.first().window, &settingsWindow);
    }

    // A cancelled dialog leaves the flag, the settings and the alerts untouched.
    void cancellingChangesNothing() {
        SafariFolderBookmark& folder = current();
        env->folderGrants->nextAnswer = FakeFolderGrants::Answer::Cancel;
        folder.requestAccess();
        settle();
        QVERIFY(!folder.isFolderSelected());
        QVERIFY(!Settings::bookmarkForSafariBookmarksFolder().read());
        QVERIFY(env->alerts->shown.isEmpty());
    }

    // The grant is written directly, as a previous run would have left it, and is checked to work
    // before the folder is removed.
    void aGrantWhoseFolderIsGoneIsDropped() {
        Settings::bookmarkForSafariBookmarksFolder().write(
            FolderGrantPath::make(SafariFolderBookmark::expectedFolder()).value());
        QVERIFY(relaunched().isFolderSelected());

        QVERIFY(QDir(SafariFolderBookmark::expectedFolder()).removeRecursively());
        SafariFolderBookmark& folder = relaunched();
        // With the folder gone, the relaunched object gives no access, even though the grant data
        // is unchanged.
        QVERIFY(!folder.isFolderSelected());
        QVERIFY(!folder.url());
        // The stored data is left as it is.
        QVERIFY(Settings::bookmarkForSafariBookmarksFolder().read());
    }

    // The stale row's data is built inside the test, because the grant must be made before the
    // path changes; the other rows store bytes that cannot name an absolute folder.
    void aStaleOrForeignGrantGivesNoAccess_data() {
        QTest::addColumn<bool>("stale");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("stale: the path now runs through a link") << true << QByteArray();
        QTest::newRow("relative path") << false << QByteArray("Library/Safari");
        QTest::newRow("not UTF-8") << false << QByteArray("/\xff\xfe");
        QTest::newRow("empty") << false << QByteArray("");
    }

    void aStaleOrForeignGrantGivesNoAccess() {
        QFETCH(bool, stale);
        QFETCH(QByteArray, data);
        // The Library folder is moved and a symlink is put in its place, so the expected folder
        // still resolves but the path recorded in the grant now runs through a link.
        if (stale) {
            data = FolderGrantPath::make(SafariFolderBookmark::expectedFolder()).value();
            const QString library = env->home() + QStringLiteral("/Library");
            QVERIFY(QDir().rename(library, env->home() + QStringLiteral("/Moved")));
            QVERIFY(QFile::link(env->home() + QStringLiteral("/Moved"), library));
            // The folder is still reachable, so any refusal must come from staleness and not from
            // absence.
            QVERIFY(QFileInfo(SafariFolderBookmark::expectedFolder()).isDir());
        }
        Settings::bookmarkForSafariBookmarksFolder().write(data);
        SafariFolderBookmark& folder = relaunched();
        QVERIFY(!folder.url());
        QVERIFY(!folder.isFolderSelected());
    }

    // A working grant is obtained first; only then is making a new grant set to fail.
    void aGrantThatCannotBeMadeClearsTheFlagButKeepsTheFolder() {
        SafariFolderBookmark& folder = current();
        choose(SafariFolderBookmark::expectedFolder());
        folder.requestAccess();
        QTRY_VERIFY_WITH_TIMEOUT(folder.isFolderSelected(), 2000);
        const std::optional<QByteArray> stored =
            Settings::bookmarkForSafariBookmarksFolder().read();

        env->folderGrants->failMakingGrants = true;
        folder.requestAccess();
        // After the failed second attempt the flag goes false, yet `url` still gives the folder as
        // spelled and the stored bytes remain those of the first grant.
        QTRY_VERIFY_WITH_TIMEOUT(!folder.isFolderSelected(), 2000);
        QCOMPARE(folder.url(), std::optional<QString>(SafariFolderBookmark::expectedFolder()));
        QCOMPARE(Settings::bookmarkForSafariBookmarksFolder().read(), stored);
    }

    // With Hold, the answer is kept back until the test calls `answer`, so it can arrive after the
    // object is destroyed.
    void anAnswerAfterTheObjectIsGoneIsIgnored() {
        env->folderGrants->nextAnswer = FakeFolderGrants::Answer::Hold;
        auto object = std::make_unique<SafariFolderBookmark>();
        object->requestAccess();
        object.reset();
        // `answer` returning true shows that a request was still pending; delivering it must not
        // write a grant on behalf of the destroyed object.
        QVERIFY(env->folderGrants->answer(SafariFolderBookmark::expectedFolder()));
        QVERIFY(!Settings::bookmarkForSafariBookmarksFolder().read());
    }
};

QTEST_MAIN(SafariFolderTest)
#include "tst_safari_folder.moc"
