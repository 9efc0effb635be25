// The native fuzzy record search against its oracle, the published Fuse.js
// run in JavaScriptCore through the program's own two search functions: the
// same records, in the same order, for generated lists and patterns and for
// the fixtures' bookmark lists; and the engine's lower-casing and blank test
// over the whole Unicode range.

#include "fixtures/DemoBookmarks.h"
#include "oracle/BundledText.h"
#include "oracle/ScriptContext.h"
#include "oracle/Search.h"
#include "platform/testing/TestEnvironment.h"
#include "search/FuzzyRecordSearch.h"
#include "search/LinkRecordSearch.h"
#include "search/ScriptText.h"

#include <JavaScriptCore/JavaScript.h>
#include <QTest>
#include <optional>
#include <random>

using namespace corvane;

namespace {

/// The seed of the generated cases; a difference names the case, so it can be
/// replayed.
constexpr std::uint64_t kSeed = 0x5EED'2026'1213ULL;
/// Generated lists, and patterns searched in each: 10,000 x 10 = 100,000
/// (records, pattern) cases, each searched with both option sets.
constexpr int kLists = 10000;
// Each generated list yields exactly this many lines in the oracle's answer, so the final count
// check in generatedCasesMatchTheLibrary is kLists times this.
constexpr int kPatternsPerList = 10;
/// Lists sent to the engine in one call.
constexpr int kListsPerBatch = 250;

/// One record of a generated list: a missing field is none.
struct Record {
    // A missing field is left out of the record's JSON object by batchJson and reaches the native
    // index as a null pointer. Both sides therefore see the same absence, while an empty string
    // stays a present field.
    std::optional<QString> name;
    std::optional<QString> url;
};

// One generated list with its patterns. Kind only labels failure reports, and each pattern gives
// one line of the driver's output, in order.
struct Case {
    const char* kind;
    QList<Record> records;
    QStringList patterns;
};

/// A JSON string literal holding exactly the UTF-16 code units of `text`,
/// unpaired surrogates included: everything but printable ASCII is escaped.
void appendJsonString(QString& out, QStringView text) {
    out += u'"';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F && u != u'"' && u != u'\\')
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QChar(u'0'));
    }
    out += u'"';
}

// Failure messages use the same escaping, so invisible characters and lone surrogates show as
// escapes.
QString printable(QStringView text) {
    QString out;
    appendJsonString(out, text);
    return out;
}

// Lists every record under its index, the number both halves of a line refer to. Missing fields
// print as (missing), kept apart from empty strings, which print as "".
QString describe(const Case& c, int pattern) {
    QString out = QStringLiteral("kind %1, pattern %2, records [")
                      .arg(QLatin1String(c.kind), printable(c.patterns[pattern]));
    for (qsizetype i = 0; i < c.records.size(); ++i) {
        const Record& r = c.records[i];
        out += QStringLiteral("\n  %1: name %2, url %3")
                   .arg(i)
                   .arg(r.name ? printable(*r.name) : QStringLiteral("(missing)"),
                        r.url ? printable(*r.url) : QStringLiteral("(missing)"));
    }
    return out + QStringLiteral("]");
}

