/*
 * Checks the segment operations of FuzzyResult: joining two results, dropping leading characters,
 * merging two results, splitting text into one gap segment per character, and equality. Most rows
 * use the segment notation: parse turns it into a FuzzyResult and render turns it back. In that
 * notation brackets hold a gap and parentheses hold a match, as the rows where a match beats a gap
 * show. Each data function feeds its test function through QTest columns. The first three tests
 * check every result both by its rendering and by equality with the parsed expectation, so a
 * different character split inside a segment cannot pass on its text alone.
 */
#include "SegmentNotation.h"
#include "matcher/FuzzyResult.h"

#include <QTest>

using quarrow::FuzzyResult;
using quarrow::FuzzyResultSegment;
using segment_notation::parse;
using segment_notation::render;
using namespace Qt::StringLiterals;

/// The segment operations the matcher builds its results with.
class TestFuzzyResult : public QObject {
    Q_OBJECT

private slots:
    void concatenate_data();
    void concatenate();
    void dropFirst_data();
    void dropFirst();
    void merge_data();
    void merge();
    void gapSegmentsKeepOneSegmentPerCharacter_data();
    void gapSegmentsKeepOneSegmentPerCharacter();
    void equalityComparesKindsAndCharacters_data();
    void equalityComparesKindsAndCharacters();
};

// The rows show that only the last segment of front and the first segment of back may fuse, and
// only when both have the same kind. Empty segments at the seam are removed first, so "(a)[][]"
// plus "[](b)" loses all three empty gaps and fuses into "(ab)".
void TestFuzzyResult::concatenate_data() {
    QTest::addColumn<QString>("front");
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("expected");

    QTest::newRow("same kinds fuse at the seam") << u"[a]"_s << u"[b]"_s << u"[ab]"_s;
    QTest::newRow("different kinds are joined") << u"(a)"_s << u"[b]"_s << u"(a)[b]"_s;
    QTest::newRow("only the seam fuses") << u"[a][b]"_s << u"[c][d]"_s << u"[a][bc][d]"_s;
    QTest::newRow("matches fuse too") << u"[x](a)"_s << u"(b)[y]"_s << u"[x](ab)[y]"_s;
    QTest::newRow("empty seam segments go before fusing")
        << u"(a)[][]"_s << u"[](b)"_s << u"(ab)"_s;
    // The trailing "[]" of front and the lone "[]" of back both sit at the seam and go, while the
    // leading "[]" is away from the seam and stays.
    QTest::newRow("empty segments away from the seam stay")
        << u"[](a)[]"_s << u"[]"_s << u"[](a)"_s;
    QTest::newRow("front of empty segments only") << u"[][]"_s << u"(a)[b]"_s << u"(a)[b]"_s;
    QTest::newRow("empty front") << u""_s << u"(a)[b]"_s << u"(a)[b]"_s;
    QTest::newRow("empty back") << u"(a)[b]"_s << u""_s << u"(a)[b]"_s;
    QTest::newRow("both empty") << u""_s << u""_s << u""_s;
}

void TestFuzzyResult::concatenate() {
    QFETCH(QString, front);
    QFETCH(QString, back);
    QFETCH(QString, expected);

    const FuzzyResult joined = FuzzyResult::concatenate(parse(front), parse(back));
    QCOMPARE(render(joined), expected);
    // Equality is checked as well because render alone could hide a different split of characters
    // within a segment, and == tells such splits apart.
    QVERIFY(joined == parse(expected));
}

// The count is in characters, not segments. A zero or negative count changes nothing, and a count
// past the end empties the result, as 9 does on the three characters of "(ab)[c]".
void TestFuzzyResult::dropFirst_data() {
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing") << u"(ab)[c]"_s << 0 << u"(ab)[c]"_s;
    QTest::newRow("a negative count changes nothing") << u"[][a]"_s << -2 << u"[][a]"_s;
    QTest::newRow("from an empty result") << u""_s << 3 << u""_s;
    QTest::newRow("exactly the first segment") << u"(ab)[c]"_s << 2 << u"[c]"_s;
    QTest::newRow("inside the first segment") << u"(ab)[c]"_s << 1 << u"(b)[c]"_s;
    QTest::newRow("across segments") << u"(a)[bc](d)"_s << 2 << u"[c](d)"_s;
    QTest::newRow("everything") << u"(ab)[c]"_s << 3 << u""_s;
    QTest::newRow("more than everything") << u"(ab)[c]"_s << 9 << u""_s;
    // The shortened segment is concatenated with the rest, so it fuses with a neighbour of its
    // kind, even one that was kept apart before.
    QTest::newRow("the split segment fuses with the next") << u"[ab][c][d]"_s << 1 << u"[bc][d]"_s;
    // Traced for "(a)[bc][d]" with 2: "(a)" goes whole and "[bc]" is cut to "[c]". That piece is
    // then concatenated with "[d]" and fuses into "[cd]".
    QTest::newRow("a later split fuses too") << u"(a)[bc][d]"_s << 2 << u"[cd]"_s;
    // An empty first segment goes whole; the split segment is then concatenated with the rest,
    // which drops the empty segment at that seam.
    QTest::newRow("empty segments at the split go") << u"[](ab)[]"_s << 1 << u"(b)"_s;
    // When the count ends exactly on a segment boundary nothing is split, so no new seam appears
    // and "[b]" and "[c]" stay separate.
    QTest::newRow("a whole first segment leaves the rest apart")
        << u"[a][b][c]"_s << 1 << u"[b][c]"_s;
}

