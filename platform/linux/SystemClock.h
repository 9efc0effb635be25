/*
 * Gives the Clock interface the system's current time, always in UTC.
 */
#pragma once

#include "../Clock.h"

namespace corvane::platform::linux_impl {

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};

} // namespace corvane::platform::linux_impl
