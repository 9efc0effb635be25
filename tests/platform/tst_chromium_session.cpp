// Reading Chromium-like session logs: the replay over bytes, the incremental
// file reader, the choice of the front window and the Linux pages service.

#include "fixtures/PriorityChain.h"
#include "fixtures/SessionFileWriter.h"
#include "platform/BrowserProfileLayout.h"
#include "platform/CurrentEvent.h"
#include "platform/linux/ChromiumSession.h"
#include "platform/linux/ChromiumSessionFile.h"
#include "platform/linux/SessionBrowserPages.h"
#include "platform/linux/SessionEntries.h"
#include "platform/linux/SessionFrontWindow.h"
#include "platform/linux/TabKeys.h"
#include "platform/testing/TestEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

using namespace corvane::platform;
using namespace corvane::platform::linux_impl;
using corvane::fixtures::SessionFileWriter;
using corvane::platform::testing::FakeKeyEvents;
using corvane::platform::testing::TestEnvironment;

Q_DECLARE_METATYPE(corvane::platform::linux_impl::ChromiumSession)
Q_DECLARE_METATYPE(std::optional<corvane::platform::linux_impl::SessionFrontWindow>)

namespace {

/// A window of `tabs` (url, title), the tab at `selected` selected.
SessionWindow window(std::int32_t id, QList<SessionTab> tabs, qsizetype selected = 0) {
    return SessionWindow{id, std::move(tabs), selected, 0, std::nullopt};
}

ChromiumSession session(QList<SessionWindow> windows, std::optional<std::int32_t> active) {
    return ChromiumSession{std::move(windows), active};
}

/// Readable failure output for sessions.
QString describe(const ChromiumSession& s) {
    QStringList lines;
    lines
        << QStringLiteral("active %1").arg(s.activeWindow ? QString::number(*s.activeWindow) : "-");
    for (const SessionWindow& w : s.windows) {
        lines << QStringLiteral("window %1 selected %2").arg(w.id).arg(w.selectedTab);
        for (const SessionTab& t : w.tabs)
            lines << QStringLiteral("  tab %1 %2 [%3]%4")
                         .arg(t.id)
                         .arg(t.url, t.title, t.inCollapsedGroup ? " collapsed" : "");
    }
    return lines.join('\n');
}

#define COMPARE_SESSION(actual, expected)                                                          \
    QVERIFY2(                                                                                      \
        (actual) == (expected),                                                                    \
        qPrintable(                                                                                \
            QStringLiteral("got:\n%1\nexpected:\n%2").arg(describe(actual), describe(expected))))

/// A writer holding two windows: 1 with tabs 11 ("a") and 12 ("b"), 2 with 21 ("c").
SessionFileWriter twoWindows() {
    SessionFileWriter log;
    log.openTab(1, 11, 0, "https://a.example/", "A")
        .openTab(1, 12, 1, "https://b.example/", "B")
        .openTab(2, 21, 0, "https://c.example/", "C")
        .selectTab(1, 1)
        .selectTab(2, 0)
        .activeWindow(2);
    return log;
}

/// Windows as the desktop shows them, keys as they would be typed.
class FakeWindowSystem final : public BrowserWindowSystem {
public:
    std::optional<Window> front;
    QList<std::uint32_t> raised;
    /// Whether a raised window gets the keyboard's input focus.
    bool grantsFocus = true;
    /// The window that holds the input focus now.
    std::uint32_t focused = 0;

    std::optional<Window> frontWindowOf(const QString&) const override { return front; }
    QList<Window> windowsOf(const QString&) const override {
        return front ? QList<Window>{*front} : QList<Window>{};
    }
    void raise(std::uint32_t window, std::function<void(bool)> then) override {
        raised.append(window);
        if (grantsFocus)
            focused = window;
        then(grantsFocus);
    }
    /// Digit keys type as 10..18, Page Up as 112, Page Down as 117 (a common
    /// PC keymap).
    std::uint32_t keyCodeFor(std::uint32_t keysym) const override {
        if (keysym >= '1' && keysym <= '9')
            return keysym - '1' + 10;
        if (keysym == 0xff55)
            return 112;
        return keysym == 0xff56 ? 117 : 0;
    }
};

constexpr std::uint64_t kCtrl = EventFlags::Command;
constexpr std::uint32_t kBrowserWindow = 77;
/// Where the browser's one window is, on the desktop and in its logs.
const QRect kPlace(40, 30, 900, 700);

/// The browser's desktop window showing `title`, in its place.
BrowserWindowSystem::Window browserWindow(const QString& title, std::uint32_t id = kBrowserWindow) {
    return BrowserWindowSystem::Window{id, title, kPlace, kPlace,
                                       BrowserWindowSystem::ShowState::Normal};
}

/// Logs window `window` in its place.
SessionFileWriter& placed(SessionFileWriter& log, std::int32_t window = 1) {
    return log.windowBounds(window, kPlace.x(), kPlace.y(), kPlace.width(), kPlace.height());
}

/// The tab the lists give at `position` of a window 1 whose tabs are 100, 101...
TabIdentity listedTab(qint64 position) {
    return TabIdentity{position, 1, std::int32_t(99 + position)};
}

/// A browser window that follows the tab keys typed into it as Chromium does
/// (Ctrl+1..8 pick a tab by its place among the tabs shown, Ctrl+9 the last,
/// Ctrl+Page Down the next one, Ctrl+Page Up the one before, all passing over
/// the tabs of collapsed groups)
/// and shows its front tab's title in the window title; it can lose keys on
/// the way, as a browser busy switching tabs may. Keys reach it only while its
/// window holds the focus; the user may take the focus elsewhere after some
/// keys, and bring it back, or type keys of their own.
class TypedBrowser final : public KeyEvents {
public:
    TypedBrowser(FakeWindowSystem& windows, QStringList titles)
        : windows_(windows)
        , titles_(std::move(titles)) {
        show();
        clock_.start();
    }
    bool canPost() const override { return true; }
    /// Keys posted wherever the focus is: none of the activation's may be.
    void postKeyEvent(std::uint32_t, std::uint64_t, Delivery delivered) override {
        ++untargeted;
        if (delivered)
            delivered(true);
    }
    void postPaste(Delivery delivered) override { postKeyEvent(0, 0, delivered); }
    void typeKeysInto(std::uint32_t window, const QList<std::uint32_t>& keyCodes,
                      std::uint64_t flags, TypedKeys typedKeys) override {
        largestBatch = std::max(largestBatch, keyCodes.size());
        qsizetype count = 0;
        for (std::uint32_t keyCode : keyCodes) {
            if (typed == focusLeavesAfter && !focusLeft_) {
                focusLeft_ = true;
                windows_.focused = 0; // the user went to another window
                if (focusReturnsAfterMs >= 0)
                    QTimer::singleShot(focusReturnsAfterMs, &context_,
                                       [this] { windows_.focused = kBrowserWindow; });
            }
            if (windows_.focused != window)
                break;
            if (userHasTyped())
                ++typedAfterTheUser;
            type(keyCode, flags);
            ++count;
        }
        if (typedKeys)
            typedKeys(count);
    }
    /// The user's own key shows held once they typed.
    std::optional<QList<std::uint32_t>> keysHeldDown() const override {
        return userHasTyped() ? QList<std::uint32_t>{38} : QList<std::uint32_t>{};
    }

    /// Shows tab `index` in front, as if the user had picked it.
    void showTab(qsizetype index) {
        front = index;
        show();
    }

    /// Closes tab `index` without showing it, as a middle click in the tab
    /// strip does: the window title stays, and the log learns it later.
    void closeInBackground(qsizetype index) {
        titles_.removeAt(index);
        if (front > index)
            --front;
        show();
    }

