#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>

namespace corvane::platform::linux_impl {

/// Keeps the toolkit's active window in step with the X input focus.
///
/// When one of our windows is hidden, Qt waits a moment for a focus-in before
/// it drops the window as its focus window; the widget layer, though, forgets
/// the active window at once. Shown again within that moment (the palette
/// opened right after it closed), the window gets the X input focus, but for
/// Qt the focus window never changed, so the widget never becomes active
/// again: its field has no focus and no caret, and a click elsewhere does not
/// close it. On each focus-in of one of our top-level windows this makes
/// that window the active one once Qt has taken the event in, when Qt names
/// it the focus window and the widget layer disagrees. Main thread only;
/// without an X connection it does nothing.
class X11ActiveWindowRepair final : public QObject, private QAbstractNativeEventFilter {
public:
    X11ActiveWindowRepair();
    ~X11ActiveWindowRepair() override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void repair(std::uint32_t window);

    bool installed_ = false;
};

} // namespace corvane::platform::linux_impl
