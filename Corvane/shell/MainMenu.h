#pragma once

#include <functional>

class QMenuBar;

namespace corvane {

/// What the main menu's items do; the application delegate answers them.
struct MainMenuActions {
    std::function<void()> showAcknowledgments;
    std::function<void()> orderFrontSettings;
    std::function<void()> checkForUpdates;
    /// Whether "Check for Updates…" is enabled, asked each time the menu opens.
    std::function<bool()> validateCheckForUpdates;
    std::function<void()> quit;
    /// The maker's pages of the Help menu, in its order.
    std::function<void()> openURLSchemes;
    std::function<void()> openAppleScriptCommands;
    std::function<void()> openMoreApps;
    std::function<void()> openTwitter;
    std::function<void()> emailUs;
    std::function<void()> openPrivacyPolicy;
    std::function<void()> openTermsOfServices;
};

/// Fills `bar` with the application's main menu: the application menu
/// (acknowledgments, settings, the update check, quit) and the Help menu with
/// the maker's pages. A Linux desktop shows no menu bar of the application's
/// own, so the settings window carries it.
void fillMainMenu(QMenuBar& bar, MainMenuActions actions);

} // namespace corvane
