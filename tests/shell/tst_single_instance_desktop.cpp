// Starting the real program on a real X desktop (Xvfb, openbox and a D-Bus
// session of the test's own): the lock in the runtime folder and the bus name
// that keep one program running. A lock nobody can read is no reason to stay
// down; a lock never goes in a folder other users share; a quit signal while
// the program takes its name and lock gives both back; an ordinary user
// whose runtime folder is missing or unsuitable has the lock in their own
// data folder, never under the temporary folder; a data or preferences folder
// that is the user's link to a folder of theirs is used, and any other link
// is refused with its reason, its target unchanged; a hand-over whose
// running program ends meanwhile is carried out by the new start, and one to
// a frozen program says so on screen; a second session that shares the
// runtime folder is told what stands in its way; options the program does not
// know end the start.

#include "fixtures/DesktopSession.h"
#include "fixtures/TestHelpers.h"
#include "platform/linux/DBusApplication.h"
#include "platform/linux/X11Windows.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

using corvane::fixtures::busNameOwner;
using corvane::platform::linux_impl::DBusApplication;
using corvane::platform::linux_impl::X11Windows;
using corvane::testing::fileContents;
using corvane::testing::modeOf;
using corvane::testing::writeFile;

namespace {

const QString kLockName = QStringLiteral("io.corvane.Corvane.lock");

/// Whether a managed window of process `pid` whose title ends with `suffix`
/// is on screen.
bool showsWindowEndingWith(qint64 pid, const QString& suffix) {
    for (const auto& window : X11Windows::clientWindows()) {
        if (window.processIdentifier == pid && X11Windows::title(window.window).endsWith(suffix) &&
            corvane::fixtures::isViewable(window.window))
            return true;
    }
    return false;
}

/// The process id a `QLockFile` at `path` names (its first line); 0: none.
qint64 lockOwner(const QString& path) {
    return fileContents(path).split('\n').value(0).toLongLong();
}

/// Whether process `pid` shows a notice: a window on screen that bypasses
/// the window manager (override-redirect), as the program's notices do.
bool showsNotice(qint64 pid) {
    xcb_connection_t* c = X11Windows::connection();
    if (!c)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto free = [](void* reply) { std::free(reply); };
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(free)> pidAtom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 11, "_NET_WM_PID"), nullptr), free);
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), free);
    if (!pidAtom || !tree)
        return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(free)> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr),
            free);
        if (!attributes || !attributes->override_redirect ||
            attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const std::unique_ptr<xcb_get_property_reply_t, decltype(free)> property(
            xcb_get_property_reply(
                c, xcb_get_property(c, 0, children[i], pidAtom->atom, XCB_ATOM_CARDINAL, 0, 1),
                nullptr),
            free);
        if (property && xcb_get_property_value_length(property.get()) == 4 &&
            *static_cast<const std::uint32_t*>(xcb_get_property_value(property.get())) ==
                std::uint32_t(pid))
            return true;
    }
    return false;
}

/// The user's name as the system gives it (what Qt names its stand-in
/// runtime folder after).
QString userName() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

/// The ordinary user the program is run as where the test must not be root
/// (it is, under CI): any unprivileged user id will do.
constexpr uid_t kOrdinaryUser = 1000;

