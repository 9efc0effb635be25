/*
 * Turns command lists and exchange files into JSON text and back, and words the problems met on
 * the way. Writing goes through `dump`: `storedText` calls it compact and escapes every slash, and
 * `fileText` calls it indented by two. Reading goes through `decodeText` from bytes, then
 * `parseJson` with a depth bound and a stop callback. Before any list is built,
 * `countArrayElements` counts it with a SAX handler that keeps no values. `describeParseError` and
 * `describeKind` turn parser messages and value kinds into sentences for alerts, and `utf8Length`
 * sizes text without encoding it.
 */
#include "SyncStore+Coding.h"
#include "base/Localization.h"
#include "model/JsonText.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringConverter>

namespace corvane::syncstore {
namespace {

// An indent of -1 gives the compact form and 2 the pretty form. With the strict handler, a string
// that is not valid UTF-8 throws; the exception is caught here and turned into none plus the
// library's message.
std::optional<QString> dump(const nlohmann::ordered_json& json, int indent, QString* error) {
    try {
        // Strict: a string that is no valid UTF-8 is an encoding error, never
        // silently altered.
        return QString::fromStdString(
            json.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::strict));
    } catch (const nlohmann::ordered_json::exception& exception) {
        if (error)
            *error = QString::fromUtf8(exception.what());
        return std::nullopt;
    }
}

/// Counts the elements of a top-level JSON array as the parser meets them,
/// keeping no value; stops the parse (by answering false) when the text is no
/// array or once the count passes the limit.
class ElementCounter {
public:
    using Json = nlohmann::ordered_json;

    // `stopAbove` is the largest count still accepted. With 10,000, the parse ends as the 10,001st
    // top-level element begins, and `count()` then reads 10,001.
    explicit ElementCounter(std::size_t stopAbove)
        : stopAbove_(stopAbove) {}

    std::size_t count() const { return count_; }
    bool isArray() const { return isArray_; }
    bool passedLimit() const { return count_ > stopAbove_; }

    bool null() { return value(); }
    bool boolean(bool) { return value(); }
    bool number_integer(Json::number_integer_t) { return value(); }
    bool number_unsigned(Json::number_unsigned_t) { return value(); }
    bool number_float(Json::number_float_t, const Json::string_t&) { return value(); }
    bool string(Json::string_t&) { return value(); }
    bool binary(Json::binary_t&) { return value(); }
    bool start_object(std::size_t) { return open(); }
    // A member name is not a value. The value that follows it is handled by its own callback.
    bool key(Json::string_t&) { return true; }
    bool end_object() { return close(); }
    // Only an array that opens at depth 0 marks the text as an array. The flag must be set here,
    // before `open` checks it.
    bool start_array(std::size_t) {
        if (depth_ == 0)
            isArray_ = true;
        return open();
    }
    bool end_array() { return close(); }
    // Answering false makes `sax_parse` return false. `countArrayElements` then uses `passedLimit`
    // to tell a syntax error apart from a stop at the limit.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

private:
    // A value begins: an element when it stands directly in the top array.
    bool value() {
        if (depth_ == 0)
            return false; // a bare scalar: no array
        // Only values standing directly in the top array are counted; members of an element
        // object, at depth 2 or more, are not.
        if (depth_ == 1)
            ++count_;
        return !passedLimit();
    }
    bool open() {
        // `depth_` counts the containers that are open. At 64 a 65th nested container is refused,
        // which matches `kDeepestNesting` with the top value counted as level 1.
        if (depth_ >= kDeepestNesting)
            return false; // too deep: the parse says where
        if (depth_ == 0) {
            if (!isArray_)
                return false; // an object: no array
            depth_ = 1;
            return true;
        }
        // A nested container is itself a value of its parent, so an element object is counted
        // before the depth grows. For "[{},{}]" each "{" counts one, giving 2.
        const bool more = value();
        ++depth_;
        return more;
    }
    bool close() {
        --depth_;
        return true;
    }

    std::size_t stopAbove_;
    std::size_t count_ = 0;
    std::size_t depth_ = 0;
    bool isArray_ = false;
};

} // namespace

