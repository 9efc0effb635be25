// Safari's "Bookmarks.plist" (binary or XML), decoded and flattened into
// bookmark rows.

#include "FuzzInput.h"
#include "browser/SafariBookmarks.h"
#include "model/BookmarkCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QString error;
    const auto root =
        corvane::BookmarksPlistBookmark::decode(corvane::fuzz::bytesOf(data, size), &error);
    if (!root) {
        corvane::fuzz::expect(!error.isEmpty());
        return 0;
    }
    QList<corvane::BookmarkCommand> rows;
    corvane::flattenSafariBookmarks(rows, *root);
    return 0;
}
