#pragma once

#include "../BrowserPages.h"

#include <QFileSystemWatcher>
#include <QString>
#include <functional>
#include <optional>

namespace corvane::platform::linux_impl {

/// Tells each write of a Chromium-like profile's session log, without looking
/// again and again: the system reports changes to the newest
/// "Sessions/Session_*" file and to the folder that holds it, so a log the
/// browser starts anew (or its first one) is followed once it appears. Until
/// the "Sessions" folder exists, the profile folder is watched for it.
///
/// `changed` runs on the main thread for each write of the log followed and
/// when another log becomes the newest; never after the watch is destroyed.
/// Made, used and destroyed on the main thread.
class SessionLogWatch final : public PagesWatch {
public:
    SessionLogWatch(QString profileDirectory, std::function<void()> changed);

private:
    /// Watches the newest log and its folder (or the profile folder while
    /// there is none); true when the newest log is another one than before.
    bool follow();

    QString profile_;
    std::function<void()> changed_;
    QFileSystemWatcher watcher_;
    std::optional<QString> newest_;
};

} // namespace corvane::platform::linux_impl
