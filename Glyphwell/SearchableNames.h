#pragma once

#include "Symbol.h"

#include <QStringList>
#include <string>
#include <vector>

namespace glyphwell {

/// A list of symbol names made ready for repeated searches, as the grid
/// searches its category at every key typed: each name is held with its
/// keyword texts side by side in one buffer, so a search is one linear pass
/// without table lookups. Gives exactly what `SymbolCatalogue::filter` gives
/// for the same names.
class SearchableNames final {
public:
    SearchableNames() = default;
    SearchableNames(const QStringList& names, const Symbol::Keywords& keywords);

    const QStringList& names() const { return names_; }

    /// The names narrowed by `query`: by name, then by basic keyword text,
    /// then by enhanced keyword text, each group in list order.
    QStringList filter(const QString& query) const;

private:
    struct Span {
        size_t at = 0;
        size_t length = 0;
        bool present = false;
    };
    struct Entry {
        Span name;
        Span basic;
        Span enhanced;
    };
    Span append(const QString& text);
    std::u16string_view text(const Span& span) const {
        return {text_.data() + span.at, span.length};
    }

    QStringList names_;
    std::u16string text_;
    std::vector<Entry> entries_;
};

} // namespace glyphwell