    qsizetype front = 0;
    QList<int> lostStrokes; ///< which strokes (counted from 0) never arrive
    int typed = 0;
    int untargeted = 0;
    int focusLeavesAfter = -1;    ///< keys typed before the focus moves away
    int focusReturnsAfterMs = -1; ///< then it comes back this much later
    int userTypesAfterMs = -1;    ///< since the browser was made
    int typedAfterTheUser = 0;    ///< keys typed once the user had typed
    qsizetype largestBatch = 0;   ///< the most keys typed in one call
    QList<bool> collapsed;        ///< per tab: in a collapsed group
    /// When set, each switch of tab is appended to this session log (window 1),
    /// as the browser records it: at once, or `logDelayMs` after the first
    /// switch not yet written, and right after each key of `logWrittenAfter`
    /// (counted from 0), when a write was due anyway.
    QString logPath;
    int logDelayMs = 0;
    QList<int> logWrittenAfter;

private:
    bool userHasTyped() const {
        return userTypesAfterMs >= 0 && clock_.elapsed() >= userTypesAfterMs;
    }
    bool isCollapsed(qsizetype index) const {
        return index < collapsed.size() && collapsed.at(index);
    }
    /// The tab Ctrl+1 ... Ctrl+8 select: the one at that place among the
    /// tabs shown (those of collapsed groups are not counted); none beyond.
    qsizetype shownAt(qsizetype place) const {
        for (qsizetype i = 0, shown = 0; i < titles_.size(); ++i) {
            if (!isCollapsed(i) && shown++ == place)
                return i;
        }
        return front;
    }
    qsizetype step(int by) const {
        const qsizetype count = titles_.size();
        qsizetype next = front;
        do
            next = (next + by + count) % count;
        while (isCollapsed(next) && next != front);
        return next;
    }
    void type(std::uint32_t keyCode, std::uint64_t flags) {
        const qsizetype before = front;
        const qsizetype count = titles_.size();
        const int stroke = typed++;
        if (lostStrokes.contains(stroke)) {
            // lost on the way
        } else if (flags == kCtrl && keyCode >= 10 && keyCode <= 17) {
            front = shownAt(keyCode - 10);
        } else if (flags == kCtrl && keyCode == 18) {
            front = count - 1;
        } else if (flags == kCtrl && keyCode == 117) {
            front = step(1);
        } else if (flags == kCtrl && keyCode == 112) {
            front = step(-1);
        }
        show();
        if (logPath.isEmpty())
            return;
        if (front != before)
            unwritten_.append(std::int32_t(front));
        if (logDelayMs == 0 || logWrittenAfter.contains(stroke)) {
            writeLog();
        } else if (!unwritten_.isEmpty() && !writeDue_) {
            writeDue_ = true;
            QTimer::singleShot(logDelayMs, &context_, [this] { writeLog(); });
        }
    }
    void writeLog() {
        writeDue_ = false;
        SessionFileWriter selections;
        for (std::int32_t index : std::exchange(unwritten_, {}))
            selections.selectTab(1, index);
        selections.appendTo(logPath);
    }
    void show() { windows_.front = browserWindow(titles_.at(front) + " - Brave"); }
    FakeWindowSystem& windows_;
    QStringList titles_;
    QElapsedTimer clock_;
    bool focusLeft_ = false;
    QList<std::int32_t> unwritten_;
    bool writeDue_ = false;
    QObject context_; ///< ends pending timers with the browser
};

/// "Tab 1" ... "Tab 11": the titles of a window of eleven tabs.
QStringList elevenTitledTabs() {
    QStringList titles;
    for (int i = 0; i < 11; ++i)
        titles << QStringLiteral("Tab %1").arg(i + 1);
    return titles;
}

/// Writes the session log of one window holding a tab per title (the first
/// in front) into `profile`; whether it could be written.
bool writeSessionOf(const QStringList& titles, const QString& profile) {
    SessionFileWriter log;
    for (int i = 0; i < titles.size(); ++i)
        log.openTab(1, 100 + i, i, QStringLiteral("https://t%1/").arg(i), titles.at(i));
    placed(log);
    return log.writeTo(SessionFileWriter::sessionPath(profile, 1));
}

} // namespace

class ChromiumSessionTest : public QObject {
    Q_OBJECT

private slots:
    // ---- Replaying a log ---------------------------------------------------

    void replay_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ChromiumSession>("expected");

        const ChromiumSession both = session(
            {window(1, {{11, "https://a.example/", "A"}, {12, "https://b.example/", "B"}}, 1),
             window(2, {{21, "https://c.example/", "C"}})},
            2);
        QTest::newRow("two windows") << twoWindows().bytes() << both;

        QTest::newRow("tabs in tab-strip order, not in file order")
            << SessionFileWriter()
                   .openTab(5, 52, 2, "u2")
                   .openTab(5, 50, 0, "u0")
                   .openTab(5, 51, 1, "u1")
                   .selectTab(5, 1)
                   .bytes()
            << session({window(5, {{50, "u0", ""}, {51, "u1", ""}, {52, "u2", ""}}, 1)}, {});

        QTest::newRow("moved tab")
            << twoWindows().setTabIndex(11, 2).setTabIndex(12, 0).selectTab(1, 0).bytes()
            << session(
                   {window(1, {{12, "https://b.example/", "B"}, {11, "https://a.example/", "A"}}),
                    window(2, {{21, "https://c.example/", "C"}})},
                   2);

        QTest::newRow("tab dragged to another window")
            << twoWindows().setTabWindow(2, 12).setTabIndex(12, 1).bytes()
            << session(
                   {window(1, {{11, "https://a.example/", "A"}}),
                    window(2, {{21, "https://c.example/", "C"}, {12, "https://b.example/", "B"}})},
                   2);

        QTest::newRow("closed tab and closed window")
            << twoWindows().closeTab(11).closeWindow(2).activeWindow(1).bytes()
            << session({window(1, {{12, "https://b.example/", "B"}})}, 1);

        QTest::newRow("back: the selected entry, not the last")
            << SessionFileWriter()
                   .openTab(1, 11, 0, "https://one/", "One")
                   .navigation(11, 1, "https://two/", "Two")
                   .navigation(11, 2, "https://three/", "Three")
                   .selectEntry(11, 2)
                   .selectEntry(11, 1)
                   .bytes()
            << session({window(1, {{11, "https://two/", "Two"}})}, {});

        QTest::newRow("new navigation after going back prunes the forward entries")
            << SessionFileWriter()
                   .openTab(1, 11, 0, "https://one/", "One")
                   .navigation(11, 1, "https://two/", "Two")
                   .selectEntry(11, 0)
                   .pruneFromBack(11, 1)
                   .navigation(11, 1, "https://other/", "Other")
                   .selectEntry(11, 1)
                   .bytes()
            << session({window(1, {{11, "https://other/", "Other"}})}, {});

        QTest::newRow("selected entry pruned: the one before it")
            << SessionFileWriter()
                   .openTab(1, 11, 0, "https://one/", "One")
                   .navigation(11, 1, "https://two/", "Two")
                   .navigation(11, 2, "https://three/", "Three")
                   .selectEntry(11, 2)
                   .pruneEntries(11, 2, 1)
                   .bytes()
            << session({window(1, {{11, "https://two/", "Two"}})}, {});

        QTest::newRow("selected entry beyond the entries: the last")
            << SessionFileWriter().openTab(1, 11, 0, "https://one/").selectEntry(11, 9).bytes()
            << session({window(1, {{11, "https://one/", ""}})}, {});

        QTest::newRow("title updated in place")
            << SessionFileWriter()
                   .openTab(1, 11, 0, "https://one/")
                   .navigation(11, 0, "https://one/", "Now titled")
                   .bytes()
            << session({window(1, {{11, "https://one/", "Now titled"}})}, {});

        QTest::newRow("titles with the separator, line breaks and non-BMP characters")
            << SessionFileWriter()
                   .openTab(1, 11, 0, "https://x/?q=a--CV--b", "A --CV-- B")
                   .openTab(1, 12, 1, "https://y/", "Line\nbreak\u2028here")
                   .openTab(1, 13, 2, "https://z/\xF0\x9F\x98\x80", "Smile \U0001F600 \U00010348")
                   .bytes()
            << session({window(1, {{11, "https://x/?q=a--CV--b", "A --CV-- B"},
                                   {12, "https://y/", "Line\nbreak\u2028here"},
                                   {13, "https://z/\U0001F600", "Smile \U0001F600 \U00010348"}})},
                       {});

        QTest::newRow("unknown commands and the version-3 marker are skipped")
            << SessionFileWriter(3)
                   .command(255, QByteArray(4, '\0'))
                   .openTab(1, 11, 0, "https://a/")
                   .command(14, QByteArray(24, '\x7f'))
                   .command(99, {})
                   .bytes()
            << session({window(1, {{11, "https://a/", ""}})}, {});

        QTest::newRow("a tab without entries or window is not shown")
            << SessionFileWriter()
                   .openTab(1, 11, 0, "https://a/")
                   .setTabWindow(1, 12)
                   .navigation(13, 0, "https://orphan/", "")
                   .bytes()
            << session({window(1, {{11, "https://a/", ""}})}, {});

        const QByteArray whole = twoWindows().bytes();
        QTest::newRow("truncated last command: ends at the last whole one")
            << whole.left(whole.size() - 2)
            << session(
                   {window(1, {{11, "https://a.example/", "A"}, {12, "https://b.example/", "B"}},
                           1),
                    window(2, {{21, "https://c.example/", "C"}})},
                   {});

