#include "Blinkpost.h"

#include "platform/Queues.h"

#include <utility>

namespace blinkpost {
namespace {

Blinkpost::Presenter& installedPresenter() {
    static Blinkpost::Presenter presenter;
    return presenter;
}

} // namespace

void Blinkpost::showNotification(const NotificationConfiguration& configuration) {
    corvane::platform::assertMainThread("Blinkpost::showNotification");
    if (const Presenter& presenter = installedPresenter())
        presenter(configuration);
}

Blinkpost::Presenter Blinkpost::setPresenter(Presenter presenter) {
    corvane::platform::assertMainThread("Blinkpost::setPresenter");
    return std::exchange(installedPresenter(), std::move(presenter));
}

} // namespace blinkpost
