/*
 * Tests for SymbolCatalogue, which reads per-category name lists from a bundle directory, loads a
 * keyword table with "basic" and "enhanced" maps from Keywords.json, and filters names by a folded
 * query. Most slots build catalogues over one temporary bundle that initTestCase fills first.
 * Slots that need other keyword files use their own temporary directory. Search results are
 * checked against literalFilter, a byte-wise reference of the defined search, and a seeded random
 * test runs both SearchableNames and SymbolCatalogue::filter against it. The last two slots use
 * the bundled catalogue and draw every listed name with SymbolImages.
 */
#include "Glyphwell/SymbolCatalogue.h"
#include "base/SymbolImages.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace glyphwell;
using Symbol::Category;

namespace {

// Creates or truncates the file at path. QVERIFY only returns from this helper, so a failed open
// is recorded but the calling test keeps running and fails on its own comparison.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Keyword texts for the search cases: a comma before "chat", a space before
// "bubble"; "chat" first without anything before it; a capitalised keyword.
const QByteArray kKeywords = R"({
  "basic": {
    "bubble.left": "message,chat bubble",
    "speech": "chat,talk",
    "sparkle": ",Star",
    "star.circle": ",shine",
    "both": ",glow"
  },
  "enhanced": {
    "enhanced.only": ",glow",
    "both": ",glow",
    "bubble.left": ",glow"
  }
})";

// The search as defined: UTF-8 bytes of the names and keyword texts.
QStringList literalFilter(const QString& query, const QStringList& names,
                          const Symbol::Keywords& keywords) {
    // The reference folds the query with the catalogue's own foldedQuery, so it differs from the
    // real search only in how matching is done. A query that folds to nothing, such as "   ",
    // returns every name in input order.
    const QString folded = SymbolCatalogue::foldedQuery(query);
    if (folded.isEmpty())
        return names;
    const QByteArray pattern = folded.toUtf8();
    // A keyword text matches only where the pattern follows a comma or a space, so a keyword at
    // the very start never matches. For example, "chat,talk" matches "talk" but not "chat". A name
    // with no entry in the map never matches.
    const auto holds = [&](const QHash<QString, QString>& map, const QString& name) {
        const auto text = map.constFind(name);
        return text != map.constEnd() &&
               (text->toUtf8().contains(',' + pattern) || text->toUtf8().contains(' ' + pattern));
    };
    // Each name goes into at most one group, the first that matches, so a name found by its own
    // text is not listed again for its keywords.
    QStringList byName, byBasic, byEnhanced;
    for (const QString& name : names) {
        if (name.toUtf8().contains(pattern))
            byName << name;
        else if (holds(keywords.basic, name))
            byBasic << name;
        else if (holds(keywords.enhanced, name))
            byEnhanced << name;
    }
    // Within each group the input order is kept. For "glow" over names(), no name contains it.
    // "both" has ",glow" in basic, and "bubble.left" and "enhanced.only" have it in enhanced,
    // which gives {both, bubble.left, enhanced.only}.
    return byName + byBasic + byEnhanced;
}

// Text from a small alphabet with the cases that differ between UTF-8 and
// UTF-16: accents, combining marks, a character outside the BMP, a lone
// surrogate, and the two keyword separators.
QString randomText(QRandomGenerator& random, int maxLength) {
    static const QStringList pieces = {"a",  "b", "c", "é",          "e\u0301",
                                       ",",  " ", ".", "\U0001F600", QString(QChar(0xD800)),
                                       "st", "ar"};
    QString text;
    // bounded(maxLength + 1) draws 0..maxLength pieces, so empty texts and empty queries occur.
    // Multi-character pieces can make the string longer than maxLength.
    const int length = random.bounded(maxLength + 1);
    for (int i = 0; i < length; ++i)
        text += pieces.at(random.bounded(int(pieces.size())));
    return text;
}

} // namespace

// bundle is a temporary directory that lives as long as the test object, so files written by one
// slot stay visible to every later slot.
class TestSymbolCatalogue : public QObject {
    Q_OBJECT

    QTemporaryDir bundle;

    // Each call builds a new catalogue, so it reads the files as they are at that moment. The
    // default OS 27.0 selects the "macOS27-" lists.
    SymbolCatalogue catalogue(const QVersionNumber& os = QVersionNumber(27, 0)) const {
        return SymbolCatalogue(bundle.path(), os);
    }

private slots:
    void initTestCase() {
        QVERIFY(bundle.isValid());
        // Written once before any slot runs. The filter and preload slots depend on its five basic
        // and three enhanced entries.
        writeFile(bundle.filePath("Keywords.json"), kKeywords);
    }

