/*
 * Gives each icon-colour case its stored name, a colour to draw and a translated name, each
 * through its own switch over all fifteen cases. Three cases take their colour from the running
 * application's palette at each call, so they follow palette changes. The others return fixed RGB
 * values. Reading a stored name goes through `allCommandIconColors`, so that array, the enum and
 * the switches must list the same cases.
 */
#include "CommandIconColor.h"

#include "base/Localization.h"

#include <QGuiApplication>
#include <QPalette>

namespace corvane {
namespace {

// `QGuiApplication::palette` needs a GUI application. When there is no application instance, or it
// is only a `QCoreApplication`, `qobject_cast` gives null and a default-constructed palette is
// used instead.
QPalette desktopPalette() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::palette();
    return QPalette();
}

} // namespace

QString rawValue(CommandIconColor color) {
    // These strings are what gets stored. Changing one makes values stored under the old string
    // unreadable by `fromRawValue`.
    switch (color) {
    case CommandIconColor::AccentColor:
        return QStringLiteral("Accent Color");
    case CommandIconColor::Purple:
        return QStringLiteral("Purple");
    case CommandIconColor::Indigo:
        return QStringLiteral("Indigo");
    case CommandIconColor::Blue:
        return QStringLiteral("Blue");
    case CommandIconColor::Brown:
        return QStringLiteral("Brown");
    case CommandIconColor::Cyan:
        return QStringLiteral("Cyan");
    case CommandIconColor::Red:
        return QStringLiteral("Red");
    case CommandIconColor::Teal:
        return QStringLiteral("Teal");
    case CommandIconColor::Green:
        return QStringLiteral("Green");
    case CommandIconColor::Mint:
        return QStringLiteral("Mint");
    case CommandIconColor::Pink:
        return QStringLiteral("Pink");
    case CommandIconColor::Yellow:
        return QStringLiteral("Yellow");
    case CommandIconColor::Orange:
        return QStringLiteral("Orange");
    case CommandIconColor::TextColor:
        return QStringLiteral("Text Color");
    case CommandIconColor::SecondaryTextColor:
        return QStringLiteral("Secondary Text Color");
    }
    // Reached only for a value outside the enum's cases.
    return {};
}

template <> std::optional<CommandIconColor> fromRawValue<CommandIconColor>(const QString& text) {
    // Searches only the cases listed in `allCommandIconColors`, so a case left out of that array
    // could never be read back.
    return caseWithRawValue(allCommandIconColors, text);
}

QColor color(CommandIconColor color) {
    switch (color) {
    case CommandIconColor::AccentColor:
        // The Active colour group is used whatever the state of the window that draws the icon.
        return desktopPalette().color(QPalette::Active, QPalette::Highlight);
    case CommandIconColor::Purple:
        return QColor(175, 82, 222);
    case CommandIconColor::Indigo:
        return QColor(88, 86, 214);
    case CommandIconColor::Blue:
        return QColor(0, 122, 255);
    case CommandIconColor::Brown:
        return QColor(162, 132, 94);
    case CommandIconColor::Cyan:
        return QColor(50, 173, 230);
    case CommandIconColor::Red:
        return QColor(255, 59, 48);
    case CommandIconColor::Teal:
        return QColor(48, 176, 199);
    case CommandIconColor::Green:
        return QColor(52, 199, 89);
    case CommandIconColor::Mint:
        return QColor(0, 199, 190);
    case CommandIconColor::Pink:
        return QColor(255, 45, 85);
    case CommandIconColor::Yellow:
        return QColor(255, 204, 0);
    case CommandIconColor::Orange:
        return QColor(255, 149, 0);
    case CommandIconColor::TextColor:
        return desktopPalette().color(QPalette::Active, QPalette::WindowText);
    case CommandIconColor::SecondaryTextColor:
        // Secondary text uses the placeholder-text role, just as the text colour above uses the
        // window-text role.
        return desktopPalette().color(QPalette::Active, QPalette::PlaceholderText);
    }
    // An out-of-range value gives a default-constructed, invalid `QColor`.
    return {};
}

QString localizedName(CommandIconColor color) {
    // The `tr` arguments are literals, so each name can be extracted for translation, which a call
    // on `rawValue(color)` would not allow. The source texts equal the raw values.
    switch (color) {
    case CommandIconColor::AccentColor:
        return Corvane::tr("Accent Color");
    case CommandIconColor::Purple:
        return Corvane::tr("Purple");
    case CommandIconColor::Indigo:
        return Corvane::tr("Indigo");
    case CommandIconColor::Blue:
        return Corvane::tr("Blue");
    case CommandIconColor::Brown:
        return Corvane::tr("Brown");
    case CommandIconColor::Cyan:
        return Corvane::tr("Cyan");
    case CommandIconColor::Red:
        return Corvane::tr("Red");
    case CommandIconColor::Teal:
        return Corvane::tr("Teal");
    case CommandIconColor::Green:
        return Corvane::tr("Green");
    case CommandIconColor::Mint:
        return Corvane::tr("Mint");
    case CommandIconColor::Pink:
        return Corvane::tr("Pink");
    case CommandIconColor::Yellow:
        return Corvane::tr("Yellow");
    case CommandIconColor::Orange:
        return Corvane::tr("Orange");
    case CommandIconColor::TextColor:
        return Corvane::tr("Text Color");
    case CommandIconColor::SecondaryTextColor:
        return Corvane::tr("Secondary Text Color");
    }
    // An out-of-range value gives an empty name.
    return {};
}

} // namespace corvane