void TestFuzzyResult::dropFirst() {
    QFETCH(QString, result);
    QFETCH(int, count);
    QFETCH(QString, expected);

    const FuzzyResult dropped = parse(result).dropFirst(count);
    QCOMPARE(render(dropped), expected);
    QVERIFY(dropped == parse(expected));
}

// Merge forms a union over the same characters. A character matched on either side stays a match,
// so matches win over gaps, longer matches are kept and the other side's gaps are cut around them.
void TestFuzzyResult::merge_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("expected");

    QTest::newRow("with an empty result") << u""_s << u"(ab)[c]"_s << u"(ab)[c]"_s;
    QTest::newRow("into an empty result") << u"(ab)[c]"_s << u""_s << u"(ab)[c]"_s;
    QTest::newRow("a match beats a gap") << u"(a)[b]"_s << u"[a](b)"_s << u"(ab)"_s;
    QTest::newRow("the longer match is taken") << u"(a)[bc]"_s << u"(ab)[c]"_s << u"(ab)[c]"_s;
    QTest::newRow("the shorter gap is taken") << u"[ab](c)"_s << u"[a](bc)"_s << u"[a](bc)"_s;
    QTest::newRow("a taken match splits the other's gap")
        << u"[abc](d)"_s << u"[a](b)[cd]"_s << u"[a](b)[c](d)"_s;
    // Each taken segment is concatenated in front of the rest, so neighbouring gaps fuse.
    QTest::newRow("one-character gaps fuse") << u"(a)[b][c]"_s << u"(a)[b][c]"_s << u"(a)[bc]"_s;
    QTest::newRow("same result") << u"[x](a)[x](b)"_s << u"[x](a)[x](b)"_s << u"[x](a)[x](b)"_s;
    // The matches at a, c and e come from different sides, while b and d are gaps on both sides
    // and stay gaps between the matches.
    QTest::newRow("union of scattered matches")
        << u"(a)[bcd](e)"_s << u"[ab](c)[d][e]"_s << u"(a)[b](c)[d](e)"_s;
}

void TestFuzzyResult::merge() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, expected);

    const FuzzyResult merged = parse(first).merge(parse(second));
    QCOMPARE(render(merged), expected);
    QVERIFY(merged == parse(expected));
    // The union does not depend on the order of its two sides.
    QCOMPARE(render(parse(second).merge(parse(first))), expected);
}

// Each row pairs text with the user-perceived characters that gapSegments should give. A letter
// with a combining accent, a CR LF pair, an emoji family joined by zero-width joiners and a pair
// of regional indicators each stay one character.
void TestFuzzyResult::gapSegmentsKeepOneSegmentPerCharacter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("characters");

    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("ascii") << u"abc"_s << QStringList{"a", "b", "c"};
    QTest::newRow("combining mark") << u"e\u0301x"_s << QStringList{u"e\u0301"_s, "x"};
    QTest::newRow("line break pair") << u"a\r\nb"_s << QStringList{"a", "\r\n", "b"};
    QTest::newRow("emoji with zero-width joiners")
        << u"\U0001F468\u200D\U0001F469\u200D\U0001F467!"_s
        << QStringList{u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s, "!"};
    QTest::newRow("flag") << u"\U0001F1EB\U0001F1F7a"_s
                          << QStringList{u"\U0001F1EB\U0001F1F7"_s, "a"};
}

void TestFuzzyResult::gapSegmentsKeepOneSegmentPerCharacter() {
    QFETCH(QString, text);
    QFETCH(QStringList, characters);

    // Each character must become its own one-character gap segment, and asString must give back
    // the exact input text.
    const FuzzyResult result = quarrow::gapSegments(text);
    QCOMPARE(result.segments.size(), characters.size());
    for (qsizetype index = 0; index < characters.size(); ++index) {
        QVERIFY(result.segments[index].isGap());
        QCOMPARE(result.segments[index].characters(), QStringList{characters[index]});
    }
    QCOMPARE(result.asString(), text);
}

// Equality looks at each segment's kind and its list of characters. The same text split
// differently, or grouped into a different number of segments, is therefore unequal. Canonically
// equivalent characters, such as a precomposed é against e plus a combining accent, compare equal,
// while case still counts.
void TestFuzzyResult::equalityComparesKindsAndCharacters_data() {
    QTest::addColumn<FuzzyResult>("a");
    QTest::addColumn<FuzzyResult>("b");
    QTest::addColumn<bool>("equal");

    const auto gap = [](QStringList characters) {
        return FuzzyResult{{FuzzyResultSegment::gap(std::move(characters))}};
    };
    const auto match = [](QStringList characters) {
        return FuzzyResult{{FuzzyResultSegment::match(std::move(characters))}};
    };
    QTest::newRow("same") << gap({"a", "b"}) << gap({"a", "b"}) << true;
    QTest::newRow("kind differs") << gap({"a"}) << match({"a"}) << false;
    QTest::newRow("character split differs") << gap({"ab"}) << gap({"a", "b"}) << false;
    QTest::newRow("segment count differs") << parse("[a][b]") << parse("[ab]") << false;
    QTest::newRow("canonically equivalent characters")
        << gap({u"\u00E9"_s}) << gap({u"e\u0301"_s}) << true;
    QTest::newRow("case differs") << gap({"a"}) << gap({"A"}) << false;
}

void TestFuzzyResult::equalityComparesKindsAndCharacters() {
    QFETCH(FuzzyResult, a);
    QFETCH(FuzzyResult, b);
    QFETCH(bool, equal);

    // Both orders are compared, so every row also shows that equality is symmetric.
    QCOMPARE(a == b, equal);
    QCOMPARE(b == a, equal);
}

QTEST_GUILESS_MAIN(TestFuzzyResult)
#include "tst_fuzzy_result.moc"
