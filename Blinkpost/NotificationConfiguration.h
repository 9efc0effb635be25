#pragma once

#include "Blinkpost/NotificationIcon.h"

#include <QString>
#include <functional>
#include <optional>

namespace blinkpost {

/// A forced appearance of a notice panel.
enum class NotificationAppearance { Light, Dark };

/// Everything one transient notice shows. Fields in the order callers fill
/// them; leaving `timeout` out gives the usual 4 seconds.
struct NotificationConfiguration {
    /// One line, semibold.
    QString title;
    /// The body, up to four lines; shown as plain text.
    QString message;
    /// The symbol beside the texts.
    NotificationIcon icon;
    /// Seconds until the notice closes by itself.
    double timeout = 4.0;
    /// A forced light or dark panel; none follows the system.
    std::optional<NotificationAppearance> appearance;
    /// Tooltip of the icon when it is a button; empty without an action.
    QString actionTooltip;
    /// When set, the icon becomes a button that runs it.
    std::function<void()> iconAction;
};

} // namespace blinkpost