/// The engine with the library, the program's two search functions and a
/// driver that runs many cases per call.
class Oracle final {
public:
    // Scripts run in order in one global context, so each sees the globals of those before it. The
    // driver calls searchBookmarks and searchMenuItems by name, and any script that throws ends
    // the run through qFatal.
    Oracle() {
        context_ = createScriptContext();
        evaluate(*loadBundledText(QStringLiteral("fuse"), QStringLiteral("js")));
        evaluate(Search::glueScript());
        // searchBatch answers in input order, one line per (list, pattern): bookmark positions,
        // then ";", then menu-item positions. Each position is the record's i field in result
        // order, e.g. "2,0;0". lowerCaseRange puts a length unit before each mapping so that
        // multi-unit results can be split, and blankUnits returns one flag per BMP unit.
        evaluate(QStringLiteral(R"JS(
function positionsOf(json) {
    return JSON.parse(json).map(record => record.i).join(",");
}
// [{records, patterns}] -> one line per (list, pattern): bookmark positions
// ";" menu-item positions.
function searchBatch(batchJson) {
    const lines = [];
    for (const entry of JSON.parse(batchJson)) {
        const text = JSON.stringify(entry.records);
        for (const pattern of entry.patterns)
            lines.push(positionsOf(searchBookmarks(text, pattern)) + ";" +
                       positionsOf(searchMenuItems(text, pattern)));
    }
    return lines.join("\n");
}
// Each code point from `first` to `last`, lower-cased: its length as one code
// unit, then its units.
function lowerCaseRange(first, last) {
    const parts = [];
    for (let c = Number(first); c <= Number(last); ++c) {
        const lower = String.fromCodePoint(c).toLowerCase();
        parts.push(String.fromCharCode(lower.length), lower);
    }
    return parts.join("");
}
function lowerCaseEach(json) {
    return JSON.stringify(JSON.parse(json).map(text => text.toLowerCase()));
}
// "1" for each BMP code unit that trim() removes, else "0".
function blankUnits() {
    let out = "";
    for (let u = 0; u <= 0xFFFF; ++u)
        out += String.fromCharCode(u).trim().length === 0 ? "1" : "0";
    return out;
}
)JS"));
    }
    ~Oracle() { JSGlobalContextRelease(context_); }

    /// Calls the global function `name` with string arguments and gives its
    /// string result.
    QString call(const char* name, const QStringList& arguments) {
        // The lookup, the conversion and the call all report into one exception slot, which is
        // checked only once, after the call.
        JSStringRef functionName = JSStringCreateWithUTF8CString(name);
        JSValueRef exception = nullptr;
        const JSValueRef value = JSObjectGetProperty(context_, JSContextGetGlobalObject(context_),
                                                     functionName, &exception);
        JSStringRelease(functionName);
        JSObjectRef function = JSValueToObject(context_, value, &exception);
        std::vector<JSValueRef> values;
        std::vector<JSStringRef> strings;
        for (const QString& argument : arguments) {
            // Arguments go in as their raw UTF-16 units, so unpaired surrogates reach the engine
            // intact. The string refs are released once the call has returned.
            strings.push_back(JSStringCreateWithCharacters(
                reinterpret_cast<const JSChar*>(argument.utf16()), size_t(argument.size())));
            values.push_back(JSValueMakeString(context_, strings.back()));
        }
        const JSValueRef result = JSObjectCallAsFunction(context_, function, nullptr, values.size(),
                                                         values.data(), &exception);
        for (JSStringRef s : strings)
            JSStringRelease(s);
        // A raised exception ends the whole run rather than failing one test function.
        if (exception || !result)
            qFatal("the oracle's %s raised", name);
        // The characters are copied into a QString before the JS string is released, because the
        // characters pointer is only valid while that string lives.
        JSStringRef text = JSValueToStringCopy(context_, result, nullptr);
        QString out(reinterpret_cast<const QChar*>(JSStringGetCharactersPtr(text)),
                    qsizetype(JSStringGetLength(text)));
        JSStringRelease(text);
        return out;
    }

private:
    void evaluate(const QString& script) {
        JSStringRef source = JSStringCreateWithCharacters(
            reinterpret_cast<const JSChar*>(script.utf16()), size_t(script.size()));
        JSValueRef exception = nullptr;
        JSEvaluateScript(context_, source, nullptr, nullptr, 1, &exception);
        JSStringRelease(source);
        if (exception)
            qFatal("the oracle's script did not evaluate");
    }

    JSGlobalContextRef context_ = nullptr;
};

// Uses the driver's own format: positions joined by commas, and an empty string when nothing
// matched, so an empty native result equals an empty engine half.
QString joined(const std::vector<qsizetype>& positions) {
    QStringList parts;
    for (const qsizetype p : positions)
        parts.append(QString::number(p));
    return parts.join(u',');
}

/// The native answer in the oracle's line format.
QString nativeLine(const QList<Record>& records, QStringView pattern) {
    // This mirrors the driver. Bookmarks are searched over name and url, and menu items over the
    // name alone, so records are appended with two fields and with one. A missing field becomes a
    // null pointer, and the pointers refer into records, which stays alive for the whole call.
    FuzzyRecordIndex both(2);
    FuzzyRecordIndex names(1);
    for (const Record& r : records) {
        const QString* name = r.name ? &*r.name : nullptr;
        both.append({name, r.url ? &*r.url : nullptr});
        names.append({name});
    }
    // The two results are joined with ";" in the same order as the driver's line, bookmarks first.
    return joined(FuzzyRecordSearch(FuzzySearchOptions::bookmarks()).search(both, pattern)) + u';' +
           joined(FuzzyRecordSearch(FuzzySearchOptions::menuItems()).search(names, pattern));
}

/// Makes the generated cases, class by class.
class Generator final {
public:
    explicit Generator(std::uint64_t seed)
        : random_(seed) {}

