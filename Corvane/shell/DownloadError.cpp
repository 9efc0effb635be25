#include "shell/DownloadError.h"

namespace corvane {

QString description(DownloadError error) {
    switch (error) {
    case DownloadError::InvalidJSON:
        return QStringLiteral(
            "Invalid JSON. The reasons can be either invalid URL or invalid response.");
    case DownloadError::UnknownError:
        return QStringLiteral("Can’t download file as JSON.");
    case DownloadError::FileTooLarge:
        return QStringLiteral("The file is larger than 1 MB.");
    case DownloadError::RedirectRefused:
        return QStringLiteral(
            "The server redirected the download to an address on your own network.");
    case DownloadError::InsecureRedirect:
        return QStringLiteral("The server redirected the download to an insecure address.");
    case DownloadError::HostRefused:
        return QStringLiteral("The link’s host is refused: it is percent-encoded or is no valid "
                              "host name.");
    }
    return {};
}

} // namespace corvane
