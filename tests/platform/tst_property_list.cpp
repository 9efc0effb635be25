/*
 * Tests PropertyList's XML and binary writers (toXml, toBinary), its readers (parse,
 * parseDictionary), normalized and the reference-date helpers. Each result is compared with an
 * expected QVariant tree through sameVariantTree. Values go through a writer and back through
 * parse. Foreign input comes from literal XML, from libplist's own binary writer, or from binary
 * lists assembled byte by byte. Malformed or hostile input must give an empty optional rather than
 * a value or a crash. The hand-built binary lists can set offsets, references and trailer fields
 * that the writers never produce, such as cycles, references past the object count and shared
 * subtrees whose expansion grows exponentially.
 */
#include "fixtures/VariantTrees.h"
#include "platform/PropertyList.h"

#include <QDateTime>
#include <QTest>
#include <QUrl>
#include <cmath>
#include <limits>
#include <plist/plist.h>

using corvane::platform::PropertyList;

namespace {

// Builds a UTC QDateTime with hour, minute, second and millisecond defaulting to zero, so
// utc(2001, 1, 1) is midnight of the date that binary dates count from, as
// writesTheReferenceDateAsZero checks.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// The do/while(false) wrapper makes the macro act as one statement, even after an unbraced if.
// sameVariantTree fills `why` with the reason for a mismatch, which QVERIFY2 prints. Like
// QVERIFY2, the macro returns from the enclosing function on failure, so it only fits in functions
// returning void.
#define COMPARE_TREE(actual, expected)                                                             \
    do {                                                                                           \
        QString why;                                                                               \
        QVERIFY2(corvane::testing::sameVariantTree(actual, expected, &why), qPrintable(why));      \
    } while (false)

// Wraps a body in the XML declaration, the plist doctype and a plist element of version 1.0. An
// empty body leaves an empty plist element, which the "empty plist element" row expects the reader
// to treat as an empty dictionary.
QByteArray xmlDocument(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

// For depth 2 the body is "<array><array></array></array>", so the result nests exactly `depth`
// arrays, which the depth-limit rows compare against maxDepth.
QByteArray nestedArraysXml(int depth) {
    return xmlDocument(QByteArray("<array>").repeated(depth) +
                       QByteArray("</array>").repeated(depth));
}

/// A binary list written by hand: `objects` in order, 2-byte offsets, 1-byte
/// references, the first object at the top.
QByteArray binaryDocument(const QList<QByteArray>& objects) {
    // Objects follow the 8-byte magic directly, so the first one sits at offset 8. For example,
    // two 2-byte objects lie at 8 and 10, the offset table starts at 12, and the whole file is 12
    // + 4 + 32 = 48 bytes.
    QByteArray bytes("bplist00");
    QList<int> offsets;
    for (const QByteArray& object : objects) {
        offsets.append(int(bytes.size()));
        bytes += object;
    }
    const int table = int(bytes.size());
    // Each offset goes out big-endian in two bytes, so every object and the table itself must
    // start below offset 65536; the callers keep their files well under that.
    for (int offset : offsets) {
        bytes += char(offset >> 8);
        bytes += char(offset & 0xff);
    }
    // In the 32-byte trailer, byte 6 gives the offset size and byte 7 the reference size, as
    // deepBinary labels them. Byte 15 is the low byte of the object count, so at most 255 objects
    // fit. Bytes 16–23 stay zero, making object 0 the top, and bytes 30–31 hold the low bytes of
    // the table offset.
    QByteArray trailer(32, '\0');
    trailer[6] = 2;
    trailer[7] = 1;
    trailer[15] = char(objects.size());
    trailer[30] = char(table >> 8);
    trailer[31] = char(table & 0xff);
    return bytes + trailer;
}

/// A binary list written by libplist itself, independent of our writer.
QByteArray libplistBinary(plist_t root) {
    // Takes ownership of `root`: the tree is freed once serialized, so callers must not touch it
    // again. The buffer plist_to_bin allocates is copied into the QByteArray before it goes back
    // through plist_to_bin_free.
    char* buffer = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &buffer, &length);
    QByteArray bytes(buffer, length);
    plist_to_bin_free(buffer);
    plist_free(root);
    return bytes;
}

// Mixes dictionaries, arrays, both empty containers, a 64-bit integer, a date, booleans, text with
// '&' and '<' that XML must escape, and bytes including 0x00 and 0xff. The malformed-input and
// truncation tests derive their broken files from its serialized forms.
QVariant nestedSample() {
    return QVariantMap{
        {"name", QStringLiteral("Bookmarks")},
        {"count", QVariant::fromValue(qint64(3))},
        {"children",
         QVariantList{QVariantMap{{"URLString", QStringLiteral("https://example.com/?a=1&b=<2>")},
                                  {"added", utc(2021, 5, 6, 7, 8, 9)},
                                  {"flags", QVariantList{true, false}}},
                      QVariantList{}, QVariantMap{}, QByteArray("\x00\x01\xff", 3)}},
    };
}

} // namespace