    // The class is the index modulo ten, so list n always has the same class, and "words" takes
    // two slots in ten. All draws come from one generator in a fixed order, so a failing list is
    // replayed only by generating every list before it from the same seed.
    Case next(int index) {
        static constexpr const char* kinds[] = {"words", "long",   "unicode",  "units", "blank",
                                                "ties",  "tokens", "distance", "exact", "words"};
        const char* kind = kinds[index % std::size(kinds)];
        const QString k = QLatin1String(kind);
        Case c{kind, {}, {}};
        // Counts run from 0 to 12, so empty lists occur. For "ties", up to count copies are then
        // inserted at random positions, each taken from the first count slots, which may by then
        // already hold copies.
        const int count = between(0, 12);
        for (int i = 0; i < count; ++i)
            c.records.append(record(k));
        // Ties: copies of earlier records, so equal scores meet.
        if (k == QLatin1String("ties"))
            for (int i = 0; i < count && !c.records.isEmpty(); ++i)
                c.records.insert(between(0, int(c.records.size())),
                                 c.records[between(0, count - 1)]);
        // Patterns are drawn after the records, so they can be cut from the records' own text.
        for (int p = 0; p < kPatternsPerList; ++p)
            c.patterns.append(pattern(k, c.records));
        return c;
    }

private:
    // Both bounds are inclusive. The mapping from engine output to values is left to the standard
    // library, so replaying by seed holds on the same library.
    int between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }
    // This is true for percent of the 100 equally likely draws: chance(30) holds when the draw is
    // from 0 to 29.
    bool chance(int percent) { return between(0, 99) < percent; }
    template <typename T, size_t N> const T& pick(const T (&items)[N]) {
        return items[size_t(between(0, int(N) - 1))];
    }

