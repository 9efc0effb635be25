// Tab search on a browser window the browser has not written down yet: the
// list says its tabs are not known, and follows once the browser writes its
// pages anew. First with fake pages and a scheduler the test drives, then
// with the session-file pages over a log from the fixture writer, whose next
// write fills the open list.

#include "fixtures/CommandBarHarness.h"
#include "fixtures/SessionFileWriter.h"
#include "platform/BrowserProfileLayout.h"
#include "platform/linux/SessionBrowserPages.h"

#include <QTemporaryDir>
#include <QTest>

using namespace corvane;
using namespace corvane::testing;
using namespace corvane::platform::linux_impl;
using corvane::fixtures::SessionFileWriter;
using TabListState = corvane::CommandBarWindowController::TabListState;

namespace {

const QString kChrome = QStringLiteral("com.google.Chrome");
const QString kChromium = QStringLiteral("org.chromium.Chromium");
const QString kNotKnown =
    QStringLiteral("This window's tabs are not known yet. Private windows are not listed.");

QStringList rowNames(CommandBarWindowController& controller) {
    QStringList names;
    for (const Command& row : controller.model().commands())
        names.append(row.name);
    return names;
}

/// The places of the browser's two desktop windows: the old one the log
/// holds, and the new one in front.
const QRect kOldPlace(40, 30, 900, 700);
const QRect kNewPlace(980, 60, 640, 480);

/// The browser's two windows; the new one is in front.
class TwoWindows final : public BrowserWindowSystem {
public:
    std::optional<Window> frontWindowOf(const QString&) const override {
        return Window{2, QStringLiteral("Fresh page - Chromium"), kNewPlace, kNewPlace,
                      ShowState::Normal};
    }
    QList<Window> windowsOf(const QString& bundleIdentifier) const override {
        return {*frontWindowOf(bundleIdentifier), Window{1, QStringLiteral("Old page - Chromium"),
                                                         kOldPlace, kOldPlace, ShowState::Normal}};
    }
    void raise(std::uint32_t, std::function<void(bool)> then) override { then(true); }
    std::uint32_t keyCodeFor(std::uint32_t) const override { return 0; }
};

} // namespace

class TabSearchLogWritesTest : public QObject {
    Q_OBJECT

private slots:
    /// The list asks again at each write while it says the window is not
    /// known: once (not once per write) while a request is on its way, and
    /// not at all once the tabs are listed or the bar was reset.
    void theListFollowsWritesWhileTheWindowIsNotKnown() {
        CommandBarHarness harness;
        FakeCommandBarView view;
        harness.controller->setView(&view);
        CommandBarWindowController& bar = *harness.controller;
        platform::testing::FakeBrowserPages& pages = *harness.env.browserPages;
        harness.env.workspace->install(kChrome + QStringLiteral(".desktop"), kChrome);
        harness.setFrontmost(CommandBarHarness::application(200, kChrome, "Chrome"));
        pages.setTabs(kChrome, {}, platform::FrontWindowTabs::Gap::WindowNotKnown);

        bar.showTabSearch();
        harness.fakeScheduler.runMain();
        QCOMPARE(bar.tabListState(), TabListState::FrontWindowUnknown);
        QCOMPARE(view.listMessage, kNotKnown);
        QCOMPARE(pages.watchCount(kChrome), 1);

        // Written while a request is on its way: asked again after it, once.
        harness.fakeScheduler.holdInteractive = true;
        const int listings = pages.tabListings();
        pages.announcePagesWritten(kChrome); // asks
        pages.announcePagesWritten(kChrome); // on its way: once more after it
        pages.announcePagesWritten(kChrome);
        harness.fakeScheduler.releaseInteractive();
        QCOMPARE(pages.tabListings(), listings + 1);
        pages.setTabs(kChrome, {{1, "Docs", "https://docs.example/", 4, 40}});
        harness.fakeScheduler.runMain(); // the answer read before: still not known
        QCOMPARE(bar.tabListState(), TabListState::FrontWindowUnknown);
        QCOMPARE(view.listMessage, kNotKnown);
        harness.fakeScheduler.releaseInteractive(); // the one request asked again
        QCOMPARE(pages.tabListings(), listings + 2);
        harness.fakeScheduler.runMain();
        harness.fakeScheduler.releaseInteractive(); // the rows
        harness.fakeScheduler.runMain();
        QCOMPARE(bar.tabListState(), TabListState::Listed);
        QCOMPARE(rowNames(bar), QStringList{"Docs"});
        QCOMPARE(view.listMessage, QString());
        // Listed: the watch has ended.
        QCOMPARE(pages.watchCount(kChrome), 0);
        harness.fakeScheduler.holdInteractive = false;

        // Closed while the window was not known: the watch ends with the bar.
        bar.closeWindow();
        bar.resetCommandBar();
        pages.setTabs(kChrome, {}, platform::FrontWindowTabs::Gap::WindowNotKnown);
        bar.showTabSearch();
        harness.fakeScheduler.runMain();
        QCOMPARE(pages.watchCount(kChrome), 1);
        bar.closeWindow();
        bar.resetCommandBar();
        QCOMPARE(pages.watchCount(kChrome), 0);
    }

