#pragma once

#include "../AccessibilityFacts.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace corvane::platform::linux_impl {

/// Reads a menu item's keyboard shortcut from the key-binding text an AT-SPI
/// application publishes for the item's default action.
///
/// GTK (ATK) writes three fields, "mnemonic;path;accelerator", with an
/// accelerator such as "<Primary><Shift>n"; only the accelerator field is a
/// shortcut. Qt writes one field, "Ctrl+Shift+N": the item's shortcut when it
/// has one, and otherwise its mnemonic ("Alt+O" for "&Open"), which works only
/// while the menu is open and so is no shortcut.
struct AtSpiKeyBinding final {
    /// Longer texts are refused unread: no real binding comes near it, and the
    /// text comes from any application on the accessibility bus.
    static constexpr qsizetype maximumLength = 256;

    /// The shortcut in `binding`, for the menu item titled `title`; none when
    /// the text holds no shortcut, holds several key presses, or is too long.
    ///
    /// Qt's one field cannot tell a shortcut from a mnemonic by itself; Qt
    /// takes the mnemonic letter from the title, so a lone Alt with a letter or
    /// digit that the title does not hold is a shortcut, and one whose letter
    /// the title holds is taken for the mnemonic. GTK's fields need no such
    /// rule.
    static std::optional<KeyShortcut> parse(QStringView binding, QStringView title);
};

} // namespace corvane::platform::linux_impl
