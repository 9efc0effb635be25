/*
 * Maps each settings pane to its stored raw value, translatable title, icon symbol name and icon
 * colour through one constant table. Lookups by pane index that table directly. The reverse lookup
 * from a stored string scans it. allCases returns the panes in table order.
 */
#include "settings/SettingPane.h"

#include "base/Localization.h"

namespace corvane::settingPane {

namespace {
// One table row per pane. `raw` is the stored string, `title` a key that is translated when read,
// and `color` an ARGB value with full alpha.
struct PaneFacts {
    SettingPane pane;
    const char* raw;
    const char* title;
    const char* symbol;
    QRgb color;
};

// Raw values are the stored form; titles are localisation keys.
constexpr PaneFacts facts[] = {
    {SettingPane::General, "General", QT_TRANSLATE_NOOP("Corvane", "General"), "gear", 0xff0a84ff},
    {SettingPane::CommandBar, "CommandBar", QT_TRANSLATE_NOOP("Corvane", "Command Bar"),
     "menubar.rectangle", 0xffff9f0a},
    {SettingPane::SearchCommands, "SearchCommands", QT_TRANSLATE_NOOP("Corvane", "Searches"),
     "magnifyingglass", 0xffbf5af2},
    {SettingPane::ScriptCommands, "ScriptCommands", QT_TRANSLATE_NOOP("Corvane", "Scripts"),
     "applescript", 0xff5e5ce6},
    {SettingPane::Shortcuts, "Actions", QT_TRANSLATE_NOOP("Corvane", "Shortcuts"), "keyboard",
     0xffffd60a},
    {SettingPane::Updates, "Upgrade", QT_TRANSLATE_NOOP("Corvane", "Updates"),
     "arrow.triangle.2.circlepath", 0xffff453a},
    {SettingPane::About, "About", QT_TRANSLATE_NOOP("Corvane", "About"), "info.circle", 0xff8e8e93},
};

const PaneFacts& factsOf(SettingPane pane) {
    return facts[static_cast<int>(pane)];
}
} // namespace

QList<SettingPane> allCases() {
    QList<SettingPane> panes;
    for (const PaneFacts& f : facts)
        panes.append(f.pane);
    return panes;
}

QString rawValue(SettingPane pane) {
    return QString::fromLatin1(factsOf(pane).raw);
}

std::optional<SettingPane> fromRawValue(const QString& text) {
    // An exact match only, so "Shortcuts" gives nothing, because that pane stores "Actions". The
    // same goes for "Updates", which stores "Upgrade".
    for (const PaneFacts& f : facts)
        if (text == QLatin1String(f.raw))
            return f.pane;
    return std::nullopt;
}

QString title(SettingPane pane) {
    // QT_TRANSLATE_NOOP only marks the key for extraction; the translation happens here, on each
    // call, in the current language.
    return Corvane::translate(QString::fromLatin1(factsOf(pane).title));
}

QString symbol(SettingPane pane) {
    return QString::fromLatin1(factsOf(pane).symbol);
}

QColor color(SettingPane pane) {
    return QColor::fromRgba(factsOf(pane).color);
}

} // namespace corvane::settingPane
