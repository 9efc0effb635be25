/*
 * Decodes Orion's favourites property list into items keyed by their top-level key, then keeps the
 * items of kind "bookmark". Only the top level must parse as a dictionary. Below it, `decodeItem`
 * judges each entry on its own with `textMember`, so one malformed entry drops only itself.
 */
#include "browser/OrionBookmarks.h"

#include "platform/PropertyList.h"

#include <QVariantMap>

namespace corvane {
namespace {

/// The message of a file that does not decode, as the platform's decoders word it.
QString notInCorrectFormat() {
    return QStringLiteral("The data couldn’t be read because it isn’t in the correct format.");
}

std::optional<QString> textMember(const QVariantMap& map, const QString& key) {
    const auto found = map.constFind(key);
    // A key holding a number, date or data instead of text counts as absent, so the value is not
    // converted.
    if (found == map.constEnd() || found->typeId() != QMetaType::QString)
        return std::nullopt;
    return found->toString();
}

std::optional<OrionBookmark> decodeItem(const QVariant& value) {
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    auto type = textMember(map, QStringLiteral("type"));
    auto url = textMember(map, QStringLiteral("url"));
    auto title = textMember(map, QStringLiteral("title"));
    // All three members are required whatever the item's kind, so an item without a title never
    // reaches the "bookmark" filter.
    if (!type || !url || !title)
        return std::nullopt;
    return OrionBookmark{std::move(*type), std::move(*url), std::move(*title)};
}

} // namespace

std::optional<OrionBookmarksRoot> OrionBookmarksRoot::decode(const QByteArray& plist,
                                                             QString* error) {
    const std::optional<QVariant> root = platform::PropertyList::parse(plist);
    if (!root || root->typeId() != QMetaType::QVariantMap) {
        if (error)
            *error = notInCorrectFormat();
        return std::nullopt;
    }
    OrionBookmarksRoot result;
    const QVariantMap map = root->toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (auto item = decodeItem(it.value()))
            result.items.insert(it.key(), std::move(*item));
    }
    return result;
}

QList<OrionBookmark> filterOrionBookmarks(const QMap<QString, OrionBookmark>& items) {
    QList<OrionBookmark> result;
    for (const OrionBookmark& item : items) {
        // The comparison is exact and case-sensitive: "Bookmark" is left out. Values come out in
        // ascending key order, as QMap iterates.
        if (item.type == QLatin1String("bookmark"))
            result.append(item);
    }
    return result;
}

} // namespace corvane