    // Mixed case and one-letter words make case folding and very short patterns common.
    QString word() {
        static const char* const words[] = {
            "github",  "Git",    "hub",  "docs",   "Release", "notes",  "issue",  "tracker",
            "Rust",    "mail",   "news", "Qt",     "python",  "SQLite", "debian", "wiki",
            "Search",  "Google", "map",  "travel", "Invoice", "report", "design", "pull",
            "request", "a",      "I",    "x",      "tab",     "Menu",   "Copy",   "Paste"};
        return QString::fromLatin1(pick(words));
    }
    QString words(int count) {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out.append(word());
        return out.join(u' ');
    }
    QString url() {
        static const char* const hosts[] = {"github.com",      "news.ycombinator.com",
                                            "doc.qt.io",       "en.wikipedia.org",
                                            "mail.google.com", "example.org"};
        return QStringLiteral("https://%1/%2/%3?q=%4")
            .arg(QLatin1String(pick(hosts)), word().toLower(), QString::number(between(0, 999)),
                 word());
    }
    /// Characters whose case mapping is unusual: final and medial sigma,
    /// dotted and dotless i, sharp s, title-case digraphs, letters outside
    /// the BMP (Deseret, Osage, Adlam), Cherokee, Georgian, combining marks,
    /// emoji, full-width letters, Roman numerals and circled letters.
    QString unusual() {
        static const char16_t* const pieces[] = {
            u"Σ", u"σ",      u"ς",      u"ΑΣ",   u"Ὀδυσσεύς", u"İ",           u"I",   u"ı",  u"i̇",
            u"ẞ", u"ß",      u"ǅ",      u"ǈ",    u"Ⴀ",        u"ᏸ",         u"Ꭰ",   u"Ω",  u"K",
            u"Å", u"\u0307", u"\u0345", u"ﬁ",    u"Ａ",       u"Ⅻ",           u"Ⓐ",   u"Ǆ",  u"Ÿ",
            u"𐐀", u"𐐨",      u"𐒰",   u"𞤀", u"😀",        u"👩‍💻", u"é",   u"É",  u"Я",
            u"Ա", u"ԱՐ",     u" ",      u"-",    u".",        u"Straße",      u"ΣΑΣ", u"Σ.", u"Ά"};
        return QString::fromUtf16(pick(pieces));
    }
    // Each of 1 to 8 parts is an unusual piece half of the time, otherwise a word with chance 35
    // in 100 or a single space with chance 15 in 100.
    QString unicodeText() {
        QString out;
        const int parts = between(1, 8);
        for (int i = 0; i < parts; ++i)
            out += chance(50) ? unusual() : (chance(70) ? word() : QStringLiteral(" "));
        return out;
    }
    /// Code units from the whole range, unpaired surrogates included, and
    /// some well-formed pairs.
    QString units(int length) {
        QString out;
        for (int i = 0; i < length; ++i) {
            const int roll = between(0, 9);
            if (roll < 4)
                out += QChar(char16_t(between(0x20, 0x7E)));
            else if (roll < 8)
                out += QChar(char16_t(between(0, 0xFFFF)));
            else
                out += QString::fromUcs4(
                    std::array<char32_t, 1>{char32_t(between(0x10000, 0x10FFFF))}.data(), 1);
        }
        return out;
    }
    // The result has from 0 to 4 pieces, so it may be the empty string.
    QString blank() {
        // What trim() removes, and look-alikes it keeps (U+0085, U+180E,
        // U+200B).
        static const char16_t* const spaces[] = {
            u" ",      u"\t",     u"\n",     u"\r",     u"\u000B", u"\u000C", u"\u00A0",
            u"\u1680", u"\u2000", u"\u200A", u"\u2028", u"\u2029", u"\u202F", u"\u205F",
            u"\u3000", u"\uFEFF", u"\u0085", u"\u180E", u"\u200B"};
        QString out;
        const int length = between(0, 4);
        for (int i = 0; i < length; ++i)
            out += QString::fromUtf16(pick(spaces));
        return out;
    }
    // Puts runs of 0 to 3 spaces before each word and 0 to 2 after the last one, so tokens meet
    // repeated and edge spaces.
    QString spaced() {
        QString out;
        const int parts = between(1, 9);
        for (int i = 0; i < parts; ++i)
            out += QString(between(0, 3), u' ') + word();
        return out + QString(between(0, 2), u' ');
    }

    // A field is missing 30 times in 100 for "blank" lists and 3 times in 100 otherwise. A present
    // "blank" field is a blank run 60% of the time, a word padded with blanks 20%, and an empty
    // string 20%.
    std::optional<QString> field(const QString& kind, bool isName) {
        if (chance(kind == QLatin1String("blank") ? 30 : 3))
            return std::nullopt;
        if (kind == QLatin1String("blank"))
            return chance(60) ? blank() : (chance(50) ? blank() + word() + blank() : QString());
        if (kind == QLatin1String("long"))
            return chance(50) ? words(between(5, 40)) : url() + url() + url();
        if (kind == QLatin1String("unicode"))
            return unicodeText();
        if (kind == QLatin1String("units"))
            return units(between(0, 40));
        if (kind == QLatin1String("tokens"))
            return spaced();
        if (kind == QLatin1String("distance")) {
            // The pattern's material placed at any depth in a long text.
            return QString(between(0, 400), QChar(u'z')) + word() + QString(between(0, 40), u'y');
        }
        // Every other class gives names of 1 to 4 words and a single URL.
        return isName ? words(between(1, 4)) : url();
    }
    Record record(const QString& kind) { return {field(kind, true), field(kind, false)}; }

