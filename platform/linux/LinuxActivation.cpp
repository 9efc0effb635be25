#include "platform/linux/LinuxActivation.h"

#include "platform/linux/X11Windows.h"

#include <QApplication>
#include <QWidget>

namespace corvane::platform::linux_impl {

void LinuxActivation::activateIgnoringOtherApps() {
    if (QWidget* window = QApplication::activeWindow()) {
        window->raise();
        window->activateWindow();
    }
}

void LinuxActivation::bringToFront(QWidget& window) {
    const bool alreadyShown = window.isVisible();
    window.show();
    window.raise();
    window.activateWindow();
    // A window shown just now is mapped and focused by the window manager; one
    // already on screen may sit behind another program's window.
    if (alreadyShown)
        X11Windows::requestActivation(std::uint32_t(window.winId()));
}

} // namespace corvane::platform::linux_impl