        QTest::newRow("command too short for its kind ends the replay")
            << SessionFileWriter()
                   .openTab(1, 11, 0, "https://a/")
                   .command(0, QByteArray(3, '\0'))
                   .openTab(1, 12, 1, "https://b/")
                   .bytes()
            << session({window(1, {{11, "https://a/", ""}})}, {});

        QByteArray badPickle;
        badPickle.append("\x10\x00\x00\x00", 4);                 // pickle size 16
        badPickle.append("\x0b\x00\x00\x00\x00\x00\x00\x00", 8); // tab 11, index 0
        badPickle.append("\xff\xff\xff\x7f\x00\x00\x00\x00", 8); // URL length far too long
        QTest::newRow("navigation whose string overruns its pickle ends the replay")
            << SessionFileWriter()
                   .openTab(1, 11, 0, "https://a/")
                   .command(6, badPickle)
                   .openTab(1, 12, 1, "https://b/")
                   .bytes()
            << session({window(1, {{11, "https://a/", ""}})}, {});

        QTest::newRow("zero command size ends the replay")
            << SessionFileWriter().openTab(1, 11, 0, "https://a/").raw(QByteArray(2, '\0')).bytes()
            << session({window(1, {{11, "https://a/", ""}})}, {});

        // Tab groups: the keys pass over the tabs of collapsed ones.
        const auto threeTabs = [] {
            SessionFileWriter log;
            log.openTab(1, 11, 0, "u1").openTab(1, 12, 1, "u2").openTab(1, 13, 2, "u3");
            return log;
        };
        const auto groups = [](bool second, bool third) {
            return session(
                {window(1, {{11, "u1", ""}, {12, "u2", "", second}, {13, "u3", "", third}})}, {});
        };
        QTest::newRow("tabs of a collapsed group")
            << threeTabs().setTabGroup(12, 7).setTabGroup(13, 7).groupLook(7, true, "G").bytes()
            << groups(true, true);
        QTest::newRow("collapsed before the tab joined")
            << threeTabs().groupLook(7, true).setTabGroup(13, 7).bytes() << groups(false, true);
        QTest::newRow("group expanded again")
            << threeTabs().setTabGroup(12, 7).groupLook(7, true).groupLook(7, false).bytes()
            << groups(false, false);
        QTest::newRow("tab taken out of its collapsed group")
            << threeTabs().setTabGroup(12, 7).groupLook(7, true).setTabGroup(12, 7, false).bytes()
            << groups(false, false);
        QTest::newRow("another group collapsed")
            << threeTabs().setTabGroup(12, 7).setTabGroup(13, 8).groupLook(8, true).bytes()
            << groups(false, true);
        QTest::newRow("look without a collapsed state (older browsers): open")
            << threeTabs().setTabGroup(12, 7).groupLook(7, true, "G", false).bytes()
            << groups(false, false);
        QTest::newRow("short group command ends the replay")
            << SessionFileWriter()
                   .openTab(1, 11, 0, "u1")
                   .command(25, QByteArray(12, '\0'))
                   .openTab(1, 12, 1, "u2")
                   .bytes()
            << session({window(1, {{11, "u1", ""}})}, {});
        QTest::newRow("group look with a damaged pickle ends the replay")
            << SessionFileWriter()
                   .openTab(1, 11, 0, "u1")
                   .command(27, QByteArray("\x40\0\0\0abcd", 8))
                   .openTab(1, 12, 1, "u2")
                   .bytes()
            << session({window(1, {{11, "u1", ""}})}, {});

