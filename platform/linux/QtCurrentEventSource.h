#pragma once

#include "../CurrentEvent.h"

#include <QObject>

class QKeyEvent;
class QMouseEvent;

namespace corvane::platform::linux_impl {

/// Keeps the latest key or mouse event the application received, seen through
/// an event filter on the application object, as the current event.
///
/// Made on the main thread after the QGuiApplication exists.
class QtCurrentEventSource final : public QObject, public CurrentEventSource {
    Q_OBJECT
public:
    QtCurrentEventSource();
    ~QtCurrentEventSource() override;

    std::optional<CurrentEvent> currentEvent() const override;

    /// A Qt key event as a current event: Ctrl is Command, Meta is Control, Alt
    /// is Option; caps lock comes from the X state; function keys, arrows and
    /// the navigation keys carry the function bit (arrows also the numeric-pad
    /// bit), keypad keys the numeric-pad bit. The characters ignore every
    /// modifier except Shift; special keys give the characters a Mac keyboard
    /// gives (Return "\r", Backspace U+007F, arrows U+F700 to U+F703, ...).
    static CurrentEvent fromKeyEvent(const QKeyEvent& event);
    /// A Qt mouse event as a current event (modifiers only).
    static CurrentEvent fromMouseEvent(const QMouseEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<CurrentEvent> current_;
};

} // namespace corvane::platform::linux_impl
