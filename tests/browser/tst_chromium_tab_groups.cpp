// Integration test against Debian's real Chromium with a collapsed tab group in
// a restored session: which tab Ctrl+digit selects when a collapsed group lies
// before it, and that the pages service brings tabs after the group forward
// (and refuses a tab inside it). It starts Xvfb, openbox, a loopback HTTP
// server and Chromium with a throw-away profile and a small extension that
// puts tabs 2 to 4 in a group and collapses it; then the browser quits and
// starts again on its last session, as a user's would. A missing program is
// a failure, never a skip.

#include "browser/BrowserFiles.h"
#include "browser/BrowserTabs.h"
#include "fixtures/BrowserWindowPlace.h"
#include "fixtures/ChromiumUnderTest.h"
#include "fixtures/DesktopSession.h"
#include "fixtures/LoopbackHttpServer.h"
#include "platform/CurrentEvent.h"
#include "platform/linux/ChromiumSessionFile.h"
#include "platform/linux/SessionBrowserPages.h"
#include "platform/linux/X11BrowserWindows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using namespace corvane::platform;
using namespace corvane::platform::linux_impl;
using corvane::fixtures::DesktopSession;

namespace {

const QString kChromium = fixtures::ChromiumUnderTest::kBundle;
constexpr int kTabs = 12;

/// Serves "/p1" to "/p<kTabs>" on 127.0.0.1, each a page titled "Page <n>".
class PageServer final {
public:
    PageServer() {
        for (int n = 1; n <= kTabs; ++n) {
            corvane::testing::LoopbackHttpServer::Response page;
            page.contentType = "text/html; charset=utf-8";
            page.body = "<!doctype html><html><head><title>Page " + QByteArray::number(n) +
                        "</title></head><body><h1>Page " + QByteArray::number(n) +
                        "</h1></body></html>";
            http_.serve(QStringLiteral("/p%1").arg(n), page);
        }
    }
    bool isListening() const { return http_.isListening(); }
    QString url(int page) const { return http_.url(QStringLiteral("/p%1").arg(page)); }

private:
    corvane::testing::LoopbackHttpServer http_;
};

/// An extension that, once the window holds all the test's tabs, puts tabs 2
/// to 4 into one group and collapses it (the first tab stays in front).
const char* const kManifest = R"({
  "manifest_version": 3,
  "name": "collapse a group",
  "version": "1",
  "permissions": ["tabs", "tabGroups"],
  "background": {"service_worker": "worker.js"}
})";
const char* const kWorker = R"(
let done = false;
async function group() {
  if (done) return;
  const tabs = await chrome.tabs.query({});
  const pages = tabs.filter(t => /\/p\d+$/.test(t.url || t.pendingUrl || ''));
  if (pages.length < %1) return;
  done = true;
  pages.sort((a, b) => a.index - b.index);
  const id = await chrome.tabs.group({tabIds: [pages[1].id, pages[2].id, pages[3].id]});
  await chrome.tabGroups.update(id, {collapsed: true, title: 'Later'});
}
chrome.tabs.onCreated.addListener(group);
chrome.tabs.onUpdated.addListener(group);
group();
)";

} // namespace

class ChromiumTabGroupsTest : public QObject {
    Q_OBJECT

    DesktopSession* desktop_ = nullptr;
    PageServer server_;
    QTemporaryDir extension_;
    std::unique_ptr<fixtures::ChromiumUnderTest> chromium_;
    QElapsedTimer clock_;
    QProcess* browser_ = nullptr; ///< the browser's first run

    QString windowTitle() const { return chromium_->windowTitle(); }
    static QString shown(int page) { return QStringLiteral("Page %1 - Chromium").arg(page); }

    /// The tabs of the browser's log as it stands, with the collapsed ones
    /// marked; empty when it cannot be read.
    QList<SessionTab> loggedTabs() const {
        ChromiumSessionFile file;
        const auto session = file.read(chromium_->profile());
        if (!session || session->windows.size() != 1)
            return {};
        return session->windows.first().tabs;
    }
    /// Whether the log holds the test's tabs with tabs 2 to 4 collapsed.
    bool loggedWithTheGroupCollapsed() const {
        const QList<SessionTab> tabs = loggedTabs();
        if (tabs.size() != kTabs)
            return false;
        for (int i = 0; i < kTabs; ++i) {
            if (tabs.at(i).url != server_.url(i + 1) ||
                tabs.at(i).inCollapsedGroup != (i >= 1 && i <= 3))
                return false;
        }
        return true;
    }

    /// The tab the log has selected (0-based); -1 when it cannot be read.
    qsizetype loggedSelection() const {
        ChromiumSessionFile file;
        const auto session = file.read(chromium_->profile());
        return session && session->windows.size() == 1 ? session->windows.first().selectedTab : -1;
    }

    void pressCtrl(std::uint32_t keysym) {
        chromium_->keys->postKeyEvent(chromium_->windows->keyCodeFor(keysym), EventFlags::Command);
    }

    /// Chooses the tab at `position` of the list, as Return on its row does,
    /// and waits for the activation to end.
    void activate(int position) {
        QList<TabCommand> tabs;
        QTRY_VERIFY_WITH_TIMEOUT(
            (tabs = fetchBrowserTabs(Browser::ChromeChromium, *chromium_->pages).tabs).size() ==
                kTabs,
            30000);
        activateTab(tabs.at(position - 1), Browser::ChromeChromium, *chromium_->pages);
        QTRY_VERIFY_WITH_TIMEOUT(
            !chromium_->pages->isActivating(),
            int(SessionBrowserPages::kActivationBoundMs + SessionBrowserPages::kLogCatchUpMs) * 3);
    }

