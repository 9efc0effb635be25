#pragma once

#include "commandbar/CommandListSources.h"

namespace corvane {

class Search;

/// The command bar's searches answered by the published library in the
/// engine (`Search`): what the native source must give, row for row.
class ScriptLinkSearchSource final : public LinkSearchSource {
public:
    explicit ScriptLinkSearchSource(Search& search);
    QList<BookmarkCommand> searchBookmarks(const QList<BookmarkCommand>& list,
                                           const QString& pattern) override;
    QList<TabCommand> searchTabs(const QList<TabCommand>& list, const QString& pattern) override;
    QStringList searchMenuItems(const QList<Command>& list, const QString& pattern) override;
    QStringList queryWords(const QString& text) const override;

private:
    Search& search_;
};

} // namespace corvane
