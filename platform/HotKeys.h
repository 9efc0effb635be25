#pragma once

#include <QKeySequence>
#include <QString>
#include <functional>
#include <optional>

namespace corvane::platform {

/// Why the desktop would not take a recorded shortcut.
enum class ShortcutRefusal {
    TakenByAnotherProgram, ///< another program grabbed the same chord first
    NotOnKeyboard,         ///< the keyboard layout has no key for it
    Unavailable,           ///< this session offers no global hot keys at all
};

/// The refusal in plain English, for printed lines ("already taken by
/// another program"); the settings show their own translated text.
inline QString describe(ShortcutRefusal refusal) {
    switch (refusal) {
    case ShortcutRefusal::TakenByAnotherProgram:
        return QStringLiteral("already taken by another program");
    case ShortcutRefusal::NotOnKeyboard:
        return QStringLiteral("not on this keyboard");
    case ShortcutRefusal::Unavailable:
        break;
    }
    return QStringLiteral("not available in this session");
}

/// Whether `key` can only modify a chord (Shift, Ctrl, Alt, Super, the lock
/// keys) or is unknown: such a key is never the key of a recorded shortcut.
inline bool isModifierKey(Qt::Key key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_unknown:
        return true;
    default:
        return false;
    }
}

/// The desktop's global hot keys. Each hot key has a name and no default
/// shortcut; the shortcut the user records is kept in the user defaults under
/// `keyPrefix()` followed by the name, as a key sequence in Qt's portable text
/// ("Ctrl+Alt+Space"). An action registered for a name runs on the main thread
/// when its shortcut is released, whichever application is in front.
class HotKeys {
public:
    virtual ~HotKeys() = default;

    /// The user-defaults prefix of every recorded shortcut.
    static QString keyPrefix() { return QStringLiteral("KeyboardShortcuts_"); }

    /// Runs `action` each time the shortcut recorded for `name` is released,
    /// from now on and for every shortcut recorded later. Main thread only.
    virtual void onKeyUp(const QString& name, std::function<void()> action) = 0;

    /// Whether a shortcut is recorded for `name`.
    virtual bool hasShortcut(const QString& name) const = 0;

    /// The shortcut recorded for `name`: exactly one chord, or empty when
    /// none is recorded or the stored text is not one usable chord.
    virtual QKeySequence shortcut(const QString& name) const = 0;

    /// Records `shortcut` for `name` (an empty one clears it); takes effect at
    /// once. Gives the reason when the desktop refused the shortcut; the
    /// shortcut stays recorded either way.
    virtual std::optional<ShortcutRefusal> setShortcut(const QString& name,
                                                       const QKeySequence& shortcut) = 0;

    /// While paused no hot key fires and the desktop keeps none of them, so
    /// every key reaches the program's own focused window: a shortcut
    /// recorder listening for a chord, which must not run that chord's action.
    virtual void setPaused(bool paused) = 0;
};

} // namespace corvane::platform
