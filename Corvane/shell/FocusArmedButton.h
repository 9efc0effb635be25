#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>

class QAbstractButton;
class QWidget;

namespace corvane {

/// Keeps a window's accepting button from being pressed by keys the user
/// meant for something else: the button stays disabled (and so out of the Tab
/// chain) until its window has been shown and held the keyboard focus for
/// `delay` without a break. Losing the focus or being hidden disables it
/// again, and the next focus starts the wait anew.
class FocusArmedButton final : public QObject {
    Q_OBJECT
public:
    /// About a second: long enough that keys typed in flight never reach the
    /// button, short enough that a reader never waits for it.
    static constexpr std::chrono::milliseconds kDefaultDelay{1000};

    /// Watches `window` (the button's window) and disables `button` now.
    FocusArmedButton(QWidget& window, QAbstractButton& button,
                     std::chrono::milliseconds delay = kDefaultDelay);

    /// Whether the button may be pressed now.
    bool isArmed() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void disarm();
    void arm();

    QWidget& window_;
    QPointer<QAbstractButton> button_;
    QTimer wait_;
};

} // namespace corvane
