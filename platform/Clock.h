#pragma once

#include <QDateTime>

namespace corvane::platform {

/// Seconds between the Unix epoch and 2001-01-01 00:00 UTC, the reference date
/// of stored run times.
inline constexpr double referenceDateOffset = 978307200.0;

/// The wall clock, so tests can set the time.
class Clock {
public:
    virtual ~Clock() = default;
    /// The current time in UTC.
    virtual QDateTime now() const = 0;

    /// `now()` as seconds since 2001-01-01 00:00 UTC.
    double secondsSinceReferenceDate() const {
        return static_cast<double>(now().toMSecsSinceEpoch()) / 1000.0 - referenceDateOffset;
    }
};

} // namespace corvane::platform
