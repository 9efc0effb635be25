#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace menuloom {

/// A repeating timer on the main thread's event loop. The trust monitor owns
/// one; tests hand in their own and fire its ticks by hand.
class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
    /// Calls `tick` on the main thread every `interval` from now on, until
    /// `invalidate` is called or the timer is destroyed.
    virtual void schedule(std::chrono::milliseconds interval, std::function<void()> tick) = 0;
    /// Stops the ticks for good.
    virtual void invalidate() = 0;
};

/// A `RepeatingTimer` on a QTimer of the calling (main) thread.
std::unique_ptr<RepeatingTimer> makeEventLoopTimer();

} // namespace menuloom
