// Integration test against Debian's real Chromium: it starts Xvfb, openbox, a
// loopback HTTP server and Chromium with a throw-away profile, then reads the
// browser's pages through the Linux pages service and brings a tab forward.
// A missing program is a failure, never a skip.

#include "browser/BrowserFiles.h"
#include "browser/BrowserTabs.h"
#include "browser/HistoryPageTitles.h"
#include "fixtures/BrowserObjects.h"
#include "fixtures/DesktopSession.h"
#include "platform/CurrentEvent.h"
#include "platform/linux/LinuxWorkspace.h"
#include "platform/linux/SessionBrowserPages.h"
#include "platform/linux/X11BrowserWindows.h"
#include "platform/linux/XTestKeyEvents.h"
#include "platform/testing/TestEnvironment.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace corvane;
using namespace corvane::platform;
using namespace corvane::platform::linux_impl;
using corvane::fixtures::DesktopSession;
using corvane::platform::testing::TestEnvironment;

namespace {

const QString kChromium = QStringLiteral("org.chromium.Chromium");

/// Serves small pages on 127.0.0.1; page "a" goes to page "d" when the
/// key "n" is pressed in it.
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
    QString url(const char* page) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(server_.serverPort()).arg(page);
    }
    /// "a" to "d", and "t4" to "t11" ("Tab 4 page" ...) for a window of eleven tabs.
    static QString title(const char* page) {
        static const QHash<QByteArray, QString> titles = [] {
            QHash<QByteArray, QString> pages{{"a", "Alpha page"},
                                             {"b", "Bravo page"},
                                             {"c", "Charlie page"},
                                             {"d", "Delta page"}};
            for (int n = 4; n <= 11; ++n)
                pages.insert("t" + QByteArray::number(n), QStringLiteral("Tab %1 page").arg(n));
            return pages;
        }();
        return titles.value(page);
    }

private:
    static void answer(QTcpSocket* socket) {
        const QByteArray request = socket->peek(8192);
        if (!request.contains("\r\n\r\n"))
            return;
        socket->readAll();
        const QByteArray path = request.split(' ').value(1).mid(1);
        const QString pageTitle = title(path.constData());
        QByteArray status = "200 OK";
        QByteArray body;
        if (pageTitle.isEmpty()) {
            status = "404 Not Found";
        } else {
            body = "<!doctype html><html><head><meta charset=\"utf-8\"><title>" +
                   pageTitle.toUtf8() + "</title></head><body><h1>" + pageTitle.toUtf8() +
                   "</h1><script>document.addEventListener('keydown', e => {"
                   " if (e.key === 'n') location.href = '/d'; });</script></body></html>";
        }
        socket->write("HTTP/1.1 " + status +
                      "\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                      "Content-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
};

} // namespace

class ChromiumPagesTest : public QObject {
    Q_OBJECT

    DesktopSession* desktop_ = nullptr;
    std::unique_ptr<TestEnvironment> env_;
    std::unique_ptr<fixtures::BrowserObjects> browsers_;
    PageServer server_;
    std::shared_ptr<X11BrowserWindows> windows_;
    std::shared_ptr<XTestKeyEvents> keys_;
    std::unique_ptr<SessionBrowserPages> pages_;
    QElapsedTimer clock_;
    QString chromium_;
    QStringList chromiumArguments_;

    QString windowTitle() const {
        const auto window = windows_->frontWindowOf(kChromium);
        return window ? window->title : QString();
    }

    std::optional<BrowserTab> current() { return currentTab(Browser::ChromeChromium, *pages_); }

    void pressKey(std::uint32_t keysym, std::uint64_t flags = 0) {
        keys_->postKeyEvent(windows_->keyCodeFor(keysym), flags);
    }

public:
    explicit ChromiumPagesTest(DesktopSession& desktop)
        : desktop_(&desktop) {}

private slots:
    void initTestCase() {
        clock_.start();
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        QVERIFY2(!chromium.isEmpty(), "chromium is not installed (scripts/setup installs it)");
        QVERIFY(server_.listen());

        env_ = std::make_unique<TestEnvironment>();
        browsers_ = std::make_unique<fixtures::BrowserObjects>();
        const QString profile = *env_->browserProfiles->profileDirectory(kChromium);
        const QString userData = QFileInfo(profile).path(); // the profile is its "Default"
        windows_ = std::make_shared<X11BrowserWindows>(
            std::make_shared<LinuxWorkspace>(QStringList{}, QStringList{}, QStringList{}));
        keys_ = std::make_shared<XTestKeyEvents>();
        pages_ = std::make_unique<SessionBrowserPages>(
            env_->browserProfiles, QSet<QString>{kChromium}, windows_, keys_,
            [titles = HistoryPageTitles(browsers_->connections)](const QString& bundle,
                                                                 const QString& url) {
                const auto browser = fromRawValue<Browser>(bundle);
                return browser ? titles.titleFor(*browser, url) : QString();
            });

        chromium_ = chromium;
        chromiumArguments_ = {"--no-sandbox",
                              "--no-first-run",
                              "--no-default-browser-check",
                              "--disable-background-networking",
                              "--disable-component-update",
                              "--disable-sync",
                              "--disable-gpu",
                              "--disable-quic",
                              "--password-store=basic",
                              "--user-data-dir=" + userData};
        QVERIFY(desktop_->startProgram(
            chromium, chromiumArguments_ +
                          QStringList{server_.url("a"), server_.url("b"), server_.url("c")}));
        QTRY_COMPARE_WITH_TIMEOUT(windowTitle(), QStringLiteral("Alpha page - Chromium"), 60000);
        // Keys are typed into the page below: they go where the input focus is.
        const auto window = windows_->frontWindowOf(kChromium);
        QVERIFY(window);
        QVERIFY2(fixtures::waitForInputFocus(window->id, 20000),
                 "the browser window did not get the keyboard");
        qInfo("browser window after %lld ms", clock_.elapsed());
    }

