#pragma once

// What every window snapshot program shares: the light and dark palettes the
// windows are rendered in, and a short settle of the event loop before a grab.

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace corvane::snapshots {

/// Fusion's own palette for light; for dark, one palette close to a dark
/// desktop theme, with every role the windows draw with.
inline QPalette appearance(bool dark) {
    if (!dark)
        return QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette();
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x26, 0x26, 0x28));
    p.setColor(QPalette::WindowText, QColor(0xEC, 0xEC, 0xEE));
    p.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x20));
    p.setColor(QPalette::AlternateBase, QColor(0x2A, 0x2A, 0x2D));
    p.setColor(QPalette::Text, QColor(0xEC, 0xEC, 0xEE));
    p.setColor(QPalette::PlaceholderText, QColor(0x8E, 0x8E, 0x93));
    p.setColor(QPalette::Button, QColor(0x33, 0x33, 0x36));
    p.setColor(QPalette::ButtonText, QColor(0xEC, 0xEC, 0xEE));
    p.setColor(QPalette::Highlight, QColor(0x0A, 0x84, 0xFF));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x4D, 0xA3, 0xFF));
    p.setColor(QPalette::ToolTipBase, QColor(0x33, 0x33, 0x36));
    p.setColor(QPalette::ToolTipText, QColor(0xEC, 0xEC, 0xEE));
    p.setColor(QPalette::Mid, QColor(0x48, 0x48, 0x4A));
    p.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x1A));
    p.setColor(QPalette::Light, QColor(0x5A, 0x5A, 0x5E));
    return p;
}

/// Lets layouts, deferred paints and queued calls run before a grab.
inline void settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

} // namespace corvane::snapshots
