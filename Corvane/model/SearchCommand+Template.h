#pragma once

#include <QSet>
#include <QString>

namespace corvane {

/// The characters of typed input that are percent-escaped before it goes into
/// an http(s) template: "%", "&", "+", "#" and "=". Made once on first use.
const QSet<QChar>& inputEscapeCharacters();

/// Whether `templateText` holds any page placeholder (every `TemplateChunk`
/// but "{input}"), as a plain case-sensitive substring.
bool templateNeedsPage(const QString& templateText);

/// `templateText` with its page placeholders filled from the page `title` and
/// `url`, in the order of `TemplateChunk`, every occurrence of each:
/// "{title}" and "{url}" (the url text unchanged) always; "{url_path}" always,
/// percent-decoded (empty without a path); "{url_scheme}", "{url_host}",
/// "{url_fragment}", "{url_port}" (decimal) and "{url_query_string}" (as
/// written, percent-encoded) only when the URL has that part, else they stay.
/// When `lenientURL` makes no URL of `url`, the template comes back unchanged,
/// "{title}" included. "{input}" is never touched.
QString fillPagePlaceholders(const QString& templateText, const QString& title, const QString& url);

/// `templateText` with every "{input}" replaced by `input`. For a template that
/// begins with "http" (case-sensitive, so "https" too) the input is escaped
/// first: each of `inputEscapeCharacters` becomes "%" and two upper-case hex
/// digits, then each space becomes "+"; nothing else is escaped. For any other
/// template the input goes in exactly as typed.
QString fillInputPlaceholder(const QString& input, const QString& templateText);

} // namespace corvane
