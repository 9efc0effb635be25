#include "matcher/AlignmentTable.h"

#include "matcher/UserCharacters.h"

#include <QHash>
#include <algorithm>

namespace quarrow::detail {
namespace {

/// Gives each distinct comparison form (canonical decomposition of the full lower-case mapping)
/// a small integer, so that comparing two characters is comparing two integers. A form that is a
/// single ASCII code unit is its own key; other forms are numbered from 128 on, for one call.
class ComparisonKeys {
public:
    int keyOf(const QString& character) {
        if (character.size() == 1 && character[0].unicode() < 0x80)
            return asciiLower(character[0].unicode());
        const QString form = comparisonForm(character);
        if (form.size() == 1 && form[0].unicode() < 0x80)
            return form[0].unicode();
        const auto found = m_keys.constFind(form);
        if (found != m_keys.constEnd())
            return *found;
        const int key = 128 + static_cast<int>(m_keys.size());
        m_keys.insert(form, key);
        return key;
    }

    /// One more than the largest key given out so far.
    int keyCount() const { return 128 + static_cast<int>(m_keys.size()); }

private:
    static int asciiLower(char16_t code) {
        return (code >= u'A' && code <= u'Z') ? code + (u'a' - u'A') : code;
    }

    QHash<QString, int> m_keys;
};

/// The character classes the bonuses look at.
struct CharacterClasses {
    bool letterOrNumber = false;
    bool lowercase = false;
    bool uppercase = false;
};

CharacterClasses classesOf(const QString& character) {
    if (character.size() == 1 && character[0].unicode() < 0x80) {
        const char16_t code = character[0].unicode();
        const bool lower = code >= u'a' && code <= u'z';
        const bool upper = code >= u'A' && code <= u'Z';
        const bool digit = code >= u'0' && code <= u'9';
        return {lower || upper || digit, lower, upper};
    }
    return {isLetter(character) || isNumber(character), isLowercase(character),
            isUppercase(character)};
}

/// A run of input characters [begin, end) of one kind, before it becomes a segment.
struct Run {
    FuzzyResultSegment::Kind kind;
    qsizetype begin;
    qsizetype end;
};

} // namespace

AlignmentTable::AlignmentTable(const QString& query, const QString& input,
                               const ScoringParameters& parameters) {
    const QStringList queryCharacters = userCharacters(query);
    m_inputCharacters = userCharacters(input);
    const qsizetype m = m_queryLength = queryCharacters.size();
    const qsizetype n = m_inputLength = m_inputCharacters.size();
    const auto index = [](qsizetype value) { return static_cast<std::size_t>(value); };

    // Comparison keys of the query's characters, then of the input's.
    ComparisonKeys comparisonKeys;
    std::vector<int> keys(index(m + n));
    const int* queryKeys = keys.data();
    const int* inputKeys = keys.data() + m;
    for (qsizetype i = 0; i < m; ++i)
        keys[index(i)] = comparisonKeys.keyOf(queryCharacters[i]);
    std::vector<CharacterClasses> inputClasses(index(n));
    for (qsizetype j = 0; j < n; ++j) {
        keys[index(m + j)] = comparisonKeys.keyOf(m_inputCharacters[j]);
        inputClasses[index(j)] = classesOf(m_inputCharacters[j]);
    }

    // The input positions of each key in increasing order: firstPosition[key], then
    // nextPosition[j] after position j; -1 ends the list.
    std::vector<int> positionLists(index(comparisonKeys.keyCount() + n), -1);
    int* firstPosition = positionLists.data();
    int* nextPosition = positionLists.data() + comparisonKeys.keyCount();
    for (qsizetype j = n - 1; j >= 0; --j) {
        nextPosition[j] = firstPosition[inputKeys[j]];
        firstPosition[inputKeys[j]] = static_cast<int>(j);
    }

    const std::int64_t matchScore = parameters.matchScore;
    const std::int64_t mismatchScore = parameters.mismatchScore;
    const unsigned char matchIsPositive = matchScore > 0 ? 1 : 0;
    const unsigned char mismatchIsPositive = mismatchScore > 0 ? 1 : 0;
    const qsizetype width = n + 1;
    m_positive.assign(index((m + 2) * (n + 2)), 0);
    m_values.assign(index((m + 1) * width + width + 2 * width), 0);
    m_lastRowBonus = m_values.data() + (m + 1) * width;
    m_rows = m_lastRowBonus + width;
    for (qsizetype i = 1; i <= m; ++i) {
        unsigned char* positiveRow = m_positive.data() + i * (n + 2);
        std::int64_t* gains = m_values.data() + i * width;
        std::fill(positiveRow + 1, positiveRow + n + 1, mismatchIsPositive);
        std::fill(gains + 1, gains + n + 1, mismatchScore);
        for (int j = firstPosition[queryKeys[i - 1]]; j >= 0; j = nextPosition[j]) {
            positiveRow[j + 1] = matchIsPositive;
            gains[j + 1] = matchScore;
        }
    }

    // Boundary and camel-case bonuses depend on the column alone.
    const auto columnBonus = [&](qsizetype j) {
        const CharacterClasses& here = inputClasses[index(j - 1)];
        bool boundary = j == 1;
        bool camel = false;
        if (j >= 2) {
            const CharacterClasses& before = inputClasses[index(j - 2)];
            boundary = here.letterOrNumber && !before.letterOrNumber;
            camel = before.lowercase && here.uppercase;
        }
        return Wide{boundary ? parameters.boundaryBonus : 0} +
               Wide{camel ? parameters.camelCaseBonus : 0};
    };

    // Only positive pairs have a bonus: every pair when a mismatch scores positively, else the
    // matching pairs when a match does. The border of m_positive stands for "no neighbour"
    // (i = 1, j = 1, i = m, j = n).
    for (qsizetype i = 1; i <= m; ++i) {
        const std::int64_t factor = i == 1 ? parameters.firstCharBonusMultiplier : 1;
        std::int64_t* gains = m_values.data() + i * width;
        const auto addBonus = [&](qsizetype j) {
            const bool consecutive = isPositive(i - 1, j - 1) || isPositive(i + 1, j + 1);
            const std::int64_t bonus = saturatingProduct(
                factor, columnBonus(j) + Wide{consecutive ? parameters.consecutiveBonus : 0});
            gains[j] = saturated(Wide{gains[j]} + Wide{bonus});
            if (i == m)
                m_lastRowBonus[j] = bonus;
        };
        if (mismatchIsPositive) {
            for (qsizetype j = 1; j <= n; ++j) {
                if (isPositive(i, j))
                    addBonus(j);
            }
        } else if (matchIsPositive) {
            for (int j = firstPosition[queryKeys[i - 1]]; j >= 0; j = nextPosition[j])
                addBonus(j + 1);
        }
    }
}

std::optional<Alignment> AlignmentTable::bestAlignment() const {
    const qsizetype m = m_queryLength;
    const qsizetype n = m_inputLength;
    if (n == 0)
        return std::nullopt;

    // End column: the greatest H(m, j) + B[m][j], the smallest column on a tie.
    const std::int64_t* lastRow = row(m);
    qsizetype bestColumn = 1;
    std::int64_t bestScore = saturatingAdd(lastRow[1], m_lastRowBonus[1]);
    for (qsizetype j = 2; j <= n; ++j) {
        const std::int64_t score = saturatingAdd(lastRow[j], m_lastRowBonus[j]);
        if (score > bestScore) {
            bestScore = score;
            bestColumn = j;
        }
    }

    // Greedy traceback: a positive pair is a match, anything else a gap.
    std::vector<unsigned char> matched(static_cast<std::size_t>(n), 0);
    qsizetype i = m;
    qsizetype j = bestColumn;
    while (i > 0) {
        if (j == 0)
            return std::nullopt;
        if (isPositive(i, j)) {
            matched[static_cast<std::size_t>(j - 1)] = 1;
            --i;
        }
        --j;
    }
    const qsizetype startColumn = j;

    // One gap per character before the traced stretch, the stretch's runs, one gap per character
    // after it. Concatenation fuses only at the seams: the stretch begins with a match (m >= 1),
    // so only the first character after it can join the segment before it, when that is a gap.
    std::vector<Run> runs;
    runs.reserve(static_cast<std::size_t>(n));
    for (qsizetype c = 0; c < startColumn; ++c)
        runs.push_back({FuzzyResultSegment::Kind::gap, c, c + 1});
    for (qsizetype c = startColumn; c < bestColumn;) {
        const bool isMatch = matched[static_cast<std::size_t>(c)] != 0;
        const qsizetype begin = c;
        while (c < bestColumn && (matched[static_cast<std::size_t>(c)] != 0) == isMatch)
            ++c;
        runs.push_back(
            {isMatch ? FuzzyResultSegment::Kind::match : FuzzyResultSegment::Kind::gap, begin, c});
    }
    for (qsizetype c = bestColumn; c < n; ++c) {
        if (c == bestColumn && !runs.empty() && runs.back().kind == FuzzyResultSegment::Kind::gap)
            runs.back().end = c + 1;
        else
            runs.push_back({FuzzyResultSegment::Kind::gap, c, c + 1});
    }

    Alignment alignment;
    alignment.score = bestScore;
    alignment.result.segments.reserve(static_cast<qsizetype>(runs.size()));
    for (const Run& run : runs) {
        alignment.result.segments.append(FuzzyResultSegment(
            run.kind, run.end - run.begin == 1
                          ? characterList(m_inputCharacters[run.begin])
                          : m_inputCharacters.mid(run.begin, run.end - run.begin)));
    }
    return alignment;
}

} // namespace quarrow::detail
