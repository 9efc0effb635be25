#include "NotificationIcon.h"

namespace blinkpost {

namespace {
/// The desktop palette has no named green; this is the system green of the
/// light appearance.
const QColor systemGreen{52, 199, 89};
} // namespace

const NotificationIcon& NotificationIcon::copied() {
    static const NotificationIcon icon{QStringLiteral("doc.on.doc"), systemGreen, true};
    return icon;
}

} // namespace blinkpost
