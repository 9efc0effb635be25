#pragma once

#include <QKeySequence>
#include <QString>
#include <functional>
#include <optional>

namespace corvane::platform {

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

    /// The shortcut recorded for `name`; empty when none.
    virtual QKeySequence shortcut(const QString& name) const = 0;

    /// Records `shortcut` for `name` (an empty one clears it); takes effect at
    /// once. Gives the reason when the desktop refused the shortcut ("already
    /// taken by another program"); the shortcut stays recorded either way.
    virtual std::optional<QString> setShortcut(const QString& name,
                                               const QKeySequence& shortcut) = 0;
};

} // namespace corvane::platform
