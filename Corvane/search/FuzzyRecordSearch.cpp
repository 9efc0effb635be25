#include "FuzzyRecordSearch.h"

#include "ScriptText.h"
#include "platform/Queues.h"

#include <QThreadPool>
#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

namespace corvane {
namespace {

/// The Bitap state is one machine word: at most this many pattern code units
/// are matched at once.
constexpr int wordBits = 32;

/// `base` raised to `exponent` as the script engine computes it: the square
/// root for 0.5 (correctly rounded), the plain value for 1.
double scriptPow(double base, double exponent) {
    if (exponent == 0.5)
        return std::sqrt(base);
    if (exponent == 1)
        return base;
    return std::pow(base, exponent);
}

/// The script language's Math.round: the nearest whole number, halves up.
double scriptRound(double value) {
    const double up = std::ceil(value);
    return up - (up - value > 0.5 ? 1 : 0);
}

/// The length norm of a field: one over the square root of its number of
/// words (runs of characters other than U+0020), to three decimals.
double fieldNorm(QStringView text) {
    int words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.unicode() == u' ';
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    const double norm = 1 / scriptPow(double(words), 0.5);
    return scriptRound(norm * 1000) / 1000;
}

/// The score of a match with `errors` errors of a pattern of `length` code
/// units found at `location` when `expected` was hoped for.
double matchScore(int errors, int length, qsizetype location, qsizetype expected, int distance) {
    const double accuracy = double(errors) / double(length);
    const qsizetype proximity = std::abs(expected - location);
    if (distance == 0)
        return proximity ? 1.0 : accuracy;
    return accuracy + double(proximity) / double(distance);
}

/// One piece of the pattern with the bit masks of its code units: bit
/// (length - 1 - i) stands for position i.
class PatternPiece final {
public:
    PatternPiece(QStringView text, qsizetype start)
        : text_(text)
        , start_(start) {
        ascii_.fill(0);
        const qsizetype length = text.size();
        for (qsizetype i = 0; i < length; ++i) {
            const char16_t c = text[i].unicode();
            const std::uint32_t bit = std::uint32_t(1) << (length - i - 1);
            if (c < ascii_.size()) {
                ascii_[c] |= bit;
                continue;
            }
            auto found = std::find_if(other_.begin(), other_.end(),
                                      [c](const auto& entry) { return entry.first == c; });
            if (found == other_.end())
                other_.emplace_back(c, bit);
            else
                found->second |= bit;
        }
    }

