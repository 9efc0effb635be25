#pragma once

#include <QColor>
#include <QString>

namespace blinkpost {

/// The symbol of a transient notice and how to draw it.
struct NotificationIcon {
    /// Name of a symbol in the icon catalogue ("doc.on.doc").
    QString name;
    /// Tint of the symbol.
    QColor color;
    /// Draw the symbol with hierarchical shading of its tint.
    bool preferringHierarchical = false;

    /// The icon of copy notices: "doc.on.doc" in the system green, hierarchical.
    /// Made once on first use and shared.
    static const NotificationIcon& copied();

    /// The icon of failure notices: "xmark.circle" in the system red.
    static const NotificationIcon& error();
};

} // namespace blinkpost