        QTest::newRow("encrypted log is not read")
            << SessionFileWriter(2).openTab(1, 11, 0, "https://a/").bytes() << ChromiumSession{};
        QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR garbage", 24)
                                 << ChromiumSession{};
        QTest::newRow("empty file") << QByteArray() << ChromiumSession{};
        QTest::newRow("header only") << SessionFileWriter().bytes() << ChromiumSession{};
    }

    void replay() {
        QFETCH(QByteArray, bytes);
        QFETCH(ChromiumSession, expected);
        COMPARE_SESSION(replayChromiumSession(bytes), expected);
    }

    // Every prefix of a log (a browser caught mid-write) is a cut-off command
    // at worst: consumed up to its last whole command, never a stop.
    void everyPrefixReplaysSafely() {
        const QByteArray whole = twoWindows().bytes();
        for (qsizetype n = 0; n <= whole.size(); ++n) {
            ChromiumSessionReplay replay;
            const qsizetype used = replay.feed(QByteArrayView(whole).first(n));
            QVERIFY(used <= n);
            QVERIFY(!replay.stopped());
        }
    }

    // The entry tree gives what a plain sorted list gives when every edit
    // renumbers the list entry by entry, over long runs of random edits.
    void entriesMatchASortedList() {
        struct Literal {
            std::int64_t index;
            QString url;
        };
        QRandomGenerator random(33);
        for (int round = 0; round < 10; ++round) {
            SessionEntries tree;
            std::vector<Literal> list; // ascending by index
            const int spread = 4 + random.bounded(60);
            for (int step = 0; step < 2000; ++step) {
                const std::int64_t index = std::int64_t(random.bounded(spread)) - spread / 4;
                const std::int64_t count = std::int64_t(random.bounded(spread / 2)) - 2;
                const int kind = random.bounded(10);
                if (kind < 6) {
                    const QString url = QString::number(step);
                    tree.set(index, SessionEntry{url, {}});
                    auto at = std::lower_bound(
                        list.begin(), list.end(), index,
                        [](const Literal& entry, std::int64_t i) { return entry.index < i; });
                    if (at != list.end() && at->index == index)
                        at->url = url;
                    else
                        list.insert(at, Literal{index, url});
                } else if (kind < 7) {
                    tree.removeFrom(index);
                    std::erase_if(list, [index](const Literal& e) { return e.index >= index; });
                } else if (count > 0) {
                    tree.removeRun(index, count);
                    std::erase_if(list, [&](const Literal& e) {
                        return e.index >= index && e.index < index + count;
                    });
                    for (Literal& entry : list) {
                        if (entry.index >= index + count)
                            entry.index -= count;
                    }
                }
                QCOMPARE(tree.isEmpty(), list.empty());
                QCOMPARE(tree.last() ? tree.last()->url : QString(),
                         list.empty() ? QString() : list.back().url);
                for (std::int64_t probe = -spread; probe <= spread; ++probe) {
                    const auto found =
                        std::find_if(list.begin(), list.end(), [probe](const Literal& entry) {
                            return entry.index >= probe;
                        });
                    const SessionEntry* fromTree = tree.firstFrom(probe);
                    QCOMPARE(fromTree ? fromTree->url : QStringLiteral("none"),
                             found == list.end() ? QStringLiteral("none") : found->url);
                }
            }
        }
    }

    // The tree stays shallow whatever order a log adds its entries in, the
    // order a fixed-seed generator would give priorities in among them: a
    // chain as deep as the log would make each edit walk all of it.
    void entriesStayShallowWhateverTheOrder_data() {
        QTest::addColumn<QList<std::int32_t>>("indexes");
        constexpr int count = 4000;
        QList<std::int32_t> ascending;
        for (int i = 0; i < count; ++i)
            ascending.append(i);
        QList<std::int32_t> descending(ascending.crbegin(), ascending.crend());
        QList<std::int32_t> shuffled = ascending;
        std::shuffle(shuffled.begin(), shuffled.end(), QRandomGenerator(5));
        QTest::newRow("ascending") << ascending;
        QTest::newRow("descending") << descending;
        QTest::newRow("shuffled") << shuffled;
        QTest::newRow("ranked by a fixed-seed xorshift")
            << corvane::testing::formerPriorityChain(count);
    }
    void entriesStayShallowWhateverTheOrder() {
        QFETCH(QList<std::int32_t>, indexes);
        SessionEntries entries;
        for (std::int32_t index : std::as_const(indexes))
            entries.set(index, SessionEntry{QString::number(index), {}});
        // A balanced tree of 4000 entries is 12 deep; a random one about
        // three times that.
        QVERIFY2(entries.height() <= 100, qPrintable(QString::number(entries.height())));
        QCOMPARE(entries.firstFrom(0)->url, QStringLiteral("0"));
        QCOMPARE(entries.last()->url, QString::number(indexes.size() - 1));

        // The same order through a log: the tab shows its last entry.
        SessionFileWriter log;
        log.setTabWindow(1, 11).setTabIndex(11, 0);
        for (std::int32_t index : std::as_const(indexes))
            log.navigation(11, index, QString::number(index), {});
        log.selectEntry(11, std::int32_t(indexes.size() - 1));
        const ChromiumSession replayed = replayChromiumSession(log.bytes());
        QCOMPARE(replayed.windows.size(), 1);
        QCOMPARE(replayed.windows.first().tabs.first().url, QString::number(indexes.size() - 1));
    }

    // ---- Reading the file incrementally ------------------------------------

    void appendedCommandsAreReadAlone() {
        QTemporaryDir home;
        const QString path = SessionFileWriter::sessionPath(home.path(), 13000000000000001);
        QVERIFY(twoWindows().writeTo(path));
        ChromiumSessionFile file;
        QVERIFY(file.read(home.path()));
        const qint64 fullRead = file.lastBytesRead();
        QCOMPARE(fullRead, QFileInfo(path).size());

        QVERIFY(file.read(home.path()));
        QCOMPARE(file.lastBytesRead(), 0); // unchanged: nothing read

        SessionFileWriter more(1);
        more.openTab(1, 13, 2, "https://d.example/", "D").selectTab(1, 2);
        QVERIFY(more.appendTo(path));
        const std::optional<ChromiumSession> grown = file.read(home.path());
        QVERIFY(grown);
        QVERIFY(file.lastBytesRead() < fullRead); // the appended part (and a short check)
        COMPARE_SESSION(*grown, replayChromiumSession(readAll(path)));
        QCOMPARE(grown->window(1)->tabs.at(grown->window(1)->selectedTab).url,
                 QStringLiteral("https://d.example/"));
    }

    void cutOffCommandIsReadOnceComplete() {
        QTemporaryDir home;
        const QString path = SessionFileWriter::sessionPath(home.path(), 1);
        const QByteArray whole = twoWindows().bytes();
        QVERIFY(writeFile(path, whole.left(whole.size() - 5)));
        ChromiumSessionFile file;
        QCOMPARE(file.read(home.path())->activeWindow, std::nullopt);
        QVERIFY(appendFile(path, whole.right(5)));
        QCOMPARE(file.read(home.path())->activeWindow, std::optional<std::int32_t>(2));
    }

    void rewrittenOrTruncatedFileIsReadAgain() {
        QTemporaryDir home;
        const QString path = SessionFileWriter::sessionPath(home.path(), 1);
        QVERIFY(twoWindows().writeTo(path));
        ChromiumSessionFile file;
        QCOMPARE(file.read(home.path())->windows.size(), 2);

        // Rewritten in place, shorter.
        const SessionFileWriter small =
            SessionFileWriter().openTab(7, 71, 0, "https://new/", "New");
        QVERIFY(small.writeTo(path));
        COMPARE_SESSION(*file.read(home.path()), replayChromiumSession(small.bytes()));

        // Rewritten in place, longer, with other bytes before the old end.
        SessionFileWriter longer;
        longer.openTab(8, 81, 0, "https://other/", "Other").openTab(8, 82, 1, "https://x/", "X");
        QVERIFY(longer.writeTo(path));
        COMPARE_SESSION(*file.read(home.path()), replayChromiumSession(longer.bytes()));

        // A newer log replaces the old one.
        const QString newer = SessionFileWriter::sessionPath(home.path(), 2);
        QVERIFY(small.writeTo(newer));
        COMPARE_SESSION(*file.read(home.path()), replayChromiumSession(small.bytes()));

        // No log at all.
        QVERIFY(QFile::remove(path) && QFile::remove(newer));
        QCOMPARE(file.read(home.path()), std::nullopt);
    }

    // A log whose replay stopped at a damaged command is still read again when
    // the browser rewrites it in place, even where the rewrite keeps the bytes
    // before the damage and grows past the old end.
    void logRewrittenAfterADamagedCommandIsReadAgain() {
        QTemporaryDir home;
        const QString path = SessionFileWriter::sessionPath(home.path(), 1);
        SessionFileWriter damaged = twoWindows();
        damaged.raw(QByteArray(2, '\0')).openTab(1, 13, 2, "https://lost/", "Lost");
        QVERIFY(damaged.writeTo(path));
        ChromiumSessionFile file;
        COMPARE_SESSION(*file.read(home.path()), replayChromiumSession(twoWindows().bytes()));

        SessionFileWriter rewritten = twoWindows();
        rewritten.openTab(1, 13, 2, "https://d.example/", "D").selectTab(1, 2);
        QVERIFY(rewritten.bytes().size() > damaged.bytes().size());
        QVERIFY(writeFile(path, rewritten.bytes())); // same inode, truncated and rewritten
        COMPARE_SESSION(*file.read(home.path()), replayChromiumSession(rewritten.bytes()));
    }

    // A rewrite in place that is shorter than the file was at the last read is
    // read anew, even where its bytes just before the old read position match.
    void logRewrittenShorterThanBeforeIsReadAgain() {
        const auto log = [](const QString& first) {
            SessionFileWriter writer;
            writer.openTab(1, 11, 0, "https://" + first + ".example/", first)
                .openTab(2, 21, 0, "https://common.example/a-path-long-enough-to-fill-the-tail",
                         "Common");
            return writer;
        };
        SessionFileWriter next(1);
        next.navigation(21, 1, "https://cut.example/", "Cut");
        const QByteArray cut = log("a").bytes() + next.commandBytes().left(40);
        QTemporaryDir home;
        const QString path = SessionFileWriter::sessionPath(home.path(), 1);
        QVERIFY(writeFile(path, cut));
        ChromiumSessionFile file;
        QVERIFY(file.read(home.path()));

        SessionFileWriter other(1);
        other.activeWindow(2);
        const QByteArray rewritten = log("b").bytes() + other.commandBytes();
        QCOMPARE(log("b").bytes().size(), log("a").bytes().size());
        QVERIFY(rewritten.size() < cut.size());
        QVERIFY(writeFile(path, rewritten));
        COMPARE_SESSION(*file.read(home.path()), replayChromiumSession(rewritten));
    }

    // Entries added in descending order and pruned from the front one by one
    // (the costly orders) replay to what the log means.
    void manyEntriesAddedBackwardsAndPruned() {
        SessionFileWriter log;
        log.setTabWindow(1, 11).setTabIndex(11, 0);
        const int count = 3000;
        for (int index = count - 1; index >= 0; --index)
            log.navigation(11, index, QStringLiteral("https://e.example/%1").arg(index), {});
        log.selectEntry(11, count - 1);
        for (int n = 0; n < count - 2; ++n)
            log.pruneFromFront(11, 1);
        const ChromiumSession replayed = replayChromiumSession(log.bytes());
        QCOMPARE(replayed.windows.size(), 1);
        QCOMPARE(replayed.windows.first().tabs.first().url,
                 QStringLiteral("https://e.example/%1").arg(count - 1));
    }

    void newestLogByNumber() {
        QTemporaryDir home;
        QVERIFY(SessionFileWriter().writeTo(SessionFileWriter::sessionPath(home.path(), 9)));
        QVERIFY(SessionFileWriter().writeTo(SessionFileWriter::sessionPath(home.path(), 10)));
        QVERIFY(SessionFileWriter().writeTo(home.path() + "/Sessions/Tabs_99"));
        QVERIFY(SessionFileWriter().writeTo(home.path() + "/Sessions/Session_x"));
        QCOMPARE(ChromiumSessionFile::newestSessionFile(home.path()),
                 SessionFileWriter::sessionPath(home.path(), 10));
    }

    void fileOverTheCapIsRefused() {
        QTemporaryDir home;
        const QString path = SessionFileWriter::sessionPath(home.path(), 1);
        QVERIFY(twoWindows().writeTo(path));
        ChromiumSessionFile file(64);
        QCOMPARE(file.read(home.path()), std::nullopt);
        QCOMPARE(file.lastBytesRead(), 0);
    }

    // The incremental reader gives what a replay of the whole file gives, for a
    // log that grows in random pieces (cut anywhere, also inside commands).
    void incrementalReadMatchesWholeReplay() {
        QRandomGenerator random(21);
        for (int round = 0; round < 20; ++round) {
            const QByteArray whole = randomLog(random, 200);
            QTemporaryDir home;
            const QString path = SessionFileWriter::sessionPath(home.path(), 1);
            QVERIFY(writeFile(path, {}));
            ChromiumSessionFile file;
            qsizetype written = 0;
            while (written < whole.size()) {
                const qsizetype piece =
                    std::min<qsizetype>(whole.size() - written, 1 + random.bounded(300));
                QVERIFY(appendFile(path, whole.mid(written, piece)));
                written += piece;
                const std::optional<ChromiumSession> read = file.read(home.path());
                QVERIFY(read);
                COMPARE_SESSION(*read, replayChromiumSession(whole.left(written)));
            }
        }
    }

    // ---- The Linux pages service -------------------------------------------

    void pagesFromTheSessionAndTheDesktopWindow() {
        TestEnvironment env;
        const QString chromium = QStringLiteral("org.chromium.Chromium");
        const QString profile = *env.browserProfiles->profileDirectory(chromium);
        SessionFileWriter log;
        log.openTab(1, 11, 0, "https://a.example/?utm_source=x", "")
            .openTab(1, 12, 1, "https://b.example/", "B")
            .selectTab(1, 0)
            .activeWindow(1);
        QVERIFY(placed(log).writeTo(SessionFileWriter::sessionPath(profile, 1)));
        auto windows = std::make_shared<FakeWindowSystem>();
        QStringList historyAsked;
        SessionBrowserPages pages(env.browserProfiles, {chromium}, windows, env.keyEvents,
                                  [&historyAsked](const QString& bundle, const QString& url) {
                                      historyAsked << bundle + " " + url;
                                      return url == QLatin1String("https://a.example/?utm_source=x")
                                                 ? QStringLiteral("A page")
                                                 : QString();
                                  });

        // Untitled entries take the history's title, which the window shows.
        windows->front = browserWindow("A page - Chromium", 0x400002);
        QCOMPARE(pages.currentPage(chromium),
                 std::optional(PageAnswer{"A page", "https://a.example/?utm_source=x"}));
        QCOMPARE(pages.frontWindowTabs(chromium).tabs,
                 (QList<TabAnswer>{{1, "A page", "https://a.example/?utm_source=x", 1, 11},
                                   {2, "B", "https://b.example/", 1, 12}}));
        QVERIFY(historyAsked.contains(chromium + " https://a.example/?utm_source=x"));

        // The desktop window shows tab 2 before the log says so.
        windows->front = browserWindow("B - Chromium", 0x400002);
        QCOMPARE(pages.currentPage(chromium), std::optional(PageAnswer{"B", "https://b.example/"}));

        // Without a window the browser is not running: its log is a leftover.
        windows->front.reset();
        QCOMPARE(pages.currentPage(chromium), std::nullopt);
        QVERIFY(pages.frontWindowTabs(chromium).tabs.isEmpty());
        windows->front = browserWindow("B - Chromium", 0x400002);

        // A served browser whose profile has no log, and a browser not served.
        QCOMPARE(pages.currentPage("com.google.Chrome"), std::nullopt);
        QVERIFY(pages.frontWindowTabs("org.mozilla.firefox").tabs.isEmpty());
    }

    /// The whole activation is typed in one go into the browser's window:
    /// Ctrl+8 and Page Downs, or Ctrl+9 and Page Ups when the tab is nearer
    /// the last.
    void activationKeys_data() {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QList<std::uint32_t>>("keys");
        const std::uint32_t eight = 17, nine = 18, pageUp = 112, pageDown = 117;
        using Keys = QList<std::uint32_t>;
        QTest::newRow("first") << 11 << qint64(1) << Keys{10};
        QTest::newRow("third") << 11 << qint64(3) << Keys{12};
        QTest::newRow("eighth") << 11 << qint64(8) << Keys{eight};
        QTest::newRow("ninth of eleven") << 11 << qint64(9) << Keys{eight, pageDown};
        QTest::newRow("tenth of eleven: from the last") << 11 << qint64(10) << Keys{nine, pageUp};
        QTest::newRow("eleventh of eleven: the last") << 11 << qint64(11) << Keys{nine};
        QTest::newRow("ninth of nine: the last") << 9 << qint64(9) << Keys{nine};
        QTest::newRow("fourteenth of twenty: a tie goes from the eighth")
            << 20 << qint64(14)
            << Keys{eight, pageDown, pageDown, pageDown, pageDown, pageDown, pageDown};
        QTest::newRow("fifteenth of twenty")
            << 20 << qint64(15) << Keys{nine, pageUp, pageUp, pageUp, pageUp, pageUp};
        QTest::newRow("beyond the last tab: nothing") << 11 << qint64(12) << Keys{};
        QTest::newRow("zero: nothing") << 11 << qint64(0) << Keys{};
    }

    void activationKeys() {
        QFETCH(int, tabs);
        QFETCH(qint64, position);
        QFETCH(QList<std::uint32_t>, keys);
        TestEnvironment env;
        const QString brave = QStringLiteral("com.brave.Browser");
        const QString profile = *env.browserProfiles->profileDirectory(brave);
        SessionFileWriter log;
        for (int i = 0; i < tabs; ++i)
            log.openTab(1, 100 + i, i, QStringLiteral("https://t%1/").arg(i));
        QVERIFY(placed(log).writeTo(SessionFileWriter::sessionPath(profile, 1)));
        auto windows = std::make_shared<FakeWindowSystem>();
        windows->front = browserWindow("t - Brave");
        SessionBrowserPages pages(env.browserProfiles, {brave}, windows, env.keyEvents, {});

        pages.activateTab(listedTab(position), brave);
        QList<FakeKeyEvents::Stroke> expected;
        for (std::uint32_t key : keys)
            expected.append({key, kCtrl, false, kBrowserWindow});
        // In one go: this window shows no switch, so the Page keys follow
        // Ctrl+8 or Ctrl+9 after a short wait, not after a confirmation.
        QTRY_COMPARE_WITH_TIMEOUT(env.keyEvents->strokes(), expected,
                                  int(SessionBrowserPages::kActivationBoundMs));
        QCOMPARE(windows->raised,
                 keys.isEmpty() ? QList<std::uint32_t>{} : QList<std::uint32_t>{kBrowserWindow});

        // Without a desktop window nothing is typed.
        env.keyEvents->clear();
        windows->front.reset();
        pages.activateTab(listedTab(1), brave);
        QVERIFY(env.keyEvents->strokes().isEmpty());
    }

    /// After the keys the window title must show the asked tab; when it shows
    /// another one past a short wait, the keys were lost and are typed again,
    /// up to twice, into the same window without raising it again.
    void activationConfirmsTheTab_data() {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<bool>("focus");
        QTest::addColumn<QList<int>>("lost");
        QTest::addColumn<qsizetype>("front");
        QTest::addColumn<int>("typed");
        QTest::addColumn<QStringList>("printed");
        const QStringList none;
        QTest::newRow("tenth, every key arrives")
            << qint64(10) << true << QList<int>{} << qsizetype(9) << 2 << none;
        // A lost digit key shows as the window keeping its tab: the Page keys
        // are not typed after it (they would start from another tab).
        QTest::newRow("tenth, Ctrl+9 lost: typed once more")
            << qint64(10) << true << QList<int>{0} << qsizetype(9) << 3 << none;
        QTest::newRow("ninth, the Page Down lost: the eighth in front, typed once more")
            << qint64(9) << true << QList<int>{1} << qsizetype(8) << 4 << none;
        QTest::newRow("third, lost: typed once more")
            << qint64(3) << true << QList<int>{0} << qsizetype(2) << 2 << none;
        QTest::newRow("lost in two typings: a third brings it")
            << qint64(9) << true << QList<int>{0, 1} << qsizetype(8) << 4 << none;
        QTest::newRow("lost every time: no fourth typing")
            << qint64(9) << true << QList<int>{0, 1, 2} << qsizetype(0) << 3
            << QStringList{"activateTab() tab 9 did not come forward"};
        QTest::newRow("no focus: no key typed, not raised again")
            << qint64(10) << false << QList<int>{} << qsizetype(0) << 0
            << QStringList{"activateTab() the browser window did not take the keyboard focus; "
                           "tab 10 was not brought forward"};
    }
    void activationConfirmsTheTab() {
        QFETCH(qint64, position);
        QFETCH(bool, focus);
        QFETCH(QList<int>, lost);
        QFETCH(qsizetype, front);
        QFETCH(int, typed);
        QFETCH(QStringList, printed);
        TestEnvironment env;
        const QString brave = QStringLiteral("com.brave.Browser");
        const QStringList titles = elevenTitledTabs();
        QVERIFY(writeSessionOf(titles, *env.browserProfiles->profileDirectory(brave)));
        auto windows = std::make_shared<FakeWindowSystem>();
        windows->grantsFocus = focus;
        auto browser = std::make_shared<TypedBrowser>(*windows, titles);
        browser->lostStrokes = lost;
        SessionBrowserPages pages(env.browserProfiles, {brave}, windows, browser, {});

        // Lost keys show only as a window that keeps another tab past a short wait.
        pages.activateTab(listedTab(position), brave);
        QTRY_VERIFY_WITH_TIMEOUT(!pages.isActivating(),
                                 int(SessionBrowserPages::kActivationBoundMs) * 3);
        QCOMPARE(browser->front, front);
        QCOMPARE(browser->typed, typed);
        QCOMPARE(browser->untargeted, 0);
        QCOMPARE(windows->raised, QList<std::uint32_t>{kBrowserWindow});
        QCOMPARE(env.output->lines(), printed);
    }

    /// When the user takes the focus to another window, no further key is
    /// typed, not even a repair, and the browser is not raised again; one line
    /// says so.
    void activationStopsWhenTheFocusLeaves_data() {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QList<int>>("lost");
        QTest::addColumn<int>("leavesAfter");
        QTest::addColumn<int>("typed");
        QTest::addColumn<QString>("printed");
        QTest::newRow("after Ctrl+8") << qint64(9) << QList<int>{} << 1 << 1
                                      << "activateTab() the keyboard focus left the browser "
                                         "window; 1 of the 2 keys for tab 9 were typed";
        QTest::newRow("after the keys, before a repair")
            << qint64(9) << QList<int>{0, 1} << 2 << 2
            << "activateTab() the keyboard focus left the browser window; 0 of the 2 keys for "
               "tab 9 were typed";
    }
    void activationStopsWhenTheFocusLeaves() {
        QFETCH(qint64, position);
        QFETCH(QList<int>, lost);
        QFETCH(int, leavesAfter);
        QFETCH(int, typed);
        QFETCH(QString, printed);
        TestEnvironment env;
        const QString brave = QStringLiteral("com.brave.Browser");
        const QStringList titles = elevenTitledTabs();
        QVERIFY(writeSessionOf(titles, *env.browserProfiles->profileDirectory(brave)));
        auto windows = std::make_shared<FakeWindowSystem>();
        auto browser = std::make_shared<TypedBrowser>(*windows, titles);
        browser->lostStrokes = lost;
        browser->focusLeavesAfter = leavesAfter;
        SessionBrowserPages pages(env.browserProfiles, {brave}, windows, browser, {});

        pages.activateTab(listedTab(position), brave);
        QTRY_VERIFY_WITH_TIMEOUT(!pages.isActivating(),
                                 int(SessionBrowserPages::kActivationBoundMs) * 3);
        QCOMPARE(browser->typed, typed);
        QCOMPARE(browser->untargeted, 0);
        QCOMPARE(windows->raised, QList<std::uint32_t>{kBrowserWindow});
        QCOMPARE(env.output->lines(), QStringList{printed});
    }

    /// With tabs the log gives no titles for, only a selection the log records
    /// after the keys tells which tab is in front: the selection the browser
    /// wrote before may name the asked tab while the window shows another.
    void activationByTheLogWaitsForASelectionAfterTheKeys_data() {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<int>("loggedBefore");
        QTest::addColumn<QList<int>>("lost");
        QTest::addColumn<qsizetype>("front");
        QTest::addColumn<int>("typed");
        QTest::newRow("tenth, the switch logged")
            << qint64(10) << 0 << QList<int>{} << qsizetype(9) << 2;
        QTest::newRow("ninth, the Page Down lost: the log shows the eighth, typed once more")
            << qint64(9) << 0 << QList<int>{1} << qsizetype(8) << 4;
        // Nothing shows another tab in front: the keys are not typed blindly
        // again (the user may have gone on to another tab meanwhile).
        QTest::newRow("third, logged before, the key lost: nothing tells, no repair")
            << qint64(3) << 2 << QList<int>{0} << qsizetype(0) << 1;
    }
    void activationByTheLogWaitsForASelectionAfterTheKeys() {
        QFETCH(qint64, position);
        QFETCH(int, loggedBefore);
        QFETCH(QList<int>, lost);
        QFETCH(qsizetype, front);
        QFETCH(int, typed);
        TestEnvironment env;
        const QString brave = QStringLiteral("com.brave.Browser");
        const QString path =
            SessionFileWriter::sessionPath(*env.browserProfiles->profileDirectory(brave), 1);
        SessionFileWriter log;
        QStringList titles;
        for (int i = 0; i < 11; ++i) {
            titles << QStringLiteral("Tab %1").arg(i + 1);
            log.openTab(1, 100 + i, i, QStringLiteral("https://t%1/").arg(i), QString());
        }
        log.selectTab(1, loggedBefore); // written before; the window shows the first tab
        QVERIFY(placed(log).writeTo(path));
        auto windows = std::make_shared<FakeWindowSystem>();
        auto browser = std::make_shared<TypedBrowser>(*windows, titles);
        browser->lostStrokes = lost;
        browser->logPath = path;
        browser->logDelayMs = 400; // the browser writes its log late
        SessionBrowserPages pages(env.browserProfiles, {brave}, windows, browser, {});

        pages.activateTab(listedTab(position), brave);
        QTRY_VERIFY_WITH_TIMEOUT(!pages.isActivating(),
                                 int(SessionBrowserPages::kActivationBoundMs) * 3);
        QCOMPARE(browser->front, front);
        QCOMPARE(browser->typed, typed);
        QCOMPARE(windows->raised, QList<std::uint32_t>{kBrowserWindow});
    }

    /// The keys count only the tabs they can reach: Page keys pass over
    /// collapsed groups, a digit counts the tabs shown; a collapsed tab, or
    /// one too far away, gets no keys.
    void tabKeysOverCollapsedGroups_data() {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<QList<int>>("collapsed");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("keys"); // digit, then D (Page Down) or U (Page Up) per key
        const int keys = int(TabKeys::Verdict::Keys);
        QTest::newRow("no groups: Ctrl+8 and Page Downs")
            << 20 << QList<int>{} << 12 << keys << "8DDDDD";
        QTest::newRow("after a collapsed group: its tabs are not counted")
            << 20 << QList<int>{8, 9, 10} << 12 << keys << "8DD";
        QTest::newRow("from the last, over a collapsed group")
            << 20 << QList<int>{15, 16, 17} << 13 << keys << "9UUU";
        QTest::newRow("a digit counts the tabs shown: Ctrl+3 past a group of two")
            << 10 << QList<int>{2, 3} << 4 << keys << "3";
        QTest::newRow("a digit counts the tabs shown: Ctrl+3 past a group of three")
            << 20 << QList<int>{1, 2, 3} << 5 << keys << "3";
        QTest::newRow("a digit counts the tabs shown: Ctrl+8 past a group")
            << 20 << QList<int>{1, 2, 3} << 10 << keys << "8";
        QTest::newRow("a collapsed last tab: Ctrl+9 is not used")
            << 12 << QList<int>{10, 11} << 9 << keys << "8DD";
        QTest::newRow("tab in a collapsed group")
            << 12 << QList<int>{8, 9} << 9 << int(TabKeys::Verdict::InCollapsedGroup) << "";
        QTest::newRow("the most Page keys")
            << 300 << QList<int>{} << 107 << keys << "8" + QString(100, 'D');
        QTest::newRow("one more: too far")
            << 300 << QList<int>{} << 108 << int(TabKeys::Verdict::TooFar) << "";
        QTest::newRow("the middle of 50,000 tabs: too far")
            << 50000 << QList<int>{} << 25000 << int(TabKeys::Verdict::TooFar) << "";
        QTest::newRow("beyond the last tab")
            << 5 << QList<int>{} << 5 << int(TabKeys::Verdict::NoSuchTab) << "";
    }
    void tabKeysOverCollapsedGroups() {
        QFETCH(int, tabs);
        QFETCH(QList<int>, collapsed);
        QFETCH(int, target);
        QFETCH(int, verdict);
        QFETCH(QString, keys);
        QList<SessionTab> window;
        for (int i = 0; i < tabs; ++i)
            window.append(
                SessionTab{100 + i, QStringLiteral("u%1").arg(i), {}, collapsed.contains(i)});
        const TabKeys plan = TabKeys::plan(target, window, SessionBrowserPages::kMostPageKeys);
        QCOMPARE(int(plan.verdict), verdict);
        QString typed;
        for (std::uint32_t keysym : plan.keysyms)
            typed += keysym == 0xff56 ? QChar('D') : keysym == 0xff55 ? QChar('U') : QChar(keysym);
        QCOMPARE(typed, keys);
        if (plan.verdict == TabKeys::Verdict::Keys)
            QVERIFY(!window.at(plan.firstKeyTab).inCollapsedGroup);
    }

    /// Over random windows with random collapsed groups, the planned keys,
    /// followed step by step as the tab strip takes them, end on the asked
    /// tab from whatever tab was in front; collapsed tabs get no keys.
    void tabKeysLandOnTheTabWhateverTheGroups() {
        QRandomGenerator random(46);
        for (int round = 0; round < 400; ++round) {
            const int count = 1 + random.bounded(40);
            QList<SessionTab> tabs;
            for (int i = 0; i < count; ++i)
                tabs.append(SessionTab{i, QString(), QString(), random.bounded(3) == 0});
            const auto collapsedAt = [&tabs](qsizetype i) { return tabs.at(i).inCollapsedGroup; };
            for (int target = 0; target < count; ++target) {
                const TabKeys plan =
                    TabKeys::plan(target, tabs, SessionBrowserPages::kMostPageKeys);
                if (collapsedAt(target)) {
                    QCOMPARE(plan.verdict, TabKeys::Verdict::InCollapsedGroup);
                    continue;
                }
                QCOMPARE(plan.verdict, TabKeys::Verdict::Keys);
                qsizetype front = -1; // the digit key selects wherever the strip was
                for (std::uint32_t keysym : plan.keysyms) {
                    if (keysym == 0xff56 || keysym == 0xff55) {
                        QVERIFY(front >= 0);
                        do
                            front = (front + (keysym == 0xff56 ? 1 : count - 1)) % count;
                        while (collapsedAt(front));
                    } else {
                        QCOMPARE(front, -1); // one digit, first
                        if (keysym == '9') {
                            front = count - 1;
                        } else {
                            // The digit's place among the tabs shown.
                            for (qsizetype i = 0, shown = 0; i < count && front < 0; ++i) {
                                if (!collapsedAt(i) && ++shown == qsizetype(keysym - '0'))
                                    front = i;
                            }
                        }
                        QVERIFY(front >= 0);
                        QVERIFY(!collapsedAt(front));
                        QCOMPARE(front, plan.firstKeyTab);
                    }
                }
                QCOMPARE(front, qsizetype(target));
            }
        }
    }

    /// With collapsed groups the browser comes to the asked tab; a tab inside
    /// a collapsed group gets no key and a line says why.
    void activationOverCollapsedGroups_data() {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qsizetype>("front");
        QTest::addColumn<int>("typed");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("after the group") << qint64(13) << qsizetype(12) << 3 << QStringList{};
        QTest::newRow("in the group")
            << qint64(10) << qsizetype(0) << 0
            << QStringList{"activateTab() tab 10 is in a collapsed tab group; keys cannot bring "
                           "it forward"};
    }
    void activationOverCollapsedGroups() {
        QFETCH(qint64, position);
        QFETCH(qsizetype, front);
        QFETCH(int, typed);
        QFETCH(QStringList, printed);
        TestEnvironment env;
        const QString brave = QStringLiteral("com.brave.Browser");
        const QString profile = *env.browserProfiles->profileDirectory(brave);
        SessionFileWriter log;
        QStringList titles;
        for (int i = 0; i < 20; ++i) {
            titles << QStringLiteral("Tab %1").arg(i + 1);
            log.openTab(1, 100 + i, i, QStringLiteral("https://t%1/").arg(i), titles.last());
        }
        for (int i : {8, 9, 10})
            log.setTabGroup(100 + i, 5);
        log.groupLook(5, true, "Later");
        QVERIFY(placed(log).writeTo(SessionFileWriter::sessionPath(profile, 1)));
        auto windows = std::make_shared<FakeWindowSystem>();
        auto browser = std::make_shared<TypedBrowser>(*windows, titles);
        browser->collapsed = {false, false, false, false, false, false,
                              false, false, true,  true,  true};
        SessionBrowserPages pages(env.browserProfiles, {brave}, windows, browser, {});

        pages.activateTab(listedTab(position), brave);
        QTRY_VERIFY_WITH_TIMEOUT(!pages.isActivating(),
                                 int(SessionBrowserPages::kActivationBoundMs) * 3);
        QCOMPARE(browser->front, front);
        QCOMPARE(browser->typed, typed);
        QCOMPARE(env.output->lines(), printed);
    }

    /// A log that claims 50,000 tabs (the window holds a few): a tab beyond
    /// the most Page keys gets none; one within gets its keys one at a time,
    /// all typed well within the activation's time.
    void craftedLogOfFiftyThousandTabs() {
        TestEnvironment env;
        const QString brave = QStringLiteral("com.brave.Browser");
        const QString profile = *env.browserProfiles->profileDirectory(brave);
        SessionFileWriter log;
        for (int i = 0; i < 50000; ++i)
            log.openTab(1, 100 + i, i, QStringLiteral("https://t%1/").arg(i));
        QVERIFY(placed(log).writeTo(SessionFileWriter::sessionPath(profile, 1)));
        auto windows = std::make_shared<FakeWindowSystem>();
        auto browser = std::make_shared<TypedBrowser>(*windows, QStringList{"a", "b", "c"});
        SessionBrowserPages pages(env.browserProfiles, {brave}, windows, browser, {});

        pages.activateTab(listedTab(25000), brave);
        // The log is read off the main thread first.
        QTRY_VERIFY(!pages.isActivating());
        QCOMPARE(browser->typed, 0);
        QCOMPARE(windows->raised, QList<std::uint32_t>{});
        QCOMPARE(env.output->lines(),
                 QStringList{"activateTab() tab 25000 lies 24992 tabs from the nearest tab a key "
                             "selects; at most 100 are passed with keys"});

        // 100 Page Downs after Ctrl+8: one key per call, between them the
        // event loop runs.
        pages.activateTab(listedTab(108), brave);
        QTRY_VERIFY_WITH_TIMEOUT(!pages.isActivating(),
                                 int(SessionBrowserPages::kActivationBoundMs) * 3);
        QCOMPARE(browser->typed, 101);
        QCOMPARE(browser->largestBatch, 1);
        QCOMPARE(env.output->lines().size(), 1); // nothing more said
    }

    /// The browser writes its log seconds late, and may write it between the
    /// keys: the selection the first key made on the way is not final. Only
    /// a selection written after the browser took every key tells another tab
    /// is in front; and once the user has typed, nothing is typed again (the
    /// user's typing would go to two tabs).
    void activationByALogWrittenBetweenTheKeys_data() {
        QTest::addColumn<bool>("writtenBetween");
        QTest::addColumn<QList<int>>("lost");
        QTest::addColumn<int>("userTypesAfterMs");
        QTest::addColumn<qsizetype>("front");
        QTest::addColumn<int>("typed");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("written between the keys: not typed again")
            << true << QList<int>{} << -1 << qsizetype(9) << 2 << QStringList{};
        // The log still shows the first key's tab, but nothing fresh says so.
        QTest::newRow("written between the keys, the Page Up lost: not typed again")
            << true << QList<int>{1} << -1 << qsizetype(10) << 2 << QStringList{};
        QTest::newRow("written after the keys, the Page Up lost: typed again")
            << false << QList<int>{1} << -1 << qsizetype(9) << 4 << QStringList{};
        QTest::newRow("written after the keys, the Page Up lost, the user typed: not typed again")
            << false << QList<int>{1} << 700 << qsizetype(10) << 2
            << QStringList{"activateTab() tab 10 did not come forward; the keys were not typed "
                           "again after the user typed"};
    }
    void activationByALogWrittenBetweenTheKeys() {
        QFETCH(bool, writtenBetween);
        QFETCH(QList<int>, lost);
        QFETCH(int, userTypesAfterMs);
        QFETCH(qsizetype, front);
        QFETCH(int, typed);
        QFETCH(QStringList, printed);
        TestEnvironment env;
        const QString brave = QStringLiteral("com.brave.Browser");
        const QString path =
            SessionFileWriter::sessionPath(*env.browserProfiles->profileDirectory(brave), 1);
        // Untitled tabs: the window title cannot tell which tab is in front.
        SessionFileWriter log;
        QStringList titles;
        for (int i = 0; i < 11; ++i) {
            titles << QStringLiteral("Tab %1").arg(i + 1);
            log.openTab(1, 100 + i, i, QStringLiteral("https://t%1/").arg(i), QString());
        }
        log.selectTab(1, 0);
        QVERIFY(placed(log).writeTo(path));
        auto windows = std::make_shared<FakeWindowSystem>();
        auto browser = std::make_shared<TypedBrowser>(*windows, titles);
        browser->lostStrokes = lost;
        browser->logPath = path;
        if (writtenBetween)
            browser->logWrittenAfter = {0}; // a write fell due right after Ctrl+9
        browser->logDelayMs = 1200;
        browser->userTypesAfterMs = userTypesAfterMs;
        SessionBrowserPages pages(env.browserProfiles, {brave}, windows, browser, {});

        pages.activateTab(listedTab(10), brave); // Ctrl+9, Page Up
        QTRY_VERIFY_WITH_TIMEOUT(!pages.isActivating(),
                                 int(SessionBrowserPages::kActivationBoundMs) * 3);
        QCOMPARE(browser->front, front);
        QCOMPARE(browser->typed, typed);
        QCOMPARE(browser->typedAfterTheUser, 0);
        QCOMPARE(env.output->lines(), printed);
    }

    /// A tab closed in the background after the list and before Return (the
    /// window title unchanged, the log seconds behind): the log's positions
    /// bring the asked tab's neighbour. Once a tab no key passes shows, the
    /// keys stop; they are planned anew when the log catches up, else a line
    /// says why nothing more was typed.
    void aTabClosedInTheBackgroundIsNotReplacedByItsNeighbour_data() {
        QTest::addColumn<bool>("logCatchesUp");
        QTest::addColumn<QString>("inFront");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("the log catches up: the keys are planned anew")
            << true << "Page 13" << QStringList{};
        QTest::newRow("the log stays behind: nothing more is typed")
            << false << "Page 9"
            << QStringList{"activateTab() another tab than tab 13 came forward and the session "
                           "log did not catch up with the browser; nothing more was typed"};
    }
    void aTabClosedInTheBackgroundIsNotReplacedByItsNeighbour() {
        QFETCH(bool, logCatchesUp);
        QFETCH(QString, inFront);
        QFETCH(QStringList, printed);
        TestEnvironment env;
        const QString brave = QStringLiteral("com.brave.Browser");
        const QString path =
            SessionFileWriter::sessionPath(*env.browserProfiles->profileDirectory(brave), 1);
        QStringList titles;
        for (int i = 0; i < 30; ++i)
            titles << QStringLiteral("Page %1").arg(i + 1);
        QVERIFY(writeSessionOf(titles, *env.browserProfiles->profileDirectory(brave)));
        auto windows = std::make_shared<FakeWindowSystem>();
        auto browser = std::make_shared<TypedBrowser>(*windows, titles);
        browser->logPath = path; // each switch is logged at once, the close is not
        SessionBrowserPages pages(env.browserProfiles, {brave}, windows, browser, {});
        QCOMPARE(pages.frontWindowTabs(brave).tabs.size(), 30);

        browser->closeInBackground(1); // "Page 2"
        pages.activateTab(listedTab(13), brave);
        if (logCatchesUp) {
            // The browser's next write holds the close.
            QTRY_VERIFY(browser->typed > 0);
            SessionFileWriter close;
            close.closeTab(101);
            for (int i = 2; i < 30; ++i)
                close.setTabIndex(100 + i, i - 1);
            QVERIFY(close.selectTab(1, std::int32_t(browser->front)).appendTo(path));
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            !pages.isActivating(),
            int(SessionBrowserPages::kActivationBoundMs + SessionBrowserPages::kLogCatchUpMs) * 2);
        QCOMPARE(windows->front->title, inFront + " - Brave");
        QCOMPARE(env.output->lines(), printed);
        QCOMPARE(browser->untargeted, 0);
    }

    /// A key the user presses while the keys are typed stops the keys left:
    /// the two never mix in the browser.
    void theUsersOwnKeyStopsTheKeys() {
        TestEnvironment env;
        const QString brave = QStringLiteral("com.brave.Browser");
        // Untitled tabs: the Page keys go at their own pace.
        SessionFileWriter log;
        QStringList titles;
        for (int i = 0; i < 200; ++i) {
            titles << QStringLiteral("Tab %1").arg(i + 1);
            log.openTab(1, 100 + i, i, QStringLiteral("https://t%1/").arg(i), QString());
        }
        QVERIFY(placed(log).writeTo(
            SessionFileWriter::sessionPath(*env.browserProfiles->profileDirectory(brave), 1)));
        auto windows = std::make_shared<FakeWindowSystem>();
        auto browser = std::make_shared<TypedBrowser>(*windows, titles);
        browser->userTypesAfterMs = 400; // well within the keys' 1.4 s
        SessionBrowserPages pages(env.browserProfiles, {brave}, windows, browser, {});

        pages.activateTab(listedTab(100), brave); // Ctrl+8 and 92 Page Downs
        QTRY_VERIFY_WITH_TIMEOUT(!pages.isActivating(),
                                 int(SessionBrowserPages::kActivationBoundMs) * 3);
        QVERIFY2(browser->typed < 93, qPrintable(QString::number(browser->typed)));
        QCOMPARE(browser->typedAfterTheUser, 0);
        QCOMPARE(env.output->lines(),
                 QStringList{QStringLiteral("activateTab() the user typed; %1 of the 93 keys for "
                                            "tab 100 were typed")
                                 .arg(browser->typed)});
    }

    /// When the focus leaves after the first key, the browser shows the tab
    /// that key picked: once its window holds the focus again, the browser is
    /// put back on the tab it showed before, unless the user typed meanwhile
    /// or the tab from before cannot be told.
    void focusLeavingAfterTheFirstKeyPutsTheTabBack_data() {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("returnsAfterMs");
        QTest::addColumn<int>("userTypesAfterMs");
        QTest::addColumn<qsizetype>("front");
        QTest::addColumn<QStringList>("printed");
        const QString left = "activateTab() the keyboard focus left the browser window; 1 of the "
                             "2 keys for tab 10 were typed";
        QStringList sameTitles(11, QStringLiteral("Same"));
        QTest::newRow("focus back: put back")
            << elevenTitledTabs() << 300 << -1 << qsizetype(2)
            << QStringList{left, "activateTab() the browser was put "
                                 "back on tab 3, where it was"};
        QTest::newRow("focus back after the user typed: left there")
            << elevenTitledTabs() << 300 << 100 << qsizetype(10) << QStringList{left};
        QTest::newRow("focus not back in time: left there")
            << elevenTitledTabs() << -1 << -1 << qsizetype(10) << QStringList{left};
        QTest::newRow("the tab from before cannot be told: left there")
            << sameTitles << 300 << -1 << qsizetype(10) << QStringList{left};
    }
    void focusLeavingAfterTheFirstKeyPutsTheTabBack() {
        QFETCH(QStringList, titles);
        QFETCH(int, returnsAfterMs);
        QFETCH(int, userTypesAfterMs);
        QFETCH(qsizetype, front);
        QFETCH(QStringList, printed);
        TestEnvironment env;
        const QString brave = QStringLiteral("com.brave.Browser");
        // The browser shows its third tab, and its log says so.
        SessionFileWriter log;
        for (int i = 0; i < titles.size(); ++i)
            log.openTab(1, 100 + i, i, QStringLiteral("https://t%1/").arg(i), titles.at(i));
        log.selectTab(1, 2);
        QVERIFY(placed(log).writeTo(
            SessionFileWriter::sessionPath(*env.browserProfiles->profileDirectory(brave), 1)));
        auto windows = std::make_shared<FakeWindowSystem>();
        auto browser = std::make_shared<TypedBrowser>(*windows, titles);
        browser->showTab(2);
        browser->focusLeavesAfter = 1;
        browser->focusReturnsAfterMs = returnsAfterMs;
        browser->userTypesAfterMs = userTypesAfterMs;
        SessionBrowserPages pages(env.browserProfiles, {brave}, windows, browser, {});

        pages.activateTab(listedTab(10), brave); // Ctrl+9, then the focus leaves
        QTRY_VERIFY_WITH_TIMEOUT(!pages.isActivating(),
                                 int(SessionBrowserPages::kActivationBoundMs) * 3);
        QCOMPARE(browser->front, front);
        QCOMPARE(browser->typedAfterTheUser, 0);
        QCOMPARE(browser->untargeted, 0);
        QCOMPARE(windows->raised, QList<std::uint32_t>{kBrowserWindow});
        QCOMPARE(env.output->lines(), printed);
    }

