#pragma once

#include "Blinkpost/NotificationConfiguration.h"

#include <functional>

/// Blinkpost: transient notices.
namespace blinkpost {

/// Puts one notice on screen; it closes itself after its timeout. The notice
/// panel is the application's presenter (held by the application context and
/// handed to the code that shows notices); a test hands over a recorder. An
/// empty presenter drops the notice. Main thread only.
using Presenter = std::function<void(const NotificationConfiguration&)>;

/// Shows `configuration` through `presenter`, or drops it when there is none.
void showNotification(const Presenter& presenter, const NotificationConfiguration& configuration);

} // namespace blinkpost
