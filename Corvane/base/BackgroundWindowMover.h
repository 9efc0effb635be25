#pragma once

#include <QObject>
#include <QPoint>
#include <optional>

class QWidget;

namespace corvane {

/// Makes a window movable by dragging its background, as a panel without a
/// title bar needs and a small window allows: after a left-button press on
/// the window's own surface or on a part that does nothing with the pointer
/// (see `isBackground`), the window follows the pointer until the button is
/// let go. The window is neither activated nor closed, and the focus stays in
/// the field that has it. Controls, text fields and lists keep their own
/// presses, and so do the parts inside them: a press that a link label or a
/// button passes up to its parent never moves the window, so the part gets
/// its release. Main thread only.
///
/// The window follows the pointer itself rather than through the window
/// manager's interactive move (`QWindow::startSystemMove`): with Qt 6.4 on
/// X11 the program keeps its XInput2 pointer grab after asking for that move,
/// so the window manager never gets the pointer and the window stays put.
class BackgroundWindowMover final : public QObject {
    Q_OBJECT
public:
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit BackgroundWindowMover(QWidget* window);

    QWidget* window_;
    /// While the window follows the pointer: the pointer's offset from the
    /// window's top-left corner.
    std::optional<QPoint> dragOffset_;
};

} // namespace corvane
