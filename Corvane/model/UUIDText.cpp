/*
 * Converts UUIDs to and from their 36-character hyphenated text, and creates random ones. Parsing
 * checks the exact shape before it hands the text to QUuid. Output is always upper case.
 */
#include "UUIDText.h"

namespace corvane {

std::optional<QUuid> uuidFromText(const QString& text) {
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenPlace) {
            if (c != u'-')
                return std::nullopt;
            continue;
        }
        const bool hex =
            (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return std::nullopt;
    }
    // QUuid::fromString would also accept a braced form, but the loop above has already turned
    // every such text away.
    return QUuid::fromString(text);
}

QString uuidText(const QUuid& uuid) {
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QUuid makeRandomUuid() {
    return QUuid::createUuid();
}

} // namespace corvane
