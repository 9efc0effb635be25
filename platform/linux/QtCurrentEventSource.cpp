#include "QtCurrentEventSource.h"

#include "../Queues.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace corvane::platform::linux_impl {
namespace {

constexpr quint32 kXLockMask = 0x2; // LockMask of the X key state

std::uint64_t flagsOf(Qt::KeyboardModifiers modifiers) {
    std::uint64_t flags = 0;
    if (modifiers & Qt::ControlModifier)
        flags |= EventFlags::Command;
    if (modifiers & Qt::MetaModifier)
        flags |= EventFlags::Control;
    if (modifiers & Qt::AltModifier)
        flags |= EventFlags::Option;
    if (modifiers & Qt::ShiftModifier)
        flags |= EventFlags::Shift;
    if (modifiers & Qt::KeypadModifier)
        flags |= EventFlags::NumericPad;
    return flags;
}

/// The character a Mac keyboard gives for a special key, with the key's extra
/// flags; none for ordinary keys.
std::optional<std::pair<char16_t, std::uint64_t>> specialKey(int key) {
    constexpr std::uint64_t fn = EventFlags::Function;
    constexpr std::uint64_t arrow = EventFlags::Function | EventFlags::NumericPad;
    switch (key) {
    case Qt::Key_Return:
        return std::pair{u'\r', 0};
    case Qt::Key_Enter:
        return std::pair{u'\x03', 0};
    case Qt::Key_Backspace:
        return std::pair{u'\x7f', 0};
    case Qt::Key_Tab:
        return std::pair{u'\t', 0};
    case Qt::Key_Backtab:
        return std::pair{u'\x19', 0};
    case Qt::Key_Escape:
        return std::pair{u'\x1b', 0};
    case Qt::Key_Space:
        return std::pair{u' ', 0};
    case Qt::Key_Up:
        return std::pair{u'\uF700', arrow};
    case Qt::Key_Down:
        return std::pair{u'\uF701', arrow};
    case Qt::Key_Left:
        return std::pair{u'\uF702', arrow};
    case Qt::Key_Right:
        return std::pair{u'\uF703', arrow};
    case Qt::Key_Insert:
        return std::pair{u'\uF727', fn};
    case Qt::Key_Delete:
        return std::pair{u'\uF728', fn};
    case Qt::Key_Home:
        return std::pair{u'\uF729', fn};
    case Qt::Key_End:
        return std::pair{u'\uF72B', fn};
    case Qt::Key_PageUp:
        return std::pair{u'\uF72C', fn};
    case Qt::Key_PageDown:
        return std::pair{u'\uF72D', fn};
    case Qt::Key_Help:
        return std::pair{u'\uF746', fn};
    default:
        break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return std::pair{static_cast<char16_t>(0xF704 + (key - Qt::Key_F1)), fn};
    return std::nullopt;
}

} // namespace

QtCurrentEventSource::QtCurrentEventSource() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

QtCurrentEventSource::~QtCurrentEventSource() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

std::optional<CurrentEvent> QtCurrentEventSource::currentEvent() const {
    assertMainThread("currentEvent");
    return current_;
}

CurrentEvent QtCurrentEventSource::fromKeyEvent(const QKeyEvent& event) {
    CurrentEvent current;
    current.kind = event.type() == QEvent::KeyRelease ? CurrentEvent::Kind::KeyUp
                                                      : CurrentEvent::Kind::KeyDown;
    current.keyCode = event.nativeScanCode();
    current.modifierFlags = flagsOf(event.modifiers());
    if (event.nativeModifiers() & kXLockMask)
        current.modifierFlags |= EventFlags::CapsLock;

    const int key = event.key();
    if (const auto special = specialKey(key)) {
        current.charactersIgnoringModifiers = QString(QChar(special->first));
        current.modifierFlags |= special->second;
    } else if (key > 0 && key < Qt::Key_Escape && QChar::isPrint(static_cast<char32_t>(key))) {
        // Qt names letter keys by their upper-case letter; Shift decides the case.
        const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&key), 1);
        current.charactersIgnoringModifiers =
            (event.modifiers() & Qt::ShiftModifier) ? character : character.toLower();
    } else if (!(event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))) {
        current.charactersIgnoringModifiers = event.text();
    }
    return current;
}

CurrentEvent QtCurrentEventSource::fromMouseEvent(const QMouseEvent& event) {
    CurrentEvent current;
    current.kind = event.type() == QEvent::MouseButtonRelease ? CurrentEvent::Kind::MouseUp
                                                              : CurrentEvent::Kind::MouseDown;
    current.modifierFlags = flagsOf(event.modifiers());
    return current;
}

bool QtCurrentEventSource::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        current_ = fromKeyEvent(*static_cast<QKeyEvent*>(event));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        current_ = fromMouseEvent(*static_cast<QMouseEvent*>(event));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace corvane::platform::linux_impl