/// Gives everything at and below `path` (links themselves, not what they
/// point to) to the ordinary user.
bool giveToTheOrdinaryUser(const QString& path) {
    bool given = ::lchown(QFile::encodeName(path).constData(), kOrdinaryUser, kOrdinaryUser) == 0;
    QDirIterator inside(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
    while (inside.hasNext())
        given = ::lchown(QFile::encodeName(inside.next()).constData(), kOrdinaryUser,
                         kOrdinaryUser) == 0 &&
                given;
    return given;
}

/// Everything at and below `path` but folders, as paths relative to it.
QStringList filesIn(const QString& path) {
    QStringList found;
    QDirIterator inside(path, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
    while (inside.hasNext())
        found << QDir(path).relativeFilePath(inside.next());
    return found;
}

} // namespace

class SingleInstanceDesktopTest : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    QString home_;
    int runtimes_ = 0;

    /// A runtime folder of its own for one case, private as a session's is.
    QString newRuntimeFolder() {
        const QString folder = root_.filePath(QStringLiteral("runtime-%1").arg(++runtimes_));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return folder;
    }

    /// The program's environment: the test's home, X display and bus unless
    /// `busAddress` names another ("" for none at all).
    QProcessEnvironment environment(const QString& runtime,
                                    const std::optional<QString>& busAddress = std::nullopt) const {
        QProcessEnvironment env = corvane::fixtures::environmentWithHome(home_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        if (busAddress)
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       busAddress->isEmpty()
                           ? QStringLiteral("unix:path=") + root_.filePath(QStringLiteral("no-bus"))
                           : *busAddress);
        return env;
    }

    /// Starts the program; it is ended with the test.
    std::unique_ptr<QProcess> start(const QProcessEnvironment& env,
                                    const QStringList& arguments = {}) {
        auto program = std::make_unique<QProcess>();
        program->setProcessEnvironment(env);
        corvane::fixtures::endWithTheTest(*program);
        program->start(QStringLiteral(CORVANE_BINARY), arguments);
        program->waitForStarted(10000);
        return program;
    }

    /// A place for one case run as the ordinary user: a folder of its own
    /// (reachable by that user), holding the user's home with the settings
    /// every case starts with and a temporary folder that all users share.
    struct OrdinaryUser {
        QString folder;
        QString home;
        QString sharedTemporary;
        QString dataFolder() const { return home + QStringLiteral("/.local/share/Corvane"); }
        QString configFolder() const { return home + QStringLiteral("/.config/Corvane"); }
    };
    OrdinaryUser newOrdinaryUser() {
        // The test's own folder, the root's, only passed through by others.
        ::chmod(QFile::encodeName(root_.path()).constData(), 0711);
        OrdinaryUser user;
        user.folder = root_.filePath(QStringLiteral("ordinary-%1").arg(++runtimes_));
        user.home = user.folder + QStringLiteral("/home");
        user.sharedTemporary = user.folder + QStringLiteral("/tmp");
        QDir().mkpath(user.sharedTemporary);
        ::chmod(QFile::encodeName(user.folder).constData(), 0755);
        ::chmod(QFile::encodeName(user.sharedTemporary).constData(), 01777);
        QDir().mkpath(user.home + QStringLiteral("/.config/Corvane"));
        QFile::copy(home_ + QStringLiteral("/.config/Corvane/defaults.plist"),
                    user.home + QStringLiteral("/.config/Corvane/defaults.plist"));
        ::chmod(QFile::encodeName(user.home).constData(), 0700);
        return user;
    }

    /// Starts the program as the ordinary user, with `user`'s home and
    /// temporary folder, the runtime folder `runtime` (none when empty) and
    /// no session bus: the root's bus is not the user's to reach.
    std::unique_ptr<QProcess> startAsOrdinaryUser(const OrdinaryUser& user,
                                                  const QString& runtime) {
        QProcessEnvironment env = environment(runtime, std::optional<QString>(QString()));
        env.insert(QStringLiteral("HOME"), user.home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), user.home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), user.home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), user.home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("TMPDIR"), user.sharedTemporary);
        env.insert(QStringLiteral("USER"), QStringLiteral("ordinary"));
        if (runtime.isEmpty())
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        auto program = std::make_unique<QProcess>();
        program->setProcessEnvironment(env);
        program->setChildProcessModifier([] {
            // Dropped for good, before the program runs; a start that cannot
            // drop ends at once, which fails the case.
            if (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryUser) != 0 ||
                ::setuid(kOrdinaryUser) != 0)
                ::_exit(126);
            // Ended with the test; set after the drop, which clears it.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        });
        program->start(QStringLiteral(CORVANE_BINARY));
        program->waitForStarted(10000);
        return program;
    }

    /// Runs the program to its end (at most `timeoutMs`); false when it kept running.
    static bool runToEnd(QProcess& program, int timeoutMs = 60000) {
        const bool ended = QTest::qWaitFor(
            [&program] { return program.state() == QProcess::NotRunning; }, timeoutMs);
        if (!ended)
            corvane::fixtures::endProcessGroup(program);
        return ended;
    }

