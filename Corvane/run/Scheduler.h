#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace corvane {

/// A job waiting on the main queue after a delay; cancelling it keeps it from
/// running. Cancelling after it ran does nothing.
class PendingWork {
public:
    virtual ~PendingWork() = default;
    virtual void cancel() = 0;
};

/// A one-shot completion flag shared between a background job and a waiter on
/// the main thread: the job calls `leave` once; the waiter asks `isLeft` or
/// blocks in `waitUntil` (never a nested event loop).
class JoinGroup final {
public:
    void leave();
    bool isLeft() const;
    /// Blocks until the group is left or `deadline` has passed; true when left.
    bool waitUntil(std::chrono::steady_clock::time_point deadline) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable left_;
    bool isLeft_ = false;
};

/// Where the command bar's work runs: the main queue now or after a delay,
/// the serial background worker, the user-interactive pool, and the bounded
/// wait for a job on that pool. Tests give a scheduler they drive by hand.
class Scheduler {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Scheduler() = default;

    /// Now, on the clock that deadlines are taken from.
    virtual TimePoint now() const = 0;
    /// Runs `work` on a later turn of the main queue.
    virtual void runOnMain(std::function<void()> work) = 0;
    /// Runs `work` on the main queue `seconds` from now, unless cancelled.
    virtual std::shared_ptr<PendingWork> runOnMainAfter(double seconds,
                                                        std::function<void()> work) = 0;
    /// Runs `work` on the serial background worker.
    virtual void runInBackground(std::function<void()> work) = 0;
    /// Runs `work` on the user-interactive pool.
    virtual void runInteractive(std::function<void()> work) = 0;
    /// Waits for `group` until `deadline`; true when it was left in time.
    virtual bool wait(const JoinGroup& group, TimePoint deadline) = 0;
};

/// The application's scheduler: the Qt event loop, precise timers and the
/// thread pools of `platform/Queues.h`; the wait blocks the calling thread.
class MainLoopScheduler final : public Scheduler {
public:
    TimePoint now() const override;
    void runOnMain(std::function<void()> work) override;
    std::shared_ptr<PendingWork> runOnMainAfter(double seconds,
                                                std::function<void()> work) override;
    void runInBackground(std::function<void()> work) override;
    void runInteractive(std::function<void()> work) override;
    bool wait(const JoinGroup& group, TimePoint deadline) override;
};

} // namespace corvane
