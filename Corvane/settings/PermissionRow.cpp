/*
 * Builds a settings row that swaps between a drawn accent checkmark and a caller-supplied
 * "missing" widget, with a small description underneath. The constructor takes ownership of the
 * missing widget and lays out title, stretch, checkmark and that widget on one line. The
 * description goes under that line. Subclasses drive the state only through showGranted, which
 * sets the granted flag and the visibility of all three parts together.
 */
#include "settings/PermissionRow.h"

#include "settings/SettingsForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corvane {

namespace {

/// A filled circle with a check, in the accent colour (the system's highlight).
QPixmap checkmarkCircle(const QColor& color, qreal devicePixelRatio) {
    // Logical size in points. At a device pixel ratio of 2 the backing pixmap is 36 x 36 pixels,
    // while painting still uses 18 x 18 coordinates.
    const int side = 18;
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Inset by half a point so the antialiased edge stays inside the pixmap.
    painter.drawEllipse(QRectF(0.5, 0.5, side - 1, side - 1));
    QPainterPath check;
    check.moveTo(5, 9.5);
    check.lineTo(8, 12.5);
    check.lineTo(13.5, 6);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(check);
    return pixmap;
}

} // namespace

PermissionRow::PermissionRow(const QString& title, const QString& description,
                             bool alwaysShowDescription, QWidget* missingElement, QWidget* parent)
    : QWidget(parent)
    , alwaysShowDescription_(alwaysShowDescription)
    , checkmark_(new QLabel(this))
    , missing_(missingElement)
    , description_(makeDescriptionLabel(description, this)) {
    // Reparenting makes this row own the element, so it is deleted with the row even if the caller
    // created it without a parent.
    missing_->setParent(this);
    checkmark_->setObjectName(QStringLiteral("checkmark"));
    checkmark_->setPixmap(checkmarkCircle(palette().color(QPalette::Highlight),
                                          qApp ? qApp->devicePixelRatio() : 1.0));
    checkmark_->setContentsMargins(0, 0, 0, 2);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(title, this));
    row->addStretch(1);
    row->addWidget(checkmark_);
    row->addWidget(missing_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    column->addWidget(description_);
    // Starts every row as not granted: checkmark hidden, missing element and description shown. A
    // subclass then applies the real state.
    showGranted(false);
}

bool PermissionRow::isDescriptionShown() const {
    // isHidden reports the label's own flag, so the answer holds even before the row itself is
    // shown.
    return !description_->isHidden();
}

void PermissionRow::showGranted(bool granted) {
    granted_ = granted;
    checkmark_->setHidden(!granted);
    missing_->setHidden(granted);
    // The description is hidden only when granted and not asked to stay; a missing permission
    // always keeps its explanation.
    description_->setHidden(granted && !alwaysShowDescription_);
}

} // namespace corvane
