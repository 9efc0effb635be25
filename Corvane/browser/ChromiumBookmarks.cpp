/*
 * Decodes a Chromium-like bookmarks file and flattens its three roots into commands. decode parses
 * the JSON without exceptions, checks the top level and "roots", and hands each root to a Decoder.
 * The Decoder walks nodes recursively, records the first problem as a path such as
 * "roots.other.children[2].name: missing", and gives up the whole file on it.
 * chromiumBookmarkCommands then walks the decoded tree, descending into folders and listing
 * entries that have usable addresses.
 */
#include "browser/ChromiumBookmarks.h"

#include "model/TextHelpers.h"

#include <nlohmann/json.hpp>

namespace corvane {
namespace {

using Json = nlohmann::json;

/// Walks the decoded JSON into records; the first problem ends the walk.
class Decoder {
public:
    bool failed() const { return !error_.isEmpty(); }
    const QString& error() const { return error_; }

    std::optional<BookmarksFileBookmark> node(const Json& json, const QString& path, int depth) {
        // Roots enter at depth 1 and each child level adds one, so with a maximum of 512 a node at
        // depth 513 fails. The check also bounds the recursion.
        if (depth > BookmarksFile::maxDepth)
            return fail(path, QStringLiteral("nested too deeply"));
        if (!json.is_object())
            return fail(path, QStringLiteral("expected an object"));
        BookmarksFileBookmark result;
        const auto type = requiredText(json, "type", path);
        if (!type)
            return std::nullopt;
        const auto name = requiredText(json, "name", path);
        if (!name)
            return std::nullopt;
        result.type = *type;
        result.name = *name;
        if (!optionalText(json, "url", path, result.url))
            return std::nullopt;

        // An absent or null children key leaves children as none; an empty array gives an empty
        // list.
        const auto children = json.find("children");
        if (children != json.end() && !children->is_null()) {
            if (!children->is_array())
                return fail(path + QStringLiteral(".children"),
                            QStringLiteral("expected an array"));
            QList<BookmarksFileBookmark> list;
            list.reserve(qsizetype(children->size()));
            qsizetype index = 0;
            for (const Json& child : *children) {
                // Each child's path carries its 0-based index, as in
                // "roots.bookmark_bar.children[0]". The first failing child aborts this node and
                // every node above it.
                auto decoded =
                    node(child, path + QStringLiteral(".children[%1]").arg(index++), depth + 1);
                if (!decoded)
                    return std::nullopt;
                list.append(std::move(*decoded));
            }
            result.children = std::move(list);
        }
        return result;
    }

    // Keeps only the first message, so no later call during the walk can replace it. Returns none
    // so callers can return its result directly.
    std::optional<BookmarksFileBookmark> fail(const QString& path, const QString& problem) {
        if (error_.isEmpty())
            error_ = path + QStringLiteral(": ") + problem;
        return std::nullopt;
    }

private:
    std::optional<QString> requiredText(const Json& json, const char* key, const QString& path) {
        const auto found = json.find(key);
        const QString where = path + QLatin1Char('.') + QLatin1String(key);
        // A null value counts as missing, the same as an absent key.
        if (found == json.end() || found->is_null()) {
            fail(where, QStringLiteral("missing"));
            return std::nullopt;
        }
        if (!found->is_string()) {
            fail(where, QStringLiteral("expected text"));
            return std::nullopt;
        }
        return QString::fromStdString(found->get_ref<const std::string&>());
    }

    bool optionalText(const Json& json, const char* key, const QString& path,
                      std::optional<QString>& out) {
        const auto found = json.find(key);
        // An absent or null key leaves out untouched and is no failure; only a value of another
        // JSON type fails.
        if (found == json.end() || found->is_null())
            return true;
        if (!found->is_string()) {
            fail(path + QLatin1Char('.') + QLatin1String(key), QStringLiteral("expected text"));
            return false;
        }
        out = QString::fromStdString(found->get_ref<const std::string&>());
        return true;
    }

    QString error_;
};

/// Compared character by character, so "javascript" followed by a combining
/// mark on its "t" is another word and stays listed.
bool startsWithScriptScheme(const QString& url) {
    // The plain code-unit test rules out most addresses before the character-level comparison
    // runs.
    if (!url.startsWith(QLatin1String("javascript")))
        return false;
    return hasCharacterPrefix(QStringLiteral("javascript"), url);
}

} // namespace

std::optional<BookmarksFile> BookmarksFile::decode(const QByteArray& bytes, QString* error) {
    auto report = [error](const QString& message) {
        if (error)
            *error = message;
        return std::optional<BookmarksFile>();
    };

    // With exceptions off, invalid or empty input yields a discarded value instead of throwing.
    const Json json = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr,
                                  /*allow_exceptions=*/false);
    if (json.is_discarded())
        return report(QStringLiteral("The data is not valid JSON."));
    if (!json.is_object())
        return report(QStringLiteral("The top level is not an object."));
    const auto roots = json.find("roots");
    if (roots == json.end() || roots->is_null())
        return report(QStringLiteral("roots: missing"));
    if (!roots->is_object())
        return report(QStringLiteral("roots: expected an object"));

    Decoder decoder;
    BookmarksFile file;
    // Each root key is paired with the field it fills, so one loop decodes all three in this fixed
    // order. The first missing or bad root ends decoding.
    const std::pair<const char*, BookmarksFileBookmark*> members[] = {
        {"bookmark_bar", &file.roots.bookmark_bar},
        {"other", &file.roots.other},
        {"synced", &file.roots.synced},
    };
    for (const auto& [key, field] : members) {
        const QString path = QStringLiteral("roots.") + QLatin1String(key);
        const auto root = roots->find(key);
        if (root == roots->end() || root->is_null())
            return report(path + QStringLiteral(": missing"));
        // A root is decoded as an ordinary node at depth 1, so it too must carry "type" and
        // "name".
        auto decoded = decoder.node(*root, path, 1);
        if (!decoded)
            return report(decoder.error());
        *field = std::move(*decoded);
    }
    return file;
}

void flattenChromiumBookmarks(QList<BookmarkCommand>& list, const BookmarksFileBookmark& node) {
    // A node without children, such as a plain entry, adds nothing.
    if (!node.children)
        return;
    for (const BookmarksFileBookmark& child : *node.children) {
        // Only the exact text "folder" recurses, and a folder's own url is never listed.
        if (child.type == QLatin1String("folder")) {
            flattenChromiumBookmarks(list, child);
            continue;
        }
        // Entries with no url or with a script address are dropped without a message.
        if (child.url && !startsWithScriptScheme(*child.url))
            list.append(BookmarkCommand{child.name, *child.url});
    }
}

QList<BookmarkCommand> chromiumBookmarkCommands(const BookmarksFile& file) {
    QList<BookmarkCommand> list;
    flattenChromiumBookmarks(list, file.roots.bookmark_bar);
    flattenChromiumBookmarks(list, file.roots.other);
    flattenChromiumBookmarks(list, file.roots.synced);
    return list;
}

} // namespace corvane
