/*
 * Backs RepeatingTimer with a QTimer that makeEventLoopTimer hands out. Each schedule call builds
 * a fresh QTimer, and invalidate stops it and leaves its deletion to the event loop.
 */
#include "RepeatingTimer.h"

#include <QTimer>

namespace menuloom {
namespace {

class EventLoopTimer final : public RepeatingTimer {
public:
    void schedule(std::chrono::milliseconds interval, std::function<void()> tick) override {
        // Assigning here destroys any earlier timer, so a second schedule call ends the first
        // one's ticks.
        timer_ = std::make_unique<QTimer>();
        timer_->setInterval(interval);
        // With the timer as context object, the tick is disconnected once the timer is deleted.
        QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), std::move(tick));
        timer_->start();
    }

    void invalidate() override {
        // Deleted later: invalidate is called from inside the timer's own tick.
        if (timer_) {
            timer_->stop();
            timer_.release()->deleteLater();
        }
    }

private:
    std::unique_ptr<QTimer> timer_;
};

} // namespace

std::unique_ptr<RepeatingTimer> makeEventLoopTimer() {
    return std::make_unique<EventLoopTimer>();
}

} // namespace menuloom
