#pragma once

#include "SearchableNames.h"
#include "Symbol.h"

#include <QStringList>
#include <QVersionNumber>
#include <memory>

namespace glyphwell {

/// The icon picker's catalogue: the symbol names of each category, read from
/// the list files of the picker bundle, and the search that narrows a list by
/// name and keyword. The keyword table is read once, on first need or ahead
/// of it on a background thread (`preloadKeywords`), and never changes.
class SymbolCatalogue final {
public:
    /// The picker bundle built into the program: the folder of list files and
    /// the keyword file. Stops the process when it is missing (a build fault).
    static QString pickerBundle();

    /// The OS generation the bundled lists are made for; the picker reads the
    /// newest generation's lists, as there is no Apple OS version here.
    static QVersionNumber listedOSVersion();

    /// The list-file prefix for an OS version: "macOS27-", "macOS26-",
    /// "macOS15-", "macOS14-" or "macOS13-".
    static QString listPrefix(const QVersionNumber& osVersion);

    /// The query as the search compares it: spaces and tabs trimmed from both
    /// ends, case and diacritics folded away ("  Étoile " -> "etoile").
    static QString foldedQuery(const QString& query);

    /// A catalogue over the list and keyword files in `bundlePath`, reading
    /// the lists of `osVersion`.
    explicit SymbolCatalogue(QString bundlePath = pickerBundle(),
                             QVersionNumber osVersion = listedOSVersion());
    ~SymbolCatalogue();
    SymbolCatalogue(const SymbolCatalogue&) = delete;
    SymbolCatalogue& operator=(const SymbolCatalogue&) = delete;

    /// The names of `category` in list-file order; empty when the list file is
    /// missing or unreadable. Read anew at each call.
    QStringList symbolNames(Symbol::Category category) const;

    /// The keyword table, loaded on the first call (a call while a background
    /// load runs waits for it). Empty maps when the keyword file is missing,
    /// unreadable or malformed.
    const Symbol::Keywords& keywords() const;

    /// Starts loading the keyword table on a background thread and returns.
    void preloadKeywords() const;

    /// `names` narrowed by `query`: first the names that contain the folded
    /// query, then those whose basic keyword text holds it after a comma or a
    /// space, then those whose enhanced text does; each group in input order.
    /// An empty query gives `names` unchanged.
    QStringList filter(const QString& query, const QStringList& names) const;

    /// `names` made ready for repeated searches; loads the keyword table.
    SearchableNames searchable(const QStringList& names) const;

private:
    struct KeywordLoad;
    QString bundlePath_;
    QVersionNumber osVersion_;
    std::shared_ptr<KeywordLoad> keywordLoad_;
};

} // namespace glyphwell
