// The three bookmark file formats, decoded from bytes made by the fixture
// builders: what each lists from a good file, and how far each kind of damage
// reaches (the whole file for Chromium and Safari, one item for Orion).

#include "browser/ChromiumBookmarks.h"
#include "browser/OrionBookmarks.h"
#include "browser/SafariBookmarks.h"
#include "fixtures/BookmarkFileBuilders.h"

#include <QSet>
#include <QTest>
#include <functional>

using namespace corvane;
using namespace corvane::fixtures;
using Json = nlohmann::ordered_json;

using JsonDamage = std::function<void(Json&)>;
using PlistDamage = std::function<void(QVariantMap&)>;
// Registering both damage function types lets QTest rows carry them in a column and lets QFETCH
// hand each row's function back to the test slot.
Q_DECLARE_METATYPE(JsonDamage)
Q_DECLARE_METATYPE(PlistDamage)

namespace {

using B = BookmarkNode;

// A failed decode gives an empty list here, so through this helper a broken file looks like an
// empty one; the damage tests call decode directly to see the failure and its message.
QList<BookmarkCommand> chromium(const QByteArray& bytes) {
    const auto file = BookmarksFile::decode(bytes);
    return file ? chromiumBookmarkCommands(*file) : QList<BookmarkCommand>{};
}

// ordered_json keeps keys in insertion order and dump() writes compact UTF-8 text, so the bytes
// follow the order in which the fixtures built the object.
QByteArray bytesOf(const Json& json) {
    return QByteArray::fromStdString(json.dump());
}

// Decoding and flattening are separate steps: the flatten call appends into the list it is given,
// and a failed decode skips it, leaving the list empty.
QList<BookmarkCommand> safari(const QByteArray& bytes) {
    QList<BookmarkCommand> list;
    if (const auto root = BookmarksPlistBookmark::decode(bytes))
        flattenSafariBookmarks(list, *root);
    return list;
}

// Builds the expected list in the order written; QCOMPARE on two QLists checks order as well as
// each name and URL, so the tests also pin down the listing order.
QList<BookmarkCommand> commands(std::initializer_list<std::pair<const char*, const char*>> rows) {
    QList<BookmarkCommand> list;
    for (const auto& [name, url] : rows)
        list.append(BookmarkCommand{QString::fromUtf8(name), QString::fromUtf8(url)});
    return list;
}

/// The bar: folder A {A1}, folder B {B1}, C. Other: O. Synced: S.
Json goodChromium() {
    // Per the comment above, the three arguments are the bar, the other root and the synced root;
    // this file lists as A1, B1, C, O, S, and the folders themselves are never listed.
    return chromiumBookmarksJson({B::folder("A", {B::bookmark("A1", "https://a.example/1")}),
                                  B::folder("B", {B::bookmark("B1", "https://b.example/1")}),
                                  B::bookmark("C", "https://c.example/")},
                                 {B::bookmark("O", "https://o.example/")},
                                 {B::bookmark("S", "https://s.example/")});
}

/// Folder "Reading" nested three deep, a sibling after it, a script URL.
QVariantMap goodSafari() {
    // The first list holds the folder chain and a script bookmark, the second and third one
    // bookmark each; flattening gives Deep, After L2, Script, Menu, Later, so the deepest leaf
    // comes before its later sibling.
    return safariBookmarksPlist(
        {B::folder(
             "L1",
             {B::folder("L2", {B::folder("L3", {B::bookmark("Deep", "https://deep.example/")})}),
              B::bookmark("After L2", "https://after.example/")}),
         B::bookmark("Script", "javascript:alert(1)")},
        {B::bookmark("Menu", "https://menu.example/")},
        {B::bookmark("Later", "https://later.example/")});
}

// Returns a reference into root itself: non-const data() hands out the QVariant's own storage, so
// writes through the result change root, not a copy. The caller must pass a node whose Children
// holds a QVariantList with a QVariantMap at index.
QVariantMap& childAt(QVariantMap& node, int index) {
    auto* children = static_cast<QVariantList*>(node[QStringLiteral("Children")].data());
    return *static_cast<QVariantMap*>((*children)[index].data());
}

} // namespace

