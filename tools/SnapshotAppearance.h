#pragma once

// What every window snapshot program shares: its start (style and output
// folder), the light and dark palettes the windows are rendered in, a short
// settle of the event loop before a grab, and the saving of a grab.

#include "base/Localization.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <cstdio>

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

/// The start of a snapshot program, once its QApplication is made: the
/// translation of the user's language (as the program loads it, so
/// LANGUAGE=zh_CN renders the windows in Chinese), the Fusion style, and the
/// output folder named by the first argument (the current folder without
/// one), made when missing. Gives the folder.
inline QString begin(int argc, char** argv) {
    installTranslations(*QCoreApplication::instance());
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    return folder;
}

/// Writes `picture` to `fileName` in `folder` and prints the path; false,
/// with a line on standard error, when it cannot be written.
inline bool savePicture(const QPixmap& picture, const QString& folder, const QString& fileName) {
    const QString path = QDir(folder).filePath(fileName);
    if (!picture.save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

/// Shows `window`, lets it settle, saves its picture as `name`.png in
/// `folder` and hides it again.
inline bool save(QWidget& window, const QString& folder, const QString& name) {
    window.show();
    settle();
    const bool saved = savePicture(window.grab(), folder, name + QStringLiteral(".png"));
    window.hide();
    return saved;
}

} // namespace corvane::snapshots