// QTest runs each private slot as a test. A slot named X_data supplies the rows for X, and QFETCH
// reads the current row's columns by name and type, so each row is one independent run of X.
class PropertyListTest : public QObject {
    Q_OBJECT
private slots:
    // The rows cover every property-list type and its edges: both 64-bit integer extremes, the
    // smallest subnormal and the most negative finite double, infinity, NaN, negative zero, text
    // that XML must escape, dates far from the reference date, and empty, nested and long
    // containers.
    void roundTripsEveryType_data() {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("false") << QVariant(false);
        QTest::newRow("zero") << QVariant::fromValue(qint64(0));
        QTest::newRow("negative") << QVariant::fromValue(qint64(-42));
        QTest::newRow("int64 max") << QVariant::fromValue(std::numeric_limits<qint64>::max());
        QTest::newRow("int64 min") << QVariant::fromValue(std::numeric_limits<qint64>::min());
        QTest::newRow("uint64 max") << QVariant::fromValue(std::numeric_limits<quint64>::max());
        // 2^63 is the smallest value outside qint64, so it round-trips only if the unsigned range
        // is kept separate from the signed one.
        QTest::newRow("uint64 just above int64")
            << QVariant::fromValue(quint64(std::numeric_limits<qint64>::max()) + 1);
        QTest::newRow("real") << QVariant(0.1);
        QTest::newRow("tiny real") << QVariant(5e-324);
        QTest::newRow("huge real") << QVariant(-1.7976931348623157e308);
        QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity());
        QTest::newRow("nan") << QVariant(std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("empty text") << QVariant(QString());
        QTest::newRow("unicode text") << QVariant(QStringLiteral("Grüße 你好 🎉 “quoted”"));
        QTest::newRow("markup text") << QVariant(QStringLiteral("<a href=\"x\">&amp;</a> ]]>"));
        QTest::newRow("whitespace text") << QVariant(QStringLiteral("  tab\tline\nend  "));
        // XML readers turn a carriage return into a line feed: it goes as a
        // character reference.
        QTest::newRow("carriage returns") << QVariant(QStringLiteral("cr\rlf\r\n\ttab"));
        QTest::newRow("negative real") << QVariant(-0.25);
        QTest::newRow("negative zero") << QVariant(-0.0);
        QTest::newRow("year 12000") << QVariant(utc(12000, 3, 1, 4, 5, 6));
        QTest::newRow("empty data") << QVariant(QByteArray());
        QTest::newRow("binary data") << QVariant(QByteArray("\x00\xff\x10\x00", 4));
        QTest::newRow("reference date") << QVariant(utc(2001, 1, 1));
        QTest::newRow("recent date") << QVariant(utc(2024, 2, 29, 23, 59, 58));
        QTest::newRow("before 1933") << QVariant(utc(1900, 1, 1));
        QTest::newRow("after 2069") << QVariant(utc(4001, 1, 1));
        QTest::newRow("empty array") << QVariant(QVariantList{});
        QTest::newRow("empty dictionary") << QVariant(QVariantMap{});
        QTest::newRow("nested") << nestedSample();
        // Even indexes become integers and odd ones strings, so 5000 alternating elements show
        // both that long arrays are read whole and that their order survives.
        QVariantList longList;
        for (int i = 0; i < 5000; ++i)
            longList.append(i % 2 ? QVariant(QStringLiteral("item %1").arg(i))
                                  : QVariant::fromValue(qint64(i)));
        QTest::newRow("long array in order") << QVariant(longList);
    }
    // Both writers must succeed and emit their format's magic, "<?xml" or "bplist00". Each parsed
    // result must then equal the input tree. When the XML fails to parse, the XML itself is
    // printed as the message.
    void roundTripsEveryType() {
        QFETCH(QVariant, value);
        const auto xml = PropertyList::toXml(value);
        const auto binary = PropertyList::toBinary(value);
        QVERIFY(xml);
        QVERIFY(binary);
        QVERIFY(xml->startsWith("<?xml"));
        QVERIFY(binary->startsWith("bplist00"));
        const auto fromXml = PropertyList::parse(*xml);
        const auto fromBinary = PropertyList::parse(*binary);
        QVERIFY2(fromXml, xml->constData());
        QVERIFY(fromBinary);
        COMPARE_TREE(*fromXml, value);
        COMPARE_TREE(*fromBinary, value);
    }

    // Binary dates keep milliseconds, while XML dates carry whole seconds, so the second column
    // holds what the XML round trip must give for the same instant.
    void datesKeepMillisecondsInBinaryAndWholeSecondsInXml_data() {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QDateTime>("wholeSeconds");
        QTest::newRow("after reference")
            << utc(2023, 3, 4, 5, 6, 7, 891) << utc(2023, 3, 4, 5, 6, 7);
        // Half a second before the reference date: libplist's int32 accessor
        // would give +0.5 here.
        QTest::newRow("just before reference")
            << utc(2000, 12, 31, 23, 59, 59, 500) << utc(2000, 12, 31, 23, 59, 59);
        QTest::newRow("before 1970")
            << utc(1969, 7, 20, 20, 17, 40, 250) << utc(1969, 7, 20, 20, 17, 40);
        QTest::newRow("long before") << utc(1812, 6, 24, 1, 2, 3, 999) << utc(1812, 6, 24, 1, 2, 3);
    }
    void datesKeepMillisecondsInBinaryAndWholeSecondsInXml() {
        QFETCH(QDateTime, date);
        QFETCH(QDateTime, wholeSeconds);
        COMPARE_TREE(*PropertyList::parse(*PropertyList::toBinary(date)), QVariant(date));
        // The XML result drops the fraction toward the earlier second, not toward the reference
        // date. 2000-12-31T23:59:59.500 is −0.5 s, and truncating toward zero would give
        // 2001-01-01T00:00:00, while the row expects 23:59:59.
        COMPARE_TREE(*PropertyList::parse(*PropertyList::toXml(date)), QVariant(wholeSeconds));
    }

    // XML must write the reference date in ISO 8601 with a Z suffix. The binary check uses one
    // second later, so the stored double is nonzero and its exact bytes can be compared.
    void writesTheReferenceDateAsZero() {
        const QByteArray xml = *PropertyList::toXml(utc(2001, 1, 1));
        QVERIFY(xml.contains("<date>2001-01-01T00:00:00Z</date>"));
        const QByteArray binary = *PropertyList::toBinary(utc(2001, 1, 1, 0, 0, 1));
        // marker 0x33, then 1.0 as a big-endian double
        QCOMPARE(binary.mid(8, 9).toHex(), QByteArray("333ff0000000000000"));
    }

