#include "shell/RevealedText.h"

#include <QChar>
#include <QList>
#include <limits>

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

/// Characters that show as empty room: spaces of every width, tabs and the
/// braille pattern blank.
bool isBlank(char32_t c) {
    return c == u'\t' || c == 0x2800 || QChar::category(c) == QChar::Separator_Space;
}

/// Whether `c` takes part in a run that is counted: a kept line feed ends one.
bool isBlankOrHidden(char32_t c, LineBreaks lineBreaks) {
    if (c == u'\n' && lineBreaks == LineBreaks::Keep)
        return false;
    return isBlank(c) || isHidden(c, lineBreaks);
}

bool isMark(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

QString writtenOut(char32_t c) {
    return QStringLiteral("[U+%1]").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

QString codePointName(char32_t c) {
    return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

/// Reads a text one code point at a time; an unpaired surrogate is a code
/// point of its own (and has the surrogate category).
class CodePoints {
public:
    explicit CodePoints(QStringView text)
        : text_(text) {}

    bool atEnd() const { return at_ >= text_.size(); }
    qsizetype position() const { return at_; }

    char32_t peek() const {
        const QChar unit = text_.at(at_);
        if (unit.isHighSurrogate() && at_ + 1 < text_.size() && text_.at(at_ + 1).isLowSurrogate())
            return QChar::surrogateToUcs4(unit, text_.at(at_ + 1));
        return unit.unicode();
    }

    char32_t next() {
        const char32_t c = peek();
        at_ += c > 0xFFFF ? 2 : 1;
        return c;
    }

    /// The units of `c`, the code point `next` gave last.
    QStringView lastUnits(char32_t c) const {
        const qsizetype units = c > 0xFFFF ? 2 : 1;
        return text_.mid(at_ - units, units);
    }

private:
    QStringView text_;
    qsizetype at_ = 0;
};

/// "[U+00A0 U+2800 × 5000]": the kinds in a counted run and its length.
QString countedRun(const QList<char32_t>& kinds, bool moreKinds, qsizetype count) {
    QString text = QStringLiteral("[");
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(' ');
        text += codePointName(kinds.at(i));
    }
    if (moreKinds)
        text += QStringLiteral(" …");
    text += QStringLiteral(" × ") + QString::number(count) + QLatin1Char(']');
    return text;
}

/// Takes the run of characters for which `inRun` holds from `reader` and
/// appends it to `shown` as a count.
template <typename InRun> void appendCountedRun(CodePoints& reader, QString& shown, InRun inRun) {
    constexpr qsizetype kMostKindsNamed = 3;
    QList<char32_t> kinds;
    bool moreKinds = false;
    qsizetype count = 0;
    while (!reader.atEnd() && inRun(reader.peek())) {
        const char32_t c = reader.next();
        ++count;
        if (!kinds.contains(c)) {
            if (kinds.size() < kMostKindsNamed)
                kinds.append(c);
            else
                moreKinds = true;
        }
    }
    shown += countedRun(kinds, moreKinds, count);
}

} // namespace

RevealedExcerpt revealedExcerpt(const QString& text, LineBreaks lineBreaks, qsizetype mostShown) {
    RevealedExcerpt excerpt;
    excerpt.shown.reserve(qMin(text.size(), mostShown) + 16);
    const QStringView all(text);
    CodePoints reader(all);
    qsizetype marks = 0; // marks on the current character so far
    const auto showOne = [&](char32_t c, QStringView units) {
        if (isHidden(c, lineBreaks))
            excerpt.shown += writtenOut(c);
        else
            excerpt.shown += units;
    };
    const auto blankOrHidden = [lineBreaks](char32_t c) { return isBlankOrHidden(c, lineBreaks); };
    while (!reader.atEnd() && excerpt.shown.size() < mostShown) {
        const char32_t c = reader.peek();
        if (blankOrHidden(c)) {
            marks = 0;
            // A run longer than the longest shown one by one is counted.
            CodePoints ahead = reader;
            qsizetype length = 0;
            while (!ahead.atEnd() && length <= kLongestBlankRun && blankOrHidden(ahead.peek())) {
                ahead.next();
                ++length;
            }
            if (length > kLongestBlankRun) {
                appendCountedRun(reader, excerpt.shown, blankOrHidden);
                continue;
            }
            while (reader.position() < ahead.position()) {
                const char32_t one = reader.next();
                showOne(one, reader.lastUnits(one));
            }
            continue;
        }
        if (isMark(c)) {
            if (marks >= kMostMarksPerCharacter) {
                appendCountedRun(reader, excerpt.shown, isMark);
                continue;
            }
            ++marks;
        } else {
            marks = 0;
        }
        reader.next();
        showOne(c, reader.lastUnits(c));
    }
    // The characters left out, counted without being shown.
    while (!reader.atEnd()) {
        reader.next();
        ++excerpt.moreCharacters;
    }
    return excerpt;
}

QString revealingHiddenCharacters(const QString& text, LineBreaks lineBreaks) {
    return revealedExcerpt(text, lineBreaks, std::numeric_limits<qsizetype>::max()).shown;
}

} // namespace corvane
