#pragma once

#include "platform/HotKeys.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <memory>

namespace corvane::platform {
class UserDefaults;
}

namespace corvane::platform::linux_impl {

/// Global hot keys on X11: each recorded shortcut is a passive grab of its key
/// on the root window (once per Lock/NumLock combination, so those locks do
/// not get in the way), on Qt's own X connection. An action fires when the
/// grabbed key is released; the release and press pairs of the keyboard's
/// auto-repeat are recognised and ignored, so holding the keys fires once.
/// Grabs are made again when the keyboard mapping changes and when a recorded
/// shortcut changes in the user defaults. Main thread only.
class X11HotKeys final : public QObject, public HotKeys, private QAbstractNativeEventFilter {
public:
    /// Without an X connection (another Qt platform) nothing is grabbed.
    explicit X11HotKeys(UserDefaults& defaults);
    ~X11HotKeys() override;

    void onKeyUp(const QString& name, std::function<void()> action) override;
    bool hasShortcut(const QString& name) const override;
    QKeySequence shortcut(const QString& name) const override;
    std::optional<QString> setShortcut(const QString& name, const QKeySequence& shortcut) override;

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
    std::optional<QString> regrab(const QString& name);
    /// Prints a grab failure of `name` on the standard error.
    void report(const QString& name, const std::optional<QString>& failure) const;
    void ungrab(Grab& grab);
    void regrabAll();
    bool isGrabbed(quint8 keycode, quint16 state) const;
    void keyReleased(quint8 keycode, quint16 state, quint32 time);
    void keyPressed(quint8 keycode, quint16 state, quint32 time);

    UserDefaults& defaults_;
    QHash<QString, std::function<void()>> actions_;
    QHash<QString, Grab> grabs_;
    /// A release waits this long for the press that would make it part of the
    /// auto-repeat.
    QTimer pendingRelease_;
    QString pendingName_;
    quint8 pendingKeycode_ = 0;
    quint32 pendingTime_ = 0;
};

} // namespace corvane::platform::linux_impl
