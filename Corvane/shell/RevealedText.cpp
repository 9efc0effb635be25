#include "shell/RevealedText.h"

#include <QChar>

namespace corvane {
namespace {

/// Characters that draw nothing without being format characters: the
/// default-ignorable letters and marks (combining grapheme joiner, Hangul
/// fillers, Khmer inherent vowels, Mongolian and other variation selectors)
/// and the reserved default-ignorable ranges.
bool isOtherDefaultIgnorable(char32_t c) {
    return c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 ||
           (c >= 0x180B && c <= 0x180F) || c == 0x2065 || c == 0x3164 ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

bool isHidden(char32_t c, LineBreaks lineBreaks) {
    if (c == u'\t')
        return false;
    if (c == u'\n')
        return lineBreaks == LineBreaks::Reveal;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return isOtherDefaultIgnorable(c);
    }
}

QString writtenOut(char32_t c) {
    return QStringLiteral("[U+%1]").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString revealingHiddenCharacters(const QString& text, LineBreaks lineBreaks) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        char32_t c = unit.unicode();
        qsizetype units = 1;
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(unit, text.at(i + 1));
            units = 2;
        }
        // An unpaired surrogate has the surrogate category and is written out.
        if (isHidden(c, lineBreaks))
            shown += writtenOut(c);
        else
            shown += QStringView(text).mid(i, units);
        i += units - 1;
    }
    return shown;
}

} // namespace corvane
