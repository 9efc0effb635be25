#pragma once

#include <QString>
#include <optional>

namespace corvane::platform::linux_impl {

/// A menu item's keyboard shortcut as the accessibility interface reports it to
/// the menu reader: the key's character or virtual key code, and the modifier
/// flags (0x01 Shift, 0x02 Option, 0x04 Control, 0x08 no Command key).
///
/// Read from the key-binding text an AT-SPI application publishes for the
/// item's default action. Qt writes "Ctrl+Shift+N"; GTK writes
/// "mnemonic;path;accelerator" with an accelerator such as "<Primary><Shift>n".
/// Linux keys map as the rest of the application maps them: Ctrl is the
/// Command key, Meta (Super) is Control, Alt is Option.
struct AtSpiKeyBinding final {
    /// The key's character, upper-cased for letters ("N", "+"); none for keys
    /// that have a virtual key code instead.
    std::optional<QString> character;
    /// The modifier flags.
    qint64 modifiers = 0x08;
    /// The virtual key code of a named key (Return 36, F1 122, Left Arrow 123 ...).
    std::optional<qint64> virtualKey;

    /// The shortcut in `binding`, for the menu item titled `title`; none when
    /// the text holds no shortcut. A Qt binding that is only Alt and a letter of
    /// the title is the item's mnemonic, which works only while its menu is
    /// open, so it is no shortcut; so are bindings of several key presses.
    static std::optional<AtSpiKeyBinding> parse(const QString& binding, const QString& title);

    friend bool operator==(const AtSpiKeyBinding&, const AtSpiKeyBinding&) = default;
};

} // namespace corvane::platform::linux_impl
