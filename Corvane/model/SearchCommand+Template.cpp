/*
 * Fills search-command URL templates in two passes: page placeholders from the current page's
 * title and URL, and the typed input, which is escaped only for templates that begin with "http".
 * Both passes replace plain substrings, so a filled value that itself contains placeholder text
 * can be filled again by a later replacement.
 */
#include "SearchCommand+Template.h"
#include "model/TemplateChunk.h"
#include "model/TextHelpers.h"
#include "model/URLHelpers.h"

namespace corvane {

const QSet<QChar>& inputEscapeCharacters() {
    static const QSet<QChar> characters{u'%', u'&', u'+', u'#', u'='};
    return characters;
}

bool templateNeedsPage(const QString& templateText) {
    // Input is skipped, so a template whose only placeholder is {input} needs no page.
    for (TemplateChunk chunk : allTemplateChunks) {
        if (chunk != TemplateChunk::Input && templateText.contains(rawValue(chunk)))
            return true;
    }
    return false;
}

QString fillPagePlaceholders(const QString& templateText, const QString& title,
                             const QString& url) {
    const std::optional<UrlComponents> components = lenientURL(url);
    // A URL that cannot be parsed leaves every placeholder, {title} included, as written.
    if (!components)
        return templateText;

    QString filled = templateText;
    // An absent part leaves its placeholder in place rather than erasing it.
    auto fill = [&filled](TemplateChunk chunk, const std::optional<QString>& part) {
        if (part)
            filled.replace(rawValue(chunk), *part);
    };
    const std::optional<QString>& host = components->host();
    const std::optional<int> port = components->port();
    for (TemplateChunk chunk : allTemplateChunks) {
        switch (chunk) {
        case TemplateChunk::Input:
            break;
        case TemplateChunk::Title:
            fill(chunk, title);
            break;
        case TemplateChunk::URL:
            fill(chunk, url);
            break;
        case TemplateChunk::URLScheme:
            fill(chunk, components->scheme());
            break;
        case TemplateChunk::URLHost:
            // An empty host counts as absent, so {url_host} is kept instead of being replaced with
            // nothing.
            fill(chunk, host && !host->isEmpty() ? host : std::nullopt);
            break;
        case TemplateChunk::URLPath:
            fill(chunk, components->decodedPath());
            break;
        case TemplateChunk::URLPort:
            // Port 8080 gives "8080"; with no port, {url_port} stays.
            fill(chunk, port ? std::optional<QString>(QString::number(*port)) : std::nullopt);
            break;
        case TemplateChunk::URLFragment:
            fill(chunk, components->fragment());
            break;
        case TemplateChunk::URLQueryString:
            fill(chunk, components->query());
            break;
        }
    }
    return filled;
}

QString fillInputPlaceholder(const QString& input, const QString& templateText) {
    QString value = input;
    if (hasCharacterPrefix(QStringLiteral("http"), templateText)) {
        QString escaped;
        escaped.reserve(input.size());
        for (QChar c : input) {
            if (inputEscapeCharacters().contains(c))
                escaped += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QChar(u'0')).toUpper();
            else
                escaped += c;
        }
        // Spaces turn into "+" only after escaping, so a typed plus is not mistaken for a space:
        // "a+b c" gives "a%2Bb+c".
        value = escaped.replace(u' ', u'+');
    }
    QString filled = templateText;
    // Replaces on a copy; every occurrence of {input} gets the same value.
    return filled.replace(rawValue(TemplateChunk::Input), value);
}

} // namespace corvane