    QStringView text() const { return text_; }
    qsizetype start() const { return start_; }
    std::uint32_t mask(char16_t c) const {
        if (c < ascii_.size())
            return ascii_[c];
        for (const auto& [unit, bits] : other_)
            if (unit == c)
                return bits;
        return 0;
    }

private:
    QStringView text_;
    qsizetype start_;
    std::array<std::uint32_t, 128> ascii_;
    std::vector<std::pair<char16_t, std::uint32_t>> other_;
};

struct PieceMatch {
    bool isMatch = false;
    double score = 1;
};

/// Bitap rows reused from one text to the next.
struct BitapRows {
    std::vector<std::uint32_t> current;
    std::vector<std::uint32_t> last;
    std::vector<std::uint32_t> masks;
};

/// Matches one pattern piece against `text` (lower-cased). The search first
/// narrows the threshold with the exact occurrences, then widens the number of
/// errors row by row while a match with that many errors could still beat the
/// best score; within a row it scans from the far end of the window that the
/// distance allows back towards the expected location.
PieceMatch matchPiece(QStringView text, const PatternPiece& piece,
                      const FuzzySearchOptions& options, BitapRows& rows) {
    const QStringView pattern = piece.text();
    const int length = int(pattern.size());
    const qsizetype textLength = text.size();
    const qsizetype expected = std::max<qsizetype>(0, std::min(piece.start(), textLength));
    const int distance = options.distance;

    double threshold = options.threshold;
    qsizetype best = expected;
    for (qsizetype at; (at = text.indexOf(pattern, best)) > -1;) {
        threshold = std::min(matchScore(0, length, at, expected, distance), threshold);
        best = at + length;
    }

    best = -1;
    double finalScore = 1;
    qsizetype binMax = length + textLength;
    const std::uint32_t hit = std::uint32_t(1) << (length - 1);
    rows.last.clear();
    // The masks of the text's code units, looked up once for all rows.
    // Positions past the end (a row reaches up to `length` of them) match
    // nothing.
    rows.masks.assign(size_t(textLength + length), 0);
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype k = 0; k < textLength; ++k)
        rows.masks[size_t(k)] = piece.mask(units[k]);
    const std::uint32_t* masks = rows.masks.data();
    for (int errors = 0; errors < length; ++errors) {
        // The widest window around the expected location in which a match
        // with this many errors still scores within the threshold.
        qsizetype binMin = 0;
        qsizetype binMid = binMax;
        while (binMin < binMid) {
            if (matchScore(errors, length, expected + binMid, expected, distance) <= threshold)
                binMin = binMid;
            else
                binMax = binMid;
            binMid = binMin + (binMax - binMin) / 2;
        }
        binMax = binMid;

        qsizetype start = std::max<qsizetype>(1, expected - binMid + 1);
        const qsizetype finish = std::min(expected + binMid, textLength) + length;
        rows.current.assign(size_t(finish + 2), 0);
        // The window only narrows from one row to the next, so the last row
        // covers this one; positions it never reached read as 0.
        if (rows.last.size() < size_t(finish + 2))
            rows.last.resize(size_t(finish + 2), 0);
        std::uint32_t* row = rows.current.data();
        const std::uint32_t* last = rows.last.data();
        row[finish + 1] = (std::uint32_t(1) << errors) - 1;
        for (qsizetype j = finish; j >= start; --j) {
            const qsizetype location = j - 1;
            std::uint32_t state = ((row[j + 1] << 1) | 1) & masks[location];
            if (errors)
                state |= ((last[j + 1] | last[j]) << 1) | 1 | last[j + 1];
            row[j] = state;
            if (state & hit) {
                // The last score computed is the one reported, even when it
                // does not beat the best so far.
                finalScore = matchScore(errors, length, location, expected, distance);
                if (finalScore <= threshold) {
                    threshold = finalScore;
                    best = location;
                    if (best <= expected)
                        break;
                    start = std::max<qsizetype>(1, 2 * expected - best);
                }
            }
        }
        if (matchScore(errors + 1, length, expected, expected, distance) > threshold)
            break;
        std::swap(rows.last, rows.current);
    }
    return {best >= 0, std::max(0.001, finalScore)};
}

/// The lower-cased pattern cut into pieces of at most 32 code units.
class PreparedPattern final {
public:
    explicit PreparedPattern(QStringView pattern)
        : lower_(scriptLowerCase(pattern)) {
        const QStringView text(lower_);
        const qsizetype length = text.size();
        if (length == 0)
            return;
        if (length <= wordBits) {
            pieces_.emplace_back(text, 0);
            return;
        }
        const qsizetype remainder = length % wordBits;
        for (qsizetype at = 0; at < length - remainder; at += wordBits)
            pieces_.emplace_back(text.mid(at, wordBits), at);
        if (remainder)
            pieces_.emplace_back(text.mid(length - wordBits), length - wordBits);
    }
    PreparedPattern(const PreparedPattern&) = delete;
    PreparedPattern& operator=(const PreparedPattern&) = delete;

    /// The score of `text` (lower-cased) when it matches.
    std::optional<double> match(QStringView text, const FuzzySearchOptions& options,
                                BitapRows& rows) const {
        if (text == QStringView(lower_))
            return 0.0;
        bool matched = false;
        double total = 0;
        for (const PatternPiece& piece : pieces_) {
            const PieceMatch result = matchPiece(text, piece, options, rows);
            matched = matched || result.isMatch;
            total += result.score;
        }
        if (!matched)
            return std::nullopt;
        return total / double(pieces_.size());
    }

private:
    QString lower_;
    std::vector<PatternPiece> pieces_;
};

} // namespace

