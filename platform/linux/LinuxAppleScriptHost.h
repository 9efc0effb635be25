#pragma once

#include "../AppleScriptHost.h"

namespace corvane::platform::linux_impl {

/// AppleScript does not exist on Linux. Running a script or calling a handler
/// gives no answer (readers then give their empty result) and prints one line,
/// once per process, saying so. Compiling is the structural block check of
/// `AppleScriptBlockChecker`, so the script form can still save a sound script.
class LinuxAppleScriptHost final : public AppleScriptHost {
public:
    std::optional<QString> compile(const QString& source) override;
    AppleScriptOutcome run(const QString& source) override;
    void callHandler(const QString& source, const QString& handlerName,
                     const QStringList& arguments) override;
    bool runsScripts() const override { return false; }

    /// Prints, once per process, that scripts are not run here. The services
    /// call it at start-up; a script run calls it too, which then prints nothing.
    static void reportUnavailableOnce();
};

} // namespace corvane::platform::linux_impl
