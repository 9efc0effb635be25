#include "LinuxServices.h"

#include "../BrowserProfileLayout.h"
#include "../Paths.h"
#include "../UserDefaults.h"
#include "../WebHandlerApplications.h"
#include "ClipboardPasteboard.h"
#include "StdoutSink.h"
#include "SystemClock.h"

namespace corvane::platform::linux_impl {

Services makeLinuxServices() {
    Services services;
    auto paths = std::make_shared<Paths>(Paths::fromEnvironment());
    services.paths = paths;
    services.userDefaults = std::make_shared<UserDefaults>();
    services.pasteboard = std::make_shared<ClipboardPasteboard>();
    services.clock = std::make_shared<SystemClock>();
    services.output = std::make_shared<StdoutSink>();
    services.browserProfiles = std::make_shared<BrowserProfileLayout>(
        BrowserProfileLayout::Table::Linux, paths->homeDirectory());
    return services;
}

} // namespace corvane::platform::linux_impl
