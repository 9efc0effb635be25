/*
 * Implements the one-shot completion flag and the application's scheduler, which hands each job to
 * the platform queues unchanged. `JoinGroup` guards its flag with a mutex and wakes blocked
 * waiters through a condition variable. A delayed main-queue job is wrapped so that it first reads
 * an atomic flag shared with the returned handle, and `cancel` only sets that flag.
 */
#include "run/Scheduler.h"

#include "platform/Queues.h"

#include <QRunnable>
#include <QThreadPool>
#include <atomic>

namespace corvane {

void JoinGroup::leave() {
    {
        std::lock_guard lock(mutex_);
        isLeft_ = true;
    }
    // Notifying after the lock is released keeps a woken waiter from blocking straight away on the
    // mutex; the predicate in `waitUntil` still sees the flag.
    left_.notify_all();
}

bool JoinGroup::isLeft() const {
    std::lock_guard lock(mutex_);
    return isLeft_;
}

bool JoinGroup::waitUntil(std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock lock(mutex_);
    // The predicate form returns at once when `leave` ran before the wait began, and it re-checks
    // the flag after spurious wake-ups.
    return left_.wait_until(lock, deadline, [this] { return isLeft_; });
}

namespace {

/// A delayed job that checks a shared flag before it runs.
class CancellableWork final : public PendingWork {
public:
    void cancel() override { cancelled->store(true); }
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
};

} // namespace

Scheduler::TimePoint MainLoopScheduler::now() const {
    return std::chrono::steady_clock::now();
}

void MainLoopScheduler::runOnMain(std::function<void()> work) {
    platform::runOnMain(std::move(work));
}

std::shared_ptr<PendingWork> MainLoopScheduler::runOnMainAfter(double seconds,
                                                               std::function<void()> work) {
    auto pending = std::make_shared<CancellableWork>();
    // The job captures the shared flag rather than the handle, so it still works after the caller
    // drops the handle; dropping the handle does not cancel the job.
    platform::runOnMainAfter(seconds, [cancelled = pending->cancelled, work = std::move(work)] {
        if (!cancelled->load())
            work();
    });
    return pending;
}

void MainLoopScheduler::runInBackground(std::function<void()> work) {
    platform::runInBackground(std::move(work));
}

void MainLoopScheduler::runInteractive(std::function<void()> work) {
    platform::userInteractiveQueue().start(std::move(work));
}

bool MainLoopScheduler::wait(const JoinGroup& group, TimePoint deadline) {
    return group.waitUntil(deadline);
}

} // namespace corvane
