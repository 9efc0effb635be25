#include "editors/ApplicationChooser.h"

#include "model/AppleScriptCommand.h"
#include "model/SelectApp.h"
#include "platform/Queues.h"
#include "platform/Workspace.h"
#include "platform/linux/DesktopEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace corvane {

using platform::linux_impl::DesktopEntry;
using platform::linux_impl::DesktopEntryFinder;

DesktopApplicationDirectory::DesktopApplicationDirectory(const platform::Workspace& workspace,
                                                         QStringList dataDirectories,
                                                         QString localeName)
    : workspace_(workspace)
    , dataDirectories_(std::move(dataDirectories))
    , localeName_(std::move(localeName)) {}

std::optional<ApplicationDirectory::Application>
DesktopApplicationDirectory::applicationAt(const QString& path) const {
    const QFileInfo file(path);
    if (!file.isFile() || file.suffix() != QStringLiteral("desktop"))
        return std::nullopt;
    const std::optional<DesktopEntry> entry = DesktopEntry::read(path, localeName_);
    if (!entry || entry->type != QStringLiteral("Application") || entry->name.isEmpty())
        return std::nullopt;
    const QString desktopId = file.fileName();
    QString identifier = workspace_.bundleIdentifierOfApplication(desktopId).value_or(QString());
    if (identifier.isEmpty())
        identifier = desktopId.chopped(QStringLiteral(".desktop").size());
    return Application{identifier, entry->name};
}

std::optional<QString> DesktopApplicationDirectory::nameOf(const QString& bundleIdentifier) const {
    if (bundleIdentifier.isEmpty())
        return std::nullopt;
    const std::optional<QString> desktopId =
        workspace_.applicationForBundleIdentifier(bundleIdentifier);
    if (!desktopId)
        return std::nullopt;
    const std::optional<QString> path = DesktopEntryFinder(dataDirectories_).pathForId(*desktopId);
    if (!path)
        return std::nullopt;
    const std::optional<DesktopEntry> entry = DesktopEntry::read(*path, localeName_);
    if (!entry || entry->name.isEmpty())
        return std::nullopt;
    return entry->name;
}

QString DesktopApplicationDirectory::applicationsFolder() const {
    for (const QString& folder : dataDirectories_) {
        const QString applications = QDir(folder).filePath(QStringLiteral("applications"));
        if (QFileInfo(applications).isDir())
            return applications;
    }
    return QStringLiteral("/usr/share/applications");
}

ApplicationChooser::ApplicationChooser(SelectApp& chosen, const ApplicationDirectory& directory,
                                       QObject* parent)
    : QObject(parent)
    , chosen_(chosen)
    , directory_(directory) {}

bool ApplicationChooser::choose(const QString& path) {
    platform::assertMainThread("ApplicationChooser::choose");
    const std::optional<ApplicationDirectory::Application> application =
        directory_.applicationAt(path);
    if (!application)
        return false;
    ++generation_;
    chosen_.setBundleIdentifier(application->bundleIdentifier);
    chosen_.setAppName(application->name);
    return true;
}

void ApplicationChooser::load(const AppleScriptCommand& command) {
    platform::assertMainThread("ApplicationChooser::load");
    ++generation_;
    chosen_.setBundleIdentifier(command.requiredAppIdentifier);
    chosen_.setAppName(directory_.nameOf(command.requiredAppIdentifier));
}

void ApplicationChooser::reset() {
    platform::assertMainThread("ApplicationChooser::reset");
    chosen_.setBundleIdentifier(QString());
    chosen_.setAppName(std::nullopt);
}

void ApplicationChooser::resetLater(double seconds) {
    const quint64 scheduledAt = generation_;
    QTimer::singleShot(static_cast<int>(seconds * 1000), this, [this, scheduledAt] {
        if (generation_ == scheduledAt)
            reset();
    });
}

} // namespace corvane
