// What the session-file pages say when they give no page (no browser, or a
// browser in front whose page cannot be told), and the watch that tells each
// write of a browser's session log: logs from the fixture writer, desktop
// windows from a fake window system.

#include "fixtures/SessionFileWriter.h"
#include "platform/BrowserProfileLayout.h"
#include "platform/linux/SessionBrowserPages.h"
#include "platform/linux/SessionLogWatch.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QTest>

using namespace corvane::platform;
using namespace corvane::platform::linux_impl;
using corvane::fixtures::SessionFileWriter;
using corvane::platform::testing::TestEnvironment;
using DesktopWindow = BrowserWindowSystem::Window;

Q_DECLARE_METATYPE(corvane::platform::FrontPage)

namespace {

const QString kChromium = QStringLiteral("org.chromium.Chromium");
const QRect kPlace(40, 30, 900, 700);
const QRect kElsewhere(980, 60, 640, 480);

/// The browser's desktop windows: the front one and the others.
class FakeWindows final : public BrowserWindowSystem {
public:
    std::optional<Window> front;
    QList<Window> others;

    std::optional<Window> frontWindowOf(const QString&) const override { return front; }
    QList<Window> windowsOf(const QString&) const override {
        QList<Window> all = others;
        if (front)
            all.prepend(*front);
        return all;
    }
    void raise(std::uint32_t, std::function<void(bool)> then) override { then(true); }
    std::uint32_t keyCodeFor(std::uint32_t) const override { return 0; }
};

DesktopWindow desktop(std::uint32_t id, const QString& title, QRect bounds) {
    return DesktopWindow{id, title, bounds, bounds, BrowserWindowSystem::ShowState::Normal};
}

/// One window in `kPlace`: "Alpha" (selected), then two tabs titled "Twin".
SessionFileWriter oneWindowWithTwins() {
    SessionFileWriter log;
    log.openTab(1, 11, 0, "https://alpha.example/", "Alpha")
        .openTab(1, 12, 1, "https://twin.example/1", "Twin")
        .openTab(1, 13, 2, "https://twin.example/2", "Twin")
        .selectTab(1, 0)
        .windowBounds(1, kPlace.x(), kPlace.y(), kPlace.width(), kPlace.height())
        .activeWindow(1);
    return log;
}

struct Pages {
    TestEnvironment env;
    std::shared_ptr<FakeWindows> windows = std::make_shared<FakeWindows>();
    QString profile = *env.browserProfiles->profileDirectory(kChromium);
    SessionBrowserPages pages{env.browserProfiles, QSet<QString>{kChromium}, windows, env.keyEvents,
                              SessionBrowserPages::HistoryTitles()};
};

} // namespace

class SessionPageGapsTest : public QObject {
    Q_OBJECT

private slots:
    /// No page is not always no browser: a browser with a window in front
    /// whose page cannot be told says so.
    void aPageThatCannotBeToldIsNotNoPage_data() {
        QTest::addColumn<bool>("logged");
        QTest::addColumn<QList<DesktopWindow>>("windows"); // the front one first
        QTest::addColumn<QString>("browser");
        QTest::addColumn<FrontPage>("expected");
        const DesktopWindow alpha = desktop(1, "Alpha - Chromium", kPlace);
        const PageAnswer alphaPage{"Alpha", "https://alpha.example/"};
        const FrontPage untold{std::nullopt, FrontPage::Gap::PageNotKnown};
        QTest::newRow("told") << true << QList{alpha} << kChromium << FrontPage{alphaPage};
        QTest::newRow("two tabs with the shown title")
            << true << QList{desktop(1, "Twin - Chromium", kPlace)} << kChromium << untold;
        QTest::newRow("a window the log does not hold yet")
            << true << QList{desktop(2, "New - Chromium", kElsewhere), alpha} << kChromium
            << untold;
        QTest::newRow("no log yet") << false << QList{alpha} << kChromium << untold;
        QTest::newRow("not running") << true << QList<DesktopWindow>{} << kChromium << FrontPage{};
        QTest::newRow("a browser not served")
            << true << QList{alpha} << QStringLiteral("com.google.Chrome") << FrontPage{};
    }
    void aPageThatCannotBeToldIsNotNoPage() {
        QFETCH(bool, logged);
        QFETCH(QList<DesktopWindow>, windows);
        QFETCH(QString, browser);
        QFETCH(FrontPage, expected);
        Pages f;
        if (logged)
            QVERIFY(oneWindowWithTwins().writeTo(SessionFileWriter::sessionPath(f.profile, 1)));
        else
            QVERIFY(QDir().mkpath(f.profile));
        if (!windows.isEmpty())
            f.windows->front = windows.takeFirst();
        f.windows->others = windows;
        QCOMPARE(f.pages.frontPage(browser), expected);
        QCOMPARE(f.pages.currentPage(browser), expected.page);
    }

    /// The watch tells each write of the newest log, a log started anew and
    /// the first log of a profile that had none; nothing after it is gone,
    /// and nothing for a browser not served.
    void theWatchTellsEachLogWrite() {
        Pages f;
        QVERIFY(QDir().mkpath(f.profile));
        int calls = 0;
        std::unique_ptr<PagesWatch> watch = f.pages.watchPages(kChromium, [&calls] { ++calls; });
        QVERIFY(watch);
        QVERIFY(!f.pages.watchPages(QStringLiteral("com.google.Chrome"), [] {}));

        // Other files of the profile are no log.
        QFile other(f.profile + QStringLiteral("/Preferences"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("{}");
        other.close();
        QTest::qWait(100);
        QCOMPARE(calls, 0);

        // The first log, in a "Sessions" folder made with it.
        const QString first = SessionFileWriter::sessionPath(f.profile, 1);
        QVERIFY(oneWindowWithTwins().writeTo(first));
        QTRY_VERIFY(calls >= 1);

        // Written to: once per write at least.
        int before = calls;
        QVERIFY(SessionFileWriter().selectTab(1, 1).appendTo(first));
        QTRY_VERIFY(calls > before);

        // Started anew in another file, then written to.
        before = calls;
        const QString second = SessionFileWriter::sessionPath(f.profile, 2);
        QVERIFY(oneWindowWithTwins().writeTo(second));
        QTRY_VERIFY(calls > before);
        before = calls;
        QVERIFY(SessionFileWriter().selectTab(1, 2).appendTo(second));
        QTRY_VERIFY(calls > before);

        // Gone: no more calls.
        watch.reset();
        before = calls;
        QVERIFY(SessionFileWriter().selectTab(1, 0).appendTo(second));
        QTest::qWait(200);
        QCOMPARE(calls, before);
    }
};

QTEST_GUILESS_MAIN(SessionPageGapsTest)
#include "tst_session_page_gaps.moc"