    // Hand-written XML in the common tab-indented layout. parseDictionary must give every type
    // back, including an integer at UINT64_MAX that only fits in quint64, and a decimal character
    // reference for é.
    void readsForeignXml() {
        const QByteArray xml = xmlDocument(R"(<dict>
	<key>enabled</key><true/>
	<key>disabled</key><false/>
	<key>count</key><integer>-7</integer>
	<key>huge</key><integer>18446744073709551615</integer>
	<key>ratio</key><real>2.5</real>
	<key>title</key><string>Caf&#233; &amp; Bar</string>
	<key>when</key><date>2019-10-07T18:30:00Z</date>
	<key>blob</key><data>AAEC/w==</data>
	<key>list</key><array><string>a</string><integer>1</integer></array>
</dict>)");
        const auto value = PropertyList::parseDictionary(xml);
        QVERIFY(value);
        const QVariantMap expected{
            {"enabled", true},
            {"disabled", false},
            {"count", QVariant::fromValue(qint64(-7))},
            {"huge", QVariant::fromValue(std::numeric_limits<quint64>::max())},
            {"ratio", 2.5},
            {"title", QStringLiteral("Café & Bar")},
            {"when", utc(2019, 10, 7, 18, 30)},
            {"blob", QByteArray("\x00\x01\x02\xff", 4)},
            {"list", QVariantList{QStringLiteral("a"), QVariant::fromValue(qint64(1))}},
        };
        COMPARE_TREE(QVariant(*value), QVariant(expected));
    }

    void readsTheXmlOtherWritersUse() {
        // A bare root, a doctype with an internal subset, comments, CDATA,
        // character references, spaced numbers, data in lines, an empty
        // element written in two tags, and a key given twice (the last wins).
        const QByteArray xml =
            "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [ <!ELEMENT plist ANY> ]>\n"
            "<!-- made by hand -->\n<dict>\n"
            "  <key>text</key><string><![CDATA[<b>&]]> &#x1F600;&#65;</string>\n"
            "  <!-- <key>hidden</key><true/> -->\n"
            "  <key>number</key><integer> +12 </integer>\n"
            "  <key>real</key><real>-Infinity</real>\n"
            "  <key>blob</key><data>\n\tAAEC\n\t/w==\n</data>\n"
            "  <key>flag</key><true></true>\n"
            "  <key>empty</key><string/>\n"
            "  <key>twice</key><integer>1</integer>\n"
            "  <key>twice</key><integer>2</integer>\n"
            "</dict>\n";
        const auto value = PropertyList::parseDictionary(xml);
        QVERIFY(value);
        // The CDATA section yields "<b>&" literally, then a space, then U+1F600 and 'A' from the
        // two character references. The tab and newlines inside <data> are skipped before base64
        // decoding, and the commented-out key must not appear.
        const QVariantMap expected{
            {"text", QStringLiteral("<b>& 😀A")},
            {"number", QVariant::fromValue(qint64(12))},
            {"real", -std::numeric_limits<double>::infinity()},
            {"blob", QByteArray("\x00\x01\x02\xff", 4)},
            {"flag", true},
            {"empty", QString()},
            {"twice", QVariant::fromValue(qint64(2))},
        };
        COMPARE_TREE(QVariant(*value), QVariant(expected));
    }

