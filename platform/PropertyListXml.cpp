#include "PropertyListXml.h"

#include "PropertyList.h"

#include <QDateTime>
#include <QLocale>
#include <QStringDecoder>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace corvane::platform::propertyListXml {
namespace {

// --- Calendar ---------------------------------------------------------------

constexpr qint64 kSecondsPerDay = 86400;

qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

/// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (year 0
/// is 1 BC), after Howard Hinnant's days_from_civil.
qint64 daysFromCivil(qint64 year, int month, int day) {
    year -= month <= 2;
    const qint64 era = floorDiv(year, 400);
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
    qint64 year;
    int month;
    int day;
};

CivilDate civilFromDays(qint64 days) {
    days += 719468;
    const qint64 era = floorDiv(days, 146097);
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return {yearOfEra + era * 400 + (month <= 2), month, day};
}

bool isLeapYear(qint64 year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int daysInMonth(qint64 year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// --- Writing ----------------------------------------------------------------

class Writer final {
public:
    QByteArray take() { return std::move(out_); }
    qint64 values() const { return values_; }

    void document(const QVariant& value) {
        out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                "<plist version=\"1.0\">\n";
        element(value, 0);
        out_ += "</plist>\n";
    }

private:
    void indent(int depth) { out_.append(depth, '\t'); }

    /// Text as XML character data. A carriage return goes as a character
    /// reference, so a reader's line-end handling cannot change it. Text in
    /// normal form holds no other character XML 1.0 refuses (see
    /// `PropertyList::normalized`).
    void text(const QString& value) {
        const QByteArray utf8 = value.toUtf8();
        for (const char c : utf8) {
            switch (c) {
            case '&':
                out_ += "&amp;";
                break;
            case '<':
                out_ += "&lt;";
                break;
            case '>':
                out_ += "&gt;";
                break;
            default:
                if (c == '\r') {
                    out_ += "&#13;";
                } else {
                    out_ += c;
                }
            }
        }
    }

    void simple(const char* name, const QByteArray& content, int depth) {
        indent(depth);
        out_ += '<';
        out_ += name;
        out_ += '>';
        out_ += content;
        out_ += "</";
        out_ += name;
        out_ += ">\n";
    }

    static QByteArray real(double value) {
        if (std::isnan(value))
            return QByteArrayLiteral("nan");
        if (std::isinf(value))
            return value > 0 ? QByteArrayLiteral("+infinity") : QByteArrayLiteral("-infinity");
        if (value == 0 && std::signbit(value))
            return QByteArrayLiteral("-0.0"); // "0" would lose the sign
        return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    }

    static QByteArray date(const QDateTime& value) {
        const auto seconds =
            static_cast<qint64>(std::floor(PropertyList::referenceSeconds(value))) +
            PropertyList::referenceDateUnixSeconds;
        const qint64 days = floorDiv(seconds, kSecondsPerDay);
        const qint64 ofDay = seconds - days * kSecondsPerDay;
        const CivilDate civil = civilFromDays(days);
        QByteArray year = QByteArray::number(civil.year < 0 ? -civil.year : civil.year);
        if (year.size() < 4)
            year.prepend(QByteArray(4 - year.size(), '0'));
        if (civil.year < 0)
            year.prepend('-');
        auto two = [](qint64 n) { return QByteArray::number(n).rightJustified(2, '0'); };
        return year + '-' + two(civil.month) + '-' + two(civil.day) + 'T' + two(ofDay / 3600) +
               ':' + two(ofDay / 60 % 60) + ':' + two(ofDay % 60) + 'Z';
    }

    void element(const QVariant& value, int depth) {
        ++values_;
        switch (value.typeId()) {
        case QMetaType::Bool:
            indent(depth);
            out_ += value.toBool() ? "<true/>\n" : "<false/>\n";
            return;
        case QMetaType::LongLong:
            simple("integer", QByteArray::number(value.toLongLong()), depth);
            return;
        case QMetaType::ULongLong:
            simple("integer", QByteArray::number(value.toULongLong()), depth);
            return;
        case QMetaType::Double:
            simple("real", real(value.toDouble()), depth);
            return;
        case QMetaType::QString:
            indent(depth);
            out_ += "<string>";
            text(value.toString());
            out_ += "</string>\n";
            return;
        case QMetaType::QDateTime:
            simple("date", date(value.toDateTime()), depth);
            return;
        case QMetaType::QByteArray:
            simple("data", value.toByteArray().toBase64(), depth);
            return;
        case QMetaType::QVariantList: {
            const QVariantList list = value.toList();
            indent(depth);
            if (list.isEmpty()) {
                out_ += "<array/>\n";
                return;
            }
            out_ += "<array>\n";
            for (const QVariant& item : list)
                element(item, depth + 1);
            indent(depth);
            out_ += "</array>\n";
            return;
        }
        case QMetaType::QVariantMap: {
            const QVariantMap map = value.toMap();
            indent(depth);
            if (map.isEmpty()) {
                out_ += "<dict/>\n";
                return;
            }
            out_ += "<dict>\n";
            for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
                ++values_;
                indent(depth + 1);
                out_ += "<key>";
                text(it.key());
                out_ += "</key>\n";
                element(it.value(), depth + 1);
            }
            indent(depth);
            out_ += "</dict>\n";
            return;
        }
        default:
            return; // a normal value has no other type
        }
    }

    QByteArray out_;
    qint64 values_ = 0;
};

// --- Reading ----------------------------------------------------------------

/// A recursive-descent reader of the property-list subset of XML. Containers
/// recurse once per level, and the level is bounded, so the stack is too.
class Reader final {
public:
    Reader(const QByteArray& bytes, qint64 valueLimit)
        : at_(bytes.constData())
        , end_(bytes.constData() + bytes.size())
        , budget_(valueLimit) {}

    std::optional<QVariant> document() {
        if (!skipMarkup())
            return std::nullopt;
        Tag tag;
        if (!openTag(tag))
            return std::nullopt;
        std::optional<QVariant> value;
        if (tag.name == "plist") {
            // An empty plist element holds an empty dictionary, as Apple's
            // reader gives it.
            if (tag.empty)
                value = QVariantMap();
            else if (!skipMarkup())
                return std::nullopt;
            else if (closeTag("plist"))
                value = QVariantMap();
            else if (!openTag(tag) || !(value = element(tag, 0)) || !skipMarkup() ||
                     !closeTag("plist"))
                return std::nullopt;
        } else {
            value = element(tag, 0);
            if (!value)
                return std::nullopt;
        }
        if (!skipMarkup() || at_ != end_)
            return std::nullopt; // something follows the document
        return value;
    }

    /// The entries of a root dictionary, each read on its own: an entry that
    /// does not read is skipped to its end and listed. None where `document`
    /// fails for another reason than an entry's contents.
    std::optional<PropertyList::DictionaryEntries> dictionaryEntries() {
        PropertyList::DictionaryEntries entries;
        if (!skipMarkup())
            return std::nullopt;
        Tag tag;
        if (!openTag(tag))
            return std::nullopt;
        if (tag.name == "plist" && !tag.empty) {
            if (!skipMarkup())
                return std::nullopt;
            if (!closeTag("plist")) {
                if (!openTag(tag) || tag.name != "dict" || !entriesOf(tag, entries) ||
                    !skipMarkup() || !closeTag("plist"))
                    return std::nullopt;
            }
        } else if (tag.name == "dict") {
            if (!entriesOf(tag, entries))
                return std::nullopt;
        } else if (tag.name != "plist") {
            return std::nullopt; // no dictionary at the root
        }
        if (!skipMarkup() || at_ != end_ || fatal_)
            return std::nullopt;
        return entries;
    }

private:
    struct Tag {
        std::string_view name;
        bool empty = false; ///< written as <name/>
    };

    bool startsWith(std::string_view prefix) const {
        return std::size_t(end_ - at_) >= prefix.size() &&
               std::memcmp(at_, prefix.data(), prefix.size()) == 0;
    }

    /// Moves past `terminator`; false when the text ends first.
    bool skipPast(std::string_view terminator) {
        const std::string_view rest(at_, std::size_t(end_ - at_));
        const std::size_t found = rest.find(terminator);
        if (found == std::string_view::npos)
            return false;
        at_ += found + terminator.size();
        return true;
    }

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    /// Skips white space, comments, processing instructions and a doctype
    /// (with its internal subset). False on one that does not end.
    bool skipMarkup() {
        while (at_ < end_) {
            if (isSpace(*at_)) {
                ++at_;
            } else if (startsWith("<!--")) {
                at_ += 4;
                if (!skipPast("-->"))
                    return false;
            } else if (startsWith("<?")) {
                at_ += 2;
                if (!skipPast("?>"))
                    return false;
            } else if (startsWith("<!DOCTYPE")) {
                at_ += 9;
                if (!skipDoctype())
                    return false;
            } else {
                return true;
            }
        }
        return true;
    }

    /// Moves past the end of a doctype whose "<!DOCTYPE" is behind: quoted
    /// literals, and the comments and processing instructions of an internal
    /// subset, may hold any character, also '>' and ']'.
    bool skipDoctype() {
        bool inSubset = false;
        while (at_ < end_) {
            const char c = *at_;
            if (c == '"' || c == '\'') {
                const char* close =
                    static_cast<const char*>(std::memchr(at_ + 1, c, std::size_t(end_ - at_ - 1)));
                if (!close)
                    return false;
                at_ = close + 1;
            } else if (inSubset && startsWith("<!--")) {
                at_ += 4;
                if (!skipPast("-->"))
                    return false;
            } else if (inSubset && startsWith("<?")) {
                at_ += 2;
                if (!skipPast("?>"))
                    return false;
            } else {
                ++at_;
                if (c == '[')
                    inSubset = true;
                else if (c == ']')
                    inSubset = false;
                else if (c == '>' && !inSubset)
                    return true;
            }
        }
        return false;
    }

    /// Reads "<name attributes>" or "<name attributes/>".
    bool openTag(Tag& tag) {
        if (at_ >= end_ || *at_ != '<' || at_ + 1 >= end_ || at_[1] == '/' || at_[1] == '!')
            return false;
        ++at_;
        const char* nameStart = at_;
        while (at_ < end_ && !isSpace(*at_) && *at_ != '>' && *at_ != '/')
            ++at_;
        tag.name = std::string_view(nameStart, std::size_t(at_ - nameStart));
        if (tag.name.empty())
            return false;
        // Attributes (the plist's version) are skipped, quoted values whole.
        while (at_ < end_ && *at_ != '>') {
            if (*at_ == '"' || *at_ == '\'') {
                const char quote = *at_++;
                while (at_ < end_ && *at_ != quote)
                    ++at_;
                if (at_ >= end_)
                    return false;
            }
            ++at_;
        }
        if (at_ >= end_)
            return false;
        tag.empty = at_[-1] == '/';
        ++at_;
        return true;
    }

    bool closeTag(std::string_view name) {
        if (!startsWith("</"))
            return false;
        at_ += 2;
        if (!startsWith(name))
            return false;
        at_ += name.size();
        while (at_ < end_ && isSpace(*at_))
            ++at_;
        if (at_ >= end_ || *at_ != '>')
            return false;
        ++at_;
        return true;
    }

    /// Reads the entity or character reference at `at_` ('&') into `out`.
    /// A character reference may have any number of leading zeros; the
    /// control characters among U+0001-U+001F are taken too (earlier writers
    /// of these files gave them so), U+0000 and surrogates are not.
    bool entity(QByteArray& out) {
        const char* start = ++at_;
        while (at_ < end_ && *at_ != ';' && *at_ != '<' && *at_ != '&' && !isSpace(*at_))
            ++at_;
        if (at_ >= end_ || *at_ != ';')
            return false;
        const std::string_view name(start, std::size_t(at_ - start));
        ++at_;
        if (name == "amp")
            out += '&';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            if (digits.empty())
                return false;
            char32_t code = 0;
            for (const char c : digits) {
                const int digit = hexDigit(c);
                if (digit < 0 || digit >= (hex ? 16 : 10))
                    return false;
                code = code * (hex ? 16 : 10) + char32_t(digit);
                if (code > 0x10FFFF)
                    return false;
            }
            if (code == 0 || (code >= 0xD800 && code <= 0xDFFF))
                return false;
            out += QString::fromUcs4(&code, 1).toUtf8();
        } else {
            // Only a doctype could declare another entity, and this reader
            // expands none: such a document is not read, not even in part.
            fatal_ = true;
            return false;
        }
        return true;
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    /// The character data up to the closing tag of `name`, with entities and
    /// CDATA sections resolved and comments and processing instructions left
    /// out. Each byte is looked at a bounded number of times.
    std::optional<QString> textUntilClose(std::string_view name) {
        QByteArray bytes;
        while (at_ < end_) {
            const char c = *at_;
            if (c == '&') {
                if (!entity(bytes))
                    return std::nullopt;
            } else if (c == '<') {
                if (startsWith("<![CDATA[")) {
                    const char* start = at_ + 9;
                    at_ = start;
                    if (!skipPast("]]>"))
                        return std::nullopt;
                    bytes.append(start, qsizetype(at_ - 3 - start));
                } else if (startsWith("<!--")) {
                    at_ += 4;
                    if (!skipPast("-->"))
                        return std::nullopt;
                } else if (startsWith("<?")) {
                    at_ += 2;
                    if (!skipPast("?>"))
                        return std::nullopt;
                } else if (closeTag(name)) {
                    QString text = QString::fromUtf8(bytes);
                    if (text.contains(QChar(u'\0')))
                        return std::nullopt;
                    return text;
                } else {
                    return std::nullopt; // an element inside text
                }
            } else {
                const char* stop = at_;
                while (stop < end_ && *stop != '<' && *stop != '&')
                    ++stop;
                bytes.append(at_, qsizetype(stop - at_));
                at_ = stop;
            }
        }
        return std::nullopt;
    }

    std::optional<QString> textOf(const Tag& tag) {
        if (tag.empty)
            return QString();
        return textUntilClose(tag.name);
    }

    /// A decimal or (with "0x") hexadecimal integer, signed or not. Leading
    /// zeros are decimal, never octal.
    static std::optional<QVariant> integer(const QString& text) {
        const QByteArray digits = text.trimmed().toLatin1();
        const bool negative = digits.startsWith('-');
        QByteArray magnitude = digits.mid(negative || digits.startsWith('+') ? 1 : 0);
        const bool hex = magnitude.startsWith("0x") || magnitude.startsWith("0X");
        if (hex)
            magnitude.remove(0, 2);
        if (magnitude.isEmpty() || !std::all_of(magnitude.begin(), magnitude.end(), [hex](char c) {
                return hexDigit(c) >= 0 && hexDigit(c) < (hex ? 16 : 10);
            }))
            return std::nullopt;
        bool ok = false;
        const quint64 value = magnitude.toULongLong(&ok, hex ? 16 : 10);
        if (!ok)
            return std::nullopt; // beyond 64 bits
        constexpr auto int64Max = quint64(std::numeric_limits<qint64>::max());
        if (negative) {
            if (value > int64Max + 1)
                return std::nullopt; // below INT64_MIN
            return QVariant::fromValue(value == int64Max + 1 ? std::numeric_limits<qint64>::min()
                                                             : -qint64(value));
        }
        if (value <= int64Max)
            return QVariant::fromValue(qint64(value));
        return QVariant::fromValue(value);
    }

    /// A decimal real, "nan" or an infinity. A number beyond the range of a
    /// double reads as the infinity or zero (with its sign) it rounds to, as
    /// other readers give it.
    static std::optional<QVariant> real(const QString& text) {
        const QByteArray trimmed = text.trimmed().toLower().toLatin1();
        if (trimmed == "nan")
            return QVariant(std::numeric_limits<double>::quiet_NaN());
        for (const char* infinity : {"inf", "infinity", "+inf", "+infinity"})
            if (trimmed == infinity)
                return QVariant(std::numeric_limits<double>::infinity());
        if (trimmed == "-inf" || trimmed == "-infinity")
            return QVariant(-std::numeric_limits<double>::infinity());
        const bool negative = trimmed.startsWith('-');
        const char* begin = trimmed.constData() + (negative || trimmed.startsWith('+') ? 1 : 0);
        const char* end = trimmed.constData() + trimmed.size();
        if (begin == end || !(std::isdigit(uchar(*begin)) || *begin == '.'))
            return std::nullopt; // from_chars would take "inf" and "nan" here
        double value = 0;
        const auto [stop, error] = std::from_chars(begin, end, value);
        if (stop != end || (error != std::errc() && error != std::errc::result_out_of_range))
            return std::nullopt;
        if (error == std::errc::result_out_of_range)
            value = exponentOf(begin, end) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return QVariant(negative ? -value : value);
    }

    /// The power of ten of the first significant digit of the decimal number
    /// in [begin, end) (which has one), plus one: positive for a magnitude of
    /// at least 1.
    static qint64 exponentOf(const char* begin, const char* end) {
        qint64 order = 0;
        bool significant = false;
        bool afterPoint = false;
        const char* at = begin;
        for (; at < end && *at != 'e'; ++at) {
            if (*at == '.') {
                afterPoint = true;
            } else if (!significant && *at == '0') {
                order -= afterPoint ? 1 : 0;
            } else {
                significant = true;
                if (!afterPoint)
                    ++order;
                else
                    break;
            }
        }
        qint64 exponent = 0;
        const char* e = std::find(begin, end, 'e');
        if (e != end) {
            const bool minus = e + 1 < end && e[1] == '-';
            for (const char* d = e + 1 + ((e + 1 < end && (e[1] == '-' || e[1] == '+')) ? 1 : 0);
                 d < end && exponent < (qint64(1) << 40); ++d)
                exponent = exponent * 10 + (*d - '0');
            exponent = minus ? -exponent : exponent;
        }
        return order + exponent;
    }

    /// "2019-10-07T18:30:00Z"; the year may be shorter than four digits (as
    /// earlier libplist versions wrote years before 1000), longer, and
    /// negative. A date QDateTime cannot hold reads as an invalid one.
    static std::optional<QVariant> date(const QString& text) {
        const QByteArray bytes = text.trimmed().toLatin1();
        const char* at = bytes.constData();
        const char* end = at + bytes.size();
        auto number = [&](int minDigits, int maxDigits, qint64& value) {
            const char* start = at;
            value = 0;
            while (at < end && *at >= '0' && *at <= '9' && at - start < maxDigits)
                value = value * 10 + (*at++ - '0');
            return at - start >= minDigits;
        };
        auto expect = [&](char c) { return at < end && *at++ == c; };
        const bool negative = at < end && *at == '-';
        if (negative)
            ++at;
        qint64 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        if (!number(1, 11, year) || !expect('-') || !number(2, 2, month) || !expect('-') ||
            !number(2, 2, day) || !expect('T') || !number(2, 2, hour) || !expect(':') ||
            !number(2, 2, minute) || !expect(':') || !number(2, 2, second) || !expect('Z') ||
            at != end)
            return std::nullopt;
        if (negative)
            year = -year;
        if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, int(month)) ||
            hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
        const qint64 unix = daysFromCivil(year, int(month), int(day)) * kSecondsPerDay +
                            hour * 3600 + minute * 60 + second;
        return QVariant(PropertyList::dateFromReferenceSeconds(
            double(unix - PropertyList::referenceDateUnixSeconds)));
    }

    /// Base64 with white space anywhere; the padding at the end may be
    /// missing or longer, as other writers give it.
    static std::optional<QVariant> data(const QString& text) {
        QByteArray base64 = text.toLatin1();
        base64.removeIf([](char c) { return isSpace(c); });
        while (base64.endsWith('='))
            base64.chop(1);
        const auto isBase64 = [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                   c == '+' || c == '/';
        };
        if (!std::all_of(base64.begin(), base64.end(), isBase64) || base64.size() % 4 == 1)
            return std::nullopt;
        return QVariant(QByteArray::fromBase64(base64));
    }

    /// True for "<true/>" and "<true></true>" (white space or comments inside).
    bool emptyElement(const Tag& tag) { return tag.empty || (skipMarkup() && closeTag(tag.name)); }

    /// Counts one value against the limit; false (for the whole document)
    /// once it is spent.
    bool spend() {
        if (--budget_ >= 0)
            return true;
        fatal_ = true;
        return false;
    }

    std::optional<QVariant> element(const Tag& tag, int depth) {
        if (!spend())
            return std::nullopt;
        const std::string_view name = tag.name;
        if (name == "dict" || name == "array") {
            if (depth >= PropertyList::maxDepth)
                return std::nullopt;
            return name == "dict" ? dictionary(tag, depth) : array(tag, depth);
        }
        if (name == "true" || name == "false") {
            if (!emptyElement(tag))
                return std::nullopt;
            return QVariant(name == "true");
        }
        if (name == "string") {
            auto text = textOf(tag);
            return text ? std::optional<QVariant>(QVariant(*text)) : std::nullopt;
        }
        auto text = textOf(tag);
        if (!text)
            return std::nullopt;
        if (name == "integer")
            return integer(*text);
        if (name == "real")
            return real(*text);
        if (name == "date")
            return date(*text);
        if (name == "data")
            return data(*text);
        return std::nullopt; // "key" outside a dictionary, or an unknown element
    }

    std::optional<QVariant> array(const Tag& tag, int depth) {
        QVariantList list;
        if (tag.empty)
            return list;
        while (true) {
            if (!skipMarkup())
                return std::nullopt;
            if (closeTag("array"))
                return list;
            Tag child;
            if (!openTag(child))
                return std::nullopt;
            auto item = element(child, depth + 1);
            if (!item)
                return std::nullopt;
            list.append(std::move(*item));
        }
    }

    std::optional<QVariant> dictionary(const Tag& tag, int depth) {
        QVariantMap map;
        if (tag.empty)
            return map;
        while (true) {
            if (!skipMarkup())
                return std::nullopt;
            if (closeTag("dict"))
                return map;
            Tag keyTag;
            if (!openTag(keyTag) || keyTag.name != "key" || !spend())
                return std::nullopt;
            std::optional<QString> key = textOf(keyTag);
            Tag valueTag;
            if (!key || !skipMarkup() || !openTag(valueTag))
                return std::nullopt;
            auto value = element(valueTag, depth + 1);
            if (!value)
                return std::nullopt;
            // Keys mostly come in order (every writer of ours sorts them):
            // inserting at the end then costs no search.
            map.insert(map.constEnd(), *key, std::move(*value));
        }
    }

    /// Reads the entries of the dictionary `tag` opened into `entries`;
    /// false when the document cannot be followed past one of them.
    bool entriesOf(const Tag& tag, PropertyList::DictionaryEntries& entries) {
        if (!spend())
            return false;
        if (tag.empty)
            return true;
        while (true) {
            if (!skipMarkup())
                return false;
            if (closeTag("dict"))
                return true;
            const char* entryStart = at_;
            Tag keyTag;
            if (!openTag(keyTag))
                return false;
            PropertyList::UnreadEntry unread;
            if (keyTag.name != "key") {
                // A value without its key.
                at_ = entryStart;
                if (!skipElement())
                    return false;
                unread.line = lineOf(entryStart);
                unread.element = QString::fromUtf8(keyTag.name);
                entries.unread.append(std::move(unread));
                continue;
            }
            if (!spend())
                return false;
            const char* keyTextStart = at_;
            std::optional<QString> key = textOf(keyTag);
            if (fatal_)
                return false;
            if (!key) {
                at_ = entryStart;
                if (!skipElement())
                    return false;
                // The text between the tags, as the file holds it.
                const std::string_view element(keyTextStart, std::size_t(at_ - keyTextStart));
                unread.key = QString::fromUtf8(element.substr(0, element.rfind("</")));
            } else {
                unread.key = *key;
                unread.keyRead = true;
            }
            if (!skipMarkup())
                return false;
            const char* valueStart = at_;
            Tag valueTag;
            if (startsWith("</") || !openTag(valueTag) || valueTag.name == "key") {
                // A key without its value: what follows is read as the next entry.
                at_ = valueStart;
                unread.line = lineOf(entryStart);
                entries.unread.append(std::move(unread));
                continue;
            }
            std::optional<QVariant> value;
            if (key)
                value = element(valueTag, 1);
            if (fatal_)
                return false;
            if (value) {
                entries.read.insert(entries.read.constEnd(), *key, std::move(*value));
                continue;
            }
            at_ = valueStart;
            if (!skipElement())
                return false;
            unread.line = lineOf(entryStart);
            unread.element = QString::fromUtf8(valueTag.name);
            entries.unread.append(std::move(unread));
        }
    }

    /// Moves past the element that starts at `at_`, whatever its contents, as
    /// long as its tags nest and it closes with its own name. It keeps a
    /// count of open elements, not a stack: any depth takes no more memory.
    bool skipElement() {
        Tag outer;
        if (!openTag(outer))
            return false;
        if (outer.empty)
            return true;
        qint64 open = 1;
        while (at_ < end_) {
            if (*at_ != '<') {
                const void* next = std::memchr(at_, '<', std::size_t(end_ - at_));
                if (!next || !onlyKnownEntities(static_cast<const char*>(next)))
                    return false;
                at_ = static_cast<const char*>(next);
            } else if (startsWith("<!--")) {
                at_ += 4;
                if (!skipPast("-->"))
                    return false;
            } else if (startsWith("<![CDATA[")) {
                at_ += 9;
                if (!skipPast("]]>"))
                    return false;
            } else if (startsWith("<?")) {
                at_ += 2;
                if (!skipPast("?>"))
                    return false;
            } else if (startsWith("</")) {
                if (open == 1)
                    return closeTag(outer.name);
                if (!skipPast(">"))
                    return false;
                --open;
            } else {
                Tag inner;
                if (!openTag(inner))
                    return false;
                if (!inner.empty)
                    ++open;
            }
        }
        return false;
    }

    /// False, for the whole document, when the text from `at_` to `stop`
    /// refers to an entity other than XML's own five: a skipped entry is
    /// held to the rule its reading would be.
    bool onlyKnownEntities(const char* stop) {
        const std::string_view text(at_, std::size_t(stop - at_));
        for (std::size_t amp = text.find('&'); amp != std::string_view::npos;
             amp = text.find('&', amp + 1)) {
            // As `entity` reads it: the name ends at the first of these.
            const std::size_t end = text.find_first_of("; \t\r\n&", amp + 1);
            if (end == std::string_view::npos || text[end] != ';')
                continue; // no reference at all
            const std::string_view name = text.substr(amp + 1, end - amp - 1);
            if (name.empty() || name[0] == '#')
                continue; // a character reference
            if (name != "amp" && name != "lt" && name != "gt" && name != "quot" && name != "apos") {
                fatal_ = true;
                return false;
            }
        }
        return true;
    }

    /// The line (from 1) of `position`, which is never before the one
    /// asked for last: the newlines between are counted once.
    qint64 lineOf(const char* position) {
        line_ += std::count(lineCountedTo_, position, '\n');
        lineCountedTo_ = position;
        return line_;
    }

    const char* at_;
    const char* end_;
    qint64 budget_;
    /// Set when the document is refused whatever entry the reading is in.
    bool fatal_ = false;
    const char* lineCountedTo_ = at_;
    qint64 line_ = 1;
};

/// The encoding an XML declaration at the start of `bytes` names, or empty.
QByteArray declaredEncoding(const QByteArray& bytes) {
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype close = bytes.indexOf("?>");
    const QByteArray declaration = bytes.left(close < 0 ? 0 : close);
    const qsizetype attribute = declaration.indexOf("encoding");
    if (attribute < 0)
        return {};
    qsizetype at = attribute + 8;
    while (at < declaration.size() && (declaration[at] == ' ' || declaration[at] == '='))
        ++at;
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
    const qsizetype end = declaration.indexOf(declaration[at], at + 1);
    return end < 0 ? QByteArray() : declaration.mid(at + 1, end - at - 1);
}

/// `bytes` as UTF-8: a byte-order mark decides, else the declared encoding;
/// none when that encoding is unknown.
std::optional<QByteArray> asUtf8(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return bytes.mid(3);
    for (const auto& [mark, encoding] : {std::pair{"\xFF\xFE", QStringConverter::Utf16LE},
                                         std::pair{"\xFE\xFF", QStringConverter::Utf16BE}}) {
        if (bytes.startsWith(mark)) {
            QStringDecoder decoder(encoding);
            const QString text = decoder.decode(QByteArrayView(bytes).sliced(2));
            return text.toUtf8();
        }
    }
    const QByteArray encoding = declaredEncoding(bytes).toLower();
    if (encoding.isEmpty() || encoding == "utf-8" || encoding == "utf8")
        return bytes;
    QStringDecoder decoder(encoding.constData());
    if (!decoder.isValid())
        return std::nullopt;
    const QString text = decoder.decode(bytes);
    return text.toUtf8();
}

} // namespace

std::optional<QVariant> read(const QByteArray& bytes, qint64 valueLimit) {
    const std::optional<QByteArray> utf8 = asUtf8(bytes);
    if (!utf8)
        return std::nullopt;
    return Reader(*utf8, valueLimit).document();
}

std::optional<PropertyList::DictionaryEntries> readDictionaryEntries(const QByteArray& bytes,
                                                                     qint64 valueLimit) {
    const std::optional<QByteArray> utf8 = asUtf8(bytes);
    if (!utf8)
        return std::nullopt;
    return Reader(*utf8, valueLimit).dictionaryEntries();
}

QByteArray write(const QVariant& value, qint64* valueCount) {
    Writer writer;
    writer.document(value);
    if (valueCount)
        *valueCount = writer.values();
    return writer.take();
}

} // namespace corvane::platform::propertyListXml
