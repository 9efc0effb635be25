#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace corvane {

/// One item of a URL's query: the text before the first "=" of a "&"-separated
/// piece is the name, the text after it the value; a piece without "=" has no
/// value. Whether the texts are percent-encoded depends on where the item came
/// from (see `UrlComponents`).
struct UrlQueryItem {
    QString name;
    std::optional<QString> value;

    bool operator==(const UrlQueryItem&) const = default;
};

/// A URI reference (RFC 3986, absolute or relative) split into its components,
/// each kept exactly as written: no case folding, no re-encoding, no
/// normalisation. `absoluteString()` of an untouched value gives back the
/// parsed text byte for byte.
///
/// Components that may be absent are optional, so "no query" ("http://h") and
/// "empty query" ("http://h?") stay apart, as do "no fragment" and "empty
/// fragment", and "no authority" ("mailto:a@b") and "empty host" ("file:///x").
/// Texts are in their percent-encoded form unless an accessor says otherwise.
class UrlComponents final {
public:
    /// The empty relative reference "".
    UrlComponents() = default;

    /// Splits `text` into components; none when the text is not a URI reference
    /// by RFC 3986 (spaces, non-ASCII characters, a "%" not followed by two
    /// hexadecimal digits, a second "#", brackets outside the host, a port that
    /// is not digits, ...). A text without a scheme parses as a relative
    /// reference; `hasScheme()` tells the two apart.
    static std::optional<UrlComponents> parse(const QString& text);

    /// Whether the reference starts with a scheme ("cv://tabs", "mailto:x").
    bool hasScheme() const { return scheme_.has_value(); }
    /// The scheme without its ":", in its written case; none when there is none.
    const std::optional<QString>& scheme() const { return scheme_; }

    /// Whether the reference has an authority (a "//" part after the scheme).
    bool hasAuthority() const { return host_.has_value(); }
    /// The user-information text before "@" (e.g. "user:pass"); none when the
    /// authority has no "@".
    const std::optional<QString>& userInfo() const { return userInfo_; }
    /// The user name: the user information up to its first ":".
    std::optional<QString> user() const;
    /// The password: the user information after its first ":"; none without ":".
    std::optional<QString> password() const;
    /// The host as written, without the brackets of an IP literal ("::1" for
    /// "http://[::1]/"); empty for an authority with an empty host ("file:///x");
    /// none when there is no authority.
    const std::optional<QString>& host() const { return host_; }
    /// Whether the host is an IP literal, written in brackets.
    bool isIPLiteralHost() const { return hostIsIPLiteral_; }
    /// The port text after the host's ":" ("" for "http://h:/"); none without ":".
    const std::optional<QString>& portText() const { return port_; }
    /// The port as a number; none when there is no port text, it is empty or it
    /// exceeds 65535.
    std::optional<int> port() const;

    /// The path as written (percent-encoded); empty when there is none.
    const QString& path() const { return path_; }
    /// The path percent-decoded as UTF-8; the written path when the decoded
    /// bytes are no UTF-8.
    QString decodedPath() const;

    /// The query without its "?", percent-encoded as written; none when the
    /// reference has no "?", empty for a bare "?".
    const std::optional<QString>& query() const { return query_; }
    /// The fragment without its "#", percent-encoded as written; none when the
    /// reference has no "#", empty for a bare "#".
    const std::optional<QString>& fragment() const { return fragment_; }

    /// The query's items in their percent-encoded form: the query split at every
    /// "&", each piece split at its first "=". None without a query; an empty
    /// query has no items. An empty piece ("a&&b") is an item with an empty
    /// name and no value.
    std::optional<QList<UrlQueryItem>> percentEncodedQueryItems() const;
    /// The same items with names and values percent-decoded as UTF-8 ("+" stays
    /// "+"); a text whose decoded bytes are no UTF-8 is kept as written.
    std::optional<QList<UrlQueryItem>> queryItems() const;
    /// The decoded value of the first item named exactly `name`; none when the
    /// reference has no query, no item of that name, or that item has no value.
    std::optional<QString> queryItemValue(const QString& name) const;

    /// Rebuilds the query from percent-encoded items, in their order. None or an
    /// empty list removes the query with its "?". Returns false, changing
    /// nothing, when an item would not read back as itself: a name holding "="
    /// or a name or value holding "&", "#" or any character a query may not
    /// hold (an invalid percent escape included).
    bool setPercentEncodedQueryItems(const std::optional<QList<UrlQueryItem>>& items);

    /// The reference reassembled from its components: for a parsed value that
    /// was not changed, the parsed text itself.
    QString absoluteString() const;

    /// `text` with every "%XX" escape decoded, read as UTF-8 ("+" stays "+");
    /// none when the decoded bytes are no UTF-8. A "%" that does not start an
    /// escape stays as it is.
    static std::optional<QString> percentDecoded(const QString& text);

    bool operator==(const UrlComponents&) const = default;

private:
    std::optional<QString> scheme_;
    std::optional<QString> userInfo_;
    std::optional<QString> host_;
    bool hostIsIPLiteral_ = false;
    std::optional<QString> port_;
    QString path_;
    std::optional<QString> query_;
    std::optional<QString> fragment_;
};

} // namespace corvane
