#pragma once

#include "../Services.h"
#include "SessionBrowserPages.h"

#include <QSet>

namespace corvane::platform::linux_impl {

/// The real services of a Linux desktop session, for `main`.
Services makeLinuxServices();

/// The browser pages of a Linux desktop: the session files of the browsers in
/// `servedBundleIdentifiers` (the Chromium-like ones), over the windows,
/// profile layout and key events of `services` (made by `makeLinuxServices`).
std::shared_ptr<BrowserPages>
makeSessionBrowserPages(const Services& services, QSet<QString> servedBundleIdentifiers,
                        SessionBrowserPages::HistoryTitles historyTitles);

} // namespace corvane::platform::linux_impl