    /// A piece of a record's text: what users type.
    QString fromRecord(const QList<Record>& records, int maxLength) {
        if (records.isEmpty())
            return word();
        const Record& r = records[between(0, int(records.size()) - 1)];
        const std::optional<QString>& text = chance(50) ? r.name : r.url;
        if (!text || text->isEmpty())
            return word();
        const int start = between(0, int(text->size()) - 1);
        return text->mid(start, between(1, maxLength));
    }
    // Makes one edit at a random position: a substitution, a deletion or an insertion of a letter
    // from a to z. Empty text comes back unchanged, and deleting from a one-unit text leaves it
    // empty.
    QString typo(QString text) {
        if (text.isEmpty())
            return text;
        const int at = between(0, int(text.size()) - 1);
        switch (between(0, 2)) {
        case 0:
            text[at] = QChar(char16_t(between(u'a', u'z')));
            break;
        case 1:
            text.remove(at, 1);
            break;
        default:
            text.insert(at, QChar(char16_t(between(u'a', u'z'))));
        }
        return text;
    }

    // For "blank", the pattern is a blank run half the time, the empty string a quarter, and
    // otherwise blanks followed by the first two letters of a word.
    QString pattern(const QString& kind, const QList<Record>& records) {
        if (kind == QLatin1String("blank"))
            return chance(50) ? blank() : (chance(50) ? QString() : blank() + word().left(2));
        if (kind == QLatin1String("long")) {
            // Slices are appended with a space until the text has at least 33 units. Each pass
            // adds at least two units, so the loop ends.
            QString text = fromRecord(records, 200);
            while (text.size() < 33)
                text += u' ' + fromRecord(records, 60);
            return chance(50) ? typo(typo(text)) : text;
        }
        if (kind == QLatin1String("unicode")) {
            QString text = chance(50) ? fromRecord(records, 12) : unicodeText();
            // Upper-casing a third of the time checks that case is folded the same way on both
            // sides.
            return chance(30) ? text.toUpper() : text;
        }
        if (kind == QLatin1String("units"))
            return chance(50) ? fromRecord(records, 10) : units(between(1, 40));
        // When a record with a name is drawn, 70% of the time the whole name is used, half of
        // those upper-cased. Otherwise the pattern is a word.
        if (kind == QLatin1String("exact")) {
            // A whole field, in another case or not.
            if (!records.isEmpty()) {
                const Record& r = records[between(0, int(records.size()) - 1)];
                if (r.name && chance(70))
                    return chance(50) ? r.name->toUpper() : *r.name;
            }
            return word();
        }
        // The remaining classes pick one of six equally likely shapes.
        switch (between(0, 5)) {
        case 0:
            return fromRecord(records, 8);
        case 1:
            return typo(fromRecord(records, 10));
        case 2:
            return word();
        case 3:
            return words(between(1, 3));
        case 4:
            return units(between(1, 6));
        default:
            return word().toUpper() + u' ' + fromRecord(records, 5);
        }
    }

    // The generator is seeded once and shared by every draw, so changing the order or number of
    // draws changes every later case.
    std::mt19937_64 random_;
};

// Each record carries its list index as i, which the driver echoes back as its positions, and keys
// for missing fields are left out. For example, a name "Qt" with no URL gives {"i":0,"name":"Qt"}.
QString batchJson(const QList<Case>& cases) {
    QString out = QStringLiteral("[");
    for (qsizetype n = 0; n < cases.size(); ++n) {
        if (n)
            out += u',';
        out += QStringLiteral("{\"records\":[");
        const QList<Record>& records = cases[n].records;
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (i)
                out += u',';
            out += QStringLiteral("{\"i\":%1").arg(i);
            if (records[i].name) {
                out += QStringLiteral(",\"name\":");
                appendJsonString(out, *records[i].name);
            }
            if (records[i].url) {
                out += QStringLiteral(",\"url\":");
                appendJsonString(out, *records[i].url);
            }
            out += u'}';
        }
        out += QStringLiteral("],\"patterns\":[");
        for (qsizetype p = 0; p < cases[n].patterns.size(); ++p) {
            if (p)
                out += u',';
            appendJsonString(out, cases[n].patterns[p]);
        }
        out += QStringLiteral("]}");
    }
    return out + u']';
}

