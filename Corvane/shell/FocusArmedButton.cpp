/*
 * Keeps a button disabled until its window has stayed visible and active for a set delay. An event
 * filter on the window disarms the button on activation, deactivation and hide, and restarts a
 * single-shot timer on activation; when the timer fires, arm checks the window again.
 */
#include "shell/FocusArmedButton.h"

#include <QAbstractButton>
#include <QEvent>
#include <QWidget>

namespace corvane {

FocusArmedButton::FocusArmedButton(QWidget& window, QAbstractButton& button,
                                   std::chrono::milliseconds delay)
    : QObject(&window)
    , window_(window)
    , button_(&button) {
    wait_.setSingleShot(true);
    wait_.setInterval(delay);
    connect(&wait_, &QTimer::timeout, this, &FocusArmedButton::arm);
    window_.installEventFilter(this);
    // Starts disarmed; a window that is already active sends no WindowActivate, so the wait is
    // started here instead.
    disarm();
    if (window_.isVisible() && window_.isActiveWindow())
        wait_.start();
}

bool FocusArmedButton::isArmed() const {
    // False once the button is gone, because the QPointer then reads null.
    return button_ && button_->isEnabled();
}

bool FocusArmedButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        switch (event->type()) {
        case QEvent::WindowActivate:
            // Each activation restarts the wait from zero, so focus that breaks before the delay
            // ends never arms the button.
            disarm();
            wait_.start();
            break;
        case QEvent::WindowDeactivate:
        case QEvent::Hide:
            disarm();
            break;
        default:
            break;
        }
    }
    // Events are only observed, never consumed, so the window still handles them.
    return QObject::eventFilter(watched, event);
}

void FocusArmedButton::disarm() {
    wait_.stop();
    if (button_)
        button_->setEnabled(false);
}

void FocusArmedButton::arm() {
    // Only a window that still holds the focus arms its button.
    if (button_ && window_.isVisible() && window_.isActiveWindow())
        button_->setEnabled(true);
}

} // namespace corvane
