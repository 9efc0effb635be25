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
#include <fcntl.h>
#include <memory>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane::platform::linux_impl {
namespace {

int watchCount = 0;

/// The most of a watched program's error stream that is kept: its last
/// bytes, where a program that quits says why.
constexpr qsizetype kKeptBytes = 16 * 1024;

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

/// The read end of a started program's error stream and what was read from
/// it while the program is watched.
struct ErrorStream {
    int fd = -1;
    /// Tells when there is something to read; made with the stream.
    QSocketNotifier* notifier = nullptr;
    QByteArray tail;        ///< the last `kKeptBytes` read
    bool cut = false;       ///< `tail` starts inside a line
    bool allClosed = false; ///< every writer closed it: nothing more comes

    /// Reads what is there now, without waiting, up to 1 MB (a program
    /// writing without pause does not hold the main thread); keeps the end of
    /// it when `keep`, else throws it away.
    void readAvailable(bool keep) {
        char buffer[64 * 1024];
        for (int reads = 0; fd >= 0 && !allClosed && reads < 16;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                ++reads;
                if (!keep)
                    continue;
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

    /// Stops reading; the read end is closed unless `handedOver`. What was
    /// read stays for the reason of a failure.
    void release(bool handedOver) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
            notifier = nullptr;
        }
        if (fd >= 0 && !handedOver)
            ::close(fd);
        fd = -1;
    }
};

/// Hands `fd`, the read end of a started program's error stream, to a
/// process of its own that reads and throws away whatever comes, and closes
/// it here. That reader lives exactly as long as something can still write
/// to the stream (the program, what it started with the stream): this
/// process keeps nothing of it, and the program never finds its error
/// stream closed (SIGPIPE), also when this process quits or dies. It is
/// `cat` with its output to /dev/null, started twice-forked in a session of
/// its own, so that init reaps it and no terminal's signals reach it. False
/// when no such process can be made; `fd` is then still open.
bool handToDrain(int fd) {
    static const QByteArray cat = QFile::encodeName(QStandardPaths::findExecutable("cat"));
    char name[] = "cat";
    char* const argv[] = {name, nullptr};
    char** const environment = environ;
    // The reader waits for the data as a plain `cat` does.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls from here on: this process has
        // other threads.
        ::setsid();
        if (::fork() != 0)
            ::_exit(0);
        ::dup2(fd, STDIN_FILENO);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        // Nothing else of this process stays open in the reader, which may
        // outlive it by long (the instance lock, the bus connection).
        ::syscall(SYS_close_range, 3U, ~0U, 0U);
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (!cat.isEmpty())
            ::execve(cat.constData(), argv, environment);
        // No `cat` to run: this copy reads and throws away itself.
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EINTR))
                ::_exit(0);
        }
    }
    if (null >= 0)
        ::close(null);
    if (child < 0) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        return false;
    }
    ::close(fd);
    // The intermediate process ends at once; the reader is init's.
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return true;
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
    process->setStandardErrorFile(QProcess::nullDevice());
    // The error stream goes into a pipe read while the program is watched;
    // without one, its errors go nowhere.
    auto stream = std::make_shared<ErrorStream>();
    int pipe[2] = {-1, -1};
    if (::pipe2(pipe, O_CLOEXEC) == 0) {
        stream->fd = pipe[0];
        ::fcntl(pipe[0], F_SETFL, ::fcntl(pipe[0], F_GETFL) | O_NONBLOCK);
    }
    const int writeEnd = pipe[1];
    // A session of its own: a signal to this program's process group (Ctrl+C
    // in its terminal) does not reach the browser.
    process->setChildProcessModifier([writeEnd] {
        ::setsid();
        if (writeEnd >= 0)
            ::dup2(writeEnd, STDERR_FILENO);
    });

    struct Watch {
        bool ended = false;
    };
    auto watch = std::make_shared<Watch>();
    if (stream->fd >= 0) {
        stream->notifier = new QSocketNotifier(stream->fd, QSocketNotifier::Read);
        QObject::connect(stream->notifier, &QSocketNotifier::activated, stream->notifier,
                         [stream, watch] {
                             stream->readAvailable(!watch->ended);
                             if (stream->allClosed)
                                 stream->release(false);
                         });
    }
    ++watchCount;
    // The end of the watch, also when this process quits during it: nothing
    // read is kept; the stream is handed to a reader of its own while
    // anything can still write to it, and closed once nothing can.
    const auto endWatch = [watch, stream] {
        if (watch->ended)
            return;
        watch->ended = true;
        --watchCount;
        stream->tail.clear();
        stream->readAvailable(false);
        if (stream->fd < 0)
            return;
        if (stream->allClosed) {
            stream->release(false);
            return;
        }
        stream->notifier->setEnabled(false);
        if (handToDrain(stream->fd))
            stream->release(true);
        else
            stream->notifier->setEnabled(true); // read and thrown away here, then
    };
    if (QCoreApplication::instance())
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, process,
                         endWatch);

    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, watch, endWatch, failed, name](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         if (!watch->ended)
                             reportLater(failed, {LaunchFailure::Kind::NotStarted, name,
                                                  process->errorString()});
                         endWatch();
                         process->deleteLater();
                     });
    QObject::connect(
        process, &QProcess::finished, process,
        [process, watch, stream, endWatch, failed, name](int exitCode,
                                                         QProcess::ExitStatus status) {
            if (!watch->ended && (status != QProcess::NormalExit || exitCode != 0)) {
                stream->readAvailable(true);
                QByteArray output = stream->tail;
                if (stream->cut)
                    output.remove(0, output.indexOf('\n') + 1);
                reportLater(failed, {LaunchFailure::Kind::QuitAtOnce, name, reasonLine(output)});
            }
            endWatch();
            process->deleteLater();
        });
    QTimer::singleShot(watchTime, process, endWatch);
    process->start();
    if (writeEnd >= 0)
        ::close(writeEnd); // the program holds it now
    return true;
}

int LaunchWatch::watching() {
    return watchCount;
}

} // namespace corvane::platform::linux_impl
