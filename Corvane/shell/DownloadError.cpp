/*
 * Maps each DownloadError case to the fixed text that Download hands its completion as the error
 * when the network itself reported nothing.
 */
#include "shell/DownloadError.h"

#include "base/Localization.h"

namespace corvane {

QString description(DownloadError error) {
    switch (error) {
    case DownloadError::InvalidJSON:
        return Corvane::tr(
            "Invalid JSON. The reasons can be either invalid URL or invalid response.");
    case DownloadError::UnknownError:
        return Corvane::tr("Can’t download file as JSON.");
    case DownloadError::FileTooLarge:
        // The "1 MB" here matches Download::kMaximumBytes, 1024 * 1024 bytes.
        return Corvane::tr("The file is larger than 1 MB.");
    case DownloadError::RedirectRefused:
        return Corvane::tr("The server redirected the download to an address on your own network.");
    case DownloadError::InsecureRedirect:
        return Corvane::tr("The server redirected the download to an insecure address.");
    case DownloadError::HostRefused:
        return Corvane::tr(
            "The link’s host is refused: it is percent-encoded or is no valid host name.");
    }
    // Reached only for a value outside the listed cases, which then gets an empty description.
    return {};
}

} // namespace corvane