    void readsWhatTheFormatAndItsWritersAllow_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QVariant>("expected");
        // A shorthand that lets rows state qint64 expectations without repeating
        // QVariant::fromValue each time.
        const auto integer = [](qint64 value) { return QVariant::fromValue(value); };
        // The byte-order mark comes before the XML declaration, and the reader must skip it rather
        // than reject the document.
        QTest::newRow("UTF-8 byte-order mark")
            << "\xEF\xBB\xBF" + xmlDocument("<string>a</string>") << QVariant(QStringLiteral("a"));
        QTest::newRow("empty plist element") << xmlDocument("") << QVariant(QVariantMap{});
        QTest::newRow("plist element in one tag")
            << QByteArray("<?xml version=\"1.0\"?>\n<plist version=\"1.0\"/>\n")
            << QVariant(QVariantMap{});
        // Hex integers take "0x" or "0X", an optional sign and surrounding spaces: 0x1F is 31 and
        // -0X10 is -16. A hex value above INT64_MAX comes back as quint64.
        QTest::newRow("hex integer") << xmlDocument("<integer>0x1F</integer>") << integer(31);
        QTest::newRow("negative hex integer")
            << xmlDocument("<integer> -0X10 </integer>") << integer(-16);
        QTest::newRow("hex integer above INT64_MAX")
            << xmlDocument("<integer>0xFFFFFFFFFFFFFFFF</integer>")
            << QVariant::fromValue(std::numeric_limits<quint64>::max());
        // A leading zero does not switch to octal: "010" reads as 10, not 8.
        QTest::newRow("leading zeros are decimal")
            << xmlDocument("<integer>010</integer>") << integer(10);
        QTest::newRow("INT64_MIN") << xmlDocument("<integer>-9223372036854775808</integer>")
                                   << integer(std::numeric_limits<qint64>::min());
        const double infinity = std::numeric_limits<double>::infinity();
        // Out-of-range reals saturate instead of failing. Overflow gives infinity of the matching
        // sign, and underflow gives zero keeping the sign: -0.00012e-399 is -1.2e-403, below the
        // smallest subnormal, so -0.0.
        QTest::newRow("real above double range")
            << xmlDocument("<real>1e309</real>") << QVariant(infinity);
        QTest::newRow("negative real above double range")
            << xmlDocument("<real>-12.5E+400</real>") << QVariant(-infinity);
        QTest::newRow("real below double range")
            << xmlDocument("<real>1e-400</real>") << QVariant(0.0);
        QTest::newRow("negative real below double range")
            << xmlDocument("<real>-0.00012e-399</real>") << QVariant(-0.0);
        // The mantissa has 403 zeros after the point before the 1, which is 1e-404, and the
        // exponent 404 brings it back to exactly 1.0. The value is in range even though mantissa
        // and exponent alone are not.
        QTest::newRow("long real still in range")
            << xmlDocument("<real>0.000" + QByteArray(400, '0') + "1e404</real>") << QVariant(1.0);
        QTest::newRow("negative zero") << xmlDocument("<real>-0.0</real>") << QVariant(-0.0);
        QTest::newRow("real without leading digit")
            << xmlDocument("<real>.5</real>") << QVariant(0.5);
        const QVariant bytes(QByteArray("\x00\x01\x02\xff", 4));
        // Trailing padding is lenient: missing, short or extra '=' after the final group all
        // decode to the same four bytes.
        QTest::newRow("base64 without padding") << xmlDocument("<data>AAEC/w</data>") << bytes;
        QTest::newRow("base64 short of padding") << xmlDocument("<data>AAEC/w=</data>") << bytes;
        QTest::newRow("base64 with extra padding")
            << xmlDocument("<data>AAEC/w===</data>") << bytes;
        // The '>' inside the quoted system literal must not end the doctype. Inside an internal
        // subset, '>' and ']' in entity values, comments, processing instructions and attribute
        // defaults must be passed over until the real "]>".
        QTest::newRow("doctype with '>' in its system literal")
            << QByteArray("<!DOCTYPE plist SYSTEM \"http://example.com/a>b.dtd\">"
                          "<plist><string>a</string></plist>")
            << QVariant(QStringLiteral("a"));
        QTest::newRow("doctype subset with '>' and ']' in literals and comments")
            << QByteArray("<!DOCTYPE plist [ <!ENTITY e \"x>]y\"> <!-- ]> don't --> "
                          "<?pi ]>?> <!ATTLIST plist version CDATA '1>0'> ]>\n"
                          "<plist><string>a</string></plist>")
            << QVariant(QStringLiteral("a"));
        // Leading zeros are allowed in references of either base, and an upper-case X marks hex
        // too: hex 41 is 'A' and decimal 66 is 'B'.
        QTest::newRow("long character references")
            << xmlDocument("<string>&#x0000000041;&#00000000066;&#x00001F600;</string>")
            << QVariant(QStringLiteral("AB😀"));
        QTest::newRow("upper-case hex character reference")
            << xmlDocument("<string>&#X41;</string>") << QVariant(QStringLiteral("A"));
        // A processing instruction inside text contributes nothing, so the two halves join into
        // "ab".
        QTest::newRow("processing instruction inside text")
            << xmlDocument("<string>a<?editor mark?>b</string>") << QVariant(QStringLiteral("ab"));
        // Years are read with one, three or four digits, zero-padded or not, and each gives the
        // same date that utc() or QDate builds for that year.
        QTest::newRow("three-digit year as libplist wrote it")
            << xmlDocument("<date>999-01-02T03:04:05Z</date>") << QVariant(utc(999, 1, 2, 3, 4, 5));
        QTest::newRow("one-digit year")
            << xmlDocument("<date>5-06-07T00:00:00Z</date>")
            << QVariant(QDateTime(QDate(5, 6, 7), QTime(0, 0), Qt::UTC));
        QTest::newRow("zero-padded year as plistlib writes it")
            << xmlDocument("<date>0999-01-02T03:04:05Z</date>")
            << QVariant(utc(999, 1, 2, 3, 4, 5));
        // A declared legacy encoding is honored. Byte 0xE9 is é in ISO-8859-1, and in windows-1252
        // byte 0x80 is the euro sign; single-quoted attributes in the declaration must also be
        // read.
        QTest::newRow("ISO-8859-1 declared")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                          "<plist version=\"1.0\"><string>caf\xe9</string></plist>")
            << QVariant(QStringLiteral("café"));
        QTest::newRow("windows-1252 declared in single quotes")
            << QByteArray("<?xml version='1.0' encoding='windows-1252'?>"
                          "<plist><string>\x80 caf\xe9</string></plist>")
            << QVariant(QStringLiteral("€ café"));
        // The UTF-16 input is the byte-order mark FF FE, followed by the QString's code units
        // copied as raw bytes, two per unit.
        const QString utf16Text =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><string>Grüße 😀"
                           "</string></plist>");
        QByteArray utf16("\xFF\xFE");
        utf16.append(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
        QTest::newRow("UTF-16 with byte-order mark")
            << utf16 << QVariant(QStringLiteral("Grüße 😀"));
        // libplist and Apple's writer put control characters into XML
        // as they are, and earlier versions of ours as references.
        QTest::newRow("control characters as other writers give them")
            << xmlDocument("<string>\x01\x1f&#7;&#x1B;&#13;</string>")
            << QVariant(QStringLiteral("\x01\x1f\x07\x1b\r"));
    }
    // Every row must parse and equal its expected tree. parse accepts any root type here, unlike
    // parseDictionary.
    void readsWhatTheFormatAndItsWritersAllow() {
        QFETCH(QByteArray, bytes);
        QFETCH(QVariant, expected);
        const std::optional<QVariant> value = PropertyList::parse(bytes);
        QVERIFY(value);
        COMPARE_TREE(*value, expected);
    }

    // Every byte the XML writer gives is one XML 1.0 allows: no control
    // character raw or as a reference (a carriage return only as "&#13;"),
    // no U+FFFE or U+FFFF; and what it cannot write so it refuses.
    void writesOnlyWhatXml10Allows() {
        // The key holds one carriage return and the value another, so exactly two "&#13;" are
        // expected. U+FFFD and U+FDD0 are allowed in XML 1.0 and must pass through unchanged,
        // along with "]]>", markup and '&'.
        const QVariant value = QVariantMap{
            {QStringLiteral("lines\r\n\ttab"), QStringLiteral("cr\r lf\n tab\t end")},
            {QStringLiteral("allowed \uFFFD\uFDD0 😀"), QStringLiteral("]]> <a> &")},
        };
        const QByteArray xml = *PropertyList::toXml(value);
        // Any byte below 0x20 other than tab and line feed fails the check, printing the whole
        // document in hex.
        for (const char c : xml)
            QVERIFY2(uchar(c) >= 0x20 || c == '\t' || c == '\n', qPrintable(xml.toHex()));
        // EF BF BE and EF BF BF are the UTF-8 encodings of U+FFFE and U+FFFF.
        QVERIFY(!xml.contains("\xEF\xBF\xBE") && !xml.contains("\xEF\xBF\xBF"));
        // Equal counts mean that every character reference the writer emits is a carriage return.
        QCOMPARE(xml.count("&#"), xml.count("&#13;"));
        QCOMPARE(xml.count("&#13;"), 2);
        COMPARE_TREE(*PropertyList::parse(xml), value);
    }

    void writersNeverGiveWhatTheReaderRefuses() {
        // libplist stores an equal string once: 100 copies of 20 KiB would be
        // a binary file of about 20 KiB standing for 2 MB of text.
        const QVariantList copies(100, QString(20 * 1024, u'x'));
        // The binary form would expand to about a hundred times its size, which the reader refuses
        // (see expandedTextIsBounded), so toBinary must refuse it too. The XML spells out each
        // copy, stays proportionate and parses back to the same list.
        QVERIFY(!PropertyList::toBinary(copies));
        const std::optional<QByteArray> xml = PropertyList::toXml(copies);
        QVERIFY(xml);
        COMPARE_TREE(*PropertyList::parse(*xml), QVariant(copies));
    }

    // The input is built with libplist's own API, so the reader meets encodings chosen by another
    // writer.
    void readsBinaryWrittenByLibplist() {
        plist_t root = plist_new_dict();
        // plist_new_date takes seconds and microseconds from the reference date. −500000 µs is
        // −0.5 s, giving 2000-12-31T23:59:59.500, and 600000000 s plus 250000 µs is
        // 2020-01-06T10:40:00.250 UTC.
        plist_dict_set_item(root, "date", plist_new_date(0, -500000)); // 0.5 s before 2001
        plist_dict_set_item(root, "later", plist_new_date(600000000, 250000));
        // libplist holds this as the unsigned 2^64 − 3, and the reader is expected to return it as
        // the signed −3.
        plist_dict_set_item(root, "negative", plist_new_uint(uint64_t(-3)));
        // A UID has no QVariant type of its own, so the reader is expected to give it as a
        // one-entry map under "CF$UID".
        plist_dict_set_item(root, "uid", plist_new_uid(17));
        plist_t list = plist_new_array();
        plist_array_append_item(list, plist_new_string("x"));
        plist_array_append_item(list, plist_new_real(-0.25));
        plist_dict_set_item(root, "list", list);
        const auto value = PropertyList::parseDictionary(libplistBinary(root));
        QVERIFY(value);
        const QVariantMap expected{
            {"date", utc(2000, 12, 31, 23, 59, 59, 500)},
            {"later", utc(2020, 1, 6, 10, 40, 0, 250)},
            {"negative", QVariant::fromValue(qint64(-3))},
            {"uid", QVariantMap{{"CF$UID", QVariant::fromValue(qint64(17))}}},
            {"list", QVariantList{QStringLiteral("x"), -0.25}},
        };
        COMPARE_TREE(QVariant(*value), QVariant(expected));
    }

    void rootOfAnotherTypeIsNoDictionary_data() {
        QTest::addColumn<QVariant>("root");
        QTest::newRow("array") << QVariant(QVariantList{QStringLiteral("a")});
        QTest::newRow("string") << QVariant(QStringLiteral("a"));
        QTest::newRow("integer") << QVariant::fromValue(qint64(1));
    }
    // Both written forms of a non-dictionary root must be accepted by parse and refused by
    // parseDictionary.
    void rootOfAnotherTypeIsNoDictionary() {
        QFETCH(QVariant, root);
        for (const QByteArray& bytes :
             {*PropertyList::toXml(root), *PropertyList::toBinary(root)}) {
            QVERIFY(PropertyList::parse(bytes));            // a valid list ...
            QVERIFY(!PropertyList::parseDictionary(bytes)); // ... but not a dictionary
        }
    }

    void malformedInputGivesNone_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Both samples are serialized once, then damaged at specific bytes or cut short.
        const QByteArray binary = *PropertyList::toBinary(nestedSample());
        const QByteArray xml = *PropertyList::toXml(nestedSample());
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("just some words");
        QTest::newRow("json") << QByteArray(R"({"a": 1})");
        QTest::newRow("magic only") << QByteArray("bplist00");
        QTest::newRow("binary cut in half") << binary.left(binary.size() / 2);
        QTest::newRow("binary without trailer") << binary.chopped(32);
        QByteArray badTrailer = binary;
        // The trailer is the last 32 bytes, so size − 26 is trailer byte 6, the offset size; a
        // size of 0 cannot address any object.
        badTrailer[badTrailer.size() - 26] = 0; // offset size 0
        QTest::newRow("binary with bad trailer") << badTrailer;
        QByteArray topBeyondCount = binary;
        // size − 9 is trailer byte 23, the lowest byte of the top-object index. 127 exceeds the
        // number of objects nestedSample produces.
        topBeyondCount[topBeyondCount.size() - 9] = char(0x7f); // top object 127 of fewer
        QTest::newRow("top object beyond the count") << topBeyondCount;
        QTest::newRow("xml cut in half") << xml.left(xml.size() / 2);
        QTest::newRow("unknown element") << xmlDocument("<array><uid>5</uid></array>");
        QTest::newRow("dictionary value without key")
            << xmlDocument("<dict><string>a</string><string>b</string></dict>");
        QTest::newRow("dictionary key without value") << xmlDocument("<dict><key>a</key></dict>");
        QTest::newRow("unknown entity") << xmlDocument("<string>&nbsp;</string>");
        // NUL, surrogates and code points above U+10FFFF are not XML characters, so references to
        // them must fail. The 40-digit reference must be refused however its digits are
        // accumulated, and an empty digit run fails too.
        QTest::newRow("character reference to NUL") << xmlDocument("<string>a&#0;</string>");
        QTest::newRow("character reference to a high surrogate")
            << xmlDocument("<string>&#xD800;</string>");
        QTest::newRow("character reference to a low surrogate")
            << xmlDocument("<string>&#57343;</string>");
        QTest::newRow("character reference beyond Unicode")
            << xmlDocument("<string>&#x110000;</string>");
        QTest::newRow("character reference of 40 digits beyond Unicode")
            << xmlDocument("<string>&#" + QByteArray(39, '9') + "1;</string>");
        QTest::newRow("character reference without digits") << xmlDocument("<string>&#x;</string>");
        // −9223372036854775809 is one below INT64_MIN, and hex 10000000000000000 is 2^64, one past
        // quint64; hex integers also take no fraction.
        QTest::newRow("integer below the 64-bit minimum")
            << xmlDocument("<integer>-9223372036854775809</integer>");
        QTest::newRow("hex integer beyond 64 bits")
            << xmlDocument("<integer>0x10000000000000000</integer>");
        QTest::newRow("hex integer with a decimal point")
            << xmlDocument("<integer>0x1.8</integer>");
        QTest::newRow("real of only a sign") << xmlDocument("<real>-</real>");
        QTest::newRow("real written as a hex float") << xmlDocument("<real>0x1p3</real>");
        // A non-base64 character or '=' padding in the middle must fail, even though trailing
        // padding is treated leniently above.
        QTest::newRow("base64 with a stray character") << xmlDocument("<data>AA!C</data>");
        QTest::newRow("base64 with padding inside") << xmlDocument("<data>AA==AA==</data>");
        // An encoding name the reader cannot map fails the whole document instead of falling back
        // to another encoding.
        QTest::newRow("unknown encoding")
            << QByteArray("<?xml version=\"1.0\" encoding=\"no-such-set\"?><plist><true/></plist>");
        QTest::newRow("doctype literal that does not end")
            << QByteArray("<!DOCTYPE plist SYSTEM \"x.dtd><plist><true/></plist>");
        QTest::newRow("integer with letters") << xmlDocument("<integer>12ab</integer>");
        // 18446744073709551616 is 2^64, one more than the largest unsigned value accepted in
        // readsForeignXml.
        QTest::newRow("integer beyond 64 bits")
            << xmlDocument("<integer>18446744073709551616</integer>");
        QTest::newRow("real that is no number") << xmlDocument("<real>1.2.3</real>");
        // Dates are checked against the calendar: month 13 fails, and so does February 30 of 2021.
        QTest::newRow("date of month 13") << xmlDocument("<date>2020-13-01T00:00:00Z</date>");
        QTest::newRow("date of February 30") << xmlDocument("<date>2021-02-30T00:00:00Z</date>");
        QTest::newRow("data that is no base64") << xmlDocument("<data>!!</data>");
        QTest::newRow("element inside a string") << xmlDocument("<string>a<b/>c</string>");
        QTest::newRow("mismatched close") << xmlDocument("<array></dict>");
        // Any value after the closing plist element makes the document invalid, even though each
        // part alone is well formed.
        QTest::newRow("second value after the plist") << xmlDocument("<true/>") + "<false/>";
        // These lists use binaryDocument's 1-byte references. As the row names say, a reference
        // points past the object count, back to the array itself, or back to the root through a
        // dictionary, so the reader must check each reference against the count and must not
        // follow a cycle.
        QTest::newRow("reference out of range")
            << binaryDocument({QByteArray("\xa1\x05", 2), QByteArray("\x51x", 2)});
        QTest::newRow("array holding itself") << binaryDocument({QByteArray("\xa1\x00", 2)});
        QTest::newRow("cycle through a dictionary") << binaryDocument(
            {QByteArray("\xa1\x01", 2), QByteArray("\xd1\x02\x00", 3), QByteArray("\x51k", 2)});
        // libplist asserts on a key holding U+0000 and aborts the process.
        QTest::newRow("dictionary key holding NUL")
            << QByteArray::fromHex("62706c6973743030d10102620061000009080b1000000000000001010000000"
                                   "00000000300000000000000000000000000000011");
        QTest::newRow("ASCII key holding NUL") << binaryDocument(
            {QByteArray("\xd1\x01\x02", 3), QByteArray("\x52k\0", 3), QByteArray("\x09", 1)});
    }
    // Malformed bytes must fail both entry points, so parseDictionary accepts nothing that parse
    // refuses.
    void malformedInputGivesNone() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!PropertyList::parse(bytes));
        QVERIFY(!PropertyList::parseDictionary(bytes));
    }

    // Every prefix shorter than the full binary file, from empty to one byte short, must be
    // refused. This covers cuts inside objects, inside the offset table and inside the trailer.
    void everyTruncationOfABinaryListIsRejected() {
        const QByteArray binary = *PropertyList::toBinary(nestedSample());
        for (qsizetype length = 0; length < binary.size(); ++length)
            QVERIFY2(!PropertyList::parse(binary.left(length)),
                     qPrintable(QString::number(length)));
        // Truncated XML never crashes; what libplist still accepts is its business.
        const QByteArray xml = *PropertyList::toXml(nestedSample());
        for (qsizetype length = 0; length < xml.size(); ++length)
            PropertyList::parse(xml.left(length));
    }

    void nestingIsBounded_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        // Depth is bounded in both formats at PropertyList::maxDepth: that many nested arrays pass
        // and one more fails. The deep rows then check that far deeper input fails instead of
        // exhausting the stack.
        QTest::newRow("xml at the limit") << nestedArraysXml(PropertyList::maxDepth) << true;
        QTest::newRow("xml one deeper") << nestedArraysXml(PropertyList::maxDepth + 1) << false;
        QTest::newRow("xml very deep") << nestedArraysXml(100000) << false;
        // libplist frees a tree recursively; this deep a tree overflows the stack.
        QTest::newRow("xml 400,000 levels") << nestedArraysXml(400000) << false;
        // Each level is a dictionary whose only key holds the next level, so nesting through
        // values counts against the same bound as arrays.
        QTest::newRow("xml 400,000 dictionaries")
            << xmlDocument(QByteArray("<dict><key>k</key>").repeated(400000) + "<true/>" +
                           QByteArray("</dict>").repeated(400000))
            << false;
        // Closing tags inside comments close nothing.
        QTest::newRow("xml deep behind commented closes")
            << xmlDocument(QByteArray("<array><!-- </array> -->").repeated(400000) +
                           QByteArray("</array>").repeated(400000))
            << false;
        // What comments, text and empty elements hold opens nothing.
        QTest::newRow("xml shallow with many commented opens")
            << xmlDocument("<array>" + QByteArray("<!-- <array> -->").repeated(2000) +
                           QByteArray("<string><![CDATA[<dict>]]></string>").repeated(2000) +
                           QByteArray("<array/><dict/>").repeated(2000) + "</array>")
            << true;
        // deepBinary builds the same nesting as nestedArraysXml, but in binary form, so the limit
        // is checked identically for both readers.
        QTest::newRow("binary at the limit") << deepBinary(PropertyList::maxDepth) << true;
        QTest::newRow("binary one deeper") << deepBinary(PropertyList::maxDepth + 1) << false;
        // libplist's own reader overflows the stack on this one.
        QTest::newRow("binary very deep") << deepBinary(100000) << false;
    }
    void nestingIsBounded() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        // Only acceptance is compared here; the tree itself is not inspected.
        QCOMPARE(PropertyList::parse(bytes).has_value(), accepted);
    }

    void sharedReferencesExpandOnlyInProportionToTheFile_data() {
        QTest::addColumn<int>("levels");
        QTest::addColumn<bool>("accepted");
        // Each of `levels` arrays holds the next one twice: 2^levels leaves
        // from a file of about 3 bytes per level.
        QTest::newRow("1,024 leaves") << 10 << true;
        // 10 levels give 2^10 = 1,024 leaves and pass, while 17 levels give 2^17 = 131,072 and
        // fail. 40 levels would stand for 2^40, about 1.1 × 10^12 leaves.
        QTest::newRow("131,072 leaves from 120 bytes") << 17 << false;
        QTest::newRow("2^40 leaves") << 40 << false;
    }
    void sharedReferencesExpandOnlyInProportionToTheFile() {
        QFETCH(int, levels);
        QFETCH(bool, accepted);
        QList<QByteArray> objects;
        for (int i = 0; i < levels; ++i)
            objects.append(QByteArray("\xa2") + char(i + 1) + char(i + 1));
        objects.append(QByteArray("\x51x", 2));
        const auto value = PropertyList::parse(binaryDocument(objects));
        QCOMPARE(value.has_value(), accepted);
        if (!accepted)
            return;
        // Walks the first branch down `levels` arrays, requiring two elements at each, and expects
        // the leaf string "x" at the bottom.
        QVariant level = *value;
        for (int i = 0; i < levels; ++i) {
            QCOMPARE(level.toList().size(), 2);
            level = level.toList().first();
        }
        QCOMPARE(level, QVariant(QStringLiteral("x")));
    }

    void expandedTextIsBounded_data() {
        QTest::addColumn<int>("levels");
        QTest::addColumn<char>("leafMarker");
        QTest::addColumn<int>("leafSize");
        QTest::addColumn<bool>("accepted");
        // Each level holds the next one twice: 2^levels copies of the leaf.
        QTest::newRow("512 KiB of text from 512 bytes") << 10 << '\x5f' << 512 << true;
        // 2^10 × 512 bytes = 512 KiB from about 512 bytes of file is accepted. 2^11 × 1 KiB = 2
        // MiB from about 1 KiB is refused, for text, data and UTF-16 alike. With 32 KiB leaves, 4
        // copies (128 KiB) pass, but 2^12 copies (128 MiB) fail.
        QTest::newRow("2 MiB of text from 1 KiB") << 11 << '\x5f' << 1024 << false;
        QTest::newRow("2 MiB of data from 1 KiB") << 11 << '\x4f' << 1024 << false;
        QTest::newRow("2 MiB of UTF-16 text from 1 KiB") << 11 << '\x6f' << 512 << false;
        // A large file may share more: 4 copies of 32 KiB.
        QTest::newRow("128 KiB of text from 32 KiB") << 2 << '\x5f' << 32 * 1024 << true;
        QTest::newRow("128 MiB of text") << 12 << '\x5f' << 32 * 1024 << false;
        // 1 KiB in the file, over 2 GiB once expanded.
        QTest::newRow("2 GiB of text") << 21 << '\x5f' << 1024 << false;
    }
    void expandedTextIsBounded() {
        QFETCH(int, levels);
        QFETCH(char, leafMarker);
        QFETCH(int, leafSize);
        QFETCH(bool, accepted);
        QList<QByteArray> objects;
        for (int i = 0; i < levels; ++i)
            objects.append(QByteArray("\xa2") + char(i + 1) + char(i + 1));
        // A long string or data object: its length as a 2-byte integer.
        QByteArray leaf(1, leafMarker);
        // The leaf's length follows its marker as a separate integer object holding a 2-byte
        // big-endian value, e.g. 1024 becomes 0x04 0x00. The length counts units, not bytes.
        leaf += char(0x11);
        leaf += char(leafSize >> 8);
        leaf += char(leafSize & 0xff);
        // UTF-16 leaves need two bytes per unit, so the 512-unit UTF-16 row has the same file size
        // as the 1 KiB text row.
        const int unitSize = leafMarker == '\x6f' ? 2 : 1;
        // The payload is a run of 0x41 bytes, which is 'A' in ASCII and a valid code unit when
        // read in pairs. With 12 levels the leaf starts at 8 + 36 = 44 and the table at 44 + 4 +
        // 32768 = 32816, within binaryDocument's 2-byte fields.
        leaf += QByteArray(leafSize * unitSize, '\x41');
        objects.append(leaf);
        const auto value = PropertyList::parse(binaryDocument(objects));
        QCOMPARE(value.has_value(), accepted);
    }

    // Rows hold values with no property-list form (invalid, QUrl, invalid date) and text that XML
    // 1.0 cannot carry: NUL and other control characters, U+FFFE, U+FFFF and unpaired surrogates,
    // both in values and in keys. One QUrl sits in a list inside a map, so the refusal must reach
    // the whole tree.
    void writerRejectsValuesWithoutPropertyListForm_data() {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("invalid") << QVariant();
        QTest::newRow("url") << QVariant(QUrl("https://example.com"));
        QTest::newRow("invalid date") << QVariant(QDateTime());
        QTest::newRow("text with NUL") << QVariant(QString::fromUtf8("a\0b", 3));
        QTest::newRow("text with a bell") << QVariant(QStringLiteral("ding\x07"));
        QTest::newRow("text with U+001F") << QVariant(QStringLiteral("\x1f"));
        QTest::newRow("text with U+FFFE") << QVariant(QString(QChar(0xFFFE)));
        QTest::newRow("text with U+FFFF") << QVariant(QStringLiteral("a") + QChar(0xFFFF));
        QTest::newRow("text with a lone high surrogate")
            << QVariant(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"));
        QTest::newRow("text ending in a high surrogate") << QVariant(QString(QChar(0xDBFF)));
        QTest::newRow("text with a lone low surrogate") << QVariant(QString(QChar(0xDC00)));
        // Written as "?" each, these two keys would become one.
        QTest::newRow("keys differing in lone surrogates")
            << QVariant(QVariantMap{{QString(QChar(0xD800)), 1}, {QString(QChar(0xD801)), 2}});
        QTest::newRow("key with a control character")
            << QVariant(QVariantMap{{QStringLiteral("k\x0b"), 1}});
        QTest::newRow("key with NUL") << QVariant(QVariantMap{{QString::fromUtf8("k\0", 2), 1}});
        QTest::newRow("nested url")
            << QVariant(QVariantMap{{"list", QVariantList{1, QUrl("x:y")}}});
    }
    // normalized, toXml and toBinary must each refuse every row, so neither writer accepts what
    // normalization rejects.
    void writerRejectsValuesWithoutPropertyListForm() {
        QFETCH(QVariant, value);
        QVERIFY(!PropertyList::normalized(value));
        QVERIFY(!PropertyList::toXml(value));
        QVERIFY(!PropertyList::toBinary(value));
    }

    // normalized is expected to turn int and uint into qint64, float into double, QStringList into
    // a list of strings, and QVariantHash into QVariantMap. It moves the +01:00 date to UTC, so
    // 12:00+01:00 becomes 11:00Z. The XML round trip of the raw input must give the same
    // normalized tree.
    void normalizesToPropertyListTypes() {
        QVariantHash hash{{"f", 1.5f}};
        const QVariant input = QVariantMap{
            {"int", 5},
            {"uint", 7u},
            {"float", 0.5f},
            {"strings", QStringList{"a", "b"}},
            {"hash", hash},
            {"local date", QDateTime(QDate(2020, 1, 1), QTime(12, 0), Qt::OffsetFromUTC, 3600)},
        };
        const QVariant expected = QVariantMap{
            {"int", QVariant::fromValue(qint64(5))},
            {"uint", QVariant::fromValue(qint64(7))},
            {"float", 0.5},
            {"strings", QVariantList{QStringLiteral("a"), QStringLiteral("b")}},
            {"hash", QVariantMap{{"f", 1.5}}},
            {"local date", utc(2020, 1, 1, 11)},
        };
        COMPARE_TREE(*PropertyList::normalized(input), expected);
        COMPARE_TREE(*PropertyList::parse(*PropertyList::toXml(input)), expected);
    }

    void referenceDateConversions_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QDateTime>("date");
        // 0 s is the reference date. −978307200 s is the 11,323 days from 1970 to 2001, so it maps
        // to the Unix epoch. NaN and 1e300 have no date and give an invalid QDateTime.
        QTest::newRow("zero") << 0.0 << utc(2001, 1, 1);
        QTest::newRow("unix epoch") << -978307200.0 << utc(1970, 1, 1);
        QTest::newRow("fraction") << 1.25 << utc(2001, 1, 1, 0, 0, 1, 250);
        QTest::newRow("nan") << std::nan("") << QDateTime();
        QTest::newRow("far beyond") << 1e300 << QDateTime();
    }
    void referenceDateConversions() {
        QFETCH(double, seconds);
        QFETCH(QDateTime, date);
        const QDateTime converted = PropertyList::dateFromReferenceSeconds(seconds);
        QCOMPARE(converted, date);
        // The UTC spec and the reverse conversion are checked only for valid dates, where 1.25 s
        // must come back from 00:00:01.250 exactly.
        if (date.isValid()) {
            QCOMPARE(converted.timeSpec(), Qt::UTC);
            QCOMPARE(PropertyList::referenceSeconds(date), seconds);
        }
    }

