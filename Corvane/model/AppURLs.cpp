/*
 * Looks a text up in a fixed list of the program's own URLs and uses its position to spot search
 * commands whose template is a tabs URL. The list is a function-local static, built once on first
 * use.
 */
#include "AppURLs.h"

#include <QStringList>

namespace corvane {
namespace {

const QStringList& appURLs() {
    static const QStringList urls{QStringLiteral("corvane://settings"),
                                  QStringLiteral("corvane://toogle-bookmarks"),
                                  QStringLiteral("corvane://toogle-menu-items"),
                                  QStringLiteral("corvane://tabs"),
                                  QStringLiteral("cv://settings"),
                                  QStringLiteral("cv://toogle-bookmarks"),
                                  QStringLiteral("cv://toogle-menu-items"),
                                  QStringLiteral("cv://tabs")};
    return urls;
}

} // namespace

int appURLKind(const QString& text) {
    const qsizetype index = appURLs().indexOf(text);
    return index < 0 ? 8 : static_cast<int>(index);
}

bool isTabsURL(const SearchCommand& command) {
    const int kind = appURLKind(command.templateText);
    // Indices 3 and 7 are the tabs entries under the two schemes, so reordering the list means
    // changing these numbers.
    return kind == 3 || kind == 7;
}

bool isTabsSearchCommand(const Command& command) {
    const auto* search = command.representedAs<SearchCommand>();
    return search && isTabsURL(*search);
}

} // namespace corvane
