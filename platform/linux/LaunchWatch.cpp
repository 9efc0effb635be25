#include "LaunchWatch.h"

#include "../Queues.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane::platform::linux_impl {
namespace {

int watchCount = 0;

/// The most of a watched program's error stream that is kept: its last
/// bytes, where a program that quits says why.
constexpr qsizetype kKeptBytes = 16 * 1024;

/// How long a program that quit with a failure is given for the drain to
/// hand on the last of its error stream, when something it started keeps
/// the stream open.
constexpr std::chrono::milliseconds kLastWordsTime{1000};

/// How telling a line of the error stream is: Chromium's log levels, with a
/// line of no level counted as an error.
int severity(const QString& level) {
    if (level == u"FATAL")
        return 3;
    if (level == u"ERROR" || level.isEmpty())
        return 2;
    if (level == u"WARNING")
        return 1;
    return 0; // INFO, VERBOSE<n>
}

/// The read end of what the drain hands on of a started program's error
/// stream, and what was read from it while the program is watched.
struct ErrorStream {
    int fd = -1;
    /// Tells when there is something to read; made with the stream.
    QSocketNotifier* notifier = nullptr;
    QByteArray tail;        ///< the last `kKeptBytes` read
    bool cut = false;       ///< `tail` starts inside a line
    bool allClosed = false; ///< the drain closed it: nothing more comes

    /// Reads what is there now, without waiting, up to 1 MB (a program
    /// writing without pause does not hold the main thread), keeping its end.
    void readAvailable() {
        char buffer[64 * 1024];
        for (int reads = 0; fd >= 0 && !allClosed && reads < 16;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                ++reads;
                tail.append(buffer, n);
                if (tail.size() > kKeptBytes) {
                    tail.remove(0, tail.size() - kKeptBytes);
                    cut = true;
                }
            } else if (n == 0) {
                allClosed = true;
            } else if (errno != EINTR) {
                break; // EAGAIN: nothing more for now
            }
        }
    }

    /// Stops reading and closes the read end: from then on the drain throws
    /// everything away. What was read stays for the reason of a failure.
    void release() {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
            notifier = nullptr;
        }
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

/// Makes every descriptor above 2 close when the process runs another
/// program. For a child between fork and exec: only async-signal-safe calls.
void closeAboveStandardOnExec() {
    if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    // Kernels before 5.11: each open descriptor, as /proc lists them.
    const int folder = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        alignas(8) char buffer[4096];
        for (;;) {
            const long size = ::syscall(SYS_getdents64, folder, buffer, sizeof buffer);
            if (size <= 0)
                break;
            for (long at = 0; at < size;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                int fd = 0;
                bool number = entry->d_name[0] != '\0';
                for (const char* c = entry->d_name; number && *c; ++c) {
                    number = *c >= '0' && *c <= '9';
                    fd = fd * 10 + (*c - '0');
                }
                if (number && fd > 2 && fd != folder)
                    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
                at += entry->d_reclen;
            }
        }
        ::close(folder);
        return;
    }
    // No /proc: every number up to the limit.
    rlimit limit{};
    const rlim_t last = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                            ? limit.rlim_cur
                            : 65536;
    for (rlim_t fd = 3; fd < last; ++fd)
        ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);
}

/// The two ends this process keeps of a started program's error stream.
struct Drain {
    int writeEnd = -1; ///< the program's error stream; closed once it runs
    int tailEnd = -1;  ///< what the drain hands on, read during the watch
};

