#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

/// The JSON texts of the synced command stores and of command exchange files.
/// Problem descriptions are English and are shown as they are (the detail of a
/// "Failed to Decode" alert).
namespace corvane::syncstore {

/// The most commands one list may hold, and so the most one import may add. A
/// person keeps tens of commands, a keen one a few hundred; ten thousand is
/// beyond any real list, yet its stored text (about 350 bytes a command, some
/// 3.5 MB) stays far inside what the synced store reads. A longer list, which a
/// file of near-empty objects ("[{},{},...]") would give, is refused whole.
inline constexpr std::size_t kLargestList = 10'000;

/// The longest stored text of one list, in UTF-8 bytes. The synced store keeps
/// both lists in one file, where escaping can double a text, and reads no file
/// over 64 MiB; two lists of this length stay well inside that.
inline constexpr qsizetype kLargestListText = 8 * 1024 * 1024;

/// The deepest nesting a command text may have, counting the top-level value
/// as 1. A list file is an array of command objects whose members are text,
/// Booleans and whole numbers: two levels; a file of one command, one. A
/// member this version does not know (one a later version or another tool
/// wrote) may hold values of its own, so the bound leaves room far past any
/// such record, while keeping a crafted text of millions of brackets from
/// building a tree of millions of levels before it is refused.
inline constexpr std::size_t kDeepestNesting = 64;

/// "A command list holds at most 10,000 commands."
QString listBound();

/// `count` with its digits grouped in threes ("10,000"), for English texts.
QString countText(std::size_t count);

/// `text` as UTF-8; none when it holds something that has no UTF-8 form (an
/// unpaired surrogate).
std::optional<QByteArray> utf8Data(const QString& text);

/// `bytes` read as UTF-8 text, or as UTF-16/UTF-32 when they begin with that
/// encoding's byte-order mark (which is dropped). None, with the reason in
/// `*error`, when the bytes are not valid text in that encoding.
std::optional<QString> decodeText(const QByteArray& bytes, QString* error = nullptr);

/// How many bytes `text` takes as UTF-8, counted without making them (a lone
/// surrogate counts as the three bytes of its replacement).
qsizetype utf8Length(QStringView text);

/// Parses one JSON value from UTF-8 `data`. None, with `describeParseError`
/// of the parser's message in `*error`, when the data is no JSON text; none,
/// with a sentence naming the line in `*error`, when it nests deeper than
/// `kDeepestNesting`. `stopRequested`, when given, is asked every few thousand
/// values; once it answers true the parse ends: none, and `*error` untouched.
std::optional<nlohmann::ordered_json> parseJson(const QByteArray& data, QString* error = nullptr,
                                                const std::function<bool()>& stopRequested = {});

/// The parser's `message` as a person reads it: where the text went wrong
/// (line and column) and what was expected there, in words ("The data is not
/// valid JSON. At line 3, column 5, a colon (:) after the member's name was
/// expected.").
QString describeParseError(const QString& message);

/// How many elements the JSON array in UTF-8 `data` holds, counted in one pass
/// that builds none of them, so the cost stays small whatever the elements
/// are. Counting stops once the count passes `stopAbove` (the result is then
/// `stopAbove + 1`). None when the data is no JSON array, or is no JSON text
/// or nests deeper than `kDeepestNesting` before the count passes
/// `stopAbove`: reading it whole names the problem.
std::optional<std::size_t> countArrayElements(const QByteArray& data, std::size_t stopAbove);

/// The stored form: compact, members in the order given, and every "/" written
/// as "\/". None, with the reason in `*error`, when the value has no text form.
std::optional<QString> storedText(const nlohmann::ordered_json& json, QString* error = nullptr);

/// The exchange-file form: pretty-printed with an indent of two spaces, members
/// in the order given, slashes unescaped. None, with the reason in `*error`,
/// when the value has no text form.
std::optional<QString> fileText(const nlohmann::ordered_json& json, QString* error = nullptr);

/// "an array", "an object", "a string", ... for error descriptions.
QString describeKind(const nlohmann::ordered_json& json);

} // namespace corvane::syncstore
