/*
 * Splits URI-reference text into components with uriparser and puts it back together, keeping each
 * component exactly as written. parse copies the ranges uriparser reports into the optional fields
 * and cuts the path out of the original text by arithmetic on the other components. It then
 * refuses any result whose absoluteString differs from the input, so the accessors and the
 * reassembly can rely on the fields spelling the text back. Query items are split and joined here
 * on "&" and "="; percent-decoding goes through percentDecoded, which reads the decoded bytes as
 * UTF-8.
 */
#include "UrlComponents.h"

#include <QByteArray>
#include <QStringDecoder>
#include <string_view>
#include <uriparser/Uri.h>

namespace corvane {

namespace {

/// Frees a parsed uriparser structure when it goes out of scope.
struct ParsedUri {
    // Value-initialised; the destructor frees its members on every return path of parse, failures
    // included.
    UriUriA uri{};
    ~ParsedUri() { uriFreeUriMembersA(&uri); }
};

// uriparser marks an absent component with a null start pointer, while a present but empty one,
// such as a bare "?", has first equal to afterLast.
bool isPresent(const UriTextRangeA& range) {
    return range.first != nullptr;
}

QString textOf(const UriTextRangeA& range) {
    // Reading as Latin-1 loses nothing because parse lets only ASCII through.
    return QString::fromLatin1(range.first, range.afterLast - range.first);
}

std::optional<QString> optionalTextOf(const UriTextRangeA& range) {
    if (!isPresent(range))
        return std::nullopt;
    return textOf(range);
}

bool isHexDigit(char16_t u) {
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// Callers check isHexDigit first; any character that is neither a digit nor a lower-case letter
// falls to the upper-case branch, so 'F' gives 15.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

/// A character that may stand for itself in a query (RFC 3986: pchar, "/", "?").
bool isQueryCharacter(char16_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // Unreserved marks, sub-delims, and ":", "@", "/", "?".
    static constexpr std::u16string_view marks = u"-._~!$&'()*+,;=:@/?";
    return marks.find(c) != std::u16string_view::npos;
}

/// Whether `text` is made of query characters and complete "%XX" escapes only,
/// holding none of `excluded`.
bool isValidQueryPart(const QString& text, QStringView excluded) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'%') {
            // An escape needs two more characters: in "a%4" (size 3) the "%" is at 1 and 1 + 2 = 3
            // is out of range, so the text is refused.
            if (i + 2 >= text.size() || !isHexDigit(text[i + 1].unicode()) ||
                !isHexDigit(text[i + 2].unicode()))
                return false;
            i += 2;
            continue;
        }
        // Names also exclude "=", so that splitting at the first "=" reads them back whole; "&"
        // and "#" would end the item or the query.
        if (!isQueryCharacter(c.unicode()) || excluded.contains(c))
            return false;
    }
    return true;
}

// Without a "%" there is nothing to decode. Text whose escapes decode to bytes that are not UTF-8,
// such as "%FF", is kept as written.
QString decodedOrWritten(const QString& text) {
    if (!text.contains(u'%'))
        return text;
    return UrlComponents::percentDecoded(text).value_or(text);
}

} // namespace

std::optional<UrlComponents> UrlComponents::parse(const QString& text) {
    // A URI is ASCII; anything else is rejected before uriparser sees it, so the
    // ranges it returns can be read back as Latin-1 without loss.
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            return std::nullopt;
    }
    const QByteArray bytes = text.toLatin1();
    const char* const first = bytes.constData();
    const char* const afterLast = first + bytes.size();

    ParsedUri parsed;
    const char* errorPosition = nullptr;
    // Only success or failure matters here; the error position is never read.
    if (uriParseSingleUriExA(&parsed.uri, first, afterLast, &errorPosition) != URI_SUCCESS)
        return std::nullopt;
    const UriUriA& uri = parsed.uri;

    UrlComponents components;
    components.scheme_ = optionalTextOf(uri.scheme);
    components.userInfo_ = optionalTextOf(uri.userInfo);
    components.host_ = optionalTextOf(uri.hostText);
    // Only bracketed hosts count: IPv6 and IPvFuture. A dotted IPv4 host is written without
    // brackets, so it stays false and absoluteString adds no brackets.
    components.hostIsIPLiteral_ = uri.hostData.ip6 != nullptr || isPresent(uri.hostData.ipFuture);
    components.port_ = optionalTextOf(uri.portText);
    components.query_ = optionalTextOf(uri.query);
    components.fragment_ = optionalTextOf(uri.fragment);

    // The path is whatever lies between the authority (or the scheme) and the
    // query (or the fragment): taken as one written text rather than rebuilt
    // from uriparser's segment list. The authority's length comes from its
    // parts, since uriparser may point an empty host at a static empty text.
    const char* pathStart = isPresent(uri.scheme) ? uri.scheme.afterLast + 1 : first;
    if (components.host_) {
        qsizetype authorityLength = 2 + components.host_->size();
        if (components.userInfo_)
            authorityLength += components.userInfo_->size() + 1;
        if (components.hostIsIPLiteral_)
            authorityLength += 2;
        if (components.port_)
            authorityLength += components.port_->size() + 1;
        pathStart += authorityLength;
    }
    const char* pathEnd = afterLast;
    if (components.fragment_)
        pathEnd -= components.fragment_->size() + 1;
    if (components.query_)
        pathEnd -= components.query_->size() + 1;
    // Keeps the length from going negative if the components do not lie where the arithmetic
    // assumes.
    if (pathEnd < pathStart)
        return std::nullopt;
    components.path_ = QString::fromLatin1(pathStart, pathEnd - pathStart);

    // The type promises the written text back; a text it could not keep whole
    // is not taken rather than silently altered.
    if (components.absoluteString() != text)
        return std::nullopt;
    return components;
}