FuzzyRecordIndex::FuzzyRecordIndex(int fieldCount)
    : fieldCount_(fieldCount) {}

void FuzzyRecordIndex::reserve(qsizetype records) {
    fields_.reserve(size_t(records * fieldCount_));
}

void FuzzyRecordIndex::append(std::initializer_list<const QString*> fields) {
    int added = 0;
    for (const QString* text : fields) {
        if (added++ == fieldCount_)
            break;
        Field field;
        if (text && !isScriptBlank(*text)) {
            field.lower = scriptLowerCase(*text);
            field.norm = fieldNorm(*text);
            field.searched = true;
        }
        fields_.push_back(std::move(field));
    }
    for (; added < fieldCount_; ++added)
        fields_.emplace_back();
}

FuzzyRecordSearch::FuzzyRecordSearch(FuzzySearchOptions options)
    : options_(options) {}

std::vector<qsizetype> FuzzyRecordSearch::search(const FuzzyRecordIndex& index,
                                                 QStringView pattern) const {
    const PreparedPattern prepared(pattern);
    const qsizetype records = index.size();
    const int fieldCount = index.fieldCount();
    // Every key weighs one: a key given by name alone is not scaled.
    const double weight = 1;
    // Appends the score and position of each matching record from `first` up
    // to `last`.
    const auto scoreRange = [&](qsizetype first, qsizetype last, std::vector<Scored>& found) {
        BitapRows rows;
        for (qsizetype record = first; record < last; ++record) {
            bool matched = false;
            double score = 1;
            for (int key = 0; key < fieldCount; ++key) {
                const FuzzyRecordIndex::Field& field =
                    index.fields_[size_t(record * fieldCount + key)];
                if (!field.searched)
                    continue;
                const std::optional<double> fieldScore =
                    prepared.match(field.lower, options_, rows);
                if (!fieldScore)
                    continue;
                matched = true;
                const double base = *fieldScore == 0 ? DBL_EPSILON : *fieldScore;
                score *= scriptPow(base, weight * (options_.ignoreFieldNorm ? 1 : field.norm));
            }
            if (matched)
                found.emplace_back(score, record);
        }
    };
    const int parts = records >= splitThreshold ? splitParts : 1;

    // Each part scores its own records; a record's score depends on that
    // record and the pattern alone, so the parts joined and sorted by score,
    // then position, are what one pass over the whole list gives.
    struct Work {
        std::atomic<int> next{0};
        std::atomic<int> unfinished;
        std::vector<std::vector<Scored>> found;
        std::mutex lock;
        std::condition_variable finished;
    };
    const auto work = std::make_shared<Work>();
    work->unfinished = parts;
    work->found.resize(size_t(parts));
    // Takes parts until none is left. A helper that starts after the last part
    // was taken touches nothing but `work`, which it keeps alive.
    const auto takeParts = [&scoreRange, records, parts](Work& shared) {
        for (int part; (part = shared.next.fetch_add(1)) < parts;) {
            scoreRange(records * part / parts, records * (part + 1) / parts,
                       shared.found[size_t(part)]);
            if (shared.unfinished.fetch_sub(1) == 1) {
                std::lock_guard guard(shared.lock);
                shared.finished.notify_all();
            }
        }
    };
    for (int helper = 1; helper < parts; ++helper)
        platform::userInteractiveQueue().start([work, takeParts] { takeParts(*work); });
    takeParts(*work);
    {
        std::unique_lock guard(work->lock);
        work->finished.wait(guard, [&work] { return work->unfinished.load() == 0; });
    }

    std::vector<Scored> found;
    for (std::vector<Scored>& part : work->found)
        found.insert(found.end(), part.begin(), part.end());
    std::sort(found.begin(), found.end());
    std::vector<qsizetype> positions;
    positions.reserve(found.size());
    for (const auto& [score, record] : found)
        positions.push_back(record);
    return positions;
}

} // namespace corvane
