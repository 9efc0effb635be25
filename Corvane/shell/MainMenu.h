#pragma once

class QMenuBar;

namespace corvane {

class AppDelegate;

/// Fills `bar` with the application's main menu: the application menu
/// (acknowledgments, settings, the update check, quit) and the Help menu with
/// the maker's pages. A Linux desktop shows no menu bar of the application's
/// own, so the settings window carries it. "Check for Updates…" is enabled
/// only while the updater can check.
void fillMainMenu(QMenuBar& bar, AppDelegate& delegate);

} // namespace corvane
