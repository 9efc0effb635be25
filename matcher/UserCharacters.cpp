/*
 * Splits text into user-perceived characters (extended grapheme clusters) and answers the
 * character questions the matcher asks: letter, number, casing, case mapping, canonical
 * decomposition and equivalence. ASCII text takes a fast path throughout, handing out strings that
 * wrap one shared static table instead of calling ICU. Other text goes through ICU: a per-thread
 * character break iterator for splitting, root-locale full case mappings, and the process-wide NFD
 * normalizer. Casing checks on single-scalar characters read ICU's binary properties directly;
 * longer clusters are judged by whether case mapping changes them under canonical equivalence.
 */
#include "matcher/UserCharacters.h"

#include <QtGlobal>
#include <limits>
#include <memory>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

namespace quarrow::detail {
namespace {

/// Static strings for the ASCII code units and for CR LF (one character by the grapheme rules),
/// and a one-element list of each ASCII string. They wrap static storage, so handing out copies
/// allocates nothing and counts no references.
struct AsciiCharacters {
    // Each QString in characters wraps exactly one element of this array rather than owning a
    // copy, so the array must live as long as those strings; it does, because the table is a
    // function-local static.
    char16_t codes[128] = {};
    char16_t carriageReturnLineFeedCodes[2] = {u'\r', u'\n'};
    QString characters[128];
    QString lists[128][1];
    QString carriageReturnLineFeed;

