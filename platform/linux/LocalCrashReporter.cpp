/*
 * Records fatal signals in a notes file. `start` keeps the options and opens the file ahead of
 * time, then installs the signal handler for five fatal signals. The descriptor is a single
 * process-wide value: after one successful open, later `start` calls only store options. At a
 * crash the handler does only a fixed-buffer write, then restores the default action and raises
 * the signal again, so the process still ends by that signal.
 */
#include "platform/linux/LocalCrashReporter.h"

#include <QDir>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace corvane::platform::linux_impl {

namespace {

/// The notes file, opened before any crash so the handler only writes.
int notesDescriptor = -1;

void noteFatalSignal(int signal) {
    if (notesDescriptor >= 0) {
        char line[] = "corvane: ended by signal   \n";
        // Two digits are placed over the last spaces before the newline, leaving one space after
        // "signal"; signal 11 writes "signal 11" and signal 6 writes "signal 06".
        line[sizeof line - 4] = char('0' + (signal / 10) % 10);
        line[sizeof line - 3] = char('0' + signal % 10);
        const ssize_t written = ::write(notesDescriptor, line, sizeof line - 1);
        (void)written;
    }
    // The default action is restored first, so the raise ends the process with that signal's usual
    // outcome rather than calling this handler again.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

LocalCrashReporter::LocalCrashReporter(QString notesFolder)
    : notesFolder_(std::move(notesFolder)) {}

void LocalCrashReporter::start(const CrashReporterOptions& options) {
    options_ = options;
    // An empty folder, or a file already open from an earlier `start`, installs nothing new; the
    // options are still replaced.
    if (notesDescriptor >= 0 || notesFolder_.isEmpty())
        return;
    if (!QDir().mkpath(notesFolder_))
        return;
    const QByteArray path =
        QDir(notesFolder_).filePath(QStringLiteral("crash-notes.log")).toLocal8Bit();
    // The file is opened for appending, so notes from earlier runs remain. Close-on-exec keeps the
    // descriptor out of started programs, and mode 0600 leaves it readable by its owner only.
    notesDescriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (notesDescriptor < 0)
        return;
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(signal, noteFatalSignal);
}

} // namespace corvane::platform::linux_impl
