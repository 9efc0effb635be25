#pragma once

#include "../OutputSink.h"

#include <mutex>

namespace corvane::platform::linux_impl {

/// Prints each line to standard output (error lines to standard error) and
/// flushes it.
class StdoutSink final : public OutputSink {
public:
    void printLine(const QString& line) override;
    void printErrorLine(const QString& line) override;

private:
    std::mutex lock_;
};

} // namespace corvane::platform::linux_impl