/// Starts the reader of a program's error stream before the program: a
/// process of its own that reads the stream as long as anything can write
/// to it, hands what it reads on to this process for as long as this
/// process reads it (the watch), and throws it away after that. So the
/// program never finds its error stream closed (SIGPIPE): not when the
/// watch ends, and not when this process quits, crashes or is killed. It is
/// `tee /dev/null` with SIGPIPE ignored (a write to this process that fails
/// then leaves it writing to /dev/null only), started twice-forked in a
/// session of its own, so that init reaps it and no terminal's signals reach
/// it, with nothing of this process open in it. Nothing, with no descriptor
/// left open, when it cannot be started.
std::optional<Drain> startDrain() {
    static const QByteArray tee = QFile::encodeName(QStandardPaths::findExecutable("tee"));
    int stream[2] = {-1, -1};
    int tail[2] = {-1, -1};
    if (::pipe2(stream, O_CLOEXEC) != 0)
        return std::nullopt;
    if (::pipe2(tail, O_CLOEXEC) != 0) {
        ::close(stream[0]);
        ::close(stream[1]);
        return std::nullopt;
    }
    char name[] = "tee";
    char output[] = "/dev/null";
    char* const argv[] = {name, output, nullptr};
    char** const environment = environ;
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls from here on: this process has
        // other threads.
        ::setsid();
        if (::fork() != 0)
            ::_exit(0);
        ::dup2(stream[0], STDIN_FILENO);
        ::dup2(tail[1], STDOUT_FILENO);
        if (null >= 0)
            ::dup2(null, STDERR_FILENO);
        // Nothing else of this process stays open in the reader, which may
        // outlive it by long (the instance lock, the bus connection).
        if (::syscall(SYS_close_range, 3U, ~0U, 0U) != 0)
            closeAboveStandardOnExec();
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, nullptr);
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (!tee.isEmpty())
            ::execve(tee.constData(), argv, environment);
        // No `tee` to run: this copy does the same itself.
        char buffer[4096];
        bool handing = true;
        for (;;) {
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EINTR))
                ::_exit(0);
            for (ssize_t done = 0; handing && n > 0 && done < n;) {
                const ssize_t written = ::write(STDOUT_FILENO, buffer + done, size_t(n - done));
                if (written > 0)
                    done += written;
                else if (written < 0 && errno != EINTR)
                    handing = false;
            }
        }
    }
    if (null >= 0)
        ::close(null);
    ::close(stream[0]);
    ::close(tail[1]);
    if (child < 0) {
        ::close(stream[1]);
        ::close(tail[0]);
        return std::nullopt;
    }
    // The intermediate process ends at once; the reader is init's.
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    ::fcntl(tail[0], F_SETFL, ::fcntl(tail[0], F_GETFL) | O_NONBLOCK);
    return Drain{stream[1], tail[0]};
}

void reportLater(const LaunchWatch::Failed& failed, LaunchFailure failure) {
    runOnMain([failed, failure] { failed(failure); });
}

/// The line of a failed program's error output that says why: without
/// Chromium's log prefix, the last line of the gravest level.
QString reasonLine(const QByteArray& errorOutput) {
    // Chromium's log lines start "[pid:tid:MMDD/HHMMSS.micros:LEVEL:file.cc(line)] ";
    // builds leave out some of the fields before the level.
    static const QRegularExpression chromiumPrefix(
        QStringLiteral(R"(^\[[^\]]*?:(VERBOSE\d*|INFO|WARNING|ERROR|FATAL):[^\]]*\]\s*)"));
    QString chosen;
    int chosenSeverity = -1;
    for (const QByteArray& bytes : errorOutput.split('\n')) {
        QString line = QString::fromUtf8(bytes).trimmed();
        QString level;
        const QRegularExpressionMatch prefix = chromiumPrefix.match(line);
        if (prefix.hasMatch()) {
            level = prefix.captured(1);
            line = line.mid(prefix.capturedLength()).trimmed();
        }
        if (line.isEmpty())
            continue;
        // The last line of the gravest level: what a program says just
        // before it quits, over the noise before it and the trace after it.
        const int grade = severity(level);
        if (grade >= chosenSeverity) {
            chosen = line;
            chosenSeverity = grade;
        }
    }
    return chosen;
}

/// One started program's watch.
struct Watch {
    QString name;
    LaunchWatch::Failed failed;
    ErrorStream stream;
    bool ended = false;
    /// Set when the program quit with a failure that is still to be told.
    std::optional<LaunchFailure::Kind> failure;