private slots:
    void initTestCase() {
        QVERIFY(root_.isValid());
        home_ = root_.filePath(QStringLiteral("home"));
        // A recorded activation shortcut and no first launch: the program
        // starts without any window of its own.
        QVERIFY(corvane::fixtures::writeQuietDefaults(home_));
        QCOMPARE(busNameOwner(), 0);
    }

    // A lock in the runtime folder that no live program holds and that cannot
    // be read (a kill between making and writing it leaves it empty) is taken
    // over, with or without a session bus: the program starts and the lock
    // names it. An empty one just made is given a moment first.
    void unreadableLockIsTakenOver_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("old");
        QTest::addColumn<bool>("withBus");
        QTest::newRow("empty, old, no bus") << QByteArray() << true << false;
        QTest::newRow("empty, just made, no bus") << QByteArray() << false << false;
        QTest::newRow("garbage, no bus")
            << QByteArray("\x89PNG\r\n\x1a\n\0\0garbage", 17) << true << false;
        QTest::newRow("cut short, no bus") << QByteArray("4194") << true << false;
        QTest::newRow("empty, with the bus") << QByteArray() << true << true;
        QTest::newRow("garbage, with the bus") << QByteArray("not a lock\n") << false << true;
    }

    void unreadableLockIsTakenOver() {
        QFETCH(QByteArray, contents);
        QFETCH(bool, old);
        QFETCH(bool, withBus);
        const QString runtime = newRuntimeFolder();
        const QString lock = runtime + QLatin1Char('/') + kLockName;
        QVERIFY(writeFile(lock, contents));
        if (old) {
            QFile file(lock);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
        }
        std::unique_ptr<QProcess> program =
            start(environment(runtime, withBus ? std::nullopt : std::optional<QString>(QString())));
        QVERIFY(program->state() == QProcess::Running);
        const qint64 pid = program->processId();
        QTRY_VERIFY_WITH_TIMEOUT(lockOwner(lock) == pid || program->state() != QProcess::Running,
                                 30000);
        QVERIFY2(program->state() == QProcess::Running,
                 program->readAllStandardError().constData());
        if (withBus)
            QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), pid, 30000);
        corvane::fixtures::endProcessGroup(*program);
        QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), 0, 10000);
    }

    // A session that ends sends SIGTERM: the program quits as its Quit
    // command does (its stores finish their writes) and ends by itself, its
    // lock and bus name given back, instead of being cut off by the signal.
    void endOfSessionQuitsAsTheQuitCommandDoes() {
        const QString runtime = newRuntimeFolder();
        std::unique_ptr<QProcess> program = start(environment(runtime));
        QVERIFY(program->state() == QProcess::Running);
        const qint64 pid = program->processId();
        QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), pid, 30000);
        program->terminate();
        QVERIFY(runToEnd(*program, 30000));
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), 0, 10000);
        QVERIFY(!QFile::exists(runtime + QLatin1Char('/') + kLockName));
    }

    // A quit signal that comes while the program takes its bus name and its
    // lock ends it as the Quit command does (exit 0) once it can, with both
    // given back. The window is made certain: the test holds the lock, so the
    // program waits with the name taken, and the signal goes out the moment
    // the name has its owner; only then is the lock let go. Should the test
    // itself be too slow for the program's wait (which ends the start with 1,
    // saying another session holds the lock), the case is tried again.
    void quitSignalWhileTakingTheNameAndLockGivesBothBack() {
        for (int attempt = 1; attempt <= 3; ++attempt) {
            const QString runtime = newRuntimeFolder();
            const QString lock = runtime + QLatin1Char('/') + kLockName;
            QLockFile held(lock);
            QVERIFY(held.tryLock(0));
            qint64 pid = 0;
            bool signalled = false;
            QDBusServiceWatcher watcher(DBusApplication::serviceName(),
                                        QDBusConnection::sessionBus(),
                                        QDBusServiceWatcher::WatchForRegistration);
            connect(&watcher, &QDBusServiceWatcher::serviceRegistered, this, [&] {
                if (pid != 0 && !signalled)
                    signalled = ::kill(pid_t(pid), SIGTERM) == 0;
            });
            std::unique_ptr<QProcess> program = start(environment(runtime));
            QVERIFY(program->state() == QProcess::Running);
            pid = program->processId();
            // The name may have been taken before the process id was known.
            if (busNameOwner() == pid)
                signalled = ::kill(pid_t(pid), SIGTERM) == 0;
            QVERIFY(QTest::qWaitFor(
                [&] { return signalled || program->state() != QProcess::Running; }, 30000));
            held.unlock();
            QVERIFY(runToEnd(*program, 30000));
            const QString errors = QString::fromUtf8(program->readAllStandardError());
            if (program->exitStatus() == QProcess::NormalExit && program->exitCode() == 1 &&
                errors.contains(QStringLiteral("another session"))) {
                qInfo("attempt %d: the signal came after the program stopped waiting", attempt);
                QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), 0, 10000);
                continue;
            }
            QVERIFY(signalled);
            QVERIFY2(program->exitStatus() == QProcess::NormalExit, qPrintable(errors));
            QVERIFY2(program->exitCode() == 0, qPrintable(errors));
            QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), 0, 10000);
            QVERIFY(!QFile::exists(lock));
            return;
        }
        QFAIL("the signal never came while the program waited for its lock");
    }

    // With no runtime folder of the session's, Qt's stand-in in the temporary
    // folder refused (another's file has its name) and another user's program
    // holding a lock of the same name in the temporary folder, the program
    // still starts: its lock is in a folder of its own, private to the user,
    // and nothing of it goes into the shared folder.
    void lockIsNeverInAFolderOthersShare() {
        const QString shared = root_.filePath(QStringLiteral("shared-tmp"));
        QVERIFY(QDir().mkpath(shared));
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        QVERIFY(!userName().isEmpty());
        QVERIFY(writeFile(shared + QStringLiteral("/runtime-") + userName(), "another's file"));
        const QString sharedLock = shared + QLatin1Char('/') + kLockName;
        QVERIFY(writeFile(sharedLock, "another user's lock"));
        const int fd = ::open(QFile::encodeName(sharedLock).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        const QStringList before = QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                          QDir::Hidden | QDir::System);

        QProcessEnvironment env = environment(newRuntimeFolder());
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("TMPDIR"), shared);
        std::unique_ptr<QProcess> program = start(env);
        const qint64 pid = program->processId();
        const QString own = home_ + QStringLiteral("/.local/share/Corvane");
        const QString ownLock = own + QLatin1Char('/') + kLockName;
        const bool locked = QTest::qWaitFor(
            [&] { return lockOwner(ownLock) == pid || program->state() != QProcess::Running; },
            30000);
        ::close(fd);
        QVERIFY2(locked && program->state() == QProcess::Running,
                 program->readAllStandardError().constData());
        QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), pid, 30000);
        struct stat facts {};
        QCOMPARE(::stat(QFile::encodeName(own).constData(), &facts), 0);
        QCOMPARE(facts.st_uid, ::geteuid());
        QCOMPARE(facts.st_mode & 077, 0u);
        QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                        QDir::System),
                 before);
        QCOMPARE(fileContents(sharedLock), QByteArray("another user's lock"));
        corvane::fixtures::endProcessGroup(*program);
        QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), 0, 10000);
        QVERIFY(!QFile::exists(ownLock));
    }

    // An ordinary user whose session names no runtime folder, or one that is
    // not theirs alone (another user's, one others may enter, a link to the
    // shared temporary folder or even to a private folder): the lock goes in
    // their own data folder, and no file goes into the temporary folder,
    // where Qt stands in a runtime folder of its own (which Qt itself makes,
    // empty, as it looks for a sandbox's file there). With a private runtime
    // folder of their own, the lock goes there.
    void ordinaryUsersLockStaysInTheirOwnFolders_data() {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<bool>("inRuntime");
        QTest::newRow("unset") << "" << false;
        QTest::newRow("another user's") << "another's" << false;
        QTest::newRow("open to others (0755)") << "open" << false;
        QTest::newRow("a link to the temporary folder") << "link to tmp" << false;
        QTest::newRow("a link to a private folder") << "link to private" << false;
        QTest::newRow("private, their own") << "private" << true;
    }

    void ordinaryUsersLockStaysInTheirOwnFolders() {
        QFETCH(QString, runtime);
        QFETCH(bool, inRuntime);
        const OrdinaryUser user = newOrdinaryUser();
        const QString folder = user.folder + QStringLiteral("/runtime");
        const QString privateFolder = user.folder + QStringLiteral("/private");
        QVERIFY(QDir().mkpath(privateFolder));
        QCOMPARE(::chmod(QFile::encodeName(privateFolder).constData(), 0700), 0);
        if (runtime == u"another's" || runtime == u"open" || runtime == u"private")
            QVERIFY(QDir().mkpath(folder));
        if (runtime == u"another's")
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        if (runtime == u"open")
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        if (runtime == u"private")
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        if (runtime == u"link to tmp")
            QCOMPARE(::symlink(QFile::encodeName(user.sharedTemporary).constData(),
                               QFile::encodeName(folder).constData()),
                     0);
        if (runtime == u"link to private")
            QCOMPARE(::symlink(QFile::encodeName(privateFolder).constData(),
                               QFile::encodeName(folder).constData()),
                     0);
        QVERIFY(giveToTheOrdinaryUser(user.home) && giveToTheOrdinaryUser(privateFolder));
        if (runtime != u"another's")
            QVERIFY(!QFileInfo::exists(folder) || giveToTheOrdinaryUser(folder));

        std::unique_ptr<QProcess> program =
            startAsOrdinaryUser(user, runtime.isEmpty() ? QString() : folder);
        QVERIFY(program->state() == QProcess::Running);
        const qint64 pid = program->processId();
        const QString lock =
            (inRuntime ? folder : user.dataFolder()) + QLatin1Char('/') + kLockName;
        const bool locked = QTest::qWaitFor(
            [&] { return lockOwner(lock) == pid || program->state() != QProcess::Running; }, 30000);
        const QString errors = QString::fromUtf8(program->readAllStandardError());
        QVERIFY2(locked && program->state() == QProcess::Running, qPrintable(errors));
        QCOMPARE(filesIn(user.sharedTemporary), QStringList());
        QCOMPARE(filesIn(privateFolder), QStringList());
        if (!inRuntime && QFileInfo(folder).isDir())
            QVERIFY(!QFile::exists(folder + QLatin1Char('/') + kLockName));
        if (runtime == u"open")
            QCOMPARE(modeOf(folder), 0755); // the session's folder is left as it is
        struct stat facts {};
        QCOMPARE(::lstat(QFile::encodeName(QFileInfo(lock).path()).constData(), &facts), 0);
        QVERIFY(S_ISDIR(facts.st_mode));
        QCOMPARE(facts.st_uid, kOrdinaryUser);
        QCOMPARE(facts.st_mode & 077, 0u);
        corvane::fixtures::endProcessGroup(*program);
        QVERIFY(!QFile::exists(lock));
        QCOMPARE(filesIn(user.sharedTemporary), QStringList());
    }

    // The ordinary user's data or preferences folder is a symbolic link, as a
    // dotfile manager or a sync folder makes one, and the session names no
    // runtime folder. A link to a folder of the user's is followed: the
    // program starts, saves there (the lock in the data folder, the
    // preferences written at every start) and closes the folder to others.
    // A link to another user's folder, one that leads nowhere and one to a
    // file are refused with one line that gives that reason, and what the
    // link points to is left as it was. The data folder holds the lock, so
    // there a refusal ends the start; preferences only go unsaved.
    void linkedFoldersAtAStart_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("used");
        QTest::addColumn<QString>("reason");
        QTest::newRow("data: the user's folder open to all") << "data"
                                                             << "user's 0777" << true << "";
        QTest::newRow("data: the user's private folder") << "data"
                                                         << "user's 0700" << true << "";
        QTest::newRow("data: another user's folder")
            << "data"
            << "another's" << false << "a folder that belongs to another user";
        QTest::newRow("data: a link that leads nowhere")
            << "data"
            << "nowhere" << false << "which does not exist";
        QTest::newRow("data: a link to a file") << "data"
                                                << "file" << false << "which is not a folder";
        QTest::newRow("preferences: the user's folder open to others")
            << "config"
            << "user's 0755" << true << "";
        QTest::newRow("preferences: another user's folder")
            << "config"
            << "another's" << false << "a folder that belongs to another user";
    }

    void linkedFoldersAtAStart() {
        QFETCH(QString, which);
        QFETCH(QString, target);
        QFETCH(bool, used);
        QFETCH(QString, reason);
        const OrdinaryUser user = newOrdinaryUser();
        const QString folder = which == u"data" ? user.dataFolder() : user.configFolder();
        const QString pointedTo = user.folder + QStringLiteral("/linked");
        const QString plist = QStringLiteral("/defaults.plist");
        // The preferences every case starts with go where the link leads.
        if (which == u"config") {
            QVERIFY(QDir().mkpath(pointedTo));
            QVERIFY(QFile::rename(folder + plist, pointedTo + plist));
            QVERIFY(QDir().rmdir(folder));
        }
        QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
        if (target == u"file")
            QVERIFY(writeFile(pointedTo, "a file of the user's"));
        else if (target != u"nowhere")
            QVERIFY(QDir().mkpath(pointedTo));
        QCOMPARE(::symlink(QFile::encodeName(pointedTo).constData(),
                           QFile::encodeName(folder).constData()),
                 0);
        QVERIFY(giveToTheOrdinaryUser(user.home));
        if (target.startsWith(u"user's"))
            QVERIFY(giveToTheOrdinaryUser(pointedTo));
        const int modeBefore = target.endsWith(u"0700")   ? 0700
                               : target.endsWith(u"0755") ? 0755
                                                          : 0777;
        if (target != u"nowhere" && target != u"file")
            QCOMPARE(::chmod(QFile::encodeName(pointedTo).constData(), mode_t(modeBefore)), 0);
        const QByteArray plistBefore = fileContents(pointedTo + plist);
        // A save replaces the file: a new one stands at the name.
        const auto fileNumber = [](const QString& path) {
            struct stat facts {};
            return ::stat(QFile::encodeName(path).constData(), &facts) == 0 ? facts.st_ino
                                                                            : ino_t(0);
        };
        const ino_t plistBeforeNumber = fileNumber(pointedTo + plist);

        std::unique_ptr<QProcess> program = startAsOrdinaryUser(user, QString());
        QVERIFY(program->state() == QProcess::Running);
        const qint64 pid = program->processId();
        const QString lock = user.dataFolder() + QLatin1Char('/') + kLockName;
        QByteArray errors;
        const auto said = [&] {
            errors += program->readAllStandardError();
            return QString::fromUtf8(errors)
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                .filter(folder);
        };
        if (which == u"data" && !used) {
            QVERIFY(runToEnd(*program, 30000));
            QCOMPARE(program->exitStatus(), QProcess::NormalExit);
            QCOMPARE(program->exitCode(), 1);
            const QStringList lines =
                said().filter(QRegularExpression(QStringLiteral("^corvane: ")));
            QCOMPARE(lines.size(), 1);
            QVERIFY2(lines.first().contains(reason), qPrintable(lines.first()));
        } else {
            // Running: the lock taken, and the preferences written at the
            // start on disk (or the line that says why not).
            const bool started = QTest::qWaitFor(
                [&] {
                    if (program->state() != QProcess::Running)
                        return true;
                    if (lockOwner(lock) != pid)
                        return false;
                    if (which == u"data")
                        return true;
                    return used ? fileNumber(pointedTo + plist) != plistBeforeNumber &&
                                      fileContents(pointedTo + plist).contains("lastStartupTime")
                                : !said().filter(reason).isEmpty();
                },
                30000);
            QVERIFY2(started && program->state() == QProcess::Running, errors.constData());
            if (!used)
                QVERIFY2(said().filter(QStringLiteral("cannot be made private")).isEmpty(),
                         errors.constData());
        }
        if (used) {
            QCOMPARE(modeOf(pointedTo), 0700);
            QVERIFY(QFileInfo(folder).isSymLink());
            if (which == u"data")
                QCOMPARE(lockOwner(pointedTo + QLatin1Char('/') + kLockName), pid);
        } else if (target == u"another's") {
            QCOMPARE(modeOf(pointedTo), 0777);
            QCOMPARE(filesIn(pointedTo), which == u"config"
                                             ? QStringList{QStringLiteral("defaults.plist")}
                                             : QStringList());
            QCOMPARE(fileContents(pointedTo + plist), plistBefore);
        } else if (target == u"file") {
            QCOMPARE(fileContents(pointedTo), QByteArray("a file of the user's"));
        } else {
            QVERIFY(!QFileInfo::exists(pointedTo));
        }
        if (program->state() == QProcess::Running) {
            corvane::fixtures::endProcessGroup(*program);
            QVERIFY(!QFile::exists(lock));
        }
        QCOMPARE(filesIn(user.sharedTemporary), QStringList());
    }

    // A lock that cannot be read but that a live program holds (its advisory
    // lock) is not taken: the start ends and says which file stands in its way.
    void heldUnreadableLockEndsTheStartNamingTheFile() {
        const QString runtime = newRuntimeFolder();
        const QString lock = runtime + QLatin1Char('/') + kLockName;
        QVERIFY(writeFile(lock, "garbage"));
        const int fd = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        std::unique_ptr<QProcess> program =
            start(environment(runtime, std::optional<QString>(QString())));
        const bool ended = runToEnd(*program);
        ::close(fd);
        QVERIFY2(ended, "the program started beside a live holder of its lock");
        QCOMPARE(program->exitCode(), 1);
        const QString errors = QString::fromUtf8(program->readAllStandardError());
        QVERIFY2(errors.contains(lock) && errors.count(QLatin1Char('\n')) == 1, qPrintable(errors));
        QCOMPARE(fileContents(lock), QByteArray("garbage"));
    }

    // The running program stops answering and is killed while a second start
    // waits for it to take a link: the second start takes the bus name and
    // carries the link out itself (here: the settings window comes up).
    void handOverToAProgramThatEndsIsCarriedOut() {
        const QString runtime = newRuntimeFolder();
        std::unique_ptr<QProcess> first = start(environment(runtime));
        const qint64 firstPid = first->processId();
        QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), firstPid, 30000);

        // Watches the bus for the hand-over's call.
        QProcess monitor;
        monitor.start(
            QStringLiteral("dbus-monitor"),
            {QStringLiteral("--session"),
             QStringLiteral("type='method_call',interface='org.freedesktop.Application'")});
        QVERIFY(monitor.waitForStarted(10000));
        corvane::fixtures::endWithTheTest(monitor);
        QByteArray watched;
        // dbus-monitor says it has become a monitor before anything else.
        QVERIFY(QTest::qWaitFor(
            [&] { return (watched += monitor.readAllStandardOutput()).contains("NameLost"); },
            10000));

        QCOMPARE(::kill(pid_t(firstPid), SIGSTOP), 0);
        std::unique_ptr<QProcess> second =
            start(environment(runtime), {QStringLiteral("cv://settings")});
        const qint64 secondPid = second->processId();
        const bool called = QTest::qWaitFor(
            [&] { return (watched += monitor.readAllStandardOutput()).contains("member=Open"); },
            30000);
        ::kill(pid_t(firstPid), SIGKILL);
        corvane::fixtures::endProcessGroup(monitor);
        QVERIFY2(called, watched.constData());
        QVERIFY(first->waitForFinished(10000));

        QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), secondPid, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(showsWindowEndingWith(secondPid, QStringLiteral("General")),
                                 30000);
        QCOMPARE(second->state(), QProcess::Running);
        QCOMPARE(lockOwner(runtime + QLatin1Char('/') + kLockName), secondPid);
        const QString errors = QString::fromUtf8(second->readAllStandardError());
        QVERIFY2(!errors.contains(QStringLiteral("did not answer")), qPrintable(errors));
        corvane::fixtures::endProcessGroup(*second);
        QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), 0, 10000);
    }

    // The running program is frozen (stopped) when a link comes: the new
    // start says on screen, within a few seconds and long before it gives
    // up, that the running program does not answer. When the program goes on
    // in time, the link is carried out there and the new start ends.
    void handOverToAFrozenProgramIsSaidOnScreen() {
        const QString runtime = newRuntimeFolder();
        std::unique_ptr<QProcess> first = start(environment(runtime));
        const qint64 firstPid = first->processId();
        QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), firstPid, 30000);

        QCOMPARE(::kill(pid_t(firstPid), SIGSTOP), 0);
        std::unique_ptr<QProcess> second =
            start(environment(runtime), {QStringLiteral("cv://settings")});
        const qint64 secondPid = second->processId();
        // The start gives up after 25 s: the notice comes well before.
        const bool shown = QTest::qWaitFor(
            [&] { return showsNotice(secondPid) || second->state() != QProcess::Running; }, 20000);
        ::kill(pid_t(firstPid), SIGCONT);
        const QString errors = QString::fromUtf8(second->readAllStandardError());
        QVERIFY2(shown && second->state() == QProcess::Running, qPrintable(errors));
        QVERIFY2(errors.contains(QStringLiteral("has not answered for 3 s")), qPrintable(errors));

        QVERIFY(runToEnd(*second, 30000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(showsWindowEndingWith(firstPid, QStringLiteral("General")), 30000);
        corvane::fixtures::endProcessGroup(*first);
        QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), 0, 10000);
    }

    // A second session with a bus of its own but the runtime folder (and so
    // the home and its stores) of the first: the program of the first session
    // cannot be reached, and the second start ends saying so and naming the
    // lock, never claiming that there is no session bus.
    void secondSessionSharingTheRuntimeFolderIsToldSo() {
        const QString runtime = newRuntimeFolder();
        std::unique_ptr<QProcess> first = start(environment(runtime));
        const qint64 firstPid = first->processId();
        QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), firstPid, 30000);
        const QString lock = runtime + QLatin1Char('/') + kLockName;
        QTRY_COMPARE_WITH_TIMEOUT(lockOwner(lock), firstPid, 30000);

        QProcess daemon;
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--print-address"),
                      QStringLiteral("--nofork")});
        QVERIFY(daemon.waitForStarted(10000));
        corvane::fixtures::endWithTheTest(daemon);
        QVERIFY(QTest::qWaitFor([&daemon] { return daemon.canReadLine(); }, 10000));
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();

        std::unique_ptr<QProcess> second = start(environment(runtime, address));
        const bool ended = runToEnd(*second);
        corvane::fixtures::endProcessGroup(daemon);
        QVERIFY2(ended, "a second program ran beside the first on the same stores");
        QCOMPARE(second->exitCode(), 1);
        const QStringList lines = QString::fromUtf8(second->readAllStandardError())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(QStringLiteral("another session")) &&
                     lines.first().contains(lock) &&
                     lines.first().contains(QString::number(firstPid)) &&
                     !lines.first().contains(QStringLiteral("without a session bus")),
                 qPrintable(lines.first()));
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(busNameOwner(), firstPid);
        corvane::fixtures::endProcessGroup(*first);
        QTRY_COMPARE_WITH_TIMEOUT(busNameOwner(), 0, 10000);
    }

    // Options the program does not know end the start at once: the usage on
    // the error output and exit code 2, and no program starts.
    void unknownOptionsPrintTheUsageAndEnd_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--bogus") << QStringList{QStringLiteral("--bogus")};
        QTest::newRow("-hv, bundled") << QStringList{QStringLiteral("-hv")};
        QTest::newRow("after a link")
            << QStringList{QStringLiteral("cv://settings"), QStringLiteral("-x")};
        QTest::newRow("beside --help")
            << QStringList{QStringLiteral("--help"), QStringLiteral("--verbose")};
        QTest::newRow("--help=all") << QStringList{QStringLiteral("--help=all")};
    }

    void unknownOptionsPrintTheUsageAndEnd() {
        QFETCH(QStringList, arguments);
        std::unique_ptr<QProcess> program = start(environment(newRuntimeFolder()), arguments);
        QVERIFY(runToEnd(*program, 30000));
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 2);
        const QString errors = QString::fromUtf8(program->readAllStandardError());
        QVERIFY2(errors.startsWith(QStringLiteral("corvane: unknown option ")) &&
                     errors.contains(QStringLiteral("\nUsage: corvane [URL...]\n")),
                 qPrintable(errors));
        QVERIFY(program->readAllStandardOutput().isEmpty());
        QCOMPARE(busNameOwner(), 0);
    }
};

int main(int argc, char* argv[]) {
    return corvane::fixtures::runDesktopTest<QApplication, SingleInstanceDesktopTest>(argc, argv);
}

#include "tst_single_instance_desktop.moc"
