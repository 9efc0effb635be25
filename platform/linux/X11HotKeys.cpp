#include "platform/linux/X11HotKeys.h"

#include "platform/Queues.h"
#include "platform/UserDefaults.h"
#include "platform/linux/X11Windows.h"

#include <QCoreApplication>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace corvane::platform::linux_impl {

namespace {

constexpr quint16 kLockMask = XCB_MOD_MASK_LOCK;
constexpr quint16 kNumLockMask = XCB_MOD_MASK_2;
/// The lock combinations every grab is made for.
constexpr quint16 kLockVariants[] = {0, kLockMask, kNumLockMask, kLockMask | kNumLockMask};
/// The modifiers that count for a shortcut (locks left out).
constexpr quint16 kRelevantModifiers =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

xcb_window_t rootWindow(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

} // namespace

X11HotKeys::X11HotKeys(UserDefaults& defaults)
    : defaults_(defaults) {
    pendingRelease_.setSingleShot(true);
    pendingRelease_.setInterval(40);
    connect(&pendingRelease_, &QTimer::timeout, this, [this] { firePending(); });
    connect(&defaults_, &UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key.startsWith(keyPrefix()) && actions_.contains(key.mid(keyPrefix().size())))
            regrab(key.mid(keyPrefix().size()));
    });
    if (X11Windows::connection())
        QCoreApplication::instance()->installNativeEventFilter(this);
}

X11HotKeys::~X11HotKeys() {
    if (X11Windows::connection()) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        for (Grab& grab : grabs_)
            ungrab(grab);
    }
}

void X11HotKeys::onKeyUp(const QString& name, std::function<void()> action) {
    assertMainThread("X11HotKeys::onKeyUp");
    actions_.insert(name, std::move(action));
    report(name, regrab(name));
}

void X11HotKeys::report(const QString& name, const std::optional<ShortcutRefusal>& failure) const {
    if (failure)
        std::fprintf(stderr, "corvane: the shortcut %s of \"%s\" is %s\n",
                     qPrintable(shortcut(name).toString()), qPrintable(name),
                     qPrintable(describe(*failure)));
}

bool X11HotKeys::hasShortcut(const QString& name) const {
    return !shortcut(name).isEmpty();
}

QKeySequence X11HotKeys::shortcut(const QString& name) const {
    const QVariant value = defaults_.value(keyPrefix() + name);
    if (!value.isValid())
        return {};
    const QString text = value.typeId() == QMetaType::QString ? value.toString() : QString();
    if (const std::optional<QKeyCombination> chord = singleChord(text))
        return QKeySequence(*chord);
    // A text this service never writes (edited by hand, or from another
    // version): no shortcut, said once rather than on every look-up.
    const QString reported = name + QLatin1Char('\n') + text;
    if (!reportedTexts_.contains(reported)) {
        reportedTexts_.insert(reported);
        std::fprintf(stderr,
                     "corvane: the stored shortcut \"%s\" of \"%s\" is not one key chord; "
                     "no shortcut is used for it\n",
                     qPrintable(text), qPrintable(name));
    }
    return {};
}

std::optional<QKeyCombination> X11HotKeys::singleChord(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QKeySequence sequence = QKeySequence::fromString(trimmed, QKeySequence::PortableText);
    if (sequence.count() != 1)
        return std::nullopt;
    const QKeyCombination chord = sequence[0];
    if (int(chord.key()) == 0 || isModifierKey(chord.key()))
        return std::nullopt;
    return chord;
}

std::optional<ShortcutRefusal> X11HotKeys::setShortcut(const QString& name,
                                                       const QKeySequence& shortcut) {
    assertMainThread("X11HotKeys::setShortcut");
    if (shortcut.isEmpty())
        defaults_.removeValue(keyPrefix() + name);
    else
        defaults_.setValue(keyPrefix() + name, shortcut.toString(QKeySequence::PortableText));
    // The change signal re-grabs a registered name; grab here for the answer.
    std::optional<ShortcutRefusal> failure = regrab(name);
    report(name, failure);
    return failure;
}

void X11HotKeys::setPaused(bool paused) {
    assertMainThread("X11HotKeys::setPaused");
    if (paused == paused_)
        return;
    paused_ = paused;
    if (paused) {
        // Ungrabbed, the chords reach the focused window like any other key.
        for (Grab& grab : grabs_)
            ungrab(grab);
        armed_.clear();
        pendingRelease_.stop();
        pendingName_.clear();
    } else {
        regrabAll();
    }
}

quint32 X11HotKeys::keysymForQtKey(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return quint32('a' + (key - Qt::Key_A));
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Space)
        return quint32(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return 0xffbe + quint32(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Escape:
        return 0xff1b;
    case Qt::Key_Tab:
        return 0xff09;
    case Qt::Key_Backspace:
        return 0xff08;
    case Qt::Key_Return:
        return 0xff0d;
    case Qt::Key_Enter:
        return 0xff8d;
    case Qt::Key_Insert:
        return 0xff63;
    case Qt::Key_Delete:
        return 0xffff;
    case Qt::Key_Home:
        return 0xff50;
    case Qt::Key_End:
        return 0xff57;
    case Qt::Key_Left:
        return 0xff51;
    case Qt::Key_Up:
        return 0xff52;
    case Qt::Key_Right:
        return 0xff53;
    case Qt::Key_Down:
        return 0xff54;
    case Qt::Key_PageUp:
        return 0xff55;
    case Qt::Key_PageDown:
        return 0xff56;
    default:
        break;
    }
    // Printable Latin-1 keys share their code with their key symbol.
    if (key > 0x20 && key < 0x7f)
        return quint32(QChar(key).toLower().unicode());
    return 0;
}

