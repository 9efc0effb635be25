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
#include "browser/HistoryPageTitles.h"
#include "fixtures/BrowserObjects.h"
#include "fixtures/BrowserWindowPlace.h"
#include "fixtures/DesktopSession.h"
#include "platform/CurrentEvent.h"
#include "platform/linux/ChromiumSessionFile.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/SessionBrowserPages.h"
#include "platform/linux/X11BrowserWindows.h"
#include "platform/linux/XTestKeyEvents.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using namespace corvane::platform;
using namespace corvane::platform::linux_impl;
using corvane::fixtures::DesktopSession;
using corvane::platform::testing::TestEnvironment;

namespace {

const QString kChromium = QStringLiteral("org.chromium.Chromium");
constexpr int kTabs = 12;

/// Serves "/p<n>" on 127.0.0.1 as a page titled "Page <n>".
class PageServer final : public QObject {
public:
    bool listen() {
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        return server_.listen(QHostAddress::LocalHost);
    }
    QString url(int page) const {
        return QStringLiteral("http://127.0.0.1:%1/p%2").arg(server_.serverPort()).arg(page);
    }

private:
    static void answer(QTcpSocket* socket) {
        const QByteArray request = socket->peek(8192);
        if (!request.contains("\r\n\r\n"))
            return;
        socket->readAll();
        const QByteArray path = request.split(' ').value(1);
        bool number = false;
        const int page = path.mid(2).toInt(&number);
        QByteArray status = "200 OK";
        QByteArray body;
        if (path.startsWith("/p") && number) {
            body = "<!doctype html><html><head><title>Page " + QByteArray::number(page) +
                   "</title></head><body><h1>Page " + QByteArray::number(page) +
                   "</h1></body></html>";
        } else {
            status = "404 Not Found";
        }
        socket->write("HTTP/1.1 " + status +
                      "\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                      "Content-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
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
    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<fixtures::BrowserObjects> browsers_;
    PageServer server_;
    QTemporaryDir extension_;
    std::shared_ptr<X11BrowserWindows> windows_;
    std::shared_ptr<XTestKeyEvents> keys_;
    std::unique_ptr<SessionBrowserPages> pages_;
    QElapsedTimer clock_;
    QString chromium_;
    QStringList chromiumArguments_;
    QProcess* browser_ = nullptr; ///< the browser's first run

    QString windowTitle() const {
        const auto window = windows_->frontWindowOf(kChromium);
        return window ? window->title : QString();
    }
    static QString shown(int page) { return QStringLiteral("Page %1 - Chromium").arg(page); }

    /// The tabs of the browser's log as it stands, with the collapsed ones
    /// marked; empty when it cannot be read.
    QList<SessionTab> loggedTabs() const {
        ChromiumSessionFile file;
        const auto session = file.read(*env_->browserProfiles->profileDirectory(kChromium));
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
        const auto session = file.read(*env_->browserProfiles->profileDirectory(kChromium));
        return session && session->windows.size() == 1 ? session->windows.first().selectedTab : -1;
    }

    void pressCtrl(std::uint32_t keysym) {
        keys_->postKeyEvent(windows_->keyCodeFor(keysym), EventFlags::Command);
    }

    /// Chooses the tab at `position` of the list, as Return on its row does,
    /// and waits for the activation to end.
    void activate(int position) {
        QList<TabCommand> tabs;
        QTRY_VERIFY_WITH_TIMEOUT(
            (tabs = fetchBrowserTabs(Browser::ChromeChromium, *pages_).tabs).size() == kTabs,
            30000);
        activateTab(tabs.at(position - 1), Browser::ChromeChromium, *pages_);
        QTRY_VERIFY_WITH_TIMEOUT(
            !pages_->isActivating(),
            int(SessionBrowserPages::kActivationBoundMs + SessionBrowserPages::kLogCatchUpMs) * 3);
    }

    /// Starts the browser and waits for its window to show `page` and hold the
    /// keyboard.
    void startBrowser(const QStringList& arguments, int page) {
        browser_ = desktop_->startProgram(chromium_, chromiumArguments_ + arguments);
        QVERIFY(browser_);
        QTRY_COMPARE_WITH_TIMEOUT(windowTitle(), shown(page), 60000);
        const auto window = windows_->frontWindowOf(kChromium);
        QVERIFY(window);
        QVERIFY2(fixtures::waitForInputFocus(window->id, 20000),
                 "the browser window did not get the keyboard");
        QVERIFY2(fixtures::settleNewWindow(*windows_, kChromium, window->id),
                 "the window manager did not place the browser window");
    }

public:
    explicit ChromiumTabGroupsTest(DesktopSession& desktop)
        : desktop_(&desktop) {}

private slots:
    void initTestCase() {
        clock_.start();
        chromium_ = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        QVERIFY2(!chromium_.isEmpty(), "chromium is not installed (scripts/setup installs it)");
        QVERIFY(server_.listen());
        QVERIFY(extension_.isValid());
        QFile manifest(extension_.filePath("manifest.json"));
        QVERIFY(manifest.open(QIODevice::WriteOnly) && manifest.write(kManifest) > 0);
        manifest.close();
        QFile worker(extension_.filePath("worker.js"));
        QVERIFY(worker.open(QIODevice::WriteOnly) &&
                worker.write(QString::fromLatin1(kWorker).arg(kTabs).toUtf8()) > 0);
        worker.close();

        env_ = std::make_unique<TestEnvironment>();
        const QString profile = *env_->browserProfiles->profileDirectory(kChromium);
        windows_ = std::make_shared<X11BrowserWindows>(
            std::make_shared<LinuxWorkspace>(QStringList{}, QStringList{}, QStringList{}));
        keys_ = std::make_shared<XTestKeyEvents>();
        // The log holds no page titles: they come from the history, as in
        // the program.
        browsers_ = std::make_unique<fixtures::BrowserObjects>();
        pages_ = std::make_unique<SessionBrowserPages>(
            env_->browserProfiles, QSet<QString>{kChromium}, windows_, keys_,
            [titles = HistoryPageTitles(browsers_->connections)](const QString& bundle,
                                                                 const QString& url) {
                const auto browser = fromRawValue<Browser>(bundle);
                return browser ? titles.titleFor(*browser, url) : QString();
            });
        chromiumArguments_ = {"--no-sandbox",
                              "--no-first-run",
                              "--no-default-browser-check",
                              "--disable-background-networking",
                              "--disable-component-update",
                              "--disable-sync",
                              "--disable-gpu",
                              "--disable-quic",
                              "--password-store=basic",
                              "--user-data-dir=" + QFileInfo(profile).path()};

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
        QTRY_VERIFY_WITH_TIMEOUT(!windows_->frontWindowOf(kChromium), 30000);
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
            env_->output->clear();
            activate(page);
            QCOMPARE(windowTitle(), shown(page));
            QCOMPARE(env_->output->lines(), QStringList());
        }
        env_->output->clear();
        activate(3);
        QCOMPARE(windowTitle(), shown(7));
        QCOMPARE(env_->output->lines(),
                 QStringList{"activateTab() tab 3 is in a collapsed tab group; keys cannot "
                             "bring it forward"});
        qInfo("whole test %lld ms", clock_.elapsed());
    }

    void cleanupTestCase() {
        pages_.reset();
        browsers_.reset();
        env_.reset();
    }
};

int main(int argc, char* argv[]) {
    return corvane::fixtures::runDesktopTest<QGuiApplication, ChromiumTabGroupsTest>(
        argc, argv, {.privateSessionBus = false});
}

#include "tst_chromium_tab_groups.moc"