// Walks the tree depth first, parents before children. Nodes with a URL become bookmarks titled by
// their node title, and nodes without one add only their children.
QList<BookmarkCommand> flattened(const QList<fixtures::BookmarkNode>& nodes) {
    QList<BookmarkCommand> out;
    for (const fixtures::BookmarkNode& node : nodes) {
        if (node.url)
            out.append({node.title, *node.url});
        out += flattened(node.children);
    }
    return out;
}

QList<BookmarkCommand> benchBookmarks(int count) {
    static const char* const sites[] = {"github.com", "news.ycombinator.com", "doc.qt.io",
                                        "crates.io",  "en.wikipedia.org",     "gitlab.com"};
    static const char* const words[] = {"Release notes", "Issue tracker", "Reference",
                                        "Pull request",  "Dashboard",     "Meeting notes"};
    QList<BookmarkCommand> out;
    for (int i = 0; i < count; ++i)
        out.append({QStringLiteral("%1 %2").arg(QLatin1String(words[(i / 7) % 6])).arg(i),
                    QStringLiteral("https://%1/page/%2?ref=bookmark")
                        .arg(QLatin1String(sites[i % 6]))
                        .arg(i)});
    return out;
}

// The identifier "menu-<index>" is unique per row, so results are compared by row even when names
// repeat.
Command menuRow(const QString& name, int index) {
    Command command;
    command.name = name;
    command.description = QStringLiteral("Menu > ") + name;
    command.identifier = QStringLiteral("menu-%1").arg(index);
    command.type = CommandType::MenuItem;
    return command;
}

} // namespace

// Test functions run after initTestCase and share one engine context and one bundled search.
class FuzzyRecordSearchTest : public QObject {
    Q_OBJECT

    platform::testing::TestEnvironment environment_;
    // Both members are created once in initTestCase and kept for all test functions.
    std::unique_ptr<Oracle> oracle_;
    std::unique_ptr<Search> search_;

private slots:
    void initTestCase() {
        oracle_ = std::make_unique<Oracle>();
        search_ = Search::bundled();
    }

    /// Every code point, and every unpaired surrogate, lower-cased alone.
    void lowerCasesEveryCodePointAsTheEngine() {
        // There is one engine call per plane: first takes 17 values from 0 to 0x100000. The next
        // step reaches 0x110000 and stops the loop, which fits in char32_t without wrapping.
        for (char32_t first = 0; first <= 0x10FFFF; first += 0x10000) {
            const char32_t last = first + 0xFFFF;
            const QString expected = oracle_->call(
                "lowerCaseRange", {QString::number(uint(first)), QString::number(uint(last))});
            qsizetype at = 0;
            for (char32_t c = first; c <= last; ++c) {
                QString text;
                // Values below 0x10000 are built as single units, so 0xD800 to 0xDFFF are tested
                // as lone surrogates. Higher values are built as surrogate pairs.
                if (c >= 0x10000)
                    text = QString::fromUcs4(&c, 1);
                else
                    text = QString(QChar(char16_t(c)));
                // Each entry is one length unit followed by that many units. For example, U+0130
                // lowers to "i" plus U+0307, so its length unit is 2, and the cursor moves on by
                // 3.
                const qsizetype length = expected[at].unicode();
                const QStringView engine = QStringView(expected).mid(at + 1, length);
                at += 1 + length;
                if (scriptLowerCase(text) != engine)
                    QFAIL(
                        qPrintable(QStringLiteral("U+%1: engine %2, native %3")
                                       .arg(uint(c), 4, 16, QChar(u'0'))
                                       .arg(printable(engine), printable(scriptLowerCase(text)))));
            }
        }
    }

