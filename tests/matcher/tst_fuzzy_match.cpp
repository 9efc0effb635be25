#include "SegmentNotation.h"
#include "matcher/FuzzyMatch.h"

#include <QTest>
#include <algorithm>
#include <limits>
#include <map>
#include <vector>

using quarrow::Alignment;
using quarrow::fuzzyBestMatch;
using quarrow::fuzzyMatchAll;
using segment_notation::parse;
using segment_notation::render;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();

/// The gap penalty of the worked examples: 3 for every length.
std::int64_t penaltyOfThree(std::int64_t) {
    return 3;
}

/// Gap penalties for the parameter table.
enum class Penalty {
    three,          ///< 3 for every length
    lowest,         ///< the lowest 64-bit integer for every length: a gap gains without bound
    rewardTwoApart, ///< -20 (a gain) for a gap of 2, 100 otherwise
};

std::int64_t penaltyFor(Penalty penalty, std::int64_t length) {
    switch (penalty) {
    case Penalty::three:
        return 3;
    case Penalty::lowest:
        return int64Min;
    case Penalty::rewardTwoApart:
        return length == 2 ? -20 : 100;
    }
    return 0;
}

/// The score and the matched characters ("*" under a match, " " under a gap) of the best alignment,
/// computed the plain way: the whole table of cell values, one cell after the other. ASCII text
/// only, default parameters, the gap penalty of the command bar.
std::optional<std::pair<qint64, QString>> referenceMatch(const QString& query,
                                                         const QString& input) {
    const qsizetype m = query.size();
    const qsizetype n = input.size();
    if (n == 0)
        return std::nullopt;
    const auto gapPenalty = [](qint64 k) -> qint64 {
        return k == 1 ? 3 : std::max<qint64>(k + 3, 0);
    };
    const auto pair = [&](qsizetype i, qsizetype j) -> qint64 {
        return query[i - 1].toLower() == input[j - 1].toLower() ? 16 : 0;
    };
    const auto bonus = [&](qsizetype i, qsizetype j) -> qint64 {
        if (i == 0 || j == 0 || pair(i, j) <= 0)
            return 0;
        const bool boundary =
            j == 1 || (input[j - 1].isLetterOrNumber() && !input[j - 2].isLetterOrNumber());
        const bool camel = j >= 2 && input[j - 2].isLower() && input[j - 1].isUpper();
        const bool consecutive = (i >= 2 && j >= 2 && pair(i - 1, j - 1) > 0) ||
                                 (i < m && j < n && pair(i + 1, j + 1) > 0);
        return (i == 1 ? 2 : 1) * ((boundary ? 8 : 0) + (camel ? 7 : 0) + (consecutive ? 11 : 0));
    };
    std::vector<std::vector<qint64>> cells(m + 1, std::vector<qint64>(n + 1, 0));
    for (qsizetype i = 1; i <= m; ++i) {
        for (qsizetype j = 1; j <= n; ++j) {
            qint64 best = std::max<qint64>(0, cells[i - 1][j - 1] + pair(i, j) + bonus(i, j));
            for (qsizetype k = 1; k <= j; ++k)
                best = std::max(best, cells[i][j - k] - gapPenalty(k));
            cells[i][j] = best;
        }
    }
    qsizetype end = 1;
    for (qsizetype j = 2; j <= n; ++j) {
        if (cells[m][j] + bonus(m, j) > cells[m][end] + bonus(m, end))
            end = j;
    }
    QString marks(n, u' ');
    for (qsizetype i = m, j = end; i > 0; --j) {
        if (j == 0)
            return std::nullopt;
        if (pair(i, j) > 0) {
            marks[j - 1] = u'*';
            --i;
        }
    }
    return std::pair{cells[m][end] + bonus(m, end), marks};
}

} // namespace

/// The fuzzy matcher: scores and segments of whole alignments.
class TestFuzzyMatch : public QObject {
    Q_OBJECT

private slots:
    void bestMatch_data();
    void bestMatch();
    void unicodeCharacters_data();
    void unicodeCharacters();
    void parameters_data();
    void parameters();
    void longInputsAgreeWithThePlainComputation();
    void gapPenaltyIsCalledOncePerLengthOfEachCell_data();
    void gapPenaltyIsCalledOncePerLengthOfEachCell();
    void defaultsAreReadAtEachCall();
    void matchAll_data();
    void matchAll();
    void renderings_data();
    void renderings();

private:
    void addAlignmentColumns();
    void checkAlignment(const std::optional<Alignment>& alignment);
};

