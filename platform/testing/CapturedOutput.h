#pragma once

#include "../OutputSink.h"

#include <QStringList>
#include <mutex>

namespace corvane::platform::testing {

/// Keeps every printed line for the test to read.
class CapturedOutput final : public OutputSink {
public:
    void printLine(const QString& line) override {
        std::lock_guard guard(lock_);
        lines_.append(line);
    }
    QStringList lines() const {
        std::lock_guard guard(lock_);
        return lines_;
    }
    void clear() {
        std::lock_guard guard(lock_);
        lines_.clear();
    }

private:
    mutable std::mutex lock_;
    QStringList lines_;
};

} // namespace corvane::platform::testing
