#include "base/BackgroundWindowMover.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

namespace corvane {
namespace {

constexpr const char* backgroundProperty = "corvaneMovesWindow";

bool isScrollViewport(const QWidget* widget) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area && area->viewport() == widget;
}

/// The part of `widget` that the press at `position` (in `widget`'s
/// coordinates) was first given to: its deepest child there, else itself. A
/// press the part did not accept travels up to its parents, so a parent seeing
/// a press does not mean the press began on the parent: a link label passes
/// its press up and opens the link only on the release it then gets.
const QWidget* pressedPart(const QWidget* widget, const QPoint& position) {
    const QWidget* child = widget->childAt(position);
    return child ? child : widget;
}

} // namespace

BackgroundWindowMover::BackgroundWindowMover(QWidget* window)
    : QObject(window)
    , window_(window) {
    // Presses reach the widget under the pointer, not the window: watch them
    // all and keep those in this window.
    qApp->installEventFilter(this);
}

BackgroundWindowMover* BackgroundWindowMover::install(QWidget* window) {
    return new BackgroundWindowMover(window);
}

void BackgroundWindowMover::markAsBackground(QWidget* widget) {
    widget->setProperty(backgroundProperty, true);
}

bool BackgroundWindowMover::isBackground(const QWidget* widget) {
    if (!widget)
        return false;
    if (widget->isWindow() || widget->property(backgroundProperty).toBool())
        return true;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        // Labels answer links by default; only one that shows a link, or
        // whose text can be selected, keeps its presses.
        const bool selectable = label->textInteractionFlags() & Qt::TextSelectableByMouse;
        const bool showsLink = (label->openExternalLinks() ||
                                label->textInteractionFlags() & Qt::LinksAccessibleByMouse) &&
                               label->textFormat() != Qt::PlainText &&
                               (label->text().contains(QLatin1String("<a"), Qt::CaseInsensitive) ||
                                label->text().contains(QLatin1String("](")));
        return !selectable && !showsLink;
    }
    const QMetaObject* type = widget->metaObject();
    const bool plain = type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject;
    return plain && !isScrollViewport(widget);
}

bool BackgroundWindowMover::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint global = mouse->globalPosition().toPoint();
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton || !isBackground(widget) ||
            !isBackground(pressedPart(widget, mouse->position().toPoint())))
            return false;
        dragOffset_ = global - window_->frameGeometry().topLeft();
        return true;
    case QEvent::MouseMove:
        if (!dragOffset_)
            return false;
        if (!(mouse->buttons() & Qt::LeftButton)) {
            dragOffset_.reset();
            return false;
        }
        window_->move(global - *dragOffset_);
        return true;
    default: // release
        if (!dragOffset_ || mouse->button() != Qt::LeftButton)
            return false;
        dragOffset_.reset();
        return true;
    }
}

} // namespace corvane
