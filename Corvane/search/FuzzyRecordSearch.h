#pragma once

#include <QString>
#include <QStringView>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace corvane {

/// The options of one record search. Each searched field (a "key") weighs the
/// same; the pattern is matched from the start of each text (location 0) and
/// case-insensitively.
struct FuzzySearchOptions {
    /// The worst score a field may have and still match (0 exact, 1 anything).
    double threshold = 0.6;
    /// How far from the start of a text a match may lie before it costs a
    /// whole unit of score.
    int distance = 100;
    /// Whether the number of words of a field leaves its score alone.
    bool ignoreFieldNorm = false;

    /// Bookmarks and tabs: name and url, threshold 0.5, distance 160, every
    /// field weighted alike whatever its length.
    static FuzzySearchOptions bookmarks() { return {0.5, 160, true}; }
    /// Menu items: name alone, threshold 0.3, distance 160, longer names
    /// weigh less.
    static FuzzySearchOptions menuItems() { return {0.3, 160, false}; }
};

/// A list of records prepared for `FuzzyRecordSearch`: for each record and
/// each of its fields, the lower-cased text and the field's length norm. A
/// missing field, and one holding nothing but white space, is not searched.
class FuzzyRecordIndex final {
public:
    /// An empty index whose records have `fieldCount` fields each.
    explicit FuzzyRecordIndex(int fieldCount);

    /// Appends one record; `fields` holds `fieldCount` texts in key order, a
    /// null pointer for a missing one.
    void append(std::initializer_list<const QString*> fields);
    void reserve(qsizetype records);

    qsizetype size() const { return fieldCount_ ? qsizetype(fields_.size()) / fieldCount_ : 0; }
    int fieldCount() const { return fieldCount_; }

private:
    friend class FuzzyRecordSearch;
    struct Field {
        QString lower;
        double norm = 1;
        bool searched = false;
    };
    int fieldCount_;
    std::vector<Field> fields_;
};

/// The fuzzy search of the published library Fuse.js (7.1.0) over a list of
/// records, giving the same matches in the same order, for string patterns
/// and the options of `FuzzySearchOptions` (every other option at the
/// library's default).
///
/// Each searched field is scored by the Bitap algorithm against the
/// lower-cased pattern, allowing errors while the score stays within the
/// threshold; the score of a match grows with its errors and its distance
/// from the start of the text. A pattern longer than 32 code units is matched
/// in 32-unit pieces (the last one ending at the pattern's end) and scored by
/// their mean. A field equal to the whole pattern scores 0. A record matches
/// when one of its fields does; its score is the product of its matching
/// fields' scores (a score of 0 counts as the machine epsilon), each raised to
/// its key weight, which is 1, times the field-length norm unless ignored. Results are sorted by
/// score, then by position in the list.
///
/// Texts are handled as UTF-16 code units, as the library sees them.
///
/// A list of `splitThreshold` records or more is scored in `splitParts`
/// consecutive parts at once, the first on the calling thread and the others
/// on the user-interactive pool.
class FuzzyRecordSearch final {
public:
    static constexpr qsizetype splitThreshold = 2000;
    static constexpr int splitParts = 4;

    explicit FuzzyRecordSearch(FuzzySearchOptions options);

    /// The positions in `index` of the records that match `pattern`, best
    /// match first. An empty pattern matches nothing.
    std::vector<qsizetype> search(const FuzzyRecordIndex& index, QStringView pattern) const;

private:
    using Scored = std::pair<double, qsizetype>;

    FuzzySearchOptions options_;
};

} // namespace corvane
