#pragma once

#include "../Clock.h"

#include <mutex>

namespace corvane::platform::testing {

/// A clock that shows whatever the test set (2026-01-01 00:00 UTC at start).
class FakeClock final : public Clock {
public:
    QDateTime now() const override {
        std::lock_guard guard(lock_);
        return now_;
    }
    void set(const QDateTime& time) {
        std::lock_guard guard(lock_);
        now_ = time.toUTC();
    }
    void advance(double seconds) {
        std::lock_guard guard(lock_);
        now_ = now_.addMSecs(static_cast<qint64>(seconds * 1000.0));
    }

private:
    mutable std::mutex lock_;
    QDateTime now_ = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
};

} // namespace corvane::platform::testing
