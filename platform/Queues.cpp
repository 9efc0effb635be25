#include "Queues.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace corvane::platform {
namespace {

QObject* mainContext() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        std::fprintf(stderr, "The main queue needs a QCoreApplication\n");
        std::abort();
    }
    return app;
}

// The longest single wait of a timer: Qt keeps timer intervals in an int of
// milliseconds, so longer delays are waited out in steps of a day.
constexpr qint64 kLongestWaitMs = 24 * 60 * 60 * 1000;

// The delay as a deadline. A delay too long for a nanosecond count (or
// infinite, or NaN) never comes: converting it unclamped would overflow into
// the past and run the work at once.
QDeadlineTimer deadlineAfter(double seconds) {
    constexpr double kLongestSeconds = 9.0e9; // about 285 years, below 2^63 ns
    if (!(seconds < kLongestSeconds))
        return QDeadlineTimer(QDeadlineTimer::Forever, Qt::PreciseTimer);
    const auto nanoseconds = static_cast<qint64>(std::max(0.0, seconds) * 1e9);
    return QDeadlineTimer(std::chrono::nanoseconds(nanoseconds), Qt::PreciseTimer);
}

// Fires at the deadline on the main thread. Timers may wake a little early, so
// a wake-up before the deadline re-arms for the time that is left.
void fireAtDeadline(QDeadlineTimer deadline, std::shared_ptr<std::function<void()>> work) {
    if (deadline.isForever())
        return; // a deadline that never comes: the work is dropped, never run early
    const qint64 remaining = deadline.remainingTime();
    if (remaining > 0 || (remaining == 0 && !deadline.hasExpired())) {
        QTimer::singleShot(std::chrono::milliseconds(std::min(remaining, kLongestWaitMs)),
                           Qt::PreciseTimer, mainContext(),
                           [deadline, work] { fireAtDeadline(deadline, work); });
        return;
    }
    assertMainThread("runOnMainAfter");
    (*work)();
}

} // namespace

void runOnMain(std::function<void()> work) {
    QMetaObject::invokeMethod(
        mainContext(),
        [work = std::move(work)] {
            assertMainThread("runOnMain");
            work();
        },
        Qt::QueuedConnection);
}

void runOnMainAfter(double seconds, std::function<void()> work) {
    const QDeadlineTimer deadline = deadlineAfter(seconds);
    auto shared = std::make_shared<std::function<void()>>(std::move(work));
    // Always hop through the queue first so the timer belongs to the main thread
    // and a zero delay still runs on a later turn.
    QMetaObject::invokeMethod(
        mainContext(), [deadline, shared] { fireAtDeadline(deadline, shared); },
        Qt::QueuedConnection);
}

QThreadPool& backgroundQueue() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setObjectName(QStringLiteral("background"));
        return p;
    }();
    return *pool;
}

QThreadPool& userInteractiveQueue() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(4);
        p->setObjectName(QStringLiteral("userInteractive"));
        return p;
    }();
    return *pool;
}

void runInBackground(std::function<void()> work) {
    backgroundQueue().start(std::move(work));
}

bool isMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void assertMainThread(const char* where) {
    if (!isMainThread()) {
        std::fprintf(stderr, "%s must run on the main thread\n", where ? where : "This code");
        std::fflush(stderr);
        std::abort();
    }
}

} // namespace corvane::platform