void TestFuzzyMatch::addAlignmentColumns() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("matches");
    QTest::addColumn<qint64>("score");
    QTest::addColumn<QString>("segments");
}

void TestFuzzyMatch::checkAlignment(const std::optional<Alignment>& alignment) {
    QFETCH(QString, input);
    QFETCH(bool, matches);
    QFETCH(qint64, score);
    QFETCH(QString, segments);

    QCOMPARE(alignment.has_value(), matches);
    if (!alignment)
        return;
    QCOMPARE(render(alignment->result), segments);
    QVERIFY2(alignment->result == parse(segments), "characters are split differently");
    QCOMPARE(alignment->score.value, score);
    QCOMPARE(alignment->asString(), input);
}

void TestFuzzyMatch::bestMatch_data() {
    addAlignmentColumns();

    // B[1][1] = 2 × (8 + 11), B[2][2] = 11, H(2, 2) = 81; 81 + 11 = 92.
    QTest::newRow("whole word") << u"ab"_s << u"ab"_s << true << 92ll << u"(ab)"_s;
    QTest::newRow("no bonus anywhere") << u"ab"_s << u"xaxb"_s << true << 29ll << u"[x](a)[x](b)"_s;
    // Column 2 scores 92, column 4 only 89; what follows the end column stays one-character
    // gaps.
    QTest::newRow("earliest best end") << u"ab"_s << u"abab"_s << true << 92ll << u"(ab)[a][b]"_s;
    // Columns 1 and 3 both score 48; the leftmost wins.
    QTest::newRow("tie goes to the leftmost end")
        << u"a"_s << u"a a"_s << true << 48ll << u"(a)[ ][a]"_s;
    // Column 1 (a word start) wins for the last query character, and the traceback from there
    // runs out of input although "b" then "a" occur in order.
    QTest::newRow("greedy end runs out of input") << u"ba"_s << u"abxa"_s << false << 0ll << u""_s;
    QTest::newRow("first character and camel hump")
        << u"fb"_s << u"fooBar"_s << true << 59ll << u"(f)[oo](B)[a][r]"_s;
    QTest::newRow("upper-case query") << u"AB"_s << u"ab"_s << true << 92ll << u"(ab)"_s;
    QTest::newRow("upper-case input") << u"ab"_s << u"AB"_s << true << 92ll << u"(AB)"_s;
    QTest::newRow("query longer than input") << u"abc"_s << u"ab"_s << false << 0ll << u""_s;
    QTest::newRow("empty input") << u"ab"_s << u""_s << false << 0ll << u""_s;
    QTest::newRow("empty query and input") << u""_s << u""_s << false << 0ll << u""_s;
    QTest::newRow("empty query") << u""_s << u"abc"_s << true << 0ll << u"[ab][c]"_s;
    QTest::newRow("empty query, one character") << u""_s << u"a"_s << true << 0ll << u"[a]"_s;
    QTest::newRow("missing character") << u"az"_s << u"abc"_s << false << 0ll << u""_s;
}

void TestFuzzyMatch::bestMatch() {
    QFETCH(QString, query);
    QFETCH(QString, input);
    checkAlignment(fuzzyBestMatch(query, input, 16, 0, penaltyOfThree, 8, 7, 2, 11));
}

