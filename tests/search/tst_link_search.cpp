/*
 * Checks LinkSearch, which keeps search indexes spread over several script contexts, against a
 * plain Search over the same bundled script. For lists generated from fixed seeds and a fixed set
 * of queries, both must return the same records in the same order. indexBuilds() counts how often
 * LinkSearch built an index, so the tests can check that an unchanged list is indexed only once.
 * Tabs, menu items and text that is not valid UTF-16 get the same comparison.
 */
#include "model/BookmarkCommand.h"
#include "model/Command.h"
#include "model/TabCommand.h"
#include "platform/testing/TestEnvironment.h"
#include "search/BundledText.h"
#include "search/LinkSearch.h"
#include "search/Search.h"

#include <QTest>
#include <random>

using namespace corvane;
using corvane::platform::testing::TestEnvironment;

namespace {

/// `count` bookmarks with varied names and addresses: upper case, non-ASCII
/// letters, "%" and "_", digits, repeated words (so many records share scores).
QList<BookmarkCommand> generatedBookmarks(int count, quint32 seed) {
    // The pool mixes letter case, accented and CJK letters, "%" and "_", digits and shared words.
    // Random picks from it repeat, so many records tie in score and the tie order gets compared
    // too.
    static const char16_t* const words[] = {
        u"GitHub",  u"hub",        u"Release", u"notes",   u"Café",    u"École",    u"Ünïcode",
        u"100%",    u"snake_case", u"docs",    u"Weather", u"Berlin",  u"東京",     u"2024",
        u"recipes", u"Pasta",      u"git",     u"merge",   u"request", u"Dashboard"};
    static const char* const hosts[] = {"github.com", "docs.example.org", "café.example",
                                        "news.example.com", "wiki.example.net"};
    // Seeded, so every run builds the same list for the same count and seed.
    std::mt19937 random(seed);
    QList<BookmarkCommand> bookmarks;
    for (int i = 0; i < count; ++i) {
        QStringList name;
        // Each name has 1 to 3 words.
        for (int w = 0, n = 1 + int(random() % 3); w < n; ++w)
            name.append(QString::fromUtf16(words[random() % std::size(words)]));
        // Each address joins a host, the lower-cased name joined by hyphens, and a number below
        // 500.
        const QString url = QStringLiteral("https://%1/%2/%3")
                                .arg(QLatin1String(hosts[random() % std::size(hosts)]))
                                .arg(name.join('-').toLower())
                                .arg(random() % 500);
        // Roughly one record in 17 gets an empty name and can only match by its address.
        bookmarks.append({random() % 17 == 0 ? QString() : name.join(' '), url});
    }
    return bookmarks;
}

// 24 fixed queries plus 24 random runs of 2 to 5 lower-case letters from seed 11, giving the same
// 48 queries every time.
QStringList queries() {
    QStringList list{"git",  "GIT",   "github", "hub git", "café",  "ecole", "école", "東京",
                     "%",    "_",     "100%",   "snake_",  "g",     "x",     "2024",  "42",
                     "qqqz", "zzzzz", "Ünï",    "notes",   "docs ", "a b c", "wthr",  "https"};
    // And short random letter runs, as typed.
    std::mt19937 random(11);
    for (int i = 0; i < 24; ++i) {
        QString text;
        for (int n = 0, length = 2 + int(random() % 4); n < length; ++n)
            text.append(QChar(char16_t(u'a' + random() % 26)));
        list.append(text);
    }
    return list;
}

} // namespace

class LinkSearchTest : public QObject {
    Q_OBJECT

