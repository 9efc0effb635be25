#pragma once

#include <QString>
#include <string_view>

/// The text comparisons of the symbol search.
///
/// The search is defined on UTF-8 bytes. For well-formed text a run of bytes
/// matches exactly where the same characters match in UTF-16, so texts are
/// compared as UTF-16 code units once they are well-formed.
namespace glyphwell::textsearch {

/// The text as its UTF-8 encoding reads back: a lone surrogate becomes what
/// the encoder writes for it.
inline QString wellFormed(const QString& text) {
    return text.isValidUtf16() ? text : QString::fromUtf8(text.toUtf8());
}

inline std::u16string_view view(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())};
}

/// Whether `text` holds `query` right after a comma or a space; one pass finds
/// both. (A plain scan: Qt's substring search is slow for many short texts.)
inline bool holdsKeyword(std::u16string_view text, std::u16string_view query) {
    // An occurrence at the very start has nothing before it.
    for (size_t at = text.find(query, 1); at != std::u16string_view::npos;
         at = text.find(query, at + 1)) {
        const char16_t before = text[at - 1];
        if (before == u',' || before == u' ')
            return true;
    }
    return false;
}

inline bool contains(std::u16string_view text, std::u16string_view query) {
    return text.find(query) != std::u16string_view::npos;
}

} // namespace glyphwell::textsearch
