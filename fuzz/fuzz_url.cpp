// URLs from users, templates and browsers: the strict component parser, the
// lenient maker, tracking-parameter removal and template filling. Input: the
// URL text, then (after NUL bytes) a template, a page title and typed input.

#include "FuzzInput.h"
#include "model/SearchCommand+Template.h"
#include "model/URLHelpers.h"
#include "model/UrlComponents.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QString> parts = fuzz::textParts(data, size, 4);
    const QString& url = parts[0];
    const QString& templateText = parts[1];
    const QString& title = parts[2];
    const QString& input = parts[3];

    if (std::optional<UrlComponents> components = UrlComponents::parse(url)) {
        // An untouched value gives back the parsed text byte for byte.
        fuzz::expect(components->absoluteString() == url);
        components->user();
        components->password();
        components->port();
        components->decodedPath();
        components->queryItems();
        components->queryItemValue(title);
        UrlComponents::percentDecoded(url);
        // Items read from a query write back to the same query.
        const auto items = components->percentEncodedQueryItems();
        UrlComponents rebuilt = *components;
        if (rebuilt.setPercentEncodedQueryItems(items) && items && !items->isEmpty())
            fuzz::expect(rebuilt.absoluteString() == url);
    }
    if (const std::optional<UrlComponents> lenient = lenientURL(url))
        fuzz::expect(lenient->hasScheme());
    urlWithScheme(url);
    removingTrackingParameters(url, true);

    templateNeedsPage(templateText);
    const QString filled = fillPagePlaceholders(templateText, title, url);
    fillInputPlaceholder(input, filled);
    return 0;
}