void TestFuzzyMatch::unicodeCharacters_data() {
    addAlignmentColumns();

    const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s;
    QTest::newRow("precomposed query, decomposed input")
        << u"\u00E9"_s << u"cafe\u0301"_s << true << 16ll << u"[c][a][f](e\u0301)"_s;
    QTest::newRow("decomposed capital query, precomposed input")
        << u"E\u0301"_s << u"caf\u00E9"_s << true << 16ll << u"[c][a][f](\u00E9)"_s;
    QTest::newRow("a combining mark makes another character")
        << u"e"_s << u"cafe\u0301"_s << false << 0ll << QString();
    QTest::newRow("decomposed query, precomposed capital at a word start")
        << u"a\u0308"_s << u"\u00C4pfel"_s << true << 48ll << u"(\u00C4)[p][f][e][l]"_s;
    QTest::newRow("letter after an emoji family") << u"f"_s << family + u" family"_s << true << 48ll
                                                  << u"[%1][ ](f)[a][m][i][l][y]"_s.arg(family);
    QTest::newRow("emoji family as one query character")
        << family << family + u" family"_s << true << 48ll
        << u"(%1)[ ][f][a][m][i][l][y]"_s.arg(family);
    QTest::newRow("part of a joined emoji")
        << u"\U0001F468"_s << family + u" family"_s << false << 0ll << QString();
    QTest::newRow("emoji before a letter makes a word start")
        << u"a"_s << u"\U0001F600a"_s << true << 48ll << u"[\U0001F600](a)"_s;
    // Case mapping is locale-independent: "İ" lower-cases to "i" + U+0307, not to "i", and
    // "I" to "i", not to the dotless "ı".
    QTest::newRow("dotted capital I is not i")
        << u"i"_s << u"\u0130stanbul"_s << false << 0ll << QString();
    QTest::newRow("dotted capital I matches i with a combining dot")
        << u"\u0130"_s << u"i\u0307stanbul"_s << true << 48ll
        << u"(i\u0307)[s][t][a][n][b][u][l]"_s;
    QTest::newRow("capital I matches i")
        << u"i"_s << u"I\u015F\u0131k"_s << true << 48ll << u"(I)[\u015F][\u0131][k]"_s;
    QTest::newRow("dotless i matches only itself")
        << u"\u0131"_s << u"I\u015F\u0131k"_s << true << 16ll << u"[I][\u015F](\u0131)[k]"_s;
    QTest::newRow("Kelvin sign lower-cases to k")
        << u"k"_s << u"\u212A"_s << true << 48ll << u"(\u212A)"_s;
    // Ideographs are letters, so no word starts inside a run of them.
    QTest::newRow("CJK") << u"中文"_s << u"简体中文输入"_s << true << 76ll
                         << u"[简][体](中文)[输][入]"_s;
    // A decomposed "é" is lower case (cased, and lower-casing leaves it as it is), so a capital
    // after it is a camel hump; a decomposed "É" is not lower case.
    QTest::newRow("camel hump after a decomposed small letter")
        << u"b"_s << u"e\u0301Bc"_s << true << 44ll << u"[e\u0301](B)[c]"_s;
    QTest::newRow("no camel hump after a decomposed capital")
        << u"b"_s << u"E\u0301Bc"_s << true << 16ll << u"[E\u0301](B)[c]"_s;
    QTest::newRow("non-ASCII digit starts a word")
        << u"\u0663"_s << u"x \u0663"_s << true << 48ll << u"[x][ ](\u0663)"_s;
    QTest::newRow("non-ASCII digit after a letter")
        << u"\u0663"_s << u"x\u0663"_s << true << 16ll << u"[x](\u0663)"_s;
}

void TestFuzzyMatch::unicodeCharacters() {
    QFETCH(QString, query);
    QFETCH(QString, input);
    checkAlignment(fuzzyBestMatch(query, input, 16, 0, penaltyOfThree));
}

void TestFuzzyMatch::parameters_data() {
    QTest::addColumn<qint64>("matchScore");
    QTest::addColumn<qint64>("mismatchScore");
    QTest::addColumn<Penalty>("penalty");
    QTest::addColumn<qint64>("boundaryBonus");
    QTest::addColumn<qint64>("firstCharBonusMultiplier");
    addAlignmentColumns();

    // Positive is a pair's score above 0, not equal characters.
    QTest::newRow("positive mismatch score") << 1ll << 0ll << Penalty::three << 8ll << 2ll
                                             << u"ab"_s << u"xy"_s << false << 0ll << u""_s;
    QTest::newRow("every pair positive") << 16ll << 1ll << Penalty::three << 8ll << 2ll << u"ab"_s
                                         << u"xy"_s << true << 62ll << u"(xy)"_s;
    // With a gain for gaps of two, the best end lies on a gap, and the first character after the
    // end column joins that gap.
    QTest::newRow("stretch ends in a gap") << 16ll << 0ll << Penalty::rewardTwoApart << 8ll << 2ll
                                           << u"a"_s << u"axyz"_s << true << 52ll << u"(a)[xyz]"_s;
    // Values beyond the 64-bit range saturate instead of wrapping.
    QTest::newRow("huge match score") << int64Max << 0ll << Penalty::three << 8ll << 2ll << u"ab"_s
                                      << u"ab"_s << true << int64Max << u"(ab)"_s;
    QTest::newRow("gap penalty of the lowest integer")
        << 16ll << 0ll << Penalty::lowest << 8ll << 2ll << u"a"_s << u"ab"_s << true << int64Max
        << u"(a)[b]"_s;
    QTest::newRow("lowest boundary bonus") << 16ll << 0ll << Penalty::three << int64Min << 2ll
                                           << u"a"_s << u"a"_s << true << int64Min << u"(a)"_s;
    QTest::newRow("negated lowest boundary bonus")
        << 16ll << 0ll << Penalty::three << int64Min << -1ll << u"a"_s << u"a"_s << true << int64Max
        << u"(a)"_s;
}

