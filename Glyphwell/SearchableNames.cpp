/*
 * Packs each name and its keyword texts into one UTF-16 buffer when built, and records a span per
 * text for each name. A filter is then one pass over those spans. A name matches by substring of
 * itself first, then through its keyword texts by holdsKeyword; the three groups of results are
 * joined in that order.
 */
#include "SearchableNames.h"

#include "SymbolCatalogue.h"
#include "TextSearch.h"

namespace glyphwell {

using namespace textsearch;

SearchableNames::SearchableNames(const QStringList& names, const Symbol::Keywords& keywords)
    : names_(names) {
    entries_.reserve(size_t(names.size()));
    // About a name and two short keyword texts each, so the buffer grows rarely.
    text_.reserve(size_t(names.size()) * 160);
    for (const QString& name : names) {
        Entry entry;
        entry.name = append(wellFormed(name));
        if (const auto basic = keywords.basic.constFind(name); basic != keywords.basic.constEnd())
            entry.basic = append(wellFormed(*basic));
        if (const auto enhanced = keywords.enhanced.constFind(name);
            enhanced != keywords.enhanced.constEnd())
            entry.enhanced = append(wellFormed(*enhanced));
        entries_.push_back(entry);
    }
}

SearchableNames::Span SearchableNames::append(const QString& piece) {
    // The offset is taken before the append, so it points at the piece's start. present records
    // that the text exists, even when it is empty.
    const Span span{text_.size(), size_t(piece.size()), true};
    text_.append(view(piece));
    return span;
}

QStringList SearchableNames::filter(const QString& query) const {
    const QString folded = wellFormed(SymbolCatalogue::foldedQuery(query));
    // An empty folded query returns every name, in list order.
    if (folded.isEmpty())
        return names_;
    const std::u16string_view pattern = view(folded);
    QStringList byName;
    QStringList byBasic;
    QStringList byEnhanced;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        const QString& name = names_.at(qsizetype(i));
        // The else chain places each name in at most one group: the first one it matches.
        if (contains(text(entry.name), pattern))
            byName.append(name);
        else if (entry.basic.present && holdsKeyword(text(entry.basic), pattern))
            byBasic.append(name);
        else if (entry.enhanced.present && holdsKeyword(text(entry.enhanced), pattern))
            byEnhanced.append(name);
    }
    return byName + byBasic + byEnhanced;
}

} // namespace glyphwell