    /// Texts where the mapping depends on the neighbours (sigma at the end of
    /// a word, after or before marks and punctuation).
    void lowerCasesInContextAsTheEngine() {
        const QStringList texts{QString::fromUtf16(u"ΑΣ"),
                                QString::fromUtf16(u"ΑΣ Β"),
                                QString::fromUtf16(u"Σ"),
                                QString::fromUtf16(u"ΑΣΑ"),
                                QString::fromUtf16(u"Α\u0301Σ"),
                                QString::fromUtf16(u"ΑΣ\u0301"),
                                QString::fromUtf16(u"ΑΣ."),
                                QString::fromUtf16(u"'ΑΣ'"),
                                QString::fromUtf16(u"Α.Σ"),
                                QString::fromUtf16(u"ΑΣ\u00AD"),
                                QString::fromUtf16(u"𐐀Σ"),
                                QString::fromUtf16(u"ΑΣ𐐀"),
                                QString::fromUtf16(u"İSTANBUL"),
                                QString::fromUtf16(u"ΌΣΟΣ ΣΟΦΌΣ"),
                                QString::fromUtf16(u"A\u0130\u0307")};
        // Here the comma goes before every element but the first, which is known once the string
        // holds more than the opening bracket.
        QString json = QStringLiteral("[");
        for (const QString& text : texts) {
            if (json.size() > 1)
                json += u',';
            appendJsonString(json, text);
        }
        json += u']';
        const QString engine = oracle_->call("lowerCaseEach", {json});
        QString native = QStringLiteral("[");
        for (const QString& text : texts) {
            if (native.size() > 1)
                native += u',';
            // The native side is quoted without escaping. It matches JSON.stringify only while no
            // lowered text contains a quote, backslash, control character or lone surrogate.
            native += u'"' + scriptLowerCase(text) + u'"';
        }
        native += u']';
        QCOMPARE(native, engine);
    }

    void blankAsTheEngine() {
        const QString engine = oracle_->call("blankUnits", {});
        // There is one flag per BMP unit, indexed by the unit's value.
        QCOMPARE(engine.size(), 0x10000);
        for (int u = 0; u <= 0xFFFF; ++u) {
            const QChar c{char16_t(u)};
            // Each unit is tested alone, surrogates included, against trim() removing it.
            if (isScriptBlank(QStringView(&c, 1)) != (engine[u] == u'1'))
                QFAIL(qPrintable(QStringLiteral("U+%1").arg(u, 4, 16, QChar(u'0'))));
        }
        // The empty string counts as blank, while text with a letter between spaces does not.
        QVERIFY(isScriptBlank(u""));
        QVERIFY(!isScriptBlank(u" a "));
    }

    /// The generated cases: the classes are in `Generator::next`.
    void generatedCasesMatchTheLibrary() {
        // The fixed seed gives the same cases on every run, and batches of 250 lists make 40
        // engine calls.
        Generator generator(kSeed);
        int compared = 0;
        for (int first = 0; first < kLists; first += kListsPerBatch) {
            QList<Case> cases;
            for (int i = first; i < std::min(kLists, first + kListsPerBatch); ++i)
                cases.append(generator.next(i));
            const QStringList engine =
                oracle_->call("searchBatch", {batchJson(cases)}).split(u'\n');
            int line = 0;
            for (qsizetype n = 0; n < cases.size(); ++n) {
                // Line advances with every pattern across all cases of the batch, in the same
                // order as the driver's loops.
                for (int p = 0; p < cases[n].patterns.size(); ++p, ++line) {
                    const QString native = nativeLine(cases[n].records, cases[n].patterns[p]);
                    if (native != engine.value(line))
                        QFAIL(qPrintable(
                            QStringLiteral("list %1 (seed %2): library %3, native "
                                           "%4 (bookmarks;menu items)\n%5")
                                .arg(first + n)
                                .arg(kSeed)
                                .arg(engine.value(line), native, describe(cases[n], p))));
                    ++compared;
                }
            }
        }
        // This checks that every list gave all its patterns, so no case was skipped.
        QCOMPARE(compared, kLists * kPatternsPerList);
    }

    /// The fixtures' lists through the program's own record searches and the
    /// library's functions as the program used to call them.
    void fixtureListsMatchTheLibrary_data() {
        // The rows cover a nested fixture tree, a large generated list and a short hand-written
        // one.
        QTest::addColumn<QList<BookmarkCommand>>("bookmarks");
        QTest::newRow("demo bookmarks") << flattened(fixtures::demoBookmarkTree());
        QTest::newRow("10,000 bookmarks") << benchBookmarks(10000);
        QTest::newRow("sample bookmarks")
            << QList<BookmarkCommand>{{"GitHub", "https://github.com/"},
                                      {"Rust documentation", "https://doc.rust-lang.org/std/"},
                                      {"Hacker News", "https://news.ycombinator.com/"},
                                      {"Weather", "https://example.org/forecast?city=oslo"}};
    }