void TestFuzzyMatch::parameters() {
    QFETCH(qint64, matchScore);
    QFETCH(qint64, mismatchScore);
    QFETCH(Penalty, penalty);
    QFETCH(qint64, boundaryBonus);
    QFETCH(qint64, firstCharBonusMultiplier);
    QFETCH(QString, query);
    QFETCH(QString, input);

    const auto gapPenalty = [penalty](std::int64_t length) { return penaltyFor(penalty, length); };
    checkAlignment(fuzzyBestMatch(query, input, matchScore, mismatchScore, gapPenalty,
                                  boundaryBonus, 7, firstCharBonusMultiplier, 11));
}

void TestFuzzyMatch::longInputsAgreeWithThePlainComputation() {
    // Inputs long enough for the cell loop's blocks, partial blocks and their seams, built from a
    // few letters, separators and capitals so that every bonus occurs.
    const QString letters = QStringLiteral("abAB -x");
    const QStringList queries = {"", "a", "ab", "ba", "aab", "AbX", "abab", "xbxa", "aaaaaa"};
    std::uint32_t seed = 12345;
    const auto nextLetter = [&] {
        seed = seed * 1103515245u + 12345u;
        return letters[(seed >> 16) % letters.size()];
    };
    for (qsizetype length = 1; length <= 40; ++length) {
        for (int sample = 0; sample < 4; ++sample) {
            QString input;
            for (qsizetype index = 0; index < length; ++index)
                input += nextLetter();
            for (const QString& query : queries) {
                const auto expected = referenceMatch(query, input);
                const auto actual = fuzzyBestMatch(query, input, [](std::int64_t k) {
                    return k == 1 ? 3 : std::max<std::int64_t>(k + 3, 0);
                });
                const QByteArray context = ("query \"" + query + "\" in \"" + input + '"').toUtf8();
                QVERIFY2(actual.has_value() == expected.has_value(), context.constData());
                if (!actual)
                    continue;
                QVERIFY2(actual->score.value == expected->first, context.constData());
                QVERIFY2(actual->highlight() == input + u'\n' + expected->second,
                         context.constData());
            }
        }
    }
}

void TestFuzzyMatch::gapPenaltyIsCalledOncePerLengthOfEachCell_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QList<int>>("callsPerLength");

    // Row i of m is computed for columns 1 ... n-(m-i); a cell in column j asks for lengths
    // 1 ... j. Two rows over four columns: row 1 has 3 cells, row 2 has 4.
    QTest::newRow("two rows") << u"ab"_s << u"abcd"_s << QList<int>{7, 5, 3, 1};
    QTest::newRow("no match still computes") << u"xy"_s << u"abcd"_s << QList<int>{7, 5, 3, 1};
    QTest::newRow("query longer than input") << u"abc"_s << u"ab"_s << QList<int>{3, 1};
    QTest::newRow("one cell") << u"a"_s << u"a"_s << QList<int>{1};
    // Three rows of 18, 19 and 20 columns: lengths up to 18 are asked for by 19-k, 20-k and 21-k
    // cells, 60-3k in all.
    QList<int> threeRows;
    for (int length = 1; length <= 18; ++length)
        threeRows.append(60 - 3 * length);
    threeRows << 3 << 1;
    QTest::newRow("blocks of cells") << u"abc"_s << u"abcdefghij abcdefghi"_s << threeRows;
    QTest::newRow("empty query") << u""_s << u"abc"_s << QList<int>{};
    QTest::newRow("empty input") << u"ab"_s << u""_s << QList<int>{};
}

