#pragma once

#include "model/RawValue.h"

#include <QColor>
#include <QString>
#include <array>
#include <optional>

namespace corvane {

/// The icon colours of user-made commands. `AccentColor` is the colour of a
/// new command and of one whose stored colour cannot be read.
enum class CommandIconColor {
    AccentColor,
    Purple,
    Indigo,
    Blue,
    Brown,
    Cyan,
    Red,
    Teal,
    Green,
    Mint,
    Pink,
    Yellow,
    Orange,
    TextColor,
    SecondaryTextColor,
};

/// The stored name ("Accent Color", "Purple", ... "Secondary Text Color").
QString rawValue(CommandIconColor color);

/// The case whose raw value equals `text` exactly, else none.
template <> std::optional<CommandIconColor> fromRawValue<CommandIconColor>(const QString& text);

/// The colour to draw: the desktop's accent (highlight), text and secondary
/// text colours for those three cases, fixed system colours for the others.
QColor color(CommandIconColor color);

/// The name shown to the user, in the user's language.
QString localizedName(CommandIconColor color);

/// All fifteen cases in order.
inline constexpr std::array<CommandIconColor, 15> allCommandIconColors{
    CommandIconColor::AccentColor,
    CommandIconColor::Purple,
    CommandIconColor::Indigo,
    CommandIconColor::Blue,
    CommandIconColor::Brown,
    CommandIconColor::Cyan,
    CommandIconColor::Red,
    CommandIconColor::Teal,
    CommandIconColor::Green,
    CommandIconColor::Mint,
    CommandIconColor::Pink,
    CommandIconColor::Yellow,
    CommandIconColor::Orange,
    CommandIconColor::TextColor,
    CommandIconColor::SecondaryTextColor};

} // namespace corvane
