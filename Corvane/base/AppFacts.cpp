/*
 * Hands out fixed key lists, the accent colour, and appearance and locale tests. Each list is
 * built once in a function-local static, so every call returns the same object. The accent colour
 * and both locale answers are also fixed at their first call, so later palette or locale changes
 * are not seen; only the appearance test is worked out again on each call.
 */
#include "base/AppFacts.h"

#include "base/Localization.h"

#include <QGuiApplication>

namespace corvane {

const QStringList& commandBarReservedKeys() {
    static const QStringList keys{
        QStringLiteral("x"), QStringLiteral("c"),  QStringLiteral("v"),  QStringLiteral("z"),
        QStringLiteral("a"), QString(QChar(0x7F)), QString(QChar(0x0D)), QStringLiteral("1"),
        QStringLiteral("2"), QStringLiteral("3"),  QStringLiteral("4"),  QStringLiteral("5"),
        QStringLiteral("6"), QStringLiteral("7"),  QStringLiteral("8"),
    };
    return keys;
}

const QStringList& commandNumberHints() {
    // A lambda run once builds the list; entry n-1 is the hint for row n, so index 0 holds "⌘ 1"
    // and index 7 holds "⌘ 8".
    static const QStringList hints = [] {
        QStringList list;
        for (int digit = 1; digit <= 8; ++digit)
            list.append(QString(QChar(0x2318)) + QLatin1Char(' ') + QString::number(digit));
        return list;
    }();
    return hints;
}

const QStringList& commandBarControlKeys() {
    static const QStringList keys{QStringLiteral("a"), QStringLiteral("e"), QStringLiteral("f"),
                                  QStringLiteral("b"), QStringLiteral("h"), QStringLiteral("d"),
                                  QStringLiteral("n"), QStringLiteral("p")};
    return keys;
}

const QStringList& settingsShortcutKeys() {
    static const QStringList keys{QStringLiteral(","), QString(QChar(0xFF0C))};
    return keys;
}

QColor accentTintColor() {
    // Read from the application palette on the first call; the static keeps that colour even if
    // the desktop theme changes later.
    static const QColor color = QGuiApplication::palette().color(QPalette::Highlight);
    return color;
}

bool isDarkAppearance(const QPalette& palette) {
    // Compares lightness only: white text (lightness 255) on a grey window (128) counts as dark,
    // and equal lightness counts as light.
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

bool isDarkAppearance() {
    return isDarkAppearance(QGuiApplication::palette());
}

bool isSimplifiedChineseLocale() {
    static const bool value = isSimplifiedChineseLocale(currentLocaleIdentifier());
    return value;
}

bool isChineseLocale() {
    static const bool value = isChineseLocale(currentLocaleIdentifier());
    return value;
}

} // namespace corvane
