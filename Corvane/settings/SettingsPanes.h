#pragma once

#include "settings/SettingsServices.h"

#include <QString>
#include <QUrl>

class QWidget;

namespace corvane {

/// The settings panes this folder builds, each a new page bound two-way to its
/// settings: it shows the current values and writes a key only when the user
/// changes its control. Every control is named after the key it writes.

/// Activation shortcut, launch at login, bottom bar, auto-action, tracking
/// parameters, and the two permission rows.
QWidget* makeGeneralPane(const SettingsServices& services, QWidget* parent = nullptr);
/// Which sources the command bar lists and where bookmarks come from.
QWidget* makeCommandBarPane(const SettingsServices& services, QWidget* parent = nullptr);
/// The recorders of the three secondary hot keys.
QWidget* makeShortcutsPane(const SettingsServices& services, QWidget* parent = nullptr);
/// The running version, "Check for Updates" and the automatic check.
QWidget* makeUpdatesPane(const SettingsServices& services, QWidget* parent = nullptr);
/// Outside links and the way back to the tutorial windows.
QWidget* makeAboutPane(const SettingsServices& services, QWidget* parent = nullptr);

/// A label, a flexible space and the recorder of the hot key `name`; the
/// quick-start page shows the activation row this way too.
QWidget* makeShortcutRow(const QString& label, const QString& name, platform::HotKeys& hotKeys,
                         QWidget* parent = nullptr);

/// The maker's addresses the About pane links to.
namespace aboutLinks {
QUrl homePage();
QUrl profileOnX();
QString handleOnX();
QUrl urlSchemesPage();
QUrl scriptsPage();
} // namespace aboutLinks

} // namespace corvane
