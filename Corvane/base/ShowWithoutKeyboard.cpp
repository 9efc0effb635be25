#include "base/ShowWithoutKeyboard.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace corvane {

void showWithoutKeyboard(QWidget& window) {
    if (!window.isVisible()) {
        // Mapped with a user time of zero, which tells the window manager not
        // to focus it. The attribute would stay on the native window too:
        // both are taken off again for the user's own later acts.
        window.setAttribute(Qt::WA_ShowWithoutActivating);
        window.show();
        window.setAttribute(Qt::WA_ShowWithoutActivating, false);
        if (QWindow* handle = window.windowHandle())
            handle->setProperty("_q_showWithoutActivating", false);
    }
    window.raise();
    if (!window.isActiveWindow())
        QApplication::alert(&window);
}

} // namespace corvane
