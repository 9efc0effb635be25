#pragma once

#include "platform/BrowserPages.h"

#include <memory>

namespace corvane::platform {
class AppleScriptHost;
class OutputSink;
} // namespace corvane::platform

namespace corvane {

/// Browser pages learnt by sending the browser the scripts of
/// `BrowserScripts.h` through the AppleScript host, for the desktops where
/// browsers answer scripts. A browser without the script gives nothing; a
/// script that gives no text gives nothing, and its failure is printed as one
/// line: "Error message" and the message, else the error information. The
/// activation script's answer and errors are ignored. Any thread.
class ScriptBrowserPages final : public platform::BrowserPages {
public:
    ScriptBrowserPages(std::shared_ptr<platform::AppleScriptHost> host,
                       std::shared_ptr<platform::OutputSink> output);

    std::optional<platform::PageAnswer> currentPage(const QString& bundleIdentifier) override;
    platform::FrontWindowTabs frontWindowTabs(const QString& bundleIdentifier) override;
    /// Runs the browser's activation script; its answer and any error are
    /// ignored, so `done` is told `Done`.
    void activateTab(const platform::TabIdentity& tab, const QString& bundleIdentifier,
                     platform::TabActivationDone done = {}) override;

private:
    /// Runs `source` and gives its text answer; none on failure (printed).
    std::optional<QString> run(const QString& source);

    std::shared_ptr<platform::AppleScriptHost> host_;
    std::shared_ptr<platform::OutputSink> output_;
};

} // namespace corvane
