#pragma once

#include <QObject>
#include <QPoint>
#include <functional>
#include <optional>

class QWidget;
class QWindow;

namespace corvane {

/// Makes a window movable by dragging its background, as a panel without a
/// title bar needs and a small window allows: a left-button press on the
/// window's own surface or on a part that does nothing with the pointer (see
/// `isBackground`) hands the drag to the window manager's interactive move,
/// which neither activates the window nor takes the focus from the field that
/// has it. Where the window system offers no such move (or the window has no
/// window manager), the window follows the pointer until the button is let go.
/// Controls, text fields and lists keep their own presses. Main thread only.
class BackgroundWindowMover final : public QObject {
    Q_OBJECT
public:
    /// Asks the window system to move `window` with the pointer; false when it
    /// cannot.
    using StartSystemMove = std::function<bool(QWindow* window)>;

    /// Makes `window` (a top-level widget) movable by its background; the
    /// mover lives as long as the window.
    static BackgroundWindowMover* install(QWidget* window);

    /// Marks `widget` as part of the background even though its class does
    /// something of its own (a view that only paints a backdrop).
    static void markAsBackground(QWidget* widget);

    /// Whether a press on `widget` moves its window: the window itself, a
    /// plain view or frame that is not the viewport of a list or scroll view,
    /// a label whose text cannot be selected and shows no link, or a widget
    /// marked with `markAsBackground`.
    static bool isBackground(const QWidget* widget);

    /// Replaces the window system's move (a test drives the fallback).
    void setStartSystemMove(StartSystemMove start) { startSystemMove_ = std::move(start); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit BackgroundWindowMover(QWidget* window);

    QWidget* window_;
    StartSystemMove startSystemMove_;
    /// While the window follows the pointer itself: the pointer's offset from
    /// the window's top-left corner.
    std::optional<QPoint> dragOffset_;
};

} // namespace corvane