void TestFuzzyMatch::gapPenaltyIsCalledOncePerLengthOfEachCell() {
    QFETCH(QString, query);
    QFETCH(QString, input);
    QFETCH(QList<int>, callsPerLength);

    std::map<std::int64_t, int> calls;
    const auto countingPenalty = [&calls](std::int64_t length) {
        ++calls[length];
        return 3;
    };
    fuzzyBestMatch(query, input, countingPenalty);

    QList<int> counted;
    for (const auto& [length, count] : calls) {
        QCOMPARE(length, counted.size() + 1);
        counted.append(count);
    }
    QCOMPARE(counted, callsPerLength);
}

void TestFuzzyMatch::defaultsAreReadAtEachCall() {
    QCOMPARE(quarrow::defaultMatchScore, quarrow::Score(16));
    QCOMPARE(quarrow::defaultMismatchScore, quarrow::Score(0));
    QCOMPARE(quarrow::defaultFirstCharBonusMultiplier.load(), 2);

    const auto withDefaults = fuzzyBestMatch("ab", "ab", penaltyOfThree);
    QVERIFY(withDefaults);
    QCOMPARE(withDefaults->score.value, 92);

    // B[1][1] = 3 × (8 + 11) = 57, H(1, 1) = 73, H(2, 2) = 100, score 111.
    quarrow::defaultFirstCharBonusMultiplier = 3;
    const auto withThree = fuzzyBestMatch("ab", "ab", penaltyOfThree);
    quarrow::defaultFirstCharBonusMultiplier = 2;
    QVERIFY(withThree);
    QCOMPARE(withThree->score.value, 111);
}

void TestFuzzyMatch::matchAll_data() {
    QTest::addColumn<QStringList>("queries");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("expected");

    // "a" scores 48 in "ab", "b" scores 16; the union of (a)[b] and [a](b) is (ab).
    QTest::newRow("inputs every query matches")
        << QStringList{"a", "b"} << QStringList{"ab", "a"} << QStringList{"64 (ab)"};
    QTest::newRow("one query fails")
        << QStringList{"a", "z"} << QStringList{"az", "ab"} << QStringList{"64 (az)"};
    QTest::newRow("best first, ties in input order")
        << QStringList{"b"} << QStringList{"ab", "b", "xb"}
        << QStringList{"48 (b)", "16 [a](b)", "16 [x](b)"};
    QTest::newRow("no queries") << QStringList{} << QStringList{"x", "yz"}
                                << QStringList{"0 ", "0 "};
    QTest::newRow("no inputs") << QStringList{"a"} << QStringList{} << QStringList{};
}

void TestFuzzyMatch::matchAll() {
    QFETCH(QStringList, queries);
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, expected);

    QStringList described;
    for (const Alignment& alignment : fuzzyMatchAll(queries, inputs, penaltyOfThree))
        described.append(QString::number(alignment.score.value) + u' ' + render(alignment.result));
    QCOMPARE(described, expected);
}

void TestFuzzyMatch::renderings_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("highlight");

    QTest::newRow("marks under matches") << u"ab"_s << u"xaxb"_s << u"xaxb\n * *"_s;
    QTest::newRow("one mark per character")
        << u"\u00E9"_s << u"cafe\u0301"_s << u"cafe\u0301\n   *"_s;
    QTest::newRow("empty query") << u""_s << u"abc"_s << u"abc\n   "_s;
}

void TestFuzzyMatch::renderings() {
    QFETCH(QString, query);
    QFETCH(QString, input);
    QFETCH(QString, highlight);

    const auto alignment = fuzzyBestMatch(query, input, penaltyOfThree);
    QVERIFY(alignment);
    QCOMPARE(alignment->highlight(), highlight);
    QCOMPARE(alignment->asString(), input);
    QCOMPARE(alignment->result.asString(), input);
}

QTEST_GUILESS_MAIN(TestFuzzyMatch)
#include "tst_fuzzy_match.moc"
