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

const NotificationIcon& NotificationIcon::info() {
    static const NotificationIcon icon{QStringLiteral("info.circle"), secondaryLabelColor(), false};
    return icon;
}

const NotificationIcon& NotificationIcon::warning() {
    static const NotificationIcon icon{QStringLiteral("exclamationmark.circle"), systemOrange,
                                       false};
    return icon;
}

const NotificationIcon& NotificationIcon::error() {
    static const NotificationIcon icon{QStringLiteral("xmark.circle"), systemRed, false};
    return icon;
}

const NotificationIcon& NotificationIcon::success() {
    static const NotificationIcon icon{QStringLiteral("checkmark.circle"), systemGreen, false};
    return icon;
}

const NotificationIcon& NotificationIcon::installed() {
    static const NotificationIcon icon{QStringLiteral("square.and.arrow.down"), accentColor(),
                                       true};
    return icon;
}

const NotificationIcon& NotificationIcon::copied() {
    static const NotificationIcon icon{QStringLiteral("doc.on.doc"), systemGreen, true};
    return icon;
}

} // namespace blinkpost
