#pragma once

#include "../ApplicationDirectory.h"

#include <QStringList>

namespace corvane::platform {
class Workspace;
}

namespace corvane::platform::linux_impl {

/// Desktop entries found through the workspace and the data folders'
/// "applications" folders; Names are localised for `localeName`.
class DesktopApplicationDirectory final : public ApplicationDirectory {
public:
    DesktopApplicationDirectory(const Workspace& workspace, QStringList dataDirectories,
                                QString localeName);
    std::optional<Application> applicationAt(const QString& path) const override;
    std::optional<QString> nameOf(const QString& bundleIdentifier) const override;
    QString applicationsFolder() const override;

private:
    const Workspace& workspace_;
    QStringList dataDirectories_;
    QString localeName_;
};

} // namespace corvane::platform::linux_impl