    /// Ends the watch, also when this process quits during it: a failure
    /// still to be told is told with the line that says why, nothing read is
    /// kept, and the drain is left to throw the rest of the stream away.
    void end() {
        if (ended)
            return;
        ended = true;
        --watchCount;
        if (failure) {
            stream.readAvailable();
            QByteArray output = stream.tail;
            if (stream.cut)
                output.remove(0, output.indexOf('\n') + 1);
            reportLater(failed, {*failure, name, reasonLine(output)});
            failure.reset();
        }
        stream.tail.clear();
        stream.release();
    }
};

} // namespace

bool LaunchWatch::start(const QStringList& argv, const QString& application, Failed failed,
                        std::chrono::milliseconds watchTime) {
    assertMainThread("LaunchWatch::start");
    const QString name = application.isEmpty() ? argv.value(0) : application;
    const QString first = argv.value(0);
    QString executable;
    if (first.contains(u'/')) {
        const QFileInfo file(first);
        if (file.isFile() && file.isExecutable())
            executable = file.absoluteFilePath();
    } else if (!first.isEmpty()) {
        executable = QStandardPaths::findExecutable(first);
    }
    if (executable.isEmpty()) {
        reportLater(failed, {LaunchFailure::Kind::NotStarted, name,
                             QStringLiteral("%1 was not found.").arg(argv.value(0))});
        return false;
    }

    // The object lives until the program ends, however long that is: deleting
    // a QProcess would kill the program.
    auto* process = new QProcess;
    process->setProgram(executable);
    process->setArguments(argv.mid(1));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    // Without a drain, the program's errors go nowhere.
    process->setStandardErrorFile(QProcess::nullDevice());
    const std::optional<Drain> drain = startDrain();
    const int writeEnd = drain ? drain->writeEnd : -1;
    // A session of its own: a signal to this program's process group (Ctrl+C
    // in its terminal) does not reach the browser. Nothing of this process's
    // stays open in the program: not its own descriptors, nor any its parent
    // left open to it.
    process->setChildProcessModifier([writeEnd] {
        ::setsid();
        if (writeEnd >= 0)
            ::dup2(writeEnd, STDERR_FILENO);
        closeAboveStandardOnExec();
    });

    auto watch = std::make_shared<Watch>();
    watch->name = name;
    watch->failed = std::move(failed);
    if (drain) {
        watch->stream.fd = drain->tailEnd;
        watch->stream.notifier = new QSocketNotifier(drain->tailEnd, QSocketNotifier::Read);
        QObject::connect(watch->stream.notifier, &QSocketNotifier::activated,
                         watch->stream.notifier, [watch] {
                             watch->stream.readAvailable();
                             if (watch->stream.allClosed) {
                                 watch->stream.release();
                                 if (watch->failure)
                                     watch->end();
                             }
                         });
    }
    ++watchCount;
    if (QCoreApplication::instance())
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, process,
                         [watch] { watch->end(); });

    QObject::connect(
        process, &QProcess::errorOccurred, process, [process, watch](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            if (!watch->ended)
                reportLater(watch->failed,
                            {LaunchFailure::Kind::NotStarted, watch->name, process->errorString()});
            watch->failure.reset();
            watch->end();
            process->deleteLater();
        });
    QObject::connect(process, &QProcess::finished, process,
                     [process, watch](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (watch->ended || (status == QProcess::NormalExit && exitCode == 0)) {
                             watch->end();
                             return;
                         }
                         // What it said last may still be on its way through the
                         // drain: reported once the drain has handed on all (the
                         // stream closes) or after a moment (something the
                         // program started keeps the stream open).
                         watch->failure = LaunchFailure::Kind::QuitAtOnce;
                         watch->stream.readAvailable();
                         if (watch->stream.fd < 0 || watch->stream.allClosed)
                             watch->end();
                         else
                             QTimer::singleShot(kLastWordsTime, watch->stream.notifier,
                                                [watch] { watch->end(); });
                     });
    QTimer::singleShot(watchTime, process, [watch] { watch->end(); });
    process->start();
    if (writeEnd >= 0)
        ::close(writeEnd); // the program holds it now
    return true;
}

int LaunchWatch::watching() {
    return watchCount;
}

} // namespace corvane::platform::linux_impl
