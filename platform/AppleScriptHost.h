#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace corvane::platform {

/// What running a script handed back.
struct AppleScriptOutcome {
    /// The text value of the script's answer; none when the script gave no text
    /// (it failed, or answered something that is no text).
    std::optional<QString> text;
    /// Present when the script failed: the error information as one line.
    std::optional<QString> errorInformation;
    /// The error's own message, when the error information holds one.
    std::optional<QString> errorMessage;
};

/// Compiles and runs AppleScript source texts, and calls a named handler of a
/// user script with text arguments.
///
/// Every call is synchronous on the calling thread and safe from any thread.
/// Failures are never thrown: they come back in the result, or are dropped
/// where the caller expects nothing back.
class AppleScriptHost {
public:
    virtual ~AppleScriptHost() = default;

    /// Compiles `source` without running it. None when it compiles; otherwise
    /// the compiler's message, shown to the user unchanged.
    virtual std::optional<QString> compile(const QString& source) = 0;

    /// Compiles and runs `source` and gives its answer (see `AppleScriptOutcome`).
    virtual AppleScriptOutcome run(const QString& source) = 0;

    /// Calls the handler `handlerName` of the script `source` with `arguments`,
    /// each passed as a text parameter in the given order, and waits until it
    /// returns. Its answer and any failure (no such handler, a script that does
    /// not compile, an error raised by the handler) are dropped.
    virtual void callHandler(const QString& source, const QString& handlerName,
                             const QStringList& arguments) = 0;

    /// Whether this system runs scripts at all. Where it does not, running
    /// gives no answer and calling a handler does nothing; a user who runs a
    /// script command is told so.
    virtual bool runsScripts() const { return true; }
};

} // namespace corvane::platform
