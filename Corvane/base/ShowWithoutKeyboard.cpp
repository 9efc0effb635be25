#include "base/ShowWithoutKeyboard.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace corvane {

void showWithoutKeyboard(QWidget& window) {
    if (!window.isVisible()) {
        // Mapped with a user time of zero, which tells the window manager not
        // to focus it. The toolkit reads that wish from the native window,
        // which takes the widget's attribute only when it is made: a window
        // shown before is told directly. Only this showing: both are taken
        // off again for the user's own later acts.
        window.setAttribute(Qt::WA_ShowWithoutActivating);
        window.winId();
        QWindow* handle = window.windowHandle();
        if (handle)
            handle->setProperty("_q_showWithoutActivating", true);
        window.show();
        window.setAttribute(Qt::WA_ShowWithoutActivating, false);
        if (handle)
            handle->setProperty("_q_showWithoutActivating", false);
    }
    window.raise();
    if (window.isActiveWindow())
        return; // the user is in it
    QWindow* handle = window.windowHandle();
    if (handle && QGuiApplication::focusWindow() == handle) {
        // The window had the focus until a moment ago. The toolkit hears of
        // a lost focus late (it waits whether the focus comes back) and asks
        // nothing for a window it takes for the focused one: ask once it
        // knows better.
        QObject::connect(
            qGuiApp, &QGuiApplication::focusWindowChanged, &window,
            [shown = QPointer<QWidget>(&window)](QWindow* focus) {
                if (shown && shown->isVisible() && focus != shown->windowHandle())
                    QApplication::alert(shown);
            },
            Qt::SingleShotConnection);
        return;
    }
    QApplication::alert(&window);
}

} // namespace corvane