// Runs the counter over the raw bytes in one pass and builds no JSON values.
std::optional<std::size_t> countArrayElements(const QByteArray& data, std::size_t stopAbove) {
    ElementCounter counter(stopAbove);
    const bool whole =
        nlohmann::ordered_json::sax_parse(data.constBegin(), data.constEnd(), &counter);
    // A false parse is a failure unless the counter stopped at its limit. For "[1,2" with
    // `stopAbove` 10, the parse fails at count 2, which is not past the limit, so the result is
    // none. A bare "5" or an object never sets `isArray`.
    if (!counter.isArray() || (!whole && !counter.passedLimit()))
        return std::nullopt;
    return counter.count();
}

QString listBound() {
    return Corvane::tr("A command list holds at most %1 commands.").arg(countText(kLargestList));
}

// The English locale groups digits with commas whatever the system locale, so 10000 gives
// "10,000".
QString countText(std::size_t count) {
    return QLocale(QLocale::English).toString(qulonglong(count));
}

std::optional<QByteArray> utf8Data(const QString& text) {
    QStringEncoder encoder(QStringConverter::Utf8);
    QByteArray data = encoder.encode(text);
    // Text holding an unpaired surrogate has no UTF-8 form; the encoder flags it, and the result
    // is none.
    if (encoder.hasError())
        return std::nullopt;
    return data;
}

std::optional<QString> decodeText(const QByteArray& bytes, QString* error) {
    const std::optional<QStringConverter::Encoding> marked =
        QStringConverter::encodingForData(bytes);
    // Only a byte-order mark picks another encoding; bytes without one are read as UTF-8.
    const QStringConverter::Encoding encoding = marked.value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding);
    QString text = decoder.decode(bytes);
    // The whole text is refused, and the message names the encoding that was tried.
    if (decoder.hasError()) {
        if (error)
            *error = Corvane::tr("The data is not valid %1 text.")
                         .arg(QString::fromLatin1(QStringConverter::nameForEncoding(encoding)));
        return std::nullopt;
    }
    return text;
}

QString describeParseError(const QString& message) {
    // Syntax errors carry "at line L, column C" in their message; other errors, such as a number
    // out of range, do not.
    static const QRegularExpression place(QStringLiteral("at line (\\d+), column (\\d+)"));
    const QRegularExpressionMatch at = place.match(message);
    if (!at.hasMatch()) {
        // Not a syntax error of the text (a number too large, say): the
        // library's words, without its bracketed code.
        QString text = message;
        const qsizetype close = text.indexOf(QLatin1String("] "));
        // A message of the form "[code] text" keeps only "text".
        if (text.startsWith(u'[') && close > 0)
            text = text.mid(close + 2);
        return Corvane::tr("The data is not valid JSON: %1").arg(text);
    }
    // What the parser wanted there, in words; the first rule that fits. The
    // clues start with "; " so that "unexpected" never reads as "expected".
    static const std::pair<const char*, const char*> wanted[] = {
        {"; expected end of input",
         QT_TRANSLATE_NOOP("Corvane", "nothing more after the end of the value")},
        {"missing closing quote", QT_TRANSLATE_NOOP("Corvane", "a closing double quote (\")")},
        {"control character",
         QT_TRANSLATE_NOOP("Corvane", "a tab or line break inside text written as \\t or \\n")},
        {"invalid string",
         QT_TRANSLATE_NOOP("Corvane",
                           "text with its special characters written as escapes (\\\" \\\\ \\u…)")},
        {"invalid number", QT_TRANSLATE_NOOP("Corvane", "a number written with digits")},
        {"; expected ':'", QT_TRANSLATE_NOOP("Corvane", "a colon (:) after the member's name")},
        {"; expected '}'", QT_TRANSLATE_NOOP("Corvane", "a comma or a closing brace (})")},
        {"; expected ']'", QT_TRANSLATE_NOOP("Corvane", "a comma or a closing bracket (])")},
        {"; expected string literal",
         QT_TRANSLATE_NOOP("Corvane", "a member name in double quotes")},
        {"invalid literal",
         QT_TRANSLATE_NOOP("Corvane", "a value: text in double quotes, a number, true, false, "
                                      "null, an object or a list")},
        {"; expected '[', '{', or a literal", QT_TRANSLATE_NOOP("Corvane", "a value")},
    };
    // The first clue in the table found in the message decides. When none matches, the sentence
    // says "something else" was expected.
    QString expected = Corvane::tr("something else");
    // Because the first match wins, the more specific string problems are listed before the
    // general "invalid string" clue.
    for (const auto& [clue, words] : wanted) {
        if (message.contains(QLatin1String(clue))) {
            expected = Corvane::tr(words);
            break;
        }
    }
    // Whole sentences, so that a translation can order them its own way.
    if (message.contains(QLatin1String("unexpected end of input")))
        return Corvane::tr("The data is not valid JSON. At line %1, column %2, the text ends "
                           "where %3 was expected.")
            .arg(at.captured(1), at.captured(2), expected);
    return Corvane::tr("The data is not valid JSON. At line %1, column %2, %3 was expected.")
        .arg(at.captured(1), at.captured(2), expected);
}

