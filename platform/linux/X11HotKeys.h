#pragma once

#include "platform/HotKeys.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QKeyCombination>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <memory>

namespace corvane::platform {
class UserDefaults;
}

namespace corvane::platform::linux_impl {

/// Global hot keys on X11: each recorded shortcut is a passive grab of its key
/// on the root window (once per Lock/NumLock combination, so those locks do
/// not get in the way), on Qt's own X connection. A press of the key with
/// exactly the chord's modifiers arms the hot key; the release of that key
/// fires it, whatever modifiers are still held then (people let go of Ctrl
/// before the letter as often as after). The release and press pairs of the
/// keyboard's auto-repeat are recognised and ignored, so holding the keys
/// fires once. While the grab holds the keyboard, the program's own focused
/// window is not told it lost the focus (that would close the palette under
/// the user's fingers). Grabs are made again when the keyboard mapping changes
/// and when a recorded shortcut changes in the user defaults. Main thread only.
class X11HotKeys final : public QObject, public HotKeys, private QAbstractNativeEventFilter {
public:
    /// Without an X connection (another Qt platform) nothing is grabbed.
    explicit X11HotKeys(UserDefaults& defaults);
    ~X11HotKeys() override;

    void onKeyUp(const QString& name, std::function<void()> action) override;
    bool hasShortcut(const QString& name) const override;
    QKeySequence shortcut(const QString& name) const override;
    std::optional<ShortcutRefusal> setShortcut(const QString& name,
                                               const QKeySequence& shortcut) override;
    void setPaused(bool paused) override;

    /// Whether a released chord waits to be told from the keyboard's
    /// auto-repeat; its action runs when the wait ends.
    bool hasPendingRelease() const { return !pendingName_.isEmpty(); }

    /// The one chord a stored shortcut text names ("Ctrl+Alt+Space"): none
    /// when the text is not exactly one chord of a key that is no modifier.
    static std::optional<QKeyCombination> singleChord(const QString& text);

    /// The X key symbol of a Qt key (0 for keys without one).
    static quint32 keysymForQtKey(int key);
    /// The X modifier mask of Qt modifiers (Ctrl, Shift, Alt, Meta = Super).
    static quint16 modifierMaskFor(Qt::KeyboardModifiers modifiers);

private:
    struct Grab {
        quint8 keycode = 0;
        quint16 modifiers = 0;
        bool active = false;
    };

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    /// Grabs the recorded shortcut of `name` (ungrabbing the previous one);
    /// the reason when the server refused it.
    std::optional<ShortcutRefusal> regrab(const QString& name);
    /// Prints a grab failure of `name` on the standard error.
    void report(const QString& name, const std::optional<ShortcutRefusal>& failure) const;
    void ungrab(Grab& grab);
    void regrabAll();
    /// The name whose chord is exactly this key with these modifiers.
    QString grabbedName(quint8 keycode, quint16 state) const;
    /// Whether any shortcut is grabbed on the root window now.
    bool anyGrabActive() const;
    /// True when the event is the hot key's alone.
    bool keyReleased(quint8 keycode, quint32 time);
    bool keyPressed(quint8 keycode, quint16 state, quint32 time);
    /// Runs the action of the release waiting for its turn.
    void firePending();

    UserDefaults& defaults_;
    QHash<QString, std::function<void()>> actions_;
    QHash<QString, Grab> grabs_;
    /// Keys pressed with a chord's modifiers: key code -> hot-key name.
    QHash<quint8, QString> armed_;
    bool paused_ = false;
    /// Stored texts already reported as unusable, so each is printed once.
    mutable QSet<QString> reportedTexts_;
    /// A release waits this long for the press that would make it part of the
    /// auto-repeat.
    QTimer pendingRelease_;
    QString pendingName_;
    quint8 pendingKeycode_ = 0;
    quint32 pendingTime_ = 0;
};

} // namespace corvane::platform::linux_impl
