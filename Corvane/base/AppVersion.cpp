/*
 * Stores the version pair on the application object and reads it back: the version through Qt's
 * applicationVersion, the build number as a dynamic property.
 */
#include "base/AppVersion.h"

#include <QCoreApplication>
#include <QVariant>

namespace corvane {
namespace {

constexpr char kBuildNumberProperty[] = "buildNumber";

} // namespace

AppVersion AppVersion::ofApplication() {
    QCoreApplication* application = QCoreApplication::instance();
    // Before the application object exists there is nothing to read, so both fields come back
    // empty.
    if (!application)
        return {};
    return {QCoreApplication::applicationVersion(),
            application->property(kBuildNumberProperty).toString()};
}

void AppVersion::setForApplication(const AppVersion& version) {
    QCoreApplication::setApplicationVersion(version.version);
    if (QCoreApplication* application = QCoreApplication::instance())
        application->setProperty(kBuildNumberProperty, version.buildNumber);
}

QString shownVersionField(const QString& field) {
    return field.isEmpty() ? QStringLiteral("\u26A0\uFE0F") : field;
}

} // namespace corvane
