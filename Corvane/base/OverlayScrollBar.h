#pragma once

#include <QScrollBar>

class QAbstractScrollArea;

namespace corvane {

/// A vertical scroll bar laid over the right edge of a scroll view's content
/// rather than beside it, as overlay scrollers are: the view's own bar is
/// turned off, so the content keeps the view's whole width whether or not it
/// scrolls, and this slim bar (rounded, without arrow buttons) follows and
/// drives the view's scrolling. It shows only while there is something to
/// scroll. Main thread only.
class OverlayScrollBar final : public QScrollBar {
    Q_OBJECT
public:
    /// Width of the bar, drawn over the content's right edge.
    static constexpr int thickness = 8;

    /// Gives `area` an overlay bar in place of its vertical scroll bar; the
    /// bar lives as long as the area.
    static OverlayScrollBar* install(QAbstractScrollArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit OverlayScrollBar(QAbstractScrollArea* area);
    /// Lays the bar over the right edge of the area's viewport.
    void place();
    /// Takes the range and steps of the area's own (hidden) bar.
    void followRange();

    QAbstractScrollArea* area_;
};

} // namespace corvane
