/*
 * Decodes Safari's bookmarks property list into a tree of nodes and flattens it into
 * title-and-address commands. A `Decoder` walks the parsed value recursively, filling each node's
 * type, address, title dictionary and children. It stops at the first mismatch and records it as a
 * dotted path with the problem, such as "root.Children[2].URIDictionary.title: missing".
 * `flattenSafariBookmarks` then descends only into folder nodes and lists the other nodes that
 * carry both an address and a title.
 */
#include "browser/SafariBookmarks.h"

#include "platform/PropertyList.h"

#include <QVariantList>
#include <QVariantMap>

namespace corvane {
namespace {

/// Walks a decoded property list into records; the first problem ends the walk.
/// The property-list reader already bounds the nesting depth.
class Decoder {
public:
    const QString& error() const { return error_; }

    // `path` names the node for messages; each recursive call appends ".Children[i]", so a bad
    // third child of the first child reads "root.Children[0].Children[2]".
    std::optional<BookmarksPlistBookmark> node(const QVariant& value, const QString& path) {
        if (value.typeId() != QMetaType::QVariantMap)
            return fail(path, QStringLiteral("expected a dictionary"));
        const QVariantMap map = value.toMap();
        BookmarksPlistBookmark result;

        const auto type = map.constFind(QStringLiteral("WebBookmarkType"));
        if (type == map.constEnd())
            return fail(path + QStringLiteral(".WebBookmarkType"), QStringLiteral("missing"));
        if (type->typeId() != QMetaType::QString)
            return fail(path + QStringLiteral(".WebBookmarkType"),
                        QStringLiteral("expected a string"));
        result.type = type->toString();

        const auto url = map.constFind(QStringLiteral("URLString"));
        // The address is optional: an absent key leaves `url` empty, but a present key of another
        // type fails the whole file.
        if (url != map.constEnd()) {
            if (url->typeId() != QMetaType::QString)
                return fail(path + QStringLiteral(".URLString"),
                            QStringLiteral("expected a string"));
            result.url = url->toString();
        }

        const auto uriDict = map.constFind(QStringLiteral("URIDictionary"));
        // The title dictionary is optional, yet once present its "title" is required and must be
        // text.
        if (uriDict != map.constEnd()) {
            const QString where = path + QStringLiteral(".URIDictionary");
            if (uriDict->typeId() != QMetaType::QVariantMap)
                return fail(where, QStringLiteral("expected a dictionary"));
            const QVariantMap dict = uriDict->toMap();
            const auto title = dict.constFind(QStringLiteral("title"));
            if (title == dict.constEnd())
                return fail(where + QStringLiteral(".title"), QStringLiteral("missing"));
            if (title->typeId() != QMetaType::QString)
                return fail(where + QStringLiteral(".title"), QStringLiteral("expected a string"));
            result.uriDict = BookmarksPlistURIDict{title->toString()};
        }

        const auto children = map.constFind(QStringLiteral("Children"));
        if (children != map.constEnd()) {
            if (children->typeId() != QMetaType::QVariantList)
                return fail(path + QStringLiteral(".Children"),
                            QStringLiteral("expected an array"));
            const QVariantList items = children->toList();
            QList<BookmarksPlistBookmark> list;
            list.reserve(items.size());
            // Children are decoded in file order, so the list keeps the order the file gives.
            for (qsizetype index = 0; index < items.size(); ++index) {
                auto child =
                    node(items.at(index), path + QStringLiteral(".Children[%1]").arg(index));
                // A failing child has already recorded its reason, so the parent returns empty
                // without a message of its own and the deepest reason reaches the caller
                // unchanged.
                if (!child)
                    return std::nullopt;
                list.append(std::move(*child));
            }
            result.children = std::move(list);
        }
        return result;
    }

private:
    std::optional<BookmarksPlistBookmark> fail(const QString& path, const QString& problem) {
        // Only the first problem is kept, so the message names the place where the walk stopped.
        if (error_.isEmpty())
            error_ = path + QStringLiteral(": ") + problem;
        return std::nullopt;
    }

    QString error_;
};

} // namespace

std::optional<BookmarksPlistBookmark> BookmarksPlistBookmark::decode(const QByteArray& plist,
                                                                     QString* error) {
    const std::optional<QVariant> root = platform::PropertyList::parse(plist);
    // Bytes that are not a property list get a fixed message; every later failure is structural
    // and gets the decoder's path-and-problem text instead.
    if (!root) {
        if (error)
            *error = QStringLiteral("The data is not a property list.");
        return std::nullopt;
    }
    Decoder decoder;
    auto decoded = decoder.node(*root, QStringLiteral("root"));
    if (!decoded && error)
        *error = decoder.error();
    return decoded;
}

void flattenSafariBookmarks(QList<BookmarkCommand>& list, const BookmarksPlistBookmark& node) {
    if (!node.children)
        return;
    for (const BookmarksPlistBookmark& child : *node.children) {
        // A folder is walked at its place, so its entries appear where the folder sat among its
        // siblings; a folder's own address or title is never listed.
        if (child.type == QLatin1String("WebBookmarkTypeList")) {
            flattenSafariBookmarks(list, child);
            continue;
        }
        // A non-folder node missing either part is skipped without a message.
        if (child.url && child.uriDict)
            list.append(BookmarkCommand{child.uriDict->title, *child.url});
    }
}

} // namespace corvane
