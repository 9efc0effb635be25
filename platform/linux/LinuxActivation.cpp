/*
 * Raises and activates the application's active window, if there is one; with none, activation
 * does nothing.
 */
#include "platform/linux/LinuxActivation.h"

#include <QApplication>
#include <QWidget>

namespace corvane::platform::linux_impl {

void LinuxActivation::activateIgnoringOtherApps() {
    if (QWidget* window = QApplication::activeWindow()) {
        window->raise();
        window->activateWindow();
    }
}

} // namespace corvane::platform::linux_impl
