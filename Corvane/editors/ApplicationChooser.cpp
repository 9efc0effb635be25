/*
 * Keeps the shared SelectApp in step with the script forms. choose and load write an identifier
 * and a name taken from the application directory, and each bumps a generation counter. reset
 * clears both values. resetLater schedules a reset that any later choose or load cancels by
 * changing the generation.
 */
#include "editors/ApplicationChooser.h"

#include "model/AppleScriptCommand.h"
#include "model/SelectApp.h"
#include "platform/Queues.h"

#include <QPointer>
#include <QTimer>

namespace corvane {

ApplicationChooser::ApplicationChooser(SelectApp& chosen,
                                       const platform::ApplicationDirectory& directory,
                                       QObject* parent)
    : QObject(parent)
    , chosen_(chosen)
    , directory_(directory) {}

bool ApplicationChooser::choose(const QString& path) {
    platform::assertMainThread("ApplicationChooser::choose");
    const std::optional<platform::ApplicationDirectory::Application> application =
        directory_.applicationAt(path);
    if (!application)
        return false;
    // Bumped only once a valid application is found, so a rejected path does not cancel a pending
    // resetLater.
    ++generation_;
    chosen_.setBundleIdentifier(application->bundleIdentifier);
    chosen_.setAppName(application->name);
    return true;
}

void ApplicationChooser::load(const AppleScriptCommand& command) {
    platform::assertMainThread("ApplicationChooser::load");
    // Loading counts as a newer use, so a reset scheduled before this call will not wipe the
    // loaded command's application.
    ++generation_;
    chosen_.setBundleIdentifier(command.requiredAppIdentifier);
    chosen_.setAppName(directory_.nameOf(command.requiredAppIdentifier));
}

void ApplicationChooser::reset() {
    platform::assertMainThread("ApplicationChooser::reset");
    // reset does not bump the generation, so several pending resetLater calls with no load or
    // choice between them all go ahead.
    chosen_.setBundleIdentifier(QString());
    chosen_.setAppName(std::nullopt);
}

void ApplicationChooser::resetLater(double seconds) {
    const quint64 scheduledAt = generation_;
    // Seconds become whole milliseconds, truncated: 0.25 gives 250. The timer uses this as its
    // context, so it never fires after the chooser is destroyed.
    QTimer::singleShot(static_cast<int>(seconds * 1000), this, [this, scheduledAt] {
        if (generation_ == scheduledAt)
            reset();
    });
}

} // namespace corvane
