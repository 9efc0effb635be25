#include "TextHelpers.h"

#include <QList>
#include <QStringView>
#include <algorithm>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

namespace corvane {

namespace {

/// The calling thread's grapheme-cluster iterator, made once per thread (an
/// iterator holds per-text state, so threads cannot share one). Null when ICU
/// cannot make one; callers then step by code point.
icu::BreakIterator* characterIterator() {
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            made.reset();
        return made;
    }();
    return iterator.get();
}

/// Calls `visit` with each character (grapheme cluster) of `text` in order,
/// until it returns false.
template <typename Visit> void forEachCharacter(QStringView text, Visit&& visit) {
    if (text.isEmpty())
        return;
    icu::BreakIterator* iterator = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = nullptr;
    if (iterator) {
        utext = utext_openUChars(nullptr, reinterpret_cast<const UChar*>(text.utf16()), text.size(),
                                 &status);
        if (U_SUCCESS(status))
            iterator->setText(utext, status);
    }
    if (!iterator || U_FAILURE(status)) {
        // Without ICU's rules, fall back to one character per code point.
        utext_close(utext);
        for (qsizetype i = 0; i < text.size();) {
            const qsizetype length =
                (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                    ? 2
                    : 1;
            if (!visit(text.mid(i, length)))
                return;
            i += length;
        }
        return;
    }
    int32_t start = iterator->first();
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE;
         start = end, end = iterator->next()) {
        if (!visit(text.mid(start, end - start)))
            break;
    }
    // The iterator keeps its own shallow copy of the UText; it still points at
    // `text` but is never read again before the next call gives it new text.
    utext_close(utext);
}

char32_t firstScalar(QStringView character) {
    if (character.size() >= 2 && character[0].isHighSurrogate() && character[1].isLowSurrogate())
        return QChar::surrogateToUcs4(character[0], character[1]);
    return character[0].unicode();
}

bool isLineBreak(char32_t scalar) {
    return (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028 ||
           scalar == 0x2029;
}

bool isForbiddenInFileName(char32_t scalar) {
    if (scalar == U':' || scalar == U'/' || isLineBreak(scalar))
        return true;
    if (u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_NONCHARACTER_CODE_POINT))
        return true;
    switch (u_charType(static_cast<UChar32>(scalar))) {
    case U_UNASSIGNED:
    case U_SURROGATE: // an unpaired surrogate is no character at all
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
        return true;
    default:
        return false;
    }
}

bool isAscii(QStringView text) {
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            return false;
    }
    return true;
}

bool sameCharacter(QStringView a, QStringView b) {
    if (a == b)
        return true;
    return a.toString().normalized(QString::NormalizationForm_D) ==
           b.toString().normalized(QString::NormalizationForm_D);
}

} // namespace

QString sanitizedFileName(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        qsizetype length = 1;
        char32_t scalar = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        if (isForbiddenInFileName(scalar))
            result += u'_';
        else
            result += QStringView(text).mid(i, length);
        i += length;
    }
    return result;
}

QString removingWhitespacesAndNewlines(const QString& text) {
    QString result;
    result.reserve(text.size());
    forEachCharacter(text, [&](QStringView character) {
        const char32_t scalar = firstScalar(character);
        if (!isLineBreak(scalar) &&
            !u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_WHITE_SPACE))
            result += character;
        return true;
    });
    return result;
}

bool hasCharacterPrefix(const QString& prefix, const QString& text) {
    if (prefix.isEmpty())
        return true;

    // ASCII on both sides up to one past the prefix: characters are code units,
    // except that CR followed by LF is one character.
    const qsizetype probe = std::min(text.size(), prefix.size() + 1);
    if (isAscii(prefix) && isAscii(QStringView(text).left(probe))) {
        if (!text.startsWith(prefix))
            return false;
        return !(prefix.endsWith(u'\r') && text.size() > prefix.size() &&
                 text[prefix.size()] == u'\n');
    }

    QList<QStringView> prefixCharacters;
    forEachCharacter(prefix, [&](QStringView character) {
        prefixCharacters.append(character);
        return true;
    });
    qsizetype matched = 0;
    bool differs = false;
    forEachCharacter(text, [&](QStringView character) {
        if (!sameCharacter(character, prefixCharacters[matched])) {
            differs = true;
            return false;
        }
        ++matched;
        return matched < prefixCharacters.size();
    });
    return !differs && matched == prefixCharacters.size();
}

} // namespace corvane
