#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace corvane {

/// The seven panes of the settings window, in sidebar order. The raw value is
/// what the user defaults keep under "selectedSettingPane"; two differ from
/// the case name ("Actions", "Upgrade") because that is the stored form.
enum class SettingPane {
    General,
    CommandBar,
    SearchCommands,
    ScriptCommands,
    Shortcuts,
    Updates,
    About
};

namespace settingPane {

/// The user-defaults key of the selected pane.
inline QString storageKey() {
    return QStringLiteral("selectedSettingPane");
}

/// All panes in sidebar order.
QList<SettingPane> allCases();
QString rawValue(SettingPane pane);
/// The pane whose raw value is exactly `text` (case-sensitive); none otherwise.
std::optional<SettingPane> fromRawValue(const QString& text);
/// The localised title.
QString title(SettingPane pane);
/// The symbol name of its sidebar icon.
QString symbol(SettingPane pane);
/// The colour of its sidebar icon.
QColor color(SettingPane pane);

} // namespace settingPane
} // namespace corvane
