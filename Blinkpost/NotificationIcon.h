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

    /// The presets, each made once on first use and shared.
    /// "info.circle" in the desktop's secondary label colour.
    static const NotificationIcon& info();
    /// "exclamationmark.circle" in the system orange.
    static const NotificationIcon& warning();
    /// "xmark.circle" in the system red.
    static const NotificationIcon& error();
    /// "checkmark.circle" in the system green.
    static const NotificationIcon& success();
    /// The icon of copy notices: "doc.on.doc" in the system green, hierarchical.
    static const NotificationIcon& copied();
    /// The icon of installed commands: "square.and.arrow.down" in the
    /// desktop's accent (highlight) colour, hierarchical.
    static const NotificationIcon& installed();
};

} // namespace blinkpost
