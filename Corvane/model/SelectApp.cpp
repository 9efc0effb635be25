#include "model/SelectApp.h"

#include "platform/Queues.h"

namespace corvane {

SelectApp& SelectApp::shared() {
    platform::assertMainThread("SelectApp::shared");
    static SelectApp* instance = new SelectApp; // lives for the whole process
    return *instance;
}

void SelectApp::setBundleIdentifier(const QString& bundleIdentifier) {
    if (bundleIdentifier_ == bundleIdentifier)
        return;
    bundleIdentifier_ = bundleIdentifier;
    emit bundleIdentifierChanged(bundleIdentifier_);
}

void SelectApp::setAppName(const std::optional<QString>& appName) {
    if (appName_ == appName)
        return;
    appName_ = appName;
    emit appNameChanged();
}

} // namespace corvane