    AsciiCharacters() {
        for (char16_t c = 0; c < 128; ++c) {
            codes[c] = c;
            // fromRawData points into codes, so characters[c] is the one code unit c.
            characters[c] = QString::fromRawData(reinterpret_cast<const QChar*>(&codes[c]), 1);
            lists[c][0] = characters[c];
        }
        carriageReturnLineFeed =
            QString::fromRawData(reinterpret_cast<const QChar*>(carriageReturnLineFeedCodes), 2);
    }
};

const AsciiCharacters& asciiCharacters() {
    static const AsciiCharacters table;
    return table;
}

// Empty text also counts as ASCII, so empty input takes the ASCII paths.
bool isAscii(QStringView text) {
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

const UChar* icuText(QStringView text) {
    return reinterpret_cast<const UChar*>(text.utf16());
}

// ICU takes signed 32-bit lengths, so the Qt length is narrowed here after a check that runs only
// in debug builds.
int32_t icuLength(QStringView text) {
    // The matcher works on single characters and command texts; nothing near 2^31 code units.
    Q_ASSERT(text.size() <= std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(text.size());
}

struct BreakIteratorCloser {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

/// The calling thread's grapheme-cluster iterator, opened once and reused with new text.
UBreakIterator* characterBreakIterator() {
    // Each thread gets its own iterator because an ICU break iterator holds per-text position
    // state; the unique_ptr closes it when the thread ends.
    thread_local const std::unique_ptr<UBreakIterator, BreakIteratorCloser> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* opened = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        if (U_FAILURE(status))
            qFatal("ICU cannot open a character break iterator: %s", u_errorName(status));
        return std::unique_ptr<UBreakIterator, BreakIteratorCloser>(opened);
    }();
    return iterator.get();
}

// The caller must pass a non-empty view; a surrogate pair is combined into one code point,
// otherwise the first code unit is taken as it stands.
char32_t firstScalar(QStringView character) {
    if (character.size() >= 2 && character[0].isHighSurrogate() && character[1].isLowSurrogate())
        return QChar::surrogateToUcs4(character[0], character[1]);
    return character[0].unicode();
}

using IcuCaseMapping = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*,
                                   UErrorCode*);

/// Runs one of ICU's full case mappings in the root locale (no language-specific rules).
QString mapCase(QStringView text, IcuCaseMapping mapping) {
    // Full case mappings can lengthen text, so the buffer starts with some spare room; when that
    // is too small, ICU reports the needed length and the call is repeated once with a buffer of
    // exactly that size.
    QString result(text.size() + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = mapping(reinterpret_cast<UChar*>(result.data()), icuLength(result),
                             icuText(text), icuLength(text), "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        result.resize(length);
        status = U_ZERO_ERROR;
        length = mapping(reinterpret_cast<UChar*>(result.data()), icuLength(result), icuText(text),
                         icuLength(text), "", &status);
    }
    // On failure the text comes back unchanged, so callers comparing against the original see no
    // case change.
    if (U_FAILURE(status))
        return text.toString();
    result.resize(length);
    return result;
}

// The NFD instance belongs to ICU and is never closed; it is fetched once per process.
const UNormalizer2* decomposition() {
    static const UNormalizer2* normalizer = [] {
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2* instance = unorm2_getNFDInstance(&status);
        if (U_FAILURE(status))
            qFatal("ICU has no canonical decomposition data: %s", u_errorName(status));
        return instance;
    }();
    return normalizer;
}

} // namespace

QStringList userCharacters(const QString& text) {
    const AsciiCharacters& ascii = asciiCharacters();
    QStringList characters;
    characters.reserve(text.size());
    // Within ASCII, only CR LF forms a multi-unit cluster, so splitting per code unit with that
    // one pairing gives the grapheme clusters; for example a, CR, LF, b yields three characters:
    // a, CR LF, b.
    if (isAscii(text)) {
        for (qsizetype index = 0; index < text.size(); ++index) {
            const char16_t code = text[index].unicode();
            if (code == u'\r' && index + 1 < text.size() && text[index + 1] == u'\n') {
                characters.append(ascii.carriageReturnLineFeed);
                ++index;
            } else {
                characters.append(ascii.characters[code]);
            }
        }
        return characters;
    }

    UBreakIterator* breaks = characterBreakIterator();
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(breaks, icuText(text), icuLength(text), &status);
    if (U_FAILURE(status))
        qFatal("ICU cannot iterate a text's characters: %s", u_errorName(status));
    int32_t start = ubrk_first(breaks);
    // Each pair of successive boundaries delimits one cluster; single ASCII units reuse the shared
    // static strings, and everything else is copied out with mid.
    for (int32_t end = ubrk_next(breaks); end != UBRK_DONE; start = end, end = ubrk_next(breaks)) {
        if (end - start == 1 && text[start].unicode() < 0x80)
            characters.append(ascii.characters[text[start].unicode()]);
        else
            characters.append(text.mid(start, end - start));
    }
    // The iterator keeps a pointer to the text; leave it pointing at nothing.
    ubrk_setText(breaks, nullptr, 0, &status);
    return characters;
}

QStringList characterList(const QString& character) {
    // A single ASCII character gets a read-only list over the static one-element array, so no new
    // list is allocated; any other character gets a fresh one-element list.
    if (character.size() == 1 && character[0].unicode() < 0x80)
        return QStringList::fromReadOnlyData(asciiCharacters().lists[character[0].unicode()]);
    return QStringList{character};
}

bool isSingleScalar(QStringView character) {
    if (character.size() == 1)
        return true;
    return character.size() == 2 && character[0].isHighSurrogate() && character[1].isLowSurrogate();
}

bool isLetter(QStringView character) {
    if (character.isEmpty())
        return false;
    // Only the cluster's first scalar is tested, so a letter followed by combining marks still
    // counts as a letter.
    return u_hasBinaryProperty(static_cast<UChar32>(firstScalar(character)), UCHAR_ALPHABETIC);
}

bool isNumber(QStringView character) {
    if (character.isEmpty())
        return false;
    // Any numeric type other than none counts, so decimal digits and other numerals all qualify.
    return u_getIntPropertyValue(static_cast<UChar32>(firstScalar(character)),
                                 UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isCased(QStringView character) {
    if (character.isEmpty())
        return false;
    if (isSingleScalar(character))
        return u_hasBinaryProperty(static_cast<UChar32>(firstScalar(character)), UCHAR_CASED);
    // A multi-scalar cluster is cased when upper- or lower-casing changes it beyond canonical
    // equivalence; for example, e plus a combining acute changes under upper-casing, so it is
    // cased.
    return !canonicallyEquivalent(uppercased(character), character) ||
           !canonicallyEquivalent(lowercased(character), character);
}

bool isLowercase(QStringView character) {
    if (character.isEmpty())
        return false;
    if (isSingleScalar(character))
        return u_hasBinaryProperty(static_cast<UChar32>(firstScalar(character)), UCHAR_LOWERCASE);
    // Lower-case means lower-casing leaves it unchanged and it is cased at all, so a caseless
    // cluster such as a digit with a combining mark is neither lower- nor upper-case.
    return canonicallyEquivalent(lowercased(character), character) && isCased(character);
}

bool isUppercase(QStringView character) {
    if (character.isEmpty())
        return false;
    if (isSingleScalar(character))
        return u_hasBinaryProperty(static_cast<UChar32>(firstScalar(character)), UCHAR_UPPERCASE);
    return canonicallyEquivalent(uppercased(character), character) && isCased(character);
}

QString lowercased(QStringView text) {
    // For ASCII, shifting A to Z by the fixed distance between the two alphabets gives the same
    // result as the root-locale mapping, without calling ICU.
    if (isAscii(text)) {
        QString result = text.toString();
        for (QChar& c : result) {
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + (u'a' - u'A'));
        }
        return result;
    }
    return mapCase(text, u_strToLower);
}

QString uppercased(QStringView text) {
    if (isAscii(text)) {
        QString result = text.toString();
        for (QChar& c : result) {
            if (c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - (u'a' - u'A'));
        }
        return result;
    }
    return mapCase(text, u_strToUpper);
}

QString canonicalDecomposition(QStringView text) {
    if (isAscii(text))
        return text.toString();
    const UNormalizer2* normalizer = decomposition();
    UErrorCode status = U_ZERO_ERROR;
    if (unorm2_isNormalized(normalizer, icuText(text), icuLength(text), &status) &&
        U_SUCCESS(status))
        return text.toString();

    status = U_ZERO_ERROR;
    // The first buffer guess is about twice the input length; a short buffer triggers one retry
    // with the length ICU reports.
    QString result(text.size() * 2 + 8, Qt::Uninitialized);
    int32_t length =
        unorm2_normalize(normalizer, icuText(text), icuLength(text),
                         reinterpret_cast<UChar*>(result.data()), icuLength(result), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        result.resize(length);
        status = U_ZERO_ERROR;
        length =
            unorm2_normalize(normalizer, icuText(text), icuLength(text),
                             reinterpret_cast<UChar*>(result.data()), icuLength(result), &status);
    }
    if (U_FAILURE(status))
        return text.toString();
    result.resize(length);
    return result;
}

bool canonicallyEquivalent(QStringView a, QStringView b) {
    if (a == b)
        return true;
    return canonicalDecomposition(a) == canonicalDecomposition(b);
}

QString comparisonForm(QStringView character) {
    // Lower-casing and then decomposing folds case and composition differences into one form; for
    // example, a precomposed É becomes e followed by U+0301.
    return canonicalDecomposition(lowercased(character));
}

} // namespace quarrow::detail