    void categoriesInSidebarOrder() {
        const auto& all = Symbol::allCategories();
        // Category::All comes first and Math last. Raw values round-trip exactly, and fromRawValue
        // rejects text that differs in case or spacing.
        QCOMPARE(all.size(), 28);
        QCOMPARE(all.front(), Category::All);
        QCOMPARE(all.back(), Category::Math);
        QCOMPARE(Symbol::rawValue(Category::ObjectsTools), QString("Objects & Tools"));
        QCOMPARE(Symbol::symbolName(Category::Indices), QString("a.circle"));
        for (Category category : all)
            QCOMPARE(Symbol::fromRawValue(Symbol::rawValue(category)), category);
        QCOMPARE(Symbol::fromRawValue("Objects & Tools"), Category::ObjectsTools);
        QVERIFY(!Symbol::fromRawValue("objects & tools"));
        QVERIFY(!Symbol::fromRawValue("ObjectsTools"));
        // No translation installed: the title is the raw value.
        QCOMPARE(Symbol::title(Category::CameraPhotos), QString("Camera & Photos"));
    }

    // The major version selects the list generation and the minor version is ignored. Any version
    // below 13, such as 12.0, falls back to "macOS13-".
    void listPrefixFollowsTheOSVersion_data() {
        QTest::addColumn<QVersionNumber>("os");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("27.1") << QVersionNumber(27, 1) << "macOS27-";
        QTest::newRow("26.4") << QVersionNumber(26, 4) << "macOS26-";
        QTest::newRow("15.0") << QVersionNumber(15, 0) << "macOS15-";
        QTest::newRow("14.7") << QVersionNumber(14, 7) << "macOS14-";
        QTest::newRow("13.6") << QVersionNumber(13, 6) << "macOS13-";
        QTest::newRow("12.0") << QVersionNumber(12, 0) << "macOS13-";
    }
    void listPrefixFollowsTheOSVersion() {
        QFETCH(QVersionNumber, os);
        QFETCH(QString, prefix);
        QCOMPARE(SymbolCatalogue::listPrefix(os), prefix);
    }

