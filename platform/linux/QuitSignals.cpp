#include "QuitSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::platform::linux_impl {
namespace {

/// The pipe the handler writes to; -1 when none. A handler may only do what
/// is safe in a signal: note the signal and write one byte.
volatile std::sig_atomic_t writeEnd = -1;
/// The first quit signal that came; 0: none yet.
volatile std::sig_atomic_t firstSignal = 0;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void noteQuitSignal(int signal) {
    const int savedErrno = errno;
    if (firstSignal == 0)
        firstSignal = signal;
    // A second signal before the first was handled: end now.
    std::signal(signal, SIG_DFL);
    const int fd = writeEnd;
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

void setAction(void (*handler)(int)) {
    for (const int signal : kSignals) {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

/// Reads the pipe from the event loop and calls the quit step.
class Delivery final : public QObject {
public:
    Delivery(int readEnd, std::function<void()> quit)
        : quit_(std::move(quit)) {
        auto* notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, readEnd] {
            char bytes[16];
            while (::read(readEnd, bytes, sizeof bytes) > 0) {
            }
            if (quit_)
                quit_();
        });
    }

private:
    std::function<void()> quit_;
};

} // namespace

QuitSignals::QuitSignals() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        return;
    readEnd_ = ends[0];
    writeEnd = ends[1];
    setAction(noteQuitSignal);
}

QuitSignals::~QuitSignals() {
    if (!isActive())
        return;
    setAction(SIG_DFL);
    const int fd = writeEnd;
    writeEnd = -1;
    ::close(fd);
    ::close(readEnd_);
    readEnd_ = -1;
}

int QuitSignals::received() {
    return firstSignal;
}

void QuitSignals::setCaught(bool caught) {
    if (!isActive())
        return;
    if (caught) {
        // After a first signal the handler stays as it left things: a
        // second one ends the program.
        if (firstSignal == 0)
            setAction(noteQuitSignal);
        return;
    }
    setAction(SIG_DFL);
    if (const int signal = firstSignal)
        ::raise(signal);
}

std::unique_ptr<QObject> QuitSignals::deliverTo(std::function<void()> quit) {
    if (!isActive())
        return std::make_unique<QObject>();
    return std::make_unique<Delivery>(readEnd_, std::move(quit));
}

} // namespace corvane::platform::linux_impl