    void tabsOfTheFrontWindow() {
        // The session file reaches the disk a few seconds after the pages open.
        QList<TabCommand> tabs;
        QTRY_VERIFY_WITH_TIMEOUT(
            (tabs = fetchBrowserTabs(Browser::ChromeChromium, *pages_)).size() == 3, 60000);
        qInfo("session file read after %lld ms", clock_.elapsed());
        const char* names[] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(tabs.at(i).identifier, i + 1);
            QCOMPARE(tabs.at(i).url, server_.url(names[i]));
            // Titles come from the file, the history or the window; never a wrong one.
            QVERIFY2(tabs.at(i).name.isEmpty() || tabs.at(i).name == PageServer::title(names[i]),
                     qPrintable(tabs.at(i).name));
        }
        QCOMPARE(tabs.at(0).name, QStringLiteral("Alpha page")); // the front tab, by its window
        QCOMPARE(current(), std::optional(BrowserTab{"Alpha page", server_.url("a")}));
    }

    void currentPageFollowsANavigation() {
        pressKey('n');
        QTRY_COMPARE_WITH_TIMEOUT(windowTitle(), QStringLiteral("Delta page - Chromium"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(current(),
                                  std::optional(BrowserTab{"Delta page", server_.url("d")}), 60000);
        qInfo("navigation read after %lld ms", clock_.elapsed());
    }

    void currentPageFollowsATabSwitch() {
        pressKey('2', EventFlags::Command);
        QTRY_COMPARE_WITH_TIMEOUT(windowTitle(), QStringLiteral("Bravo page - Chromium"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(current(),
                                  std::optional(BrowserTab{"Bravo page", server_.url("b")}), 60000);
        qInfo("tab switch read after %lld ms", clock_.elapsed());
    }

    void activatingTabThreeBringsItForward() {
        activateTab(3, Browser::ChromeChromium, *pages_);
        QTRY_COMPARE_WITH_TIMEOUT(windowTitle(), QStringLiteral("Charlie page - Chromium"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(
            current(), std::optional(BrowserTab{"Charlie page", server_.url("c")}), 60000);
        qInfo("whole test %lld ms", clock_.elapsed());
    }

    /// Tabs past the eighth take Ctrl+8 and then Ctrl+Page Down: in a window
    /// of eleven tabs, tabs 9, 10 and 11 each come forward in 10 of 10 tries,
    /// from several starting tabs.
    void tabsAfterTheEighthComeForward() {
        // A second start hands its addresses to the running browser, which
        // opens them as new tabs after the three it has.
        QStringList added;
        for (int n = 4; n <= 11; ++n)
            added << server_.url(QStringLiteral("t%1").arg(n).toLatin1().constData());
        QVERIFY(desktop_->startProgram(chromium_, chromiumArguments_ + added));
        QList<TabCommand> tabs;
        QTRY_VERIFY_WITH_TIMEOUT(
            (tabs = fetchBrowserTabs(Browser::ChromeChromium, *pages_)).size() == 11, 30000);
        QCOMPARE(tabs.at(3).url, added.first());
        QCOMPARE(tabs.at(10).url, added.last());
        qInfo("eleven tabs after %lld ms", clock_.elapsed());

        QStringList titles{"Delta page", "Bravo page", "Charlie page"};
        for (int n = 4; n <= 11; ++n)
            titles << QStringLiteral("Tab %1 page").arg(n);
        const auto title = [&titles](int position) {
            return titles.at(position - 1) + QStringLiteral(" - Chromium");
        };
        const QList<int> starts{1, 4, 8, 11, 9, 10};
        for (const int target : {9, 10, 11}) {
            int right = 0;
            for (int attempt = 0; attempt < 10; ++attempt) {
                int start = starts.at(attempt % starts.size());
                if (start == target)
                    start = starts.at((attempt + 1) % starts.size());
                activateTab(start, Browser::ChromeChromium, *pages_);
                QTRY_COMPARE_WITH_TIMEOUT(windowTitle(), title(start), 60000);
                activateTab(target, Browser::ChromeChromium, *pages_);
                QTRY_COMPARE_WITH_TIMEOUT(windowTitle(), title(target), 60000);
                ++right;
            }
            QCOMPARE(right, 10);
        }
        qInfo("thirty activations after %lld ms", clock_.elapsed());
    }

    void cleanupTestCase() {
        pages_.reset();
        browsers_.reset();
        env_.reset();
    }
};

int main(int argc, char* argv[]) {
    return corvane::fixtures::runDesktopTest<QGuiApplication, ChromiumPagesTest>(
        argc, argv, {.privateSessionBus = false});
}

#include "tst_chromium_pages.moc"