    void fixtureListsMatchTheLibrary() {
        QFETCH(QList<BookmarkCommand>, bookmarks);
        QList<TabCommand> tabs;
        QList<Command> menu;
        for (qsizetype i = 0; i < bookmarks.size(); ++i) {
            // Tabs and menu rows are built from the same rows, with i + 1 as the tab's first field
            // and i as the menu index.
            tabs.append({i + 1, bookmarks[i].name, bookmarks[i].url});
            menu.append(menuRow(bookmarks[i].name, int(i)));
        }
        // The patterns include the empty string, a single space, mixed case, numbers, a nonsense
        // string and a long pattern holding a whole title and URL.
        const QStringList patterns{
            "gith",     "github",
            "GITHUB",   "sqlite docs",
            "qt",       "news",
            "rfc 3986", "docs",
            "notes 12", "pull",
            "x",        "zzqqxxjj",
            "",         " ",
            "https",    "issue tracker 9999 https://gitlab.com/page/9999?ref=bookmark"};
        for (const QString& pattern : patterns) {
            QCOMPARE(fuzzySearchBookmarks(bookmarks, pattern),
                     search_->jsSearch(bookmarks, pattern));
            QCOMPARE(fuzzySearchTabs(tabs, pattern), search_->jsSearch(tabs, pattern));
            QStringList native;
            // Menu results are compared by identifier, which is unique per row, so order and
            // identity are checked together.
            for (const Command& row : fuzzySearchMenuItems(menu, pattern))
                native.append(row.identifier);
            QStringList library;
            for (const Command& row : search_->jsSearchMenuItems(menu, pattern))
                library.append(row.identifier);
            QCOMPARE(native, library);
        }
    }

    /// The kept prepared list is used only while the list is the same one: a
    /// changed copy of the same length, or another list, is prepared afresh.
    void keptListsFollowTheirChanges() {
        // preparedLists counts how many times a list was prepared. It stays at 1 while the same
        // list is searched again with other patterns.
        KeptLinkRecordSearch kept;
        QList<BookmarkCommand> list = benchBookmarks(3000);
        const QList<BookmarkCommand> expected = fuzzySearchBookmarks(list, u"gith");
        QCOMPARE(kept.searchBookmarks(list, u"gith"), expected);
        QCOMPARE(kept.searchBookmarks(list, u"notes 12"), fuzzySearchBookmarks(list, u"notes 12"));
        QCOMPARE(kept.preparedLists(), 1);

        list[0].name = QStringLiteral("GitHub home"); // the list detaches from the kept copy
        QCOMPARE(kept.searchBookmarks(list, u"gith"), fuzzySearchBookmarks(list, u"gith"));
        // The change must alter the result, so a search reusing the stale preparation would fail
        // here.
        QVERIFY(kept.searchBookmarks(list, u"gith") != expected);
        QCOMPARE(kept.preparedLists(), 2);

        // This list has the same kind of rows but a different length and content, 2,000 rows from
        // row 1,000 on. The empty list after it must give no results.
        const QList<BookmarkCommand> other = benchBookmarks(3000).mid(1000);
        QCOMPARE(kept.searchBookmarks(other, u"gith"), fuzzySearchBookmarks(other, u"gith"));
        QCOMPARE(kept.searchBookmarks({}, u"gith"), QList<BookmarkCommand>());

        QList<Command> menu;
        for (int i = 0; i < 5; ++i)
            menu.append(menuRow(QStringLiteral("Item %1").arg(i), i));
        QCOMPARE(kept.searchMenuItems(menu, u"item 3"), fuzzySearchMenuItems(menu, u"item 3"));
        // Renaming one row keeps the menu's length. The second search must follow the rename
        // rather than reuse the first preparation.
        menu[3].name = QStringLiteral("Other");
        QCOMPARE(kept.searchMenuItems(menu, u"item 3"), fuzzySearchMenuItems(menu, u"item 3"));
    }
};

// Runs the tests without a GUI application object. The engine context and the search need none.
QTEST_GUILESS_MAIN(FuzzyRecordSearchTest)
#include "tst_fuzzy_record_search.moc"
