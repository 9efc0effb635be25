/*
 * Tests queryWords(), which splits a query into distinct words at the plain space character only.
 * Results are sorted before comparing because their order is unspecified.
 */
#include "platform/testing/TestEnvironment.h"
#include "search/QueryWords.h"

#include <QTest>

using namespace corvane;

class QueryWordsTest : public QObject {
    Q_OBJECT
private slots:
    void splitsAtSpacesOnly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words"); // sorted: the order is unspecified

        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("spaces only") << QStringLiteral("   ") << QStringList();
        QTest::newRow("one word") << QStringLiteral("github") << QStringList{"github"};
        QTest::newRow("leading, trailing and double spaces")
            << QStringLiteral("  a  b ") << QStringList{"a", "b"};
        QTest::newRow("duplicates count once") << QStringLiteral("b a b") << QStringList{"a", "b"};
        // Tabs, line breaks and no-break spaces stay inside a word; only U+0020 separates words.
        QTest::newRow("tab does not split") << QStringLiteral("a\tb c") << QStringList{"a\tb", "c"};
        QTest::newRow("line break does not split") << QStringLiteral("a\nb") << QStringList{"a\nb"};
        QTest::newRow("no-break space does not split")
            << QStringLiteral("a\u00a0b") << QStringList{"a\u00a0b"};
        // Duplicates are dropped by exact text, so words that differ only in case both stay.
        QTest::newRow("case is kept and distinguishes")
            << QStringLiteral("Mail mail") << QStringList{"Mail", "mail"};
        QTest::newRow("punctuation stays in the word")
            << QStringLiteral("example.com/a?b=1") << QStringList{"example.com/a?b=1"};
    }

    void splitsAtSpacesOnly() {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QStringList result = queryWords(text);
        result.sort();
        QCOMPARE(result, words);
    }

    void canonicallyEquivalentWordsCountOnce() {
        const QString composed = QStringLiteral("caf\u00e9");
        const QString decomposed = QStringLiteral("cafe\u0301");
        // The composed and decomposed spellings of the same word are canonically equivalent, so
        // the three words count as one.
        const QStringList words = queryWords(decomposed + u' ' + composed + u' ' + decomposed);
        QCOMPARE(words.size(), 1);
        // The word comes back as typed, not normalised.
        QCOMPARE(words.first(), decomposed);
    }

private:
    // Making the shared instance may print; give it somewhere to print to.
    platform::testing::TestEnvironment environment_;
};

// The splitting needs no GUI.
QTEST_GUILESS_MAIN(QueryWordsTest)
#include "tst_query_words.moc"
