#include "URLHelpers.h"

#include "model/SettingsKeys.h"
#include "model/TextHelpers.h"
#include "model/URLTrackers.h"

#include <QByteArray>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace corvane {

namespace {

bool isAsciiLetterOrDigit(char16_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isHexDigit(char16_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/// Characters a URI may hold somewhere (RFC 3986 unreserved, gen-delims and
/// sub-delims); "%" is handled apart.
bool isUriCharacter(char16_t c) {
    static constexpr std::u16string_view marks = u"-._~:/?#[]@!$&'()*+,;=";
    return isAsciiLetterOrDigit(c) || marks.find(c) != std::u16string_view::npos;
}

/// The URL query character set: letters, digits and -._~!$&'()*+,;=:@/?
bool isQueryCharacter(char16_t c) {
    static constexpr std::u16string_view marks = u"-._~!$&'()*+,;=:@/?";
    return isAsciiLetterOrDigit(c) || marks.find(c) != std::u16string_view::npos;
}

void appendEscaped(QString& out, QStringView character) {
    static constexpr char digits[] = "0123456789ABCDEF";
    const QByteArray bytes = character.toUtf8();
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        out += u'%';
        out += QLatin1Char(digits[value >> 4]);
        out += QLatin1Char(digits[value & 0x0F]);
    }
}

/// Walks `text` by code point, calling `keep(position, unit)` for each ASCII
/// unit to decide whether it stays as written; everything else and every unit
/// `keep` refuses is percent-encoded. None when the text holds an unpaired
/// surrogate, which has no UTF-8 form.
template <typename Keep> std::optional<QString> percentEncoded(const QString& text, Keep&& keep) {
    QString out;
    out.reserve(text.size() + text.size() / 4);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            if (keep(i, unit))
                out += QChar(unit);
            else
                appendEscaped(out, QStringView(text).mid(i, 1));
            continue;
        }
        if (QChar::isHighSurrogate(unit)) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return std::nullopt;
            appendEscaped(out, QStringView(text).mid(i, 2));
            ++i;
            continue;
        }
        if (QChar::isLowSurrogate(unit))
            return std::nullopt;
        appendEscaped(out, QStringView(text).mid(i, 1));
    }
    return out;
}

/// The tolerant encoding of the first attempt: only what cannot stand where it
/// stands is encoded, so a text that already is a URI comes back unchanged.
std::optional<QString> percentEncodedLeniently(const QString& text) {
    // Find the authority and the fragment the way RFC 3986 (appendix B) splits
    // any text: an optional scheme up to the first ":" before any "/?#", then
    // "//" and the authority up to the next "/?#"; the fragment after the
    // first "#".
    const qsizetype fragmentStart = text.indexOf(u'#');
    qsizetype authorityStart = -1;
    qsizetype authorityEnd = -1;
    qsizetype position = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u':') {
            position = i > 0 ? i + 1 : 0;
            break;
        }
        if (c == u'/' || c == u'?' || c == u'#')
            break;
    }
    if (QStringView(text).mid(position).startsWith(u"//")) {
        authorityStart = position + 2;
        authorityEnd = authorityStart;
        while (authorityEnd < text.size() && text[authorityEnd] != u'/' &&
               text[authorityEnd] != u'?' && text[authorityEnd] != u'#')
            ++authorityEnd;
    }

    return percentEncoded(text, [&](qsizetype i, char16_t c) {
        if (c == '%')
            return i + 2 < text.size() && isHexDigit(text[i + 1].unicode()) &&
                   isHexDigit(text[i + 2].unicode());
        if (c == '[' || c == ']')
            return i >= authorityStart && i < authorityEnd;
        if (c == '#')
            return i == fragmentStart;
        return isUriCharacter(c);
    });
}

std::optional<QString> percentEncodedForQuery(const QString& text) {
    return percentEncoded(text, [](qsizetype, char16_t c) { return isQueryCharacter(c); });
}

/// The post address pattern of the social network, compiled once. It is
/// fixed, so a failure to compile is a programming error.
const QRegularExpression& socialPostPattern() {
    static const QRegularExpression pattern = [] {
        QRegularExpression made(
            QStringLiteral("^https://%1/.+?/status/\\d{0,22}")
                .arg(QRegularExpression::escape(URLTrackers::socialNetworkHost())),
            QRegularExpression::CaseInsensitiveOption);
        if (!made.isValid()) {
            std::fprintf(stderr, "Invalid social post URL pattern: %s\n",
                         qPrintable(made.errorString()));
            std::abort();
        }
        return made;
    }();
    return pattern;
}

/// Whether `urlText` is a post of the social network, or any page on its host
/// written with the lower-case https scheme.
bool isSocialPostURL(const QString& urlText) {
    return socialPostPattern().match(urlText).hasMatch() ||
           hasCharacterPrefix(QStringLiteral("https://") + URLTrackers::socialNetworkHost() + u'/',
                              urlText);
}

bool isTrackingName(const QString& name, const QStringList& trackerNames) {
    for (const QString& tracker : trackerNames) {
        if (name == tracker)
            return true;
        const QString prefix = tracker.endsWith(u'_') ? tracker : tracker + u'_';
        if (hasCharacterPrefix(prefix, name))
            return true;
    }
    return false;
}

} // namespace

std::optional<UrlComponents> urlWithScheme(const QString& text) {
    auto components = UrlComponents::parse(text);
    if (!components || !components->hasScheme())
        return std::nullopt;
    return components;
}

std::optional<UrlComponents> lenientURL(const QString& text) {
    if (const auto encoded = percentEncodedLeniently(text)) {
        auto url = UrlComponents::parse(*encoded);
        if (url && url->hasScheme())
            return url;
    }
    if (auto url = urlWithScheme(text))
        return url;
    if (hasCharacterPrefix(QStringLiteral("https://"), text) ||
        hasCharacterPrefix(QStringLiteral("http://"), text)) {
        const auto encoded = percentEncodedForQuery(text);
        if (!encoded)
            return std::nullopt;
        return urlWithScheme(*encoded);
    }
    return std::nullopt;
}

QString removingTrackingParameters(const QString& urlText) {
    return removingTrackingParameters(urlText, Settings::removeTrackingParameters().read());
}

QString removingTrackingParameters(const QString& urlText, bool enabled) {
    const QString lowered = urlText.toLower();
    if (!lowered.startsWith(u"http://") && !lowered.startsWith(u"https://"))
        return urlText;
    if (!enabled)
        return urlText;
    auto components = UrlComponents::parse(urlText);
    if (!components)
        return urlText;
    const auto items = components->percentEncodedQueryItems();
    if (!items || items->isEmpty())
        return urlText;

    QStringList names = URLTrackers::trackingParameterNames();
    if (isSocialPostURL(urlText))
        names += URLTrackers::socialPostParameterNames();

    QList<UrlQueryItem> kept;
    for (const UrlQueryItem& item : *items) {
        if (!isTrackingName(item.name, names))
            kept.append(item);
    }
    if (kept.size() == items->size())
        return urlText;
    if (!components->setPercentEncodedQueryItems(kept))
        return urlText;
    return components->absoluteString();
}

} // namespace corvane
