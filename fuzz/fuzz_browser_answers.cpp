// The texts browsers answer to the page and tab scripts: "title--CV--address"
// for the current page, one such line per tab for the tab list.

#include "FuzzInput.h"
#include "browser/BrowserTabs.h"
#include "platform/testing/TestEnvironment.h"

#include <memory>

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The current page's address loses its tracking parameters when the
    // setting says so, which needs the user defaults of a (throw-away) home.
    fuzz::ensureApplication();
    static const auto environment = std::make_unique<platform::testing::TestEnvironment>();
    const QString answer = QString::fromUtf8(fuzz::bytesOf(data, size));
    parseCurrentTab(answer);
    const QList<TabCommand> tabs = parseTabList(answer);
    fuzz::expect(tabs.size() <= answer.size() + 1);
    return 0;
}