// Only the first ":" splits, so "user:pa:ss" gives the user "user" and the password "pa:ss".
std::optional<QString> UrlComponents::user() const {
    if (!userInfo_)
        return std::nullopt;
    const qsizetype colon = userInfo_->indexOf(u':');
    return colon < 0 ? *userInfo_ : userInfo_->left(colon);
}

std::optional<QString> UrlComponents::password() const {
    if (!userInfo_)
        return std::nullopt;
    const qsizetype colon = userInfo_->indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    return userInfo_->mid(colon + 1);
}

std::optional<int> UrlComponents::port() const {
    if (!port_ || port_->isEmpty())
        return std::nullopt;
    int value = 0;
    // The check stops as soon as the value passes 65535, so a long run of digits cannot overflow
    // int: "70000" fails at its fifth digit. Leading zeros are accepted, so "080" gives 80.
    for (const QChar c : *port_) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        if (value > 65535)
            return std::nullopt;
    }
    return value;
}

QString UrlComponents::decodedPath() const {
    return decodedOrWritten(path_);
}

std::optional<QList<UrlQueryItem>> UrlComponents::percentEncodedQueryItems() const {
    if (!query_)
        return std::nullopt;
    QList<UrlQueryItem> items;
    // Handled here because splitting "" would give one empty piece, and so one item.
    if (query_->isEmpty())
        return items;
    // Empty pieces are kept, so "a=1&&b" gives three items and a trailing "&" gives a final item
    // with an empty name.
    const QList<QStringView> pieces = QStringView(*query_).split(u'&');
    items.reserve(pieces.size());
    for (const QStringView piece : pieces) {
        const qsizetype equals = piece.indexOf(u'=');
        if (equals < 0)
            items.append({piece.toString(), std::nullopt});
        else
            items.append({piece.left(equals).toString(), piece.mid(equals + 1).toString()});
    }
    return items;
}

std::optional<QList<UrlQueryItem>> UrlComponents::queryItems() const {
    auto items = percentEncodedQueryItems();
    if (!items)
        return std::nullopt;
    // Decoding happens after splitting, so an escaped "%26" in a value becomes "&" without
    // starting a new item.
    for (UrlQueryItem& item : *items) {
        item.name = decodedOrWritten(item.name);
        if (item.value)
            item.value = decodedOrWritten(*item.value);
    }
    return items;
}

std::optional<QString> UrlComponents::queryItemValue(const QString& name) const {
    const auto items = queryItems();
    if (!items)
        return std::nullopt;
    // Only the first match counts. A matching item without "=" gives none, the same as no item at
    // all.
    for (const UrlQueryItem& item : *items) {
        if (item.name == name)
            return item.value;
    }
    return std::nullopt;
}

bool UrlComponents::setPercentEncodedQueryItems(const std::optional<QList<UrlQueryItem>>& items) {
    if (!items || items->isEmpty()) {
        query_.reset();
        return true;
    }
    QString query;
    // The query is built in a local string and stored only after every item passes, so a false
    // return leaves query_ untouched.
    for (qsizetype i = 0; i < items->size(); ++i) {
        const UrlQueryItem& item = items->at(i);
        if (!isValidQueryPart(item.name, u"&=#"))
            return false;
        if (item.value && !isValidQueryPart(*item.value, u"&#"))
            return false;
        if (i > 0)
            query += u'&';
        query += item.name;
        if (item.value) {
            query += u'=';
            query += *item.value;
        }
    }
    query_ = query;
    return true;
}

QString UrlComponents::absoluteString() const {
    QString text;
    if (scheme_) {
        text += *scheme_;
        text += u':';
    }
    if (host_) {
        text += u"//";
        if (userInfo_) {
            text += *userInfo_;
            text += u'@';
        }
        if (hostIsIPLiteral_) {
            text += u'[';
            text += *host_;
            text += u']';
        } else {
            text += *host_;
        }
        if (port_) {
            text += u':';
            text += *port_;
        }
    }
    text += path_;
    if (query_) {
        text += u'?';
        text += *query_;
    }
    if (fragment_) {
        text += u'#';
        text += *fragment_;
    }
    return text;
}

std::optional<QString> UrlComponents::percentDecoded(const QString& text) {
    // Escapes stand for bytes, so decoding works on UTF-8 bytes: "%C3%A9" becomes C3 A9 and then
    // "é". A "%" too close to the end, as in "%4", is copied as it is.
    const QByteArray encoded = text.toUtf8();
    QByteArray decoded;
    decoded.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '%' && i + 2 < encoded.size() && isHexDigit(char16_t(encoded[i + 1])) &&
            isHexDigit(char16_t(encoded[i + 2]))) {
            decoded += static_cast<char>(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2]));
            i += 2;
        } else {
            decoded += c;
        }
    }
    // Keep a leading byte-order mark (it is part of the text) and count a
    // sequence cut off at the end as an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless |
                                                     QStringConverter::Flag::ConvertInitialBom);
    QString result = decoder.decode(decoded);
    // Bytes that are not valid UTF-8 produce none rather than replacement characters.
    if (decoder.hasError())
        return std::nullopt;
    return result;
}

} // namespace corvane