// Each private slot runs as one test, and a slot ending in _data supplies rows for the slot of the
// same name, which then runs once per row.
class BookmarkFilesTest : public QObject {
    Q_OBJECT
private slots:
    // ---- Chromium -----------------------------------------------------------

    void chromiumListsDepthFirstBarThenOtherThenSynced() {
        // Depth first: the bookmarks of A and B take the place of their folders, then C, then the
        // other root, then the synced root.
        QCOMPARE(chromium(bytesOf(goodChromium())), commands({{"A1", "https://a.example/1"},
                                                              {"B1", "https://b.example/1"},
                                                              {"C", "https://c.example/"},
                                                              {"O", "https://o.example/"},
                                                              {"S", "https://s.example/"}}));
    }

    // Trace of the expected list: both lowercase javascript URLs are dropped, even "javascriptish"
    // with no colon, while "Javascript:void(0)" is kept, so the prefix check is case-sensitive. A
    // folder's own url is ignored but its child is listed; a url entry's children are ignored but
    // the entry is listed. A missing or null url drops the entry without failing the file. The
    // duplicate is listed twice.
    void chromiumEntryRules() {
        // Starts from a valid file whose bar is then replaced, so every rule below is checked with
        // the required roots in place.
        Json json = chromiumBookmarksJson({});
        // bar is a reference into json, so the assignment below replaces the bar's children inside
        // json itself.
        Json& bar = json["roots"]["bookmark_bar"]["children"];
        auto entry = [](const char* type, const char* name, const char* url) {
            return Json{{"type", type}, {"name", name}, {"url", url}};
        };
        Json folderWithUrl = entry("folder", "folder with url", "https://folder.example/");
        folderWithUrl["children"] = {entry("url", "inside", "https://inside.example/")};
        Json entryWithChildren = entry("url", "entry with children", "https://entry.example/");
        entryWithChildren["children"] = {entry("url", "hidden", "https://hidden.example/")};
        Json noUrl = {{"type", "url"}, {"name", "no url"}};
        Json nullUrl = {
            {"type", "url"}, {"name", "null url"}, {"url", nullptr}, {"children", nullptr}};
        // This type differs from "folder" only in case and carries an extra member; the expected
        // empty pair shows it read as an entry with the extra member ignored.
        Json otherType = entry("Folder", "", "");
        otherType["extra"] = {{"anything", {1, 2}}};
        bar = Json::array({entry("url", "script", "javascript:void(0)"),
                           entry("url", "bare word", "javascriptish"),
                           entry("url", "Upper", "Javascript:void(0)"), folderWithUrl,
                           entryWithChildren, noUrl, nullUrl, otherType,
                           entry("url", "dup", "https://dup.example/"),
                           entry("url", "dup", "https://dup.example/")});
        // An unknown top-level key must not fail the decode.
        json["unknown_top_level"] = {{"x", 1}};
        QCOMPARE(chromium(bytesOf(json)),
                 commands({{"Upper", "Javascript:void(0)"},
                           {"inside", "https://inside.example/"},
                           {"entry with children", "https://entry.example/"},
                           {"", ""},
                           {"dup", "https://dup.example/"},
                           {"dup", "https://dup.example/"}}));
    }

    // Each row breaks one thing in an otherwise good file, and every such file must fail as a
    // whole, unlike the per-entry faults the entry rules test tolerates.
    void chromiumDamageFailsTheWholeFile_data() {
        QTest::addColumn<JsonDamage>("damage");
        // In goodChromium the bar's child 1 is folder B and its child 0 is bookmark B1, so deep
        // reaches a leaf two levels below the bar.
        auto deep = [](Json& json) -> Json& {
            return json["roots"]["bookmark_bar"]["children"][1]["children"][0];
        };
        QTest::newRow("synced root missing")
            << JsonDamage([](Json& j) { j["roots"].erase("synced"); });
        QTest::newRow("other root missing")
            << JsonDamage([](Json& j) { j["roots"].erase("other"); });
        QTest::newRow("roots missing") << JsonDamage([](Json& j) { j.erase("roots"); });
        QTest::newRow("roots null") << JsonDamage([](Json& j) { j["roots"] = nullptr; });
        QTest::newRow("roots an array") << JsonDamage([](Json& j) { j["roots"] = Json::array(); });
        QTest::newRow("root without type")
            << JsonDamage([](Json& j) { j["roots"]["other"].erase("type"); });
        QTest::newRow("deep node without name")
            << JsonDamage([deep](Json& j) { deep(j).erase("name"); });
        QTest::newRow("deep node with null name")
            << JsonDamage([deep](Json& j) { deep(j)["name"] = nullptr; });
        QTest::newRow("deep node type is a number")
            << JsonDamage([deep](Json& j) { deep(j)["type"] = 5; });
        QTest::newRow("deep url is a number")
            << JsonDamage([deep](Json& j) { deep(j)["url"] = 42; });
        QTest::newRow("deep children is an object")
            << JsonDamage([deep](Json& j) { deep(j)["children"] = Json::object(); });
        // This row goes through the synced root instead, replacing its children with a single
        // string element.
        QTest::newRow("deep child is a string")
            << JsonDamage([](Json& j) { j["roots"]["synced"]["children"] = {"text"}; });
        // Wraps the whole good object in an array, so every key is still present but the top level
        // is of the wrong kind.
        QTest::newRow("top level is an array") << JsonDamage([](Json& j) { j = Json::array({j}); });
    }

