/*
 * Reproduces two JavaScript string operations on UTF-16 text. The first is lower-casing, which
 * takes an ASCII-only shortcut and otherwise uses ICU's root-locale mapping. The second is the
 * blank test behind an empty trim().
 */
#include "ScriptText.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace corvane {

QString scriptLowerCase(QStringView text) {
    const qsizetype length = text.size();
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    // Only A to Z change here, by adding 0x20, so "Ab1" gives "ab1" at the same length.
    if (ascii) {
        QString lower(length, Qt::Uninitialized);
        QChar* out = lower.data();
        for (qsizetype i = 0; i < length; ++i) {
            const char16_t c = text[i].unicode();
            out[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c);
        }
        return lower;
    }
    // Lower-casing grows a text by at most one code unit per "İ"; the first
    // try fits nearly always, the answer's length sizes the second.
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    // A text of 3 units gets room for 19. On overflow, ICU reports the length it needs, the buffer
    // is resized to that and the call is repeated.
    QString lower(length + 16, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = u_strToLower(reinterpret_cast<UChar*>(lower.data()), int32_t(lower.size()),
                                  source, int32_t(length), "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        lower.resize(needed);
        status = U_ZERO_ERROR;
        needed = u_strToLower(reinterpret_cast<UChar*>(lower.data()), int32_t(lower.size()), source,
                              int32_t(length), "", &status);
    }
    // On any other ICU failure the text is returned unchanged.
    if (U_FAILURE(status))
        return text.toString();
    lower.resize(needed);
    return lower;
}

bool isScriptBlank(QStringView text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x100) {
            if (u == u' ' || (u >= 0x09 && u <= 0x0D) || u == 0xA0)
                continue;
            return false;
        }
        if (u == 0x2028 || u == 0x2029 || u == 0xFEFF || u_charType(u) == U_SPACE_SEPARATOR)
            continue;
        return false;
    }
    // An empty text has nothing to reject, so it counts as blank.
    return true;
}

} // namespace corvane