    void readsListFiles_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QStringList>("names");
        // Lines are split on '\n' only, empty lines are dropped, nothing is trimmed, and a UTF-16
        // file with a byte-order mark is decoded.
        QTest::newRow("empty lines dropped, final newline adds nothing")
            << QByteArray("a\n\nb\n") << QStringList{"a", "b"};
        QTest::newRow("carriage returns stay in the names")
            << QByteArray("a\r\nb\r\n") << QStringList{"a\r", "b\r"};
        QTest::newRow("spaces are not trimmed") << QByteArray(" a \nb") << QStringList{" a ", "b"};
        QTest::newRow("UTF-16 with a byte-order mark")
            << QByteArray(
                   QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)
                       .encode(QStringLiteral("étoile\nb\n")))
            << QStringList{"étoile", "b"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }
    void readsListFiles() {
        QFETCH(QByteArray, contents);
        QFETCH(QStringList, names);
        // Every data row overwrites the same file in the shared bundle before reading it, so no
        // row sees another row's contents.
        writeFile(bundle.filePath("macOS27-Objects & Tools.txt"), contents);
        QCOMPARE(catalogue().symbolNames(Category::ObjectsTools), names);
    }

    void readsTheListsOfTheOSGeneration() {
        // With both files present, 26.2 reads the macOS26 list and 12.7 falls back to the macOS13
        // list. 15.0 finds no macOS15-Maps.txt.
        writeFile(bundle.filePath("macOS26-Maps.txt"), "map.26\n");
        writeFile(bundle.filePath("macOS13-Maps.txt"), "map.13\n");
        QCOMPARE(catalogue(QVersionNumber(26, 2)).symbolNames(Category::Maps),
                 QStringList{"map.26"});
        QCOMPARE(catalogue(QVersionNumber(12, 7)).symbolNames(Category::Maps),
                 QStringList{"map.13"});
        // No list for this generation and category: an empty grid, no fault.
        QVERIFY(catalogue(QVersionNumber(15, 0)).symbolNames(Category::Maps).isEmpty());
        // A catalogue over a directory that does not exist, with the default OS version, lists
        // nothing rather than failing.
        QVERIFY(SymbolCatalogue(bundle.filePath("nowhere")).symbolNames(Category::All).isEmpty());
    }

    // Every structural fault empties both maps, even when one member alone would have been valid:
    // a missing member, a text that is not a string, text that is not JSON, or a root that is not
    // an object.
    void keywordFileFaultsLeaveBothMapsEmpty_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("no enhanced member") << QByteArray(R"({"basic": {"a": ",x"}})");
        QTest::newRow("no basic member") << QByteArray(R"({"enhanced": {"a": ",x"}})");
        QTest::newRow("a text that is a number")
            << QByteArray(R"({"basic": {"a": 1}, "enhanced": {}})");
        QTest::newRow("not JSON") << QByteArray("basic: a");
        QTest::newRow("an array") << QByteArray("[]");
    }
    void keywordFileFaultsLeaveBothMapsEmpty() {
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        writeFile(dir.filePath("Keywords.json"), contents);
        const SymbolCatalogue faulty(dir.path());
        QVERIFY(faulty.keywords().basic.isEmpty());
        QVERIFY(faulty.keywords().enhanced.isEmpty());
        // The search still finds names.
        QCOMPARE(faulty.filter("a", {"a", "b"}), QStringList{"a"});
    }

    void missingKeywordFileMatchesNamesOnly() {
        QTemporaryDir dir;
        const SymbolCatalogue bare(dir.path());
        // Without Keywords.json, "bubble.left" is not found through its "chat" keyword, and only
        // the name that contains "chat" is returned.
        QCOMPARE(bare.filter("chat", {"bubble.left", "chat.x"}), QStringList{"chat.x"});
    }

    void filter_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("empty query") << "" << names();
        QTest::newRow("spaces only") << "   " << names();
        QTest::newRow("name match") << "star" << QStringList{"star.circle"};
        // Trimming and lower-casing turn " \tStar  " into "star", which only "star.circle"
        // contains as a name.
        QTest::newRow("trimmed and folded") << " \tStar  " << QStringList{"star.circle"};
        // "speech" starts its text with "chat": nothing stands before it.
        QTest::newRow("keyword after a comma, not at the start")
            << "chat" << QStringList{"chat.x", "bubble.left"};
        // Found through "chat bubble", where a space rather than a comma stands before the
        // keyword.
        QTest::newRow("keyword after a space") << "bubble" << QStringList{"bubble.left"};
        QTest::newRow("keyword after the first") << "talk" << QStringList{"speech"};
        // The query folds to "star", but sparkle's ",Star" keeps its capital S and the bytes
        // differ, so only the name match remains.
        QTest::newRow("capitalised keyword is not found") << "STAR" << QStringList{"star.circle"};
        QTest::newRow("groups: names, basic, enhanced")
            << "glow" << QStringList{"both", "bubble.left", "enhanced.only"};
        // Found only through its basic keyword ",shine", and it appears once in the result.
        QTest::newRow("a name with matching keywords is listed once")
            << "shine" << QStringList{"star.circle"};
        // foldedQuery keeps the newline, and no name or keyword text contains "star\n".
        QTest::newRow("line breaks are not trimmed") << "star\n" << QStringList{};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void filter() {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        const QStringList input = names();
        QCOMPARE(catalogue().filter(query, input), found);
        // Comparing against a freshly built names() shows that filter did not reorder or change
        // the caller's list.
        QCOMPARE(input, names()); // the input list is left alone
    }

    void foldsTheQuery_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("folded");
        // Folding strips accents and diaeresis, lower-cases, and trims spaces, tabs and no-break
        // spaces at the ends. It keeps inner spaces and a newline, and leaves Hangul syllables
        // composed.
        QTest::newRow("accents") << QString("Étoile") << QString("etoile");
        QTest::newRow("diaeresis") << QString("Ä") << QString("a");
        QTest::newRow("tabs and spaces") << QString("\t a b \t") << QString("a b");
        QTest::newRow("no-break space") << QString("\u00A0x\u00A0") << QString("x");
        QTest::newRow("newline kept") << QString("\nx") << QString("\nx");
        QTest::newRow("Hangul stays composed") << QString("한") << QString("한");
    }
    void foldsTheQuery() {
        QFETCH(QString, query);
        QFETCH(QString, folded);
        QCOMPARE(SymbolCatalogue::foldedQuery(query), folded);
    }

    // Both search paths give exactly the defined byte-wise search, on
    // generated names, keyword texts and queries.
    void searchPathsMatchTheLiteralSearch() {
        // The fixed seed gives the same names, texts and queries on every run, so a failing query
        // can be reproduced.
        QRandomGenerator random(20261212);
        QStringList names;
        Symbol::Keywords keywords;
        QJsonObject basic, enhanced;
        for (int i = 0; i < 400; ++i) {
            // Appending the index keeps every name unique, even when the random prefix repeats or
            // is empty.
            const QString name = randomText(random, 6) + QString::number(i);
            names << name;
            // About two thirds of the names get a basic text and half get an enhanced one, so
            // names with neither, one or both kinds of text all occur.
            if (random.bounded(3) != 0)
                keywords.basic.insert(name, randomText(random, 12));
            if (random.bounded(2) != 0)
                keywords.enhanced.insert(name, randomText(random, 12));
        }
        for (auto it = keywords.basic.begin(); it != keywords.basic.end(); ++it)
            basic.insert(it.key(), *it);
        for (auto it = keywords.enhanced.begin(); it != keywords.enhanced.end(); ++it)
            enhanced.insert(it.key(), *it);
        QTemporaryDir dir;
        // The keywords pass through a real JSON file. Expectations for the loaded paths use
        // generated.keywords(), so whatever the loader makes of unusual texts is compared like for
        // like.
        writeFile(dir.filePath("Keywords.json"),
                  QJsonDocument(QJsonObject{{"basic", basic}, {"enhanced", enhanced}}).toJson());
        const SymbolCatalogue generated(dir.path());
        const SearchableNames searchable(names, keywords);
        const SearchableNames searchableLoaded = generated.searchable(names);
        int nonEmpty = 0;
        for (int i = 0; i < 300; ++i) {
            const QString query = randomText(random, 3);
            const QStringList expected = literalFilter(query, names, keywords);
            // Counts queries whose result is neither empty nor every name. The final check needs
            // more than 50 of these, so partial matches were really tested.
            nonEmpty += !expected.isEmpty() && expected.size() < names.size();
            QCOMPARE(searchable.filter(query), expected);
            const QStringList expectedLoaded = literalFilter(query, names, generated.keywords());
            QCOMPARE(generated.filter(query, names), expectedLoaded);
            QCOMPARE(searchableLoaded.filter(query), expectedLoaded);
        }
        QVERIFY(nonEmpty > 50); // the queries found something, not only nothing or all
    }

    // A search right after the background load started waits for it.
    void searchWaitsForThePreload() {
        const SymbolCatalogue fresh(bundle.path());
        // The filter runs right after preloadKeywords, and the basic size of 5 equals the five
        // entries in kKeywords.
        fresh.preloadKeywords();
        QCOMPARE(fresh.filter("bubble", {"bubble.left", "speech"}), QStringList{"bubble.left"});
        QCOMPARE(fresh.keywords().basic.size(), 5);
        // Waits for any tasks in the global thread pool to finish before the test ends.
        QThreadPool::globalInstance()->waitForDone();
    }

    // The bundled catalogue: every category lists symbols, "All" holds the
    // program's defaults, and the keyword table is present.
    void bundledCatalogue() {
        // A default-constructed catalogue reads the bundled lists. QVERIFY2 reports which category
        // came back empty.
        const SymbolCatalogue bundled;
        for (Category category : Symbol::allCategories())
            QVERIFY2(!bundled.symbolNames(category).isEmpty(),
                     qPrintable(Symbol::rawValue(category)));
        const QStringList all = bundled.symbolNames(Category::All);
        QVERIFY(all.contains("command.circle.fill"));
        QVERIFY(all.contains("applescript.fill"));
        // The set is the same size as the list only if "All" names no symbol twice.
        QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), all.size());
        QVERIFY(!bundled.keywords().basic.isEmpty());
        QVERIFY(!bundled.keywords().enhanced.isEmpty());
        QVERIFY(bundled.filter("heart", all).contains("heart"));
    }

    // Every name of every list draws an image with some ink in it.
    void everyListedNameDraws() {
        const SymbolCatalogue bundled;
        const corvane::SymbolImages images;
        // drawn skips names that appear in more than one category, so each name is rendered once.
        // Its final size must pass 1000 distinct names.
        QSet<QString> drawn;
        for (Category category : Symbol::allCategories()) {
            for (const QString& name : bundled.symbolNames(category)) {
                if (drawn.contains(name))
                    continue;
                const QImage image = images.image(name, Qt::black, {16});
                QVERIFY2(!image.isNull(), qPrintable(Symbol::rawValue(category) + ": " + name));
                bool ink = false;
                for (int y = 0; y < image.height() && !ink; ++y)
                    for (int x = 0; x < image.width() && !ink; ++x)
                        ink = qAlpha(image.pixel(x, y)) > 0;
                QVERIFY2(ink, qPrintable(name));
                drawn.insert(name);
            }
        }
        QVERIFY(drawn.size() > 1000);
    }

private:
    // The order here sets the order inside each result group of filter().
    static QStringList names() {
        return {"star.circle", "chat.x", "bubble.left",  "speech",
                "sparkle",     "both",   "enhanced.only"};
    }
};

QTEST_MAIN(TestSymbolCatalogue)
#include "tst_symbol_catalogue.moc"