    // The damage is applied to a fresh good file per row, so rows never add up; the decode must
    // fail and also fill the error string.
    void chromiumDamageFailsTheWholeFile() {
        QFETCH(JsonDamage, damage);
        Json json = goodChromium();
        damage(json);
        QString error;
        QVERIFY(!BookmarksFile::decode(bytesOf(json), &error));
        QVERIFY(!error.isEmpty());
    }

    void chromiumBytesThatAreNoJson_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        // Cutting the last 20 bytes of the compact dump leaves braces unclosed, so parsing runs
        // out of input.
        QTest::newRow("truncated") << bytesOf(goodChromium()).chopped(20);
        QTest::newRow("plist") << plistBytes(goodSafari());
        QTest::newRow("invalid UTF-8") << QByteArray(
            "{\"roots\": {\"bookmark_bar\": {\"type\": \"folder\", \"name\": \"\xff\xfe\"}}}");
    }

    void chromiumBytesThatAreNoJson() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!BookmarksFile::decode(bytes));
    }

    // The other and synced roots are valid and every level is a well-formed folder, so the only
    // fault is the 100000 nested bar folders; the decode must return failure instead of running
    // out of stack.
    void chromiumNestingBeyondTheLimitFailsWithoutCrashing() {
        QByteArray json = "{\"roots\": {\"other\": {\"type\": \"folder\", \"name\": \"\"}, "
                          "\"synced\": {\"type\": \"folder\", \"name\": \"\"}, \"bookmark_bar\": ";
        const int depth = 100000;
        for (int i = 0; i < depth; ++i)
            json += "{\"type\": \"folder\", \"name\": \"f\", \"children\": [";
        for (int i = 0; i < depth; ++i)
            json += "]}";
        // Closes the roots object and then the top-level object, after the 100000 "]}" pairs have
        // closed the folders.
        json += "}}";
        QVERIFY(!BookmarksFile::decode(json));
    }

    // ---- Safari -------------------------------------------------------------

    void safariListsDepthFirstInBothForms_data() {
        // true asks plistBytes for the binary form, false for XML.
        QTest::addColumn<bool>("binary");
        QTest::newRow("binary") << true;
        QTest::newRow("XML") << false;
    }

    void safariListsDepthFirstInBothForms() {
        QFETCH(bool, binary);
        // Unlike the JSON reader, this listing keeps the javascript URL, and the result must be
        // identical for both encodings.
        QCOMPARE(safari(plistBytes(goodSafari(), binary)),
                 commands({{"Deep", "https://deep.example/"},
                           {"After L2", "https://after.example/"},
                           {"Script", "javascript:alert(1)"},
                           {"Menu", "https://menu.example/"},
                           {"Later", "https://later.example/"}}));
    }

    // A missing key only drops its entry here, whereas the damage rows below show that a key of
    // the wrong kind fails the whole file.
    void safariEntryRules() {
        QVariantMap root = safariBookmarksPlist({});
        // safariNode builds the same node the plist builder makes for a bookmark, so each variant
        // differs from a good entry by one key.
        QVariantMap onlyUrl = safariNode(B::bookmark("only url", "https://only-url.example/"));
        onlyUrl.remove(QStringLiteral("URIDictionary"));
        QVariantMap onlyTitle =
            safariNode(B::bookmark("only title", "https://only-title.example/"));
        onlyTitle.remove(QStringLiteral("URLString"));
        QVariantMap leafWithChildren = safariNode(B::bookmark("leaf", "https://leaf.example/"));
        leafWithChildren.insert(
            QStringLiteral("Children"),
            QVariantList{safariNode(B::bookmark("hidden", "https://hidden.example/"))});
        // Index 1 of the root's children is the list that gets flattened, so these three become
        // its only entries; only the leaf with both URL and title is listed, and its own children
        // are not.
        childAt(root, 1)[QStringLiteral("Children")] =
            QVariantList{onlyUrl, onlyTitle, leafWithChildren};
        QCOMPARE(safari(plistBytes(root)), commands({{"leaf", "https://leaf.example/"}}));

        // A root that has the list type and no Children at all must still decode, and lists
        // nothing.
        QVariantMap bare;
        bare.insert(QStringLiteral("WebBookmarkType"), QStringLiteral("WebBookmarkTypeList"));
        const auto decoded = BookmarksPlistBookmark::decode(plistBytes(bare));
        QVERIFY(decoded);
        QVERIFY(safari(plistBytes(bare)).isEmpty());
    }

    // Each row damages a good file in one place; with both the binary and the XML encoding the
    // decode must fail and say why.
    void safariDamageFailsTheWholeFile_data() {
        QTest::addColumn<PlistDamage>("damage");
        // childAt(root, 1) is "BookmarksBar"; its first child is folder L1.
        auto deepLeaf = [](QVariantMap& root) -> QVariantMap& {
            // Four steps: the bar, then L1, L2 and L3, so the damage below lands on folder L3,
            // three levels under the bar.
            return childAt(childAt(childAt(childAt(root, 1), 0), 0), 0);
        };
        QTest::newRow("root without WebBookmarkType")
            << PlistDamage([](QVariantMap& r) { r.remove(QStringLiteral("WebBookmarkType")); });
        // A URIDictionary present but lacking title fails the file, while a missing URIDictionary
        // only drops the entry in the entry rules test.
        QTest::newRow("deep URIDictionary without title")
            << PlistDamage([deepLeaf](QVariantMap& r) {
                   deepLeaf(r)[QStringLiteral("URIDictionary")] =
                       QVariantMap{{QStringLiteral("other"), 1}};
               });
        QTest::newRow("deep WebBookmarkType is a number") << PlistDamage(
            [deepLeaf](QVariantMap& r) { deepLeaf(r)[QStringLiteral("WebBookmarkType")] = 3; });
        // A URL stored as data rather than a string is of the wrong kind even though its bytes
        // read as a URL.
        QTest::newRow("deep URLString is data") << PlistDamage([deepLeaf](QVariantMap& r) {
            deepLeaf(r)[QStringLiteral("URLString")] = QByteArray("https://x.example/");
        });
        QTest::newRow("deep title is a number") << PlistDamage([deepLeaf](QVariantMap& r) {
            deepLeaf(r)[QStringLiteral("URIDictionary")] =
                QVariantMap{{QStringLiteral("title"), 7}};
        });
        QTest::newRow("Children is a dictionary") << PlistDamage(
            [](QVariantMap& r) { childAt(r, 1)[QStringLiteral("Children")] = QVariantMap(); });
        // Index 2 is another child of the root; one string in its Children list is enough to fail
        // the file.
        QTest::newRow("a child is a string") << PlistDamage([](QVariantMap& r) {
            childAt(r, 2)[QStringLiteral("Children")] = QVariantList{QStringLiteral("x")};
        });
    }

    // The same damaged map is encoded twice, once per form, and each decode must fail with a
    // non-empty error.
    void safariDamageFailsTheWholeFile() {
        QFETCH(PlistDamage, damage);
        QVariantMap root = goodSafari();
        damage(root);
        for (bool binary : {true, false}) {
            QString error;
            QVERIFY(!BookmarksPlistBookmark::decode(plistBytes(root, binary), &error));
            QVERIFY(!error.isEmpty());
        }
    }

    // Inputs that are no bookmark plist at all: nothing, JSON, a binary plist missing its last 40
    // bytes, and well-formed plists whose top level is an array or a string.
    void safariBytesThatAreNoBookmarkPlist_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("JSON") << bytesOf(goodChromium());
        QTest::newRow("truncated binary") << plistBytes(goodSafari()).chopped(40);
        QTest::newRow("top level array") << plistBytes(QVariantList{goodSafari()});
        QTest::newRow("top level string")
            << plistBytes(QStringLiteral("WebBookmarkTypeList"), false);
    }

    void safariBytesThatAreNoBookmarkPlist() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!BookmarksPlistBookmark::decode(bytes));
    }

    // ---- Orion --------------------------------------------------------------

    void orionListsOnlyBookmarkItems() {
        // Each triple is type, title and URL. Decoding keeps all four items; only the filter step
        // drops the folder and the item typed "Bookmark", so the type match is case-sensitive, and
        // it keeps the javascript URL.
        const QVariantMap root =
            orionFavouritesPlist({{QStringLiteral("bookmark"), QStringLiteral("One"),
                                   QStringLiteral("https://one.example/")},
                                  {QStringLiteral("folder"), QStringLiteral("Folder"), QString()},
                                  {QStringLiteral("bookmark"), QStringLiteral("Two"),
                                   QStringLiteral("javascript:two()")},
                                  {QStringLiteral("Bookmark"), QStringLiteral("Case"),
                                   QStringLiteral("https://case.example/")}});
        for (bool binary : {true, false}) {
            const auto decoded = OrionBookmarksRoot::decode(plistBytes(root, binary));
            QVERIFY(decoded);
            QCOMPARE(decoded->items.size(), 4);
            // Compared as a set, since the test fixes which items pass the filter but not their
            // order.
            QSet<QString> titles;
            for (const OrionBookmark& item : filterOrionBookmarks(decoded->items))
                titles.insert(item.title + QLatin1Char(' ') + item.url);
            QCOMPARE(titles, (QSet<QString>{QStringLiteral("One https://one.example/"),
                                            QStringLiteral("Two javascript:two()")}));
        }
    }

    // Item damage stays local: an item without title, one whose url is a number, a string value
    // and an array value are each left out, the decode still succeeds and the good item survives.
    void orionDamagedItemsAreLeftOutAlone() {
        QVariantMap root =
            orionFavouritesPlist({{QStringLiteral("bookmark"), QStringLiteral("Kept"),
                                   QStringLiteral("https://kept.example/")}});
        QVariantMap noTitle{{QStringLiteral("type"), QStringLiteral("bookmark")},
                            {QStringLiteral("url"), QStringLiteral("https://no-title.example/")}};
        QVariantMap numberUrl{{QStringLiteral("type"), QStringLiteral("bookmark")},
                              {QStringLiteral("title"), QStringLiteral("number")},
                              {QStringLiteral("url"), 12}};
        // Items live under keys of the root map, so each damaged value sits beside the good one
        // under a key of its own.
        root.insert(QStringLiteral("no-title"), noTitle);
        root.insert(QStringLiteral("number-url"), numberUrl);
        root.insert(QStringLiteral("a-string"), QStringLiteral("not an item"));
        root.insert(QStringLiteral("an-array"), QVariantList{noTitle});
        const auto decoded = OrionBookmarksRoot::decode(plistBytes(root));
        QVERIFY(decoded);
        const QList<OrionBookmark> kept = filterOrionBookmarks(decoded->items);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().title, QStringLiteral("Kept"));
    }

    void orionFailsOnlyForATopLevelOfAnotherKind_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("top level array") << plistBytes(QVariantList{QVariantMap()});
        QTest::newRow("top level string") << plistBytes(QStringLiteral("x"), false);
        QTest::newRow("no plist") << QByteArray("favourites");
        QTest::newRow("empty") << QByteArray();
    }

    void orionFailsOnlyForATopLevelOfAnotherKind() {
        QFETCH(QByteArray, bytes);
        QString error;
        QVERIFY(!OrionBookmarksRoot::decode(bytes, &error));
        // Every row must give exactly this message, whether the bytes are empty, plain text or a
        // plist whose top level is not a dictionary.
        QCOMPARE(error, QStringLiteral(
                            "The data couldn’t be read because it isn’t in the correct format."));
    }
};

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(BookmarkFilesTest)
#include "tst_bookmark_files.moc"
