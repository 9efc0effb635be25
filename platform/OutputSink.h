#pragma once

#include <QString>

namespace corvane::platform {

/// Where background failures are reported: one plain line each, the failing
/// operation's name and the error. There is no log file.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    /// Writes one line; safe from any thread.
    virtual void printLine(const QString& line) = 0;
    /// Writes one line about a failure the user's own data suffers (a change
    /// that could not be saved), on the error stream; safe from any thread.
    virtual void printErrorLine(const QString& line) = 0;
};

} // namespace corvane::platform