    TestEnvironment env_;
    // Loaded once per test object and shared by literal_ and every LinkSearch, so both sides
    // always run the same script.
    QString library_ = *loadBundledText("fuse", "js");
    // Must stay declared after library_, because members are initialised in declaration order and
    // this one reads library_.
    Search literal_{library_};

private slots:
    /// Kept indexes, split over contexts and merged, give what a fresh Fuse
    /// over the whole list gives: the same records in the same order.
    void sameResultsAsAFreshIndex_data() {
        QTest::addColumn<int>("contexts");
        QTest::addColumn<int>("count");
        QTest::newRow("one context, small list") << 1 << 300;
        QTest::newRow("four contexts, split list") << 4 << 5000;
        QTest::newRow("three contexts, uneven parts") << 3 << 2501;
    }
    // Each row splits the list over a given number of contexts. 2501 does not divide evenly by 3.
    void sameResultsAsAFreshIndex() {
        QFETCH(int, contexts);
        QFETCH(int, count);
        LinkSearch indexed(library_, contexts);
        // The count doubles as the seed, so each row gets a different list.
        const QList<BookmarkCommand> bookmarks = generatedBookmarks(count, quint32(count));
        int nonEmpty = 0;
        for (const QString& query : queries()) {
            const QList<BookmarkCommand> expected = literal_.jsSearch(bookmarks, query);
            // Counts the queries that have at least one match.
            nonEmpty += !expected.isEmpty();
            QCOMPARE(indexed.searchBookmarks(bookmarks, query), expected);
        }
        // More than 20 of the 48 queries must match, so the equality checks cannot pass on mostly
        // empty lists.
        QVERIFY(nonEmpty > 20);
        // All 48 queries over one unchanged list share a single index build.
        QCOMPARE(indexed.indexBuilds(), 1);
    }

    void tabsAndMenuItems() {
        LinkSearch indexed(library_, 2);
        QList<TabCommand> tabs;
        QList<Command> menu;
        qint64 id = 1;
        for (const BookmarkCommand& bookmark : generatedBookmarks(2600, 5)) {
            tabs.append({id, bookmark.name, bookmark.url});
            Command row;
            row.name = bookmark.name;
            row.description = bookmark.url;
            row.identifier = QString::number(id++);
            menu.append(row);
        }
        for (const QString& query : queries()) {
            // The menu rows reuse the generated texts, with a running number as identifier.
            QCOMPARE(indexed.searchTabs(tabs, query), literal_.jsSearch(tabs, query));
            QStringList expected;
            for (const Command& row : literal_.jsSearchMenuItems(menu, query))
                expected.append(row.identifier);
            // LinkSearch returns only identifiers for menu items, so it is compared with the
            // identifiers of the literal results.
            QCOMPARE(indexed.searchMenuItems(menu, query), expected);
        }
    }

    /// A list is indexed once per generation: an equal list (even in another
    /// buffer) keeps the index, a changed one replaces it.
    void indexesOncePerList() {
        // Build count: 1 for the first list, still 1 for an equal copy, 2 after one name changes,
        // 3 after the last record is removed.
        LinkSearch indexed(library_, 2);
        QList<BookmarkCommand> bookmarks = generatedBookmarks(100, 3);
        indexed.searchBookmarks(bookmarks, "git");
        indexed.searchBookmarks(bookmarks, "hub");
        // A separate buffer with equal contents keeps the index.
        QList<BookmarkCommand> copy(bookmarks.cbegin(), bookmarks.cend());
        indexed.searchBookmarks(copy, "hub");
        QCOMPARE(indexed.indexBuilds(), 1);
        bookmarks[50].name = "Brand new GitHub page";
        QCOMPARE(indexed.searchBookmarks(bookmarks, "brand new"),
                 literal_.jsSearch(bookmarks, "brand new"));
        QCOMPARE(indexed.indexBuilds(), 2);
        bookmarks.removeLast();
        QCOMPARE(indexed.searchBookmarks(bookmarks, "git"), literal_.jsSearch(bookmarks, "git"));
        QCOMPARE(indexed.indexBuilds(), 3);
        // An empty list gives an empty result.
        QCOMPARE(indexed.searchBookmarks({}, "git"), QList<BookmarkCommand>{});
    }

    /// Text that is not valid UTF-16 comes back as the literal search gives it.
    void loneSurrogatesComeBackAsTheLiteralSearchGivesThem() {
        // Lone surrogates sit far apart, one in a name near the end and one in an address near the
        // start, and one query is a lone surrogate itself.
        LinkSearch indexed(library_, 4);
        QList<BookmarkCommand> bookmarks = generatedBookmarks(3000, 9);
        bookmarks[2900].name = QString(QChar(0xD800)) + "lone github";
        bookmarks[10].url = QString(QChar(0xDC00)) + "https://github.com/lone";
        for (const QString& query : {QString("lone"), QString("git"), QString(QChar(0xD800))})
            QCOMPARE(indexed.searchBookmarks(bookmarks, query),
                     literal_.jsSearch(bookmarks, query));
    }
};

QTEST_GUILESS_MAIN(LinkSearchTest)
#include "tst_link_search.moc"
