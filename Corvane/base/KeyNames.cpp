/*
 * Turns stored key symbols into the names shown to the user. displayName maps one symbol through a
 * fixed table. displayedShortcut splits a shortcut into modifiers and other keys, sorts the
 * modifiers by their rank in one list, and then names each one. That rank list serves as both the
 * modifier test and the display order, so a symbol added to it changes both.
 */
#include "base/KeyNames.h"

#include "base/Localization.h"

#include <algorithm>

namespace corvane::keyNames {
namespace {

/// The position of a modifier in a Linux shortcut text; -1 for other keys.
int modifierRank(const QString& symbol) {
    static const QStringList order{
        QStringLiteral("\u2318"), // ⌘ Ctrl
        QStringLiteral("\u2325"), // ⌥ Alt
        QStringLiteral("\u21E7"), // ⇧ Shift
        QStringLiteral("\u2303"), // ⌃ Super
        QStringLiteral("fn"),
    };
    return int(order.indexOf(symbol));
}

} // namespace

bool isModifierSymbol(const QString& symbol) {
    return modifierRank(symbol) >= 0;
}

QString displayName(const QString& symbol) {
    if (symbol.isEmpty())
        return symbol;
    // Arrows may carry the text-presentation selector U+FE0E.
    QString key = symbol;
    // Only a two-character text ending in U+FE0E is trimmed, so "▶︎" maps like "▶"; a trimmed
    // symbol with no entry below is returned with its selector still on.
    if (key.size() == 2 && key.at(1) == QChar(0xFE0E))
        key.chop(1);
    if (key.size() == 2 && key == QStringLiteral("fn"))
        return Corvane::tr("Fn");
    // Longer texts such as "F12" come back unchanged.
    if (key.size() != 1)
        return symbol;
    switch (key.at(0).unicode()) {
    case 0x2318: // ⌘
        return Corvane::tr("Ctrl");
    case 0x2325: // ⌥
        return Corvane::tr("Alt");
    case 0x21E7: // ⇧
        return Corvane::tr("Shift");
    case 0x2303: // ⌃
        return Corvane::tr("Super");
    case 0x21A9: // ↩ Return
    case 0x2324: // ⌤ keypad Enter
        return Corvane::tr("Enter");
    case 0x2327: // ⌧
        return Corvane::tr("Clear");
    case 0x21E5: // ⇥
        return Corvane::tr("Tab");
    case 0x2423: // ␣
        return Corvane::tr("Space");
    case 0x232B: // ⌫
        return Corvane::tr("Backspace");
    case 0x2326: // ⌦
        return Corvane::tr("Del");
    case 0x238B: // ⎋
        return Corvane::tr("Esc");
    case 0x21EA: // ⇪
        return Corvane::tr("Caps Lock");
    case 0x2196: // ↖
        return Corvane::tr("Home");
    case 0x2198: // ↘
        return Corvane::tr("End");
    case 0x21DE: // ⇞
        return Corvane::tr("PgUp");
    case 0x21DF: // ⇟
        return Corvane::tr("PgDown");
    case 0x25C0: // ◀
        return QStringLiteral("\u2190");
    case 0x25B6: // ▶
        return QStringLiteral("\u2192");
    case 0x25B2: // ▲
        return QStringLiteral("\u2191");
    case 0x25BC: // ▼
        return QStringLiteral("\u2193");
    default:
        return symbol;
    }
}

QStringList displayedShortcut(const QStringList& symbols) {
    QStringList modifiers;
    QStringList keys;
    for (const QString& symbol : symbols)
        (isModifierSymbol(symbol) ? modifiers : keys).append(symbol);
    // stable_sort keeps repeated modifiers in their given order. For example, ("⇧","⌘","N") splits
    // into ("⇧","⌘") and ("N"), the modifiers sort to ("⌘","⇧"), and the result is "Ctrl",
    // "Shift", "N".
    std::stable_sort(modifiers.begin(), modifiers.end(), [](const QString& a, const QString& b) {
        return modifierRank(a) < modifierRank(b);
    });
    QStringList shown;
    for (const QString& symbol : std::as_const(modifiers) + keys)
        shown.append(displayName(symbol));
    return shown;
}

} // namespace corvane::keyNames
