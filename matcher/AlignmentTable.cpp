#include "matcher/AlignmentTable.h"

#include "matcher/UserCharacters.h"

#include <QHash>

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

    ComparisonKeys keys;
    std::vector<int> queryKeys(index(m));
    for (qsizetype i = 0; i < m; ++i)
        queryKeys[index(i)] = keys.keyOf(queryCharacters[i]);
    std::vector<int> inputKeys(index(n));
    std::vector<CharacterClasses> inputClasses(index(n));
    for (qsizetype j = 0; j < n; ++j) {
        inputKeys[index(j)] = keys.keyOf(m_inputCharacters[j]);
        inputClasses[index(j)] = classesOf(m_inputCharacters[j]);
    }

    const std::int64_t matchScore = parameters.matchScore;
    const std::int64_t mismatchScore = parameters.mismatchScore;
    const auto isMatch = [&](qsizetype i, qsizetype j) {
        return queryKeys[index(i - 1)] == inputKeys[index(j - 1)];
    };

    const unsigned char matchIsPositive = matchScore > 0 ? 1 : 0;
    const unsigned char mismatchIsPositive = mismatchScore > 0 ? 1 : 0;
    m_positive.assign(index((m + 2) * (n + 2)), 0);
    for (qsizetype i = 1; i <= m; ++i) {
        unsigned char* positiveRow = m_positive.data() + i * (n + 2);
        for (qsizetype j = 1; j <= n; ++j)
            positiveRow[j] = isMatch(i, j) ? matchIsPositive : mismatchIsPositive;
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

    const qsizetype width = n + 1;
    m_values.assign(index((m + 1) * width + width + 2 * width), 0);
    m_lastRowBonus = m_values.data() + (m + 1) * width;
    m_rows = m_lastRowBonus + width;
    for (qsizetype i = 1; i <= m; ++i) {
        const std::int64_t factor = i == 1 ? parameters.firstCharBonusMultiplier : 1;
        std::int64_t* gains = m_values.data() + i * width;
        for (qsizetype j = 1; j <= n; ++j) {
            const std::int64_t pair = isMatch(i, j) ? matchScore : mismatchScore;
            if (!isPositive(i, j)) {
                gains[j] = pair; // B[i][j] = 0
                continue;
            }
            // The border of m_positive stands for "no neighbour": i = 1, j = 1, i = m, j = n.
            const bool consecutive = isPositive(i - 1, j - 1) || isPositive(i + 1, j + 1);
            const std::int64_t bonus = saturatingProduct(
                factor, columnBonus(j) + Wide{consecutive ? parameters.consecutiveBonus : 0});
            gains[j] = saturated(Wide{pair} + Wide{bonus});
            if (i == m)
                m_lastRowBonus[j] = bonus;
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
