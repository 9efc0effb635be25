#include "NotificationIcon.h"

namespace blinkpost {

namespace {
/// The desktop palette has no named green; this is the system green of the
/// light appearance.
const QColor systemGreen{52, 199, 89};
/// Likewise the system red of the light appearance.
const QColor systemRed{255, 59, 48};
} // namespace

const NotificationIcon& NotificationIcon::copied() {
    static const NotificationIcon icon{QStringLiteral("doc.on.doc"), systemGreen, true};
    return icon;
}

const NotificationIcon& NotificationIcon::error() {
    static const NotificationIcon icon{QStringLiteral("xmark.circle"), systemRed, false};
    return icon;
}

} // namespace blinkpost
