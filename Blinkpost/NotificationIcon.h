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

    /// The presets. Those tinted from the desktop's palette read it at each
    /// call, so a notice made after a switch between light and dark takes
    /// the new colours.
    /// "info.circle" in the desktop's secondary label colour.
    static NotificationIcon info();
    /// "exclamationmark.circle" in the system orange.
    static NotificationIcon warning();
    /// "xmark.circle" in the system red.
    static NotificationIcon error();
    /// "checkmark.circle" in the system green.
    static NotificationIcon success();
    /// The icon of copy notices: "doc.on.doc" in the system green, hierarchical.
    static NotificationIcon copied();
    /// The icon of installed commands: "square.and.arrow.down" in the
    /// desktop's accent (highlight) colour, hierarchical.
    static NotificationIcon installed();
};

} // namespace blinkpost
