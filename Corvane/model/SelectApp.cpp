/*
 * Setters for the chosen application store a new value and emit its change signal only when the
 * value differs, so setting the same value again notifies no one.
 */
#include "model/SelectApp.h"

namespace corvane {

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
