#pragma once

#include "Blinkpost/NotificationConfiguration.h"

#include <functional>

/// Blinkpost: transient notices.
namespace blinkpost {

/// The entry point of the notice module.
class Blinkpost final {
public:
    /// Puts one notice on screen. The notice panel installs itself as the
    /// presenter; tests install a recorder.
    using Presenter = std::function<void(const NotificationConfiguration&)>;

    /// Shows a notice for `configuration` through the installed presenter; it
    /// closes itself after its timeout. Main thread only. Without a presenter
    /// the notice is dropped.
    static void showNotification(const NotificationConfiguration& configuration);

    /// Installs `presenter` and gives back the one it replaces.
    static Presenter setPresenter(Presenter presenter);

    Blinkpost() = delete;
};

} // namespace blinkpost
