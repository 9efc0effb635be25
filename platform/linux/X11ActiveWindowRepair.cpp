#include "X11ActiveWindowRepair.h"

#include "X11Windows.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

namespace corvane::platform::linux_impl {

X11ActiveWindowRepair::X11ActiveWindowRepair() {
    if (X11Windows::connection() && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        installed_ = true;
    }
}

X11ActiveWindowRepair::~X11ActiveWindowRepair() {
    if (installed_)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11ActiveWindowRepair::nativeEventFilter(const QByteArray& eventType, void* message,
                                              qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_FOCUS_IN)
        return false;
    const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
    // Qt too ignores a focus-in that only says the pointer is over the window.
    if (focus->detail == XCB_NOTIFY_DETAIL_POINTER)
        return false;
    // Checked after Qt has handled the event: a focus-in it acts on makes the
    // window active the usual way, and then there is nothing to mend.
    const std::uint32_t window = focus->event;
    QMetaObject::invokeMethod(
        this, [this, window] { repair(window); }, Qt::QueuedConnection);
    return false;
}

void X11ActiveWindowRepair::repair(std::uint32_t window) {
    // An open menu holds the keyboard; Qt leaves the active window alone then.
    if (QApplication::activePopupWidget())
        return;
    QWindow* focusWindow = QGuiApplication::focusWindow();
    if (!focusWindow || focusWindow->winId() != WId(window))
        return;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() != focusWindow)
            continue;
        if (widget->isVisible() && QApplication::activeWindow() != widget)
            QApplication::setActiveWindow(widget);
        return;
    }
}

} // namespace corvane::platform::linux_impl
