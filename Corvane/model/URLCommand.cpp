/*
 * Derives a link's host from the URL that lenientURL makes.
 */
#include "URLCommand.h"

#include "model/URLHelpers.h"

namespace corvane {

std::optional<QString> linkHost(const QString& url) {
    const std::optional<UrlComponents> components = lenientURL(url);
    if (!components || !components->host() || components->host()->isEmpty())
        return std::nullopt;
    return components->host();
}

} // namespace corvane