private:
    /// A binary list of `depth` nested arrays, written by hand (2-byte refs).
    static QByteArray deepBinary(int depth) {
        // Uses 4-byte offsets and 3-byte references, so depths in the hundreds of thousands fit.
        // Each array but the last takes four bytes and refers to the next object; the last takes
        // one byte and refers to nothing. For depth 3, objects lie at 8, 12 and 16, the table at
        // 17, and the file is 17 + 12 + 32 = 61 bytes.
        QByteArray bytes("bplist00");
        QList<quint32> offsets;
        for (int i = 0; i < depth; ++i) {
            offsets.append(quint32(bytes.size()));
            if (i + 1 < depth) {
                bytes += char(0xa1);
                // The index of the next object goes out big-endian in three bytes, which allows
                // indexes up to 16,777,215.
                bytes += char((i + 1) >> 16);
                bytes += char(((i + 1) >> 8) & 0xff);
                bytes += char((i + 1) & 0xff);
            } else {
                bytes += char(0xa0);
            }
        }
        const quint64 table = quint64(bytes.size());
        for (quint32 offset : offsets) {
            // Each offset takes four bytes, big-endian, matching the offset size written into
            // trailer byte 6.
            bytes += char(offset >> 24);
            bytes += char((offset >> 16) & 0xff);
            bytes += char((offset >> 8) & 0xff);
            bytes += char(offset & 0xff);
        }
        QByteArray trailer(32, '\0');
        trailer[6] = 4; // offset size
        trailer[7] = 3; // reference size
        // The object count fills bytes 8–15 and the table offset bytes 24–31, both as 8-byte
        // big-endian values. Bytes 16–23 stay zero, so the outermost array is the top object.
        for (int i = 0; i < 8; ++i) {
            trailer[8 + i] = char((quint64(depth) >> (8 * (7 - i))) & 0xff);
            trailer[24 + i] = char((table >> (8 * (7 - i))) & 0xff);
        }
        return bytes + trailer;
    }
};

QTEST_GUILESS_MAIN(PropertyListTest)
#include "tst_property_list.moc"
