// A Chromium-like browser's "Bookmarks" file (JSON), decoded and flattened into
// bookmark rows.

#include "FuzzInput.h"
#include "browser/ChromiumBookmarks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QString error;
    const auto file = corvane::BookmarksFile::decode(corvane::fuzz::bytesOf(data, size), &error);
    if (file)
        corvane::chromiumBookmarkCommands(*file);
    else
        corvane::fuzz::expect(!error.isEmpty());
    return 0;
}