private:
    static QByteArray readAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static bool writeFile(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(bytes) == bytes.size();
    }
    static bool appendFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Append) &&
               file.write(bytes) == bytes.size();
    }

    /// A log of `count` random commands over a few windows and tabs.
    static QByteArray randomLog(QRandomGenerator& random, int count) {
        SessionFileWriter log;
        for (int i = 0; i < count; ++i) {
            const std::int32_t window = 1 + random.bounded(3);
            const std::int32_t tab = 10 + random.bounded(12);
            const std::int32_t index = random.bounded(6);
            switch (random.bounded(9)) {
            case 0:
                log.setTabWindow(window, tab);
                break;
            case 1:
                log.setTabIndex(tab, index);
                break;
            case 2:
            case 3:
                log.navigation(tab, index, QStringLiteral("https://p%1/%2").arg(tab).arg(index),
                               random.bounded(2) ? QStringLiteral("T%1").arg(i) : QString());
                break;
            case 4:
                log.selectEntry(tab, index);
                break;
            case 5:
                log.selectTab(window, index);
                break;
            case 6:
                log.activeWindow(window);
                break;
            case 7:
                random.bounded(4) ? log.pruneEntries(tab, index, 1) : log.closeTab(tab);
                break;
            default:
                log.command(static_cast<std::uint8_t>(21 + random.bounded(14)),
                            QByteArray(random.bounded(20), 'x'));
            }
        }
        return log.bytes();
    }
};

QTEST_GUILESS_MAIN(ChromiumSessionTest)
#include "tst_chromium_session.moc"
