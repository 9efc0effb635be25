#pragma once

#include "model/Browser.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace menuloom {
class AccessibilityHelper;
}

namespace corvane {

namespace platform {
class UserDefaults;
class HotKeys;
class LoginItem;
class Updater;
class AccessibilitySwitch;
} // namespace platform

class SymbolImages;

/// A browser as a picker offers it.
struct BrowserChoice {
    Browser browser;
    QString displayName;
};

/// Builds a pane that another part of the program provides, parented to the
/// given widget.
using PaneFactory = std::function<QWidget*(QWidget* parent)>;

/// Everything the settings window and the tutorial windows use, handed in by
/// whoever makes them. All pointers must outlive the windows; a missing one is
/// a programming error, except `symbols` (no icons) and the pane factories
/// (a placeholder pane).
struct SettingsServices {
    platform::UserDefaults* defaults = nullptr;
    platform::HotKeys* hotKeys = nullptr;
    platform::LoginItem* loginItem = nullptr;
    platform::Updater* updater = nullptr;
    menuloom::AccessibilityHelper* accessibility = nullptr;
    platform::AccessibilitySwitch* accessibilitySwitch = nullptr;
    const SymbolImages* symbols = nullptr;

    /// The desktop composites windows: the tutorial windows draw their
    /// background see-through.
    bool translucentWindows = false;

    /// "Version 1.2 (12)" as the About and Updates texts show it.
    QString versionText;
    /// The browsers offered as bookmark sources, with the names shown for
    /// them, in display-name order.
    QList<BrowserChoice> installedBrowsers;

    /// Opens a link in the user's default web browser.
    std::function<void(const QUrl&)> openURL;
    /// Bring the quick-start and the tips windows forward.
    std::function<void()> showQuickStart;
    std::function<void()> showTips;

    /// The Searches and Scripts panes, which the command editors provide.
    PaneFactory makeSearchCommandsPane;
    PaneFactory makeScriptCommandsPane;
};

} // namespace corvane
