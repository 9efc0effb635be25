#pragma once

#include "Symbol.h"

#include <QList>
#include <QString>

namespace glyphwell {

/// One entry of the category sidebar.
struct Node {
    QString identifier;
    QString symbolName; ///< the category's sidebar icon
    QString title;      ///< the category's display title
    Symbol::Category category = Symbol::Category::All;
    QList<Node> children;

    /// The entry of `category`: its title and icon, no identifier, no children.
    static Node forCategory(Symbol::Category category);
    qsizetype count() const { return children.size(); }
    bool isLeaf() const { return children.isEmpty(); }
};

/// Asks the grid to show the category of a sidebar entry.
class SidebarController {
public:
    virtual ~SidebarController() = default;
    virtual void show(const Node& node) = 0;
};

} // namespace glyphwell
