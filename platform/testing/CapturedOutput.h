#pragma once

#include "../OutputSink.h"

#include <QStringList>
#include <mutex>

namespace corvane::platform::testing {

/// Keeps every printed line for the test to read; error lines are among
/// `lines()` too, in order, and also in `errorLines()`.
class CapturedOutput final : public OutputSink {
public:
    void printLine(const QString& line) override {
        std::lock_guard guard(lock_);
        lines_.append(line);
    }
    void printErrorLine(const QString& line) override {
        std::lock_guard guard(lock_);
        lines_.append(line);
        errorLines_.append(line);
    }
    QStringList errorLines() const {
        std::lock_guard guard(lock_);
        return errorLines_;
    }
    QStringList lines() const {
        std::lock_guard guard(lock_);
        return lines_;
    }
    void clear() {
        std::lock_guard guard(lock_);
        lines_.clear();
        errorLines_.clear();
    }

private:
    mutable std::mutex lock_;
    QStringList lines_;
    QStringList errorLines_;
};

} // namespace corvane::platform::testing