std::optional<nlohmann::ordered_json> parseJson(const QByteArray& data, QString* error,
                                                const std::function<bool()>& stopRequested) {
    // The nesting bound and the stop callback go to the reader, whose outcome picks the result.
    JsonTextRead read = readJsonText(std::string_view(data.constData(), size_t(data.size())),
                                     {kDeepestNesting, stopRequested});
    switch (read.outcome) {
    case JsonTextRead::Outcome::Read:
        return std::move(read.value);
    case JsonTextRead::Outcome::Invalid:
        if (error)
            *error = describeParseError(QString::fromStdString(read.problem));
        break;
    case JsonTextRead::Outcome::TooDeep:
        if (error)
            *error = Corvane::tr("The data is not valid JSON for commands. At line %1, values "
                                 "are nested more than %2 levels deep.")
                         .arg(QString::number(read.line), QString::number(kDeepestNesting));
        break;
    // A stopped parse returns none and leaves `*error` untouched, so the caller checks its own
    // stop flag.
    case JsonTextRead::Outcome::Stopped:
        break;
    }
    return std::nullopt;
}

qsizetype utf8Length(QStringView text) {
    qsizetype bytes = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        // Counts per UTF-16 unit: below 0x80 is one byte, below 0x800 two, a valid surrogate pair
        // four, and any other unit three. For "é€" that is 2 + 3 = 5.
        if (unit < 0x80) {
            bytes += 1;
        } else if (unit < 0x800) {
            bytes += 2;
        } else if (QChar::isSurrogate(unit) && !(QChar::isHighSurrogate(unit) && i + 1 < size &&
                                                 QChar::isLowSurrogate(text[i + 1].unicode()))) {
            bytes += 1; // written as "?"
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size &&
                   QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            // Skips the low half of the pair, which is already counted in the four bytes.
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

std::optional<QString> storedText(const nlohmann::ordered_json& json, QString* error) {
    // An indent of -1 asks for the compact dump that stored lists use.
    std::optional<QString> text = dump(json, -1, error);
    // A "/" can only stand inside a string in JSON text, so escaping every one
    // leaves the structure alone.
    if (text)
        text->replace(u'/', QStringLiteral("\\/"));
    return text;
}

std::optional<QString> fileText(const nlohmann::ordered_json& json, QString* error) {
    // The same dump indented by two spaces, with slashes left plain for exchange files.
    return dump(json, 2, error);
}

QString describeKind(const nlohmann::ordered_json& json) {
    switch (json.type()) {
    case nlohmann::ordered_json::value_t::object:
        return Corvane::tr("an object");
    case nlohmann::ordered_json::value_t::array:
        return Corvane::tr("an array");
    case nlohmann::ordered_json::value_t::string:
        return Corvane::tr("a string");
    case nlohmann::ordered_json::value_t::boolean:
        return Corvane::tr("a Boolean");
    case nlohmann::ordered_json::value_t::null:
        // null is returned as the JSON word itself, untranslated.
        return QStringLiteral("null");
    case nlohmann::ordered_json::value_t::binary:
        return Corvane::tr("binary data");
    case nlohmann::ordered_json::value_t::discarded:
        return Corvane::tr("nothing");
    // The remaining kinds are the three number types: integer, unsigned and float.
    default:
        return Corvane::tr("a number");
    }
}

} // namespace corvane::syncstore
