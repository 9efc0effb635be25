/*
 * Data-driven Qt tests for the text and URL helpers: turning typed text into a URL, stripping
 * tracking parameters, making file names, removing whitespace and comparing character prefixes.
 * Each slot ending in _data fills a table with named columns, and the matching slot reads them
 * back with QFETCH, so QTest runs that slot once per row. Missing URLs are written as a null
 * QString and compared through absoluteOrNone. Only the settings test reads the stored preference;
 * the other removal calls pass the flag directly.
 */
#include "model/SettingsKeys.h"
#include "model/TextHelpers.h"
#include "model/URLHelpers.h"
#include "model/URLTrackers.h"
#include "platform/testing/TestEnvironment.h"

#include <QTest>

using namespace corvane;

namespace {

// A null QString in a table stands for "no URL".
const QString none;

// Turns an absent result into a null QString. QString equality treats null and empty alike, so a
// row expecting none would also pass for a URL whose absolute string is empty.
QString absoluteOrNone(const std::optional<UrlComponents>& url) {
    return url ? url->absoluteString() : QString();
}

} // namespace

// Qt runs each private slot as a test function, and a slot named X_data supplies the rows for slot
// X.
class URLHelpersTest : public QObject {
    Q_OBJECT
private slots:
    // The rows fall into four groups: valid URLs come back unchanged, text without a scheme is
    // refused, characters no URL may hold are percent-encoded once while valid escapes stay, and a
    // last repair works only on a lowercase http(s) authority.
    void lenientURL_data() {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // Well-formed URLs come back byte for byte.
        QTest::newRow("own tabs URL") << "cv://tabs" << "cv://tabs";
        QTest::newRow("own open URL")
            << "corvane://open?app=com.apple.Safari&url=https://x.y/?a=b#c"
            << "corvane://open?app=com.apple.Safari&url=https://x.y/?a=b#c";
        QTest::newRow("case and escapes kept") << "HTTPS://Ex.com/A%2f?b=%41+c#F"
                                               << "HTTPS://Ex.com/A%2f?b=%41+c#F";
        QTest::newRow("other scheme") << "mailto:a@b.c" << "mailto:a@b.c";
        QTest::newRow("IPv6 host") << "http://[::1]:8080/" << "http://[::1]:8080/";

        // No scheme, no URL.
        QTest::newRow("bare host") << "example.com" << none;
        QTest::newRow("bare word") << "hello" << none;
        QTest::newRow("host and path") << "example.com/a b" << none;
        QTest::newRow("empty") << "" << none;

        // What no URL may hold is encoded once; valid escapes stay.
        QTest::newRow("space in query") << "https://x.y/search?q=a b"
                                        << "https://x.y/search?q=a%20b";
        // Non-ASCII text is encoded as its UTF-8 bytes: é is the two bytes C3 A9, each written as
        // %XX.
        QTest::newRow("non-ASCII path") << QString::fromUtf8("https://x.y/café")
                                        << "https://x.y/caf%C3%A9";
        QTest::newRow("astral character") << QString::fromUtf8("https://x.y/?q=😀")
                                          << "https://x.y/?q=%F0%9F%98%80";
        // %41 is a complete escape and stays; only the space next to it is encoded.
        QTest::newRow("valid escape kept beside a space") << "https://x.y/?q=%41 b"
                                                          << "https://x.y/?q=%41%20b";
        QTest::newRow("encoded percent kept") << "https://x.y/?q=%25" << "https://x.y/?q=%25";
        // The percent before a space starts no escape, so it becomes %25 and the space becomes
        // %20: "100% sure" gives 100%25%20sure.
        QTest::newRow("stray percent encoded once") << "https://x.y/?q=100% sure"
                                                    << "https://x.y/?q=100%25%20sure";
        // An escape needs two hex digits. With only one, the percent itself is encoded, giving
        // %254.
        QTest::newRow("percent before one hex digit") << "https://x.y/?q=%4"
                                                      << "https://x.y/?q=%254";
        QTest::newRow("illegal ASCII") << "https://x.y/a|b{c}\"<>\\^`"
                                       << "https://x.y/a%7Cb%7Bc%7D%22%3C%3E%5C%5E%60";
        // Only the first # opens the fragment; a later one is data and becomes %23.
        QTest::newRow("second #") << "https://x.y/a#b#c" << "https://x.y/a#b%23c";
        QTest::newRow("brackets in path") << "https://x.y/[a]?[b]" << "https://x.y/%5Ba%5D?%5Bb%5D";
        QTest::newRow("other schemes too") << "ftp://h/a b" << "ftp://h/a%20b";
        QTest::newRow("own open URL with spaces in target")
            << "cv://open?app=a.b&url=https://x.y/?q=a b#c d"
            << "cv://open?app=a.b&url=https://x.y/?q=a%20b#c%20d";

        // The last attempt: http(s) text whose authority only the query-set
        // encoding rescues.
        QTest::newRow("bracket in host, http") << "http://a[b]/x" << "http://a%5Bb%5D/x";
        // The authority repair applies only to a lowercase http(s) scheme. The same host under
        // ftp, or under HTTP in capitals, gives none.
        QTest::newRow("bracket in host, other scheme") << "ftp://a[b]/x" << none;
        QTest::newRow("bracket in host, scheme in capitals") << "HTTP://a[b]/x" << none;
        QTest::newRow("port not digits") << "http://h:8x/" << none;
        // A lone surrogate has no UTF-8 bytes to percent-encode, so the text is refused.
        QTest::newRow("unpaired surrogate") << QString("https://x.y/") + QChar(0xD800) << none;
        // clang-format on
    }
    void lenientURL() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto url = corvane::lenientURL(text);
        QCOMPARE(absoluteOrNone(url), expected);
        // Every URL that comes back carries a scheme, the same rule that makes the bare-host rows
        // none.
        if (url)
            QVERIFY(url->hasScheme());
    }

    // urlWithScheme does no encoding. Text that is not already a valid URL, such as one with a
    // space, gives none where lenientURL would repair it.
    void urlWithSchemeIsStrict_data() {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own URL") << "cv://tabs" << "cv://tabs";
        QTest::newRow("no scheme") << "x.com/a" << none;
        QTest::newRow("space") << "https://x.y/a b" << none;
        // clang-format on
    }
    void urlWithSchemeIsStrict() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(absoluteOrNone(urlWithScheme(text)), expected);
    }

    // Pins both parameter lists by size, ends and one inner position, so any edit to either list
    // must be matched here.
    void trackerListsAreFixed() {
        const QStringList& names = URLTrackers::trackingParameterNames();
        QCOMPARE(names.size(), 49);
        QCOMPARE(names.first(), "_bta_c");
        QCOMPARE(names.indexOf("ref"), 34);
        QCOMPARE(names.last(), "vd_source");
        QCOMPARE(URLTrackers::socialPostParameterNames(), QStringList({"s", "t"}));
    }

    // Removal matches exact names and a few prefix families that end in an underscore. Names are
    // compared case-sensitively and as written, not decoded. Only http and https URLs change, and
    // text that does not parse is returned byte for byte.
    void removingTrackingParameters_data() {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("utm_ prefix") << "https://a.b/p?utm_source=x&utm=y&id=1"
                                     << "https://a.b/p?utm=y&id=1";
        QTest::newRow("ref and ref_, not referrer")
            << "https://a.b/?ref=1&ref_src=2&referrer=3" << "https://a.b/?referrer=3";
        QTest::newRow("_ga and _ga_anything") << "https://a.b/?_ga=1&_ga_XYZ=2&_gax=3"
                                              << "https://a.b/?_gax=3";
        QTest::newRow("case-sensitive") << "https://a.b/?fbclid=1&FBCLID=2"
                                        << "https://a.b/?FBCLID=2";
        QTest::newRow("encoded name is compared as written")
            << "https://a.b/?%66bclid=1&gclid=2" << "https://a.b/?%66bclid=1";
        // Once every item is gone the ? goes too, but the fragment is kept.
        QTest::newRow("all removed: ? goes, fragment stays")
            << "https://a.b/p?utm_source=x&fbclid=y#Sec" << "https://a.b/p#Sec";
        // Kept items are copied as written, escapes and empty values included, and are not
        // re-encoded.
        QTest::newRow("kept items keep their written form and order")
            << "https://a.b/?z=%41+b&gclid=1&a&b=" << "https://a.b/?z=%41+b&a&b=";
        // When nothing is removed nothing is normalized: host case, dot segments and lowercase
        // escapes all stay.
        QTest::newRow("nothing removed: unchanged") << "https://Ex.COM/a/../b?x=%7e&y#F"
                                                    << "https://Ex.COM/a/../b?x=%7e&y#F";
        QTest::newRow("empty query unchanged") << "https://a.b/?#f" << "https://a.b/?#f";
        QTest::newRow("no query unchanged") << "https://a.b/p" << "https://a.b/p";
        QTest::newRow("scheme in capitals") << "HTTPS://A.B/?utm_medium=1&q=2"
                                            << "HTTPS://A.B/?q=2";
        QTest::newRow("plain http") << "http://a.b/?mc_eid=1" << "http://a.b/";
        QTest::newRow("ftp unchanged") << "ftp://a.b/?utm_source=x" << "ftp://a.b/?utm_source=x";
        QTest::newRow("file unchanged") << "file:///a?utm_source=x" << "file:///a?utm_source=x";
        // The space makes this text no valid URL, so even the tracker in it is left.
        QTest::newRow("not a URL unchanged") << "https://a.b/?utm_source=a b"
                                             << "https://a.b/?utm_source=a b";

        // The social network's post URLs also lose "s" and "t".
        QTest::newRow("post") << "https://x.com/someone/status/1234567890?s=20&t=abc&lang=en"
                              << "https://x.com/someone/status/1234567890?lang=en";
        // On a post path the host and path match without regard to case, and s and t are removed.
        QTest::newRow("post in capitals") << "HTTPS://X.COM/Someone/STATUS/1?s=1&t=2"
                                          << "HTTPS://X.COM/Someone/STATUS/1";
        QTest::newRow("any page of the host") << "https://x.com/home?s=1&t=2&q=3"
                                              << "https://x.com/home?q=3";
        // Off a post path the host must be written in lowercase for s and t to go.
        QTest::newRow("host in capitals, not a post") << "https://X.COM/home?s=1&t=2"
                                                      << "https://X.COM/home?s=1&t=2";
        QTest::newRow("other site's post") << "https://example.com/someone/status/1?s=1&t=2"
                                           << "https://example.com/someone/status/1?s=1&t=2";
        // The host must match whole; one that only starts with the same label keeps s and t.
        QTest::newRow("longer host") << "https://x.company.com/a/status/1?s=1"
                                     << "https://x.company.com/a/status/1?s=1";
        QTest::newRow("s_ prefix is not a tracker elsewhere") << "https://a.b/?s_x=1&s=2"
                                                              << "https://a.b/?s_x=1&s=2";
        // clang-format on
    }
    // Each row runs twice: with removal on the result must equal expected, and with it off the
    // text must come back unchanged.
    void removingTrackingParameters() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(corvane::removingTrackingParameters(text, true), expected);
        QCOMPARE(corvane::removingTrackingParameters(text, false), text);
    }

    // Runs inside a TestEnvironment. The one-argument form follows the stored preference, which is
    // on by default, and each write takes effect on the next call.
    void removingTrackingParametersFollowsTheSetting() {
        platform::testing::TestEnvironment environment;
        const QString url = "https://a.b/?utm_source=x&q=1";
        QCOMPARE(corvane::removingTrackingParameters(url), "https://a.b/?q=1"); // on by default
        Settings::removeTrackingParameters().write(false);
        QCOMPARE(corvane::removingTrackingParameters(url), url);
        Settings::removeTrackingParameters().write(true);
        QCOMPARE(corvane::removingTrackingParameters(url), "https://a.b/?q=1");
    }

    // Each code point a file name must not hold becomes one underscore: colons, slashes, every
    // kind of line break, controls, format characters, noncharacters, unassigned code points and
    // unpaired surrogates. Letters, symbols and emoji outside these classes stay.
    void sanitizedFileName_data() {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("colon, slash, line break") << "a:b/c\nd" << "a_b_c_d";
        QTest::newRow("nothing to replace")
            << QString::fromUtf8("my search-command é日本😀.json")
            << QString::fromUtf8("my search-command é日本😀.json");
        // Neighbours are not merged: CR LF gives two underscores, and :: gives two.
        QTest::newRow("neighbours") << "a\r\nb::c" << "a__b__c";
        QTest::newRow("other line breaks") << QString::fromUtf8("a\u0085b\u2028c\u2029d\vf\fg")
                                           << "a_b_c_d_f_g";
        QTest::newRow("controls (Cc)") << QString("a") + QChar(0) + "b\tc" + QChar(0x7F)
                                       << "a_b_c_";
        QTest::newRow("format characters (Cf)") << QString::fromUtf8("a\u200Db\u00ADc\uFEFF")
                                                << "a_b_c_";
        QTest::newRow("noncharacters and unassigned")
            << QString("a") + QChar(0xFFFE) + QChar(0xFDD0) + QChar(0x0378) << "a___";
        QTest::newRow("unpaired surrogate") << QString("a") + QChar(0xDC00) << "a_";
        // The check is per code point, so a combining mark after a colon does not shield it; the
        // mark itself is kept.
        QTest::newRow("combining mark cannot hide a colon")
            << QString::fromUtf8(":\u0301") << QString::fromUtf8("_\u0301");
        // clang-format on
    }
    void sanitizedFileName() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(corvane::sanitizedFileName(text), expected);
    }

    // Removes whitespace and line breaks, including no-break, ideographic and thin spaces, and
    // works on whole user-perceived characters. A space goes together with its combining mark,
    // while a letter built from a base and a mark stays intact.
    void removingWhitespacesAndNewlines_data() {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inner spaces, trailing tab") << "g o o\t" << "goo";
        QTest::newRow("no-break and wide spaces")
            << QString::fromUtf8("a\u00A0b\u3000c\u2009d\u202Fe") << "abcde";
        QTest::newRow("line breaks") << QString::fromUtf8("\r\na\u0085b\u2028c\u2029") << "abc";
        QTest::newRow("nothing to remove") << QString::fromUtf8("GGé日😀")
                                           << QString::fromUtf8("GGé日😀");
        QTest::newRow("space carrying a combining mark")
            << QString::fromUtf8("a \u0301b") << "ab";
        QTest::newRow("decomposed letter kept whole") << QString::fromUtf8("e\u0301 x")
                                                      << QString::fromUtf8("e\u0301x");
        // The zero-width space is a format character, not whitespace, so it stays.
        QTest::newRow("zero-width space is no whitespace") << QString::fromUtf8("a\u200Bb")
                                                           << QString::fromUtf8("a\u200Bb");
        QTest::newRow("only whitespace") << " \t\n " << "";
        // clang-format on
    }
    void removingWhitespacesAndNewlines() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(corvane::removingWhitespacesAndNewlines(text), expected);
    }

    // The prefix must match whole user-perceived characters under canonical equivalence. It may
    // not end inside a character of the text, precomposed and decomposed forms match, and accent
    // order is normalized, yet letter case still matters.
    void hasCharacterPrefix_data() {
        // clang-format off
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("http of https") << "http" << "https://x.y" << true;
        QTest::newRow("https of http") << "https" << "http" << false;
        QTest::newRow("whole text") << "abc" << "abc" << true;
        QTest::newRow("empty prefix") << "" << "abc" << true;
        QTest::newRow("both empty") << "" << "" << true;
        QTest::newRow("empty text") << "a" << "" << false;
        QTest::newRow("case-sensitive") << "HTTP" << "http://x" << false;
        // e and the combining acute form one character, so a prefix of just e ends inside it.
        QTest::newRow("prefix ends inside a combined letter")
            << "e" << QString::fromUtf8("e\u0301t") << false;
        QTest::newRow("decomposed against decomposed")
            << QString::fromUtf8("e\u0301") << QString::fromUtf8("e\u0301t") << true;
        QTest::newRow("precomposed against decomposed")
            << QString::fromUtf8("\u00E9") << QString::fromUtf8("e\u0301t") << true;
        QTest::newRow("decomposed against precomposed")
            << QString::fromUtf8("ce\u0301") << QString::fromUtf8("c\u00E9") << true;
        QTest::newRow("accent order is canonical")
            << QString::fromUtf8("a\u0323\u0301") << QString::fromUtf8("a\u0301\u0323x") << true;
        // CR LF is one character, so a prefix that ends at the CR does not count.
        QTest::newRow("CR of CRLF") << "a\r" << "a\r\nb" << false;
        QTest::newRow("CRLF") << "a\r\n" << "a\r\nb" << true;
        QTest::newRow("astral") << QString::fromUtf8("😀") << QString::fromUtf8("😀x") << true;
        // The skin-tone modifier joins the thumb into one character, so the bare thumb is no
        // prefix.
        QTest::newRow("emoji without its modifier")
            << QString::fromUtf8("👍") << QString::fromUtf8("👍🏽") << false;
        QTest::newRow("non-ASCII") << QString::fromUtf8("日本") << QString::fromUtf8("日本語") << true;
        // clang-format on
    }
    void hasCharacterPrefix() {
        QFETCH(QString, prefix);
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(corvane::hasCharacterPrefix(prefix, text), expected);
    }
};

QTEST_GUILESS_MAIN(URLHelpersTest)
#include "tst_url_helpers.moc"
