/*
 * Checks that this is the main thread, then hands the notice to the presenter, or drops it when
 * the presenter is empty.
 */
#include "Blinkpost.h"

#include "platform/Queues.h"

namespace blinkpost {

void showNotification(const Presenter& presenter, const NotificationConfiguration& configuration) {
    corvane::platform::assertMainThread("blinkpost::showNotification");
    if (presenter)
        presenter(configuration);
}

} // namespace blinkpost
