#include "NotificationIcon.h"

#include <QGuiApplication>
#include <QPalette>

namespace blinkpost {

namespace {
/// The desktop palette has no named green; this is the system green of the
/// light appearance.
const QColor systemGreen{52, 199, 89};
const QColor systemOrange{255, 149, 0};
const QColor systemRed{255, 59, 48};

/// The desktop's secondary label colour: its palette's placeholder text.
QColor secondaryLabelColor() {
    return QGuiApplication::palette().color(QPalette::Active, QPalette::PlaceholderText);
}

/// The desktop's accent: the highlight colour of its palette.
QColor accentColor() {
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
}
} // namespace

NotificationIcon NotificationIcon::info() {
    return {QStringLiteral("info.circle"), secondaryLabelColor(), false};
}

NotificationIcon NotificationIcon::warning() {
    return {QStringLiteral("exclamationmark.circle"), systemOrange, false};
}

NotificationIcon NotificationIcon::error() {
    return {QStringLiteral("xmark.circle"), systemRed, false};
}

NotificationIcon NotificationIcon::success() {
    return {QStringLiteral("checkmark.circle"), systemGreen, false};
}

NotificationIcon NotificationIcon::installed() {
    return {QStringLiteral("square.and.arrow.down"), accentColor(), true};
}

NotificationIcon NotificationIcon::copied() {
    return {QStringLiteral("doc.on.doc"), systemGreen, true};
}

} // namespace blinkpost
