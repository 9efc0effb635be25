#pragma once

#include "model/AppleScriptCommand.h"

#include <QString>
#include <functional>

namespace corvane {

/// Asks the user whether a script command downloaded from the web may be
/// installed. A script runs with the user's rights, so nothing installs one
/// that the user has not read and accepted.
class ScriptInstallConfirmation {
public:
    virtual ~ScriptInstallConfirmation() = default;

    /// Shows `command` (its name, keyword, availability and whole script) and
    /// `sourceHost` (where the file came from), returns at once, and later
    /// calls `decided` once on the main thread: true when the user accepted.
    virtual void confirm(const AppleScriptCommand& command, const QString& sourceHost,
                         std::function<void(bool accepted)> decided) = 0;
};

} // namespace corvane