quint16 X11HotKeys::modifierMaskFor(Qt::KeyboardModifiers modifiers) {
    quint16 mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

void X11HotKeys::ungrab(Grab& grab) {
    xcb_connection_t* connection = X11Windows::connection();
    if (!connection || !grab.active)
        return;
    for (quint16 lock : kLockVariants)
        xcb_ungrab_key(connection, grab.keycode, rootWindow(connection), grab.modifiers | lock);
    xcb_flush(connection);
    grab.active = false;
}

std::optional<ShortcutRefusal> X11HotKeys::regrab(const QString& name) {
    Grab& grab = grabs_[name];
    ungrab(grab);
    grab = Grab{};
    xcb_connection_t* connection = X11Windows::connection();
    const QKeySequence recorded = shortcut(name);
    if (!connection || recorded.isEmpty() || !actions_.contains(name) || paused_)
        return std::nullopt;

    const QKeyCombination combination = recorded[0];
    const quint32 keysym = keysymForQtKey(combination.key());
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    xcb_keycode_t* codes = keysym ? xcb_key_symbols_get_keycode(symbols, keysym) : nullptr;
    const xcb_keycode_t keycode = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    if (keycode == 0)
        return ShortcutRefusal::NotOnKeyboard;

    const quint16 modifiers = modifierMaskFor(combination.keyboardModifiers());
    bool taken = false;
    for (quint16 lock : kLockVariants) {
        const xcb_void_cookie_t cookie =
            xcb_grab_key_checked(connection, 1, rootWindow(connection), modifiers | lock, keycode,
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            taken = true;
            std::free(error);
        }
    }
    grab = Grab{keycode, modifiers, true};
    if (taken) {
        ungrab(grab);
        return ShortcutRefusal::TakenByAnotherProgram;
    }
    return std::nullopt;
}

void X11HotKeys::regrabAll() {
    for (const QString& name : actions_.keys())
        regrab(name);
}

QString X11HotKeys::grabbedName(quint8 keycode, quint16 state) const {
    const quint16 modifiers = state & kRelevantModifiers;
    for (auto it = grabs_.cbegin(); it != grabs_.cend(); ++it) {
        if (it->active && it->keycode == keycode && it->modifiers == modifiers)
            return it.key();
    }
    return {};
}

bool X11HotKeys::keyPressed(quint8 keycode, quint16 state, quint32 time) {
    // The auto-repeat sends a release and a press with the same time: the
    // release waiting for its turn was not a real one, and the chord stays
    // armed whatever modifiers were let go of meanwhile.
    if (!pendingName_.isEmpty() && keycode == pendingKeycode_ && time - pendingTime_ <= 1) {
        pendingRelease_.stop();
        armed_.insert(keycode, pendingName_);
        pendingName_.clear();
        return true;
    }
    if (armed_.contains(keycode))
        return true; // a repeat the server sends without releases
    const QString name = grabbedName(keycode, state);
    if (name.isEmpty())
        return false;
    armed_.insert(keycode, name);
    return true;
}

bool X11HotKeys::keyReleased(quint8 keycode, quint32 time) {
    const auto armed = armed_.find(keycode);
    if (armed == armed_.end())
        return false;
    // Two chords let go of within the wait: the earlier one fires now.
    if (!pendingName_.isEmpty())
        firePending();
    pendingName_ = armed.value();
    armed_.erase(armed);
    pendingKeycode_ = keycode;
    pendingTime_ = time;
    pendingRelease_.start();
    return true;
}

void X11HotKeys::firePending() {
    pendingRelease_.stop();
    const QString name = pendingName_;
    pendingName_.clear();
    if (const auto action = actions_.value(name))
        action();
}

bool X11HotKeys::anyGrabActive() const {
    for (const Grab& grab : grabs_) {
        if (grab.active)
            return true;
    }
    return false;
}

bool X11HotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || paused_)
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    switch (event->response_type & ~0x80) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
        // From the root window while the passive grab is active; from one of
        // our own windows when that window has the focus (the grab reports
        // to the program's own windows first). Either way a shortcut's keys
        // are the hot key's alone.
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        const bool isRelease = (event->response_type & ~0x80) == XCB_KEY_RELEASE;
        const bool fromRoot = key->event == rootWindow(X11Windows::connection());
        const bool ours = isRelease ? keyReleased(key->detail, key->time)
                                    : keyPressed(key->detail, key->state, key->time);
        return ours && !fromRoot;
    }
    case XCB_FOCUS_OUT: {
        // The passive grab taking the keyboard tells the focused window it
        // lost the focus until the key is released. For the program's own
        // window (the palette) that would read as the user leaving it, so it
        // is kept from the window. Whether the chord is still down cannot
        // decide it: on a busy machine the event is read after the keys were
        // let go. Any grab's focus-out is only a notice that keys go elsewhere
        // for a while; a real change of focus during a grab comes as a
        // focus-out of its own (mode WhileGrabbed or Normal), which passes.
        auto* focus = reinterpret_cast<xcb_focus_out_event_t*>(event);
        return focus->mode == XCB_NOTIFY_MODE_GRAB && anyGrabActive();
    }
    case XCB_MAPPING_NOTIFY:
        // Another keyboard layout: the same shortcuts now sit on other codes.
        QMetaObject::invokeMethod(
            this, [this] { regrabAll(); }, Qt::QueuedConnection);
        return false;
    default:
        return false;
    }
}

} // namespace corvane::platform::linux_impl
