#include "QuitSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::platform::linux_impl {
namespace {

/// The pipe the handler writes to; -1 when none. A handler may only do what
/// is safe in a signal: write one byte.
volatile std::sig_atomic_t writeEnd = -1;
int readEnd = -1;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void noteQuitSignal(int signal) {
    const int fd = writeEnd;
    if (fd < 0)
        return;
    // A second signal before the first was handled: end now.
    std::signal(signal, SIG_DFL);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> quit)
    : quit_(std::move(quit)) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        return;
    readEnd = ends[0];
    writeEnd = ends[1];
    notifier_ = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(readEnd, bytes, sizeof bytes) > 0) {
        }
        if (quit_)
            quit_();
    });
    for (const int signal : kSignals) {
        struct sigaction action {};
        action.sa_handler = noteQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

QuitSignals::~QuitSignals() {
    if (!notifier_)
        return;
    for (const int signal : kSignals)
        std::signal(signal, SIG_DFL);
    const int fd = writeEnd;
    writeEnd = -1;
    ::close(fd);
    ::close(readEnd);
    readEnd = -1;
}

} // namespace corvane::platform::linux_impl