    /// Tab search opened on a window the log does not hold yet says so; the
    /// browser's next log write brings the list, with the typed text kept.
    void theNextLogWriteFillsTheOpenList() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const auto profiles = std::make_shared<platform::BrowserProfileLayout>(
            platform::BrowserProfileLayout::Table::Linux, home.path(), home.path() + "/config");
        const QString log =
            SessionFileWriter::sessionPath(*profiles->profileDirectory(kChromium), 1);
        SessionFileWriter written;
        written.openTab(1, 11, 0, "https://old.example/", "Old page")
            .selectTab(1, 0)
            .windowBounds(1, kOldPlace.x(), kOldPlace.y(), kOldPlace.width(), kOldPlace.height())
            .activeWindow(1);
        QVERIFY(written.writeTo(log));
        SessionBrowserPages pages(profiles, {kChromium}, std::make_shared<TwoWindows>(),
                                  std::make_shared<platform::testing::FakeKeyEvents>(),
                                  SessionBrowserPages::HistoryTitles());

        CommandBarHarness harness(
            CommandBarHarness::Options{.realScheduler = true, .pages = &pages});
        FakeCommandBarView view;
        harness.controller->setView(&view);
        CommandBarWindowController& bar = *harness.controller;
        harness.env.workspace->install(kChromium + QStringLiteral(".desktop"), kChromium);
        harness.setFrontmost(CommandBarHarness::application(200, kChromium, "Chromium"));

        bar.showTabSearch();
        QTRY_COMPARE(view.listMessage, kNotKnown);
        view.text = QStringLiteral("fresh");
        bar.searchTextDidChange();
        QTRY_VERIFY(!bar.isBuildingTabRows());
        QCOMPARE(view.listMessage, kNotKnown);
        QVERIFY(rowNames(bar).isEmpty());

        // The browser writes down its new window a second later.
        SessionFileWriter later;
        later.openTab(2, 21, 0, "https://fresh.example/", "Fresh page")
            .openTab(2, 22, 1, "https://other.example/", "Other page")
            .selectTab(2, 0)
            .windowBounds(2, kNewPlace.x(), kNewPlace.y(), kNewPlace.width(), kNewPlace.height())
            .activeWindow(2);
        QVERIFY(later.appendTo(log));
        QTRY_COMPARE(bar.tabListState(), TabListState::Listed);
        QTRY_COMPARE(rowNames(bar), QStringList{"Fresh page"});
        QCOMPARE(bar.currentTabCommands().size(), 2);
        QCOMPARE(view.listMessage, QString());
        QCOMPARE(view.text, QStringLiteral("fresh"));
        QVERIFY(bar.isVisible());
        bar.closeWindow();
        bar.resetCommandBar();
    }
};

QTEST_MAIN(TabSearchLogWritesTest)
#include "tst_tab_search_log_writes.moc"
