#pragma once

class QWidget;

namespace corvane {

/// Brings `window` on screen and to the front without taking the keyboard
/// from the window that has it, and asks for attention (the window manager
/// marks it) while it is not the active window. For windows raised from
/// outside, such as by a link: the user may be typing elsewhere. Only this
/// showing goes without the keyboard: a later `activateWindow`, or a click,
/// gives the same window the keyboard as usual.
void showWithoutKeyboard(QWidget& window);

} // namespace corvane