    /// Starts the browser and waits for its window to show `page` and hold the
    /// keyboard.
    void startBrowser(const QStringList& arguments, int page) {
        browser_ = desktop_->startProgram(chromium_->program, chromium_->arguments + arguments);
        QVERIFY(browser_);
        QTRY_COMPARE_WITH_TIMEOUT(windowTitle(), shown(page), 60000);
        const auto window = chromium_->windows->frontWindowOf(kChromium);
        QVERIFY(window);
        QVERIFY2(fixtures::waitForInputFocus(window->id, 20000),
                 "the browser window did not get the keyboard");
        QVERIFY2(fixtures::settleNewWindow(*chromium_->windows, kChromium, window->id),
                 "the window manager did not place the browser window");
    }

public:
    explicit ChromiumTabGroupsTest(DesktopSession& desktop)
        : desktop_(&desktop) {}

private slots:
    void initTestCase() {
        clock_.start();
        QVERIFY(server_.isListening());
        QVERIFY(extension_.isValid());
        QFile manifest(extension_.filePath("manifest.json"));
        QVERIFY(manifest.open(QIODevice::WriteOnly) && manifest.write(kManifest) > 0);
        manifest.close();
        QFile worker(extension_.filePath("worker.js"));
        QVERIFY(worker.open(QIODevice::WriteOnly) &&
                worker.write(QString::fromLatin1(kWorker).arg(kTabs).toUtf8()) > 0);
        worker.close();

        chromium_ = std::make_unique<fixtures::ChromiumUnderTest>();
        QVERIFY2(!chromium_->program.isEmpty(),
                 "chromium is not installed (scripts/setup installs it)");
        const QString profile = chromium_->profile();

        // The first run makes the group; the log records it collapsed.
        QStringList pages;
        for (int n = 1; n <= kTabs; ++n)
            pages << server_.url(n);
        startBrowser(QStringList{"--disable-features=DisableLoadExtensionCommandLineSwitch",
                                 "--load-extension=" + extension_.path()} +
                         pages,
                     1);
        QVERIFY2(QTest::qWaitFor([this] { return loggedWithTheGroupCollapsed(); }, 60000),
                 "the log never held the collapsed group");
        qInfo("group collapsed and logged after %lld ms", clock_.elapsed());

        // The browser quits (SIGTERM: an orderly shutdown, which completes its
        // log) and starts again on its last session, without the extension.
        const std::optional<QString> firstLog = ChromiumSessionFile::newestSessionFile(profile);
        QVERIFY(firstLog);
        browser_->terminate();
        QVERIFY2(browser_->waitForFinished(60000), "the browser did not quit");
        QTRY_VERIFY_WITH_TIMEOUT(!chromium_->windows->frontWindowOf(kChromium), 30000);
        startBrowser({"--restore-last-session"}, 1);
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return ChromiumSessionFile::newestSessionFile(profile) != firstLog &&
                                loggedWithTheGroupCollapsed();
                     },
                     60000),
                 "the restored session never logged the collapsed group");
        qInfo("session restored after %lld ms", clock_.elapsed());
    }

    /// Chromium's Ctrl+digit counts the tabs the tab strip shows: with tabs 2
    /// to 4 collapsed, Ctrl+2 selects tab 5 and Ctrl+3 tab 6.
    void ctrlDigitCountsTheTabsShown() {
        const QList<std::pair<std::uint32_t, int>> keys{{'3', 6},  {'1', 1},  {'2', 5},
                                                        {'8', 11}, {'9', 12}, {'5', 8}};
        for (const auto& [digit, page] : keys) {
            pressCtrl(digit);
            QTRY_COMPARE_WITH_TIMEOUT(windowTitle(), shown(page), 10000);
        }
        // The tabs are listed from a log that holds the last switch.
        QTRY_VERIFY_WITH_TIMEOUT(loggedSelection() == 7, 30000);
        qInfo("digits done after %lld ms", clock_.elapsed());
    }

    /// Tabs after the group come forward by keys; a tab in the group gets
    /// none, and a line says why.
    void tabsAfterACollapsedGroupComeForward() {
        for (const int page : {6, 11, 5, 9, 1, 12, 7}) {
            chromium_->env->output->clear();
            activate(page);
            QCOMPARE(windowTitle(), shown(page));
            QCOMPARE(chromium_->env->output->lines(), QStringList());
        }
        chromium_->env->output->clear();
        activate(3);
        QCOMPARE(windowTitle(), shown(7));
        QCOMPARE(chromium_->env->output->lines(),
                 QStringList{"activateTab() tab 3 is in a collapsed tab group; keys cannot "
                             "bring it forward"});
        qInfo("whole test %lld ms", clock_.elapsed());
    }

    void cleanupTestCase() { chromium_.reset(); }
};

int main(int argc, char* argv[]) {
    return corvane::fixtures::runDesktopTest<QGuiApplication, ChromiumTabGroupsTest>(
        argc, argv, {.privateSessionBus = false});
}

#include "tst_chromium_tab_groups.moc"
