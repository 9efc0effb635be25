#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace corvane::platform {

/// One application registered to open https links.
struct WebHandlerApplication {
    QString location; ///< where the application is (a desktop entry on Linux)
    std::optional<QString> bundleIdentifier; ///< none when it cannot be read or mapped
    QString displayName;                     ///< the name the desktop shows for it
};

/// The applications that can open an https URL, in the order the desktop lists
/// them. On Linux: desktop entries whose MimeType holds x-scheme-handler/https,
/// their desktop ids mapped to bundle identifiers through one alias table.
class WebHandlerApplications {
public:
    virtual ~WebHandlerApplications() = default;
    virtual QList<WebHandlerApplication> applicationsOpeningHttps() const = 0;
};

} // namespace corvane::platform
