#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace corvane::platform {

/// Reads and writes property lists (Apple's binary "bplist00" and XML forms) as
/// QVariant trees. Used by the user-defaults file and the browser bookmark readers.
///
/// Value mapping, both ways:
/// - boolean <-> bool
/// - integer <-> qint64; an unsigned integer above INT64_MAX (a 128-bit integer
///   in a binary list, or a large positive number in XML) reads as quint64 so
///   its value is kept exactly
/// - real <-> double (NaN, infinities and the sign of zero are kept; a
///   decimal beyond a double's range reads as the infinity or zero it rounds to)
/// - string <-> QString (UTF-8 in the file; an XML file in another encoding
///   is read in the one its declaration or byte-order mark names). Text is
///   written only when XML 1.0 can carry it (see `normalized`); the reader
///   also takes the control characters earlier writers put in XML files.
/// - date <-> QDateTime in UTC. A property-list date is a double counting
///   seconds since 2001-01-01 00:00:00 UTC; it is read exactly and rounded to
///   the millisecond (QDateTime's precision). The XML form itself keeps whole
///   seconds only: it is written with the second the date falls in, so the
///   milliseconds survive a binary round trip but not an XML one. A date that QDateTime cannot hold
///   (NaN, beyond its range) reads as an invalid QDateTime, which `normalized`
///   and the writers refuse: a caller that keeps a file's values must keep
///   the file's bytes for such a value (the user defaults copy the file).
/// - data <-> QByteArray
/// - array <-> QVariantList
/// - dictionary <-> QVariantMap (dictionary order is not kept)
/// - the UID of keyed archives reads as {"CF$UID": qint64}, as Apple's tools
///   print it; it is written back as that dictionary.
///
/// Malformed input never crashes and gives std::nullopt: bytes that are no
/// property list, truncated files, a dictionary value without key, nesting
/// deeper than `maxDepth`, reference cycles, dictionary keys of a binary file
/// that are no string or hold U+0000, and a document that expands to more
/// values or bytes of text and data than a file of its size may
/// (`valueLimit`, `textLimit`): shared references let a binary file of a few
/// hundred bytes stand for millions of values. The writers never give a
/// document that the reader would refuse.
///
/// Reading and writing take time in proportion to the document: the XML form
/// is read and written here in one pass, the binary form through libplist.
class PropertyList final {
public:
    /// Deepest nesting of arrays and dictionaries that is read or written.
    static constexpr int maxDepth = 512;
    /// Most values (containers, leaves and dictionary keys) any document may
    /// expand to.
    static constexpr qint64 maxNodes = qint64(1) << 22;
    /// Most bytes of strings and data any document may expand to, as the file
    /// holds them (a string a binary file refers to twice counts twice).
    static constexpr qint64 maxTextBytes = qint64(64) << 20;
    /// What a document may expand to grows with its size: every document may
    /// hold this many values and bytes of text ...
    static constexpr qint64 minValueLimit = qint64(1) << 16;
    static constexpr qint64 minTextLimit = qint64(1) << 20;
    /// ... and a larger one this many per byte of the file, up to `maxNodes`
    /// and `maxTextBytes`. A file that spells out each value takes several
    /// bytes per value and holds its text, so only shared references reach these.
    static constexpr qint64 valuesPerByte = 16;
    static constexpr qint64 textBytesPerByte = 64;
    /// Unix time of the property-list reference date 2001-01-01 00:00:00 UTC.
    static constexpr qint64 referenceDateUnixSeconds = 978307200;

    PropertyList() = delete;

    /// The value of a binary or XML property list (the form is recognised from
    /// the first bytes), or none when the bytes are no readable property list.
    static std::optional<QVariant> parse(const QByteArray& bytes);

    /// As `parse`, but none also when the root is not a dictionary.
    static std::optional<QVariantMap> parseDictionary(const QByteArray& bytes);

    /// An entry of the root dictionary that `parseDictionaryEntries` could not read.
    struct UnreadEntry {
        /// The key as read; when the key itself does not read, its text as
        /// the file holds it (references unresolved); empty for a value
        /// without its key.
        QString key;
        bool keyRead = false;
        /// The line of the file (from 1) where the entry starts.
        qint64 line = 0;
        /// The name of the value's element ("date", "integer"), or empty when
        /// the key has no value.
        QString element;
    };

    /// The entries of a root dictionary, each read on its own.
    struct DictionaryEntries {
        QVariantMap read;
        QList<UnreadEntry> unread; ///< in the order of the file
    };

    /// The entries of an XML property list whose root is a dictionary, each
    /// top-level entry read on its own: one that `parse` refuses (a date that
    /// is no day of the calendar, an integer beyond 64 bits, a reference to a
    /// surrogate, a NUL, a value without its key) is listed in `unread` and
    /// the others are read as `parse` reads them. None when the bytes are no
    /// XML the reader can follow (an unknown encoding, elements that do not
    /// close, text between the entries, a reference to an entity other than
    /// XML's own five, which only a doctype of the file could declare), the
    /// root is no dictionary, the file is binary, or the document holds more
    /// values than `valueLimit` allows. Takes time in proportion to the file.
    static std::optional<DictionaryEntries> parseDictionaryEntries(const QByteArray& bytes);

    /// The XML form of `value` (UTF-8, with the standard header and doctype), or
    /// none when some part of it has no property-list form (see `normalized`)
    /// or it holds more values than `valueLimit` allows the result.
    static std::optional<QByteArray> toXml(const QVariant& value);

    /// The binary form ("bplist00") of `value`, or none as for `toXml`; none
    /// also when the shared strings and numbers of the result expand beyond
    /// what `parse` accepts of a file its size.
    static std::optional<QByteArray> toBinary(const QVariant& value);

    /// `value` with every part in its property-list type: integers widened to
    /// qint64 (quint64 only above INT64_MAX), float to double, QStringList to
    /// QVariantList, QVariantHash to QVariantMap, dates to UTC. None when some
    /// part has no property-list form: an invalid or null QVariant, another
    /// type, an invalid QDateTime, a string or key holding a character an XML
    /// 1.0 document cannot carry (U+0000-U+001F other than tab, line feed and
    /// carriage return; U+FFFE, U+FFFF; a surrogate without its partner), or
    /// nesting deeper than `maxDepth`. Both forms take the same values, so
    /// what one writes the other can.
    static std::optional<QVariant> normalized(const QVariant& value);

    /// The date `seconds` after the reference date, in UTC, rounded to the
    /// millisecond; invalid when it is not finite or beyond QDateTime's range.
    static QDateTime dateFromReferenceSeconds(double seconds);

    /// Most values (keys included) a document of `documentSize` bytes may expand to.
    static qint64 valueLimit(qint64 documentSize);
    /// Most bytes of strings and data a document of `documentSize` bytes may expand to.
    static qint64 textLimit(qint64 documentSize);

    /// Seconds from the reference date to `date` (negative before it).
    static double referenceSeconds(const QDateTime& date);
};

} // namespace corvane::platform
