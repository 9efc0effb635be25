// Orion's "favourites.plist" (binary or XML), decoded and filtered into
// bookmarks.

#include "FuzzInput.h"
#include "browser/OrionBookmarks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QString error;
    const auto root =
        corvane::OrionBookmarksRoot::decode(corvane::fuzz::bytesOf(data, size), &error);
    if (root)
        corvane::filterOrionBookmarks(root->items);
    return 0;
}
