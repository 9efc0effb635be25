#pragma once

#include <QString>

namespace corvane {

/// The program's version and build number, as `main` gives them to the
/// application object: `QCoreApplication::applicationVersion()` and the
/// application's "buildNumber" property.
struct AppVersion {
    QString version;     ///< "1.4"
    QString buildNumber; ///< "27"

    /// The running application's version; an empty field where it has none.
    static AppVersion ofApplication();
    /// Gives the running application its version and build number.
    static void setForApplication(const AppVersion& version);
};

/// A version field as shown: the text itself, or the warning sign "⚠️"
/// (U+26A0 U+FE0F) when it is empty.
QString shownVersionField(const QString& field);

} // namespace corvane
