// Big session logs and the main thread: the log is read on workers and the
// main thread takes the last read (which must be what reading the whole file
// gives), and a tab chosen at Return needs neither a read of the log nor a
// history lookup per tab on the main thread.

#include "fixtures/SessionFileWriter.h"
#include "platform/BrowserProfileLayout.h"
#include "platform/CurrentEvent.h"
#include "platform/Queues.h"
#include "platform/linux/ChromiumSessionFile.h"
#include "platform/linux/SessionBrowserPages.h"
#include "platform/testing/TestEnvironment.h"

#include <QFile>
#include <QTest>
#include <QThread>
#include <atomic>

using namespace corvane::platform;
using namespace corvane::platform::linux_impl;
using corvane::fixtures::SessionFileWriter;
using corvane::platform::testing::FakeKeyEvents;
using corvane::platform::testing::TestEnvironment;

namespace {

const QString kBrave = QStringLiteral("com.brave.Browser");
const QRect kPlace(0, 0, 800, 600);
constexpr std::uint32_t kWindow = 0x400002;
constexpr std::uint64_t kCtrl = EventFlags::Command;

/// The browser's one window where the log places it. Its title shows the
/// page titled `before` until a key was typed, then `after`; the first time
/// it is looked at after a key, the browser appends `logAfterKeys` to its log.
class KeyedWindow final : public BrowserWindowSystem {
public:
    KeyedWindow(std::shared_ptr<FakeKeyEvents> keys, QString logPath)
        : keys_(std::move(keys))
        , logPath_(std::move(logPath)) {}

    std::optional<Window> frontWindowOf(const QString&) const override {
        const bool typed = !keys_->strokes().isEmpty();
        if (typed && !logAfterKeys.isEmpty()) {
            SessionFileWriter().raw(logAfterKeys).appendTo(logPath_);
            logAfterKeys.clear();
        }
        return Window{kWindow, (typed ? after : before) + QStringLiteral(" - Brave"), kPlace,
                      kPlace, ShowState::Normal};
    }
    QList<Window> windowsOf(const QString& bundleIdentifier) const override {
        return {*frontWindowOf(bundleIdentifier)};
    }
    void raise(std::uint32_t, std::function<void(bool)> then) override { then(true); }
    std::uint32_t keyCodeFor(std::uint32_t keysym) const override {
        return keysym >= '1' && keysym <= '9' ? keysym - '1' + 10 : 0;
    }

    QString before;
    QString after;
    mutable QByteArray logAfterKeys;

private:
    std::shared_ptr<FakeKeyEvents> keys_;
    QString logPath_;
};

QString pageUrl(int tab) {
    return QStringLiteral("https://site.example/%1").arg(tab);
}

/// One placed window of `count` tabs (ids 101..), the first selected;
/// titled "Page <n>" (1-based), or untitled.
SessionFileWriter oneWindow(int count, bool titled) {
    SessionFileWriter log;
    for (int i = 0; i < count; ++i)
        log.openTab(1, 101 + i, i, pageUrl(i + 1),
                    titled ? QStringLiteral("Page %1").arg(i + 1) : QString());
    log.selectTab(1, 0)
        .windowBounds(1, kPlace.x(), kPlace.y(), kPlace.width(), kPlace.height())
        .activeWindow(1);
    return log;
}

/// Runs `work` on a thread of its own and waits for it, as the palette
/// lists tabs off the main thread.
template <typename Work> void onAWorker(Work work) {
    std::unique_ptr<QThread> thread(QThread::create(std::move(work)));
    thread->start();
    thread->wait();
}

/// The history titles, "Page <n>" for each page, counted by the thread that
/// asks.
struct CountedHistory {
    std::shared_ptr<std::atomic<int>> onMain = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> elsewhere = std::make_shared<std::atomic<int>>(0);

    SessionBrowserPages::HistoryTitles titles() const {
        return [onMain = onMain, elsewhere = elsewhere](const QString&, const QString& url) {
            ++*(isMainThread() ? onMain : elsewhere);
            return QStringLiteral("Page ") + url.section(u'/', -1);
        };
    }
};

struct PagesFixture {
    explicit PagesFixture(SessionBrowserPages::HistoryTitles history = {}) {
        path = SessionFileWriter::sessionPath(*env.browserProfiles->profileDirectory(kBrave), 1);
        window = std::make_shared<KeyedWindow>(env.keyEvents, path);
        pages = std::make_unique<SessionBrowserPages>(env.browserProfiles, QSet<QString>{kBrave},
                                                      window, env.keyEvents, std::move(history));
    }
    /// The front window's tabs, listed off the main thread.
    QList<TabAnswer> listTabs() {
        QList<TabAnswer> tabs;
        onAWorker([&] { tabs = pages->frontWindowTabs(kBrave).tabs; });
        return tabs;
    }
    void choose(const TabAnswer& tab) {
        pages->activateTab(TabIdentity{tab.position, tab.windowId, tab.tabId}, kBrave);
        QTRY_VERIFY_WITH_TIMEOUT(!pages->isActivating(),
                                 int(SessionBrowserPages::kActivationBoundMs) * 3);
    }
    QList<FakeKeyEvents::Stroke> typed(QList<std::uint32_t> keys) const {
        QList<FakeKeyEvents::Stroke> strokes;
        for (std::uint32_t key : keys)
            strokes.append({key, kCtrl, false, kWindow});
        return strokes;
    }

    TestEnvironment env;
    QString path;
    std::shared_ptr<KeyedWindow> window;
    std::unique_ptr<SessionBrowserPages> pages;
};

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class SessionBigLogsTest : public QObject {
    Q_OBJECT

private slots:
    /// The session the main thread takes is the one a read on a worker left,
    /// and that is what replaying the whole file gives, write after write;
    /// its stamp is the file's as it was read. Until a read, the main thread
    /// keeps the older session.
    void theLatestReadIsTheWholeFile() {
        TestEnvironment env;
        const QString profile = *env.browserProfiles->profileDirectory(kBrave);
        const QString path = SessionFileWriter::sessionPath(profile, 7);
        QVERIFY(oneWindow(6, true).writeTo(path));
        auto log = std::make_shared<SharedSessionLog>();
        QVERIFY(!log->latest());

        const QList<QByteArray> writes{
            SessionFileWriter().setTabIndex(103, 4).setTabIndex(105, 2).commandBytes(),
            SessionFileWriter().closeTab(102).selectTab(1, 3).commandBytes(),
            SessionFileWriter()
                .navigation(104, 1, QStringLiteral("https://other.example/"), "Other")
                .selectEntry(104, 1)
                .commandBytes(),
            QByteArray(), // rewritten from scratch, shorter
        };
        for (qsizetype step = 0; step <= writes.size(); ++step) {
            log->readInBackground(profile);
            QTRY_VERIFY(log->latest() && log->latest()->stamp == SessionLogStamp::of(path));
            const SharedSessionLog::Snapshot read = *log->latest();
            QCOMPARE(read.session, std::optional(replayChromiumSession(fileBytes(path))));
            QCOMPARE(read.stamp.size, QFile(path).size());
            if (step == writes.size())
                break;
            if (writes.at(step).isEmpty()) {
                QVERIFY(oneWindow(3, false).writeTo(path));
            } else {
                QTest::qWait(5); // a later modification time
                QVERIFY(SessionFileWriter().raw(writes.at(step)).appendTo(path));
            }
            QCOMPARE(log->latest()->session, read.session); // not read yet
        }
        QCOMPARE(log->readsOnTheMainThread(), 0);
    }

    /// At Return the tabs' history titles are the ones the listing looked
    /// up off the main thread; the window title still tells the tab that came
    /// forward, and the asked tab's keys are typed.
    void returnLooksUpNoTitleOnTheMainThread() {
        CountedHistory history;
        PagesFixture f(history.titles());
        QVERIFY(oneWindow(12, false).writeTo(f.path));
        f.window->before = QStringLiteral("Page 1");
        f.window->after = QStringLiteral("Page 5");
        const QList<TabAnswer> tabs = f.listTabs();
        QCOMPARE(tabs.size(), 12);
        QCOMPARE(tabs.at(4).title, QStringLiteral("Page 5"));
        QVERIFY(*history.elsewhere > 0);

        f.choose(tabs.at(4));
        QCOMPARE(f.env.keyEvents->strokes(), f.typed({14})); // Ctrl+5, once: seen in front
        QVERIFY(f.env.output->lines().isEmpty());
        QCOMPARE(*history.onMain, 0);
    }

    /// The log changed between the list and Return, and again after the
    /// key: the activation goes by the log as written last, read on a
    /// worker, and the main thread reads no log.
    void returnReadsNoLogOnTheMainThread_data() {
        QTest::addColumn<QByteArray>("afterList");
        QTest::addColumn<QList<std::uint32_t>>("keys");
        QTest::addColumn<QString>("printed");
        QTest::newRow("nothing changed") << QByteArray() << QList<std::uint32_t>{14} << QString();
        // Tab 105 (fifth) moved to the third place: Ctrl+3.
        QTest::newRow("the tab moved") << SessionFileWriter()
                                              .setTabIndex(105, 2)
                                              .setTabIndex(103, 3)
                                              .setTabIndex(104, 4)
                                              .commandBytes()
                                       << QList<std::uint32_t>{12} << QString();
        QTest::newRow("the tab closed")
            << SessionFileWriter().closeTab(105).commandBytes() << QList<std::uint32_t>{}
            << "activateTab() the tab has been closed or moved to another window; tab 5 was "
               "not brought forward";
    }
    void returnReadsNoLogOnTheMainThread() {
        QFETCH(QByteArray, afterList);
        QFETCH(QList<std::uint32_t>, keys);
        QFETCH(QString, printed);
        PagesFixture f;
        QVERIFY(oneWindow(12, true).writeTo(f.path));
        f.window->before = QStringLiteral("Page 1");
        f.window->after = QStringLiteral("Page 5");
        const QList<TabAnswer> tabs = f.listTabs();
        QCOMPARE(tabs.size(), 12);

        QTest::qWait(5); // a later modification time
        QVERIFY(SessionFileWriter().raw(afterList).appendTo(f.path));
        f.window->logAfterKeys = SessionFileWriter().selectTab(1, 4).commandBytes();
        f.choose(tabs.at(4));
        QCOMPARE(f.env.keyEvents->strokes(), f.typed(keys));
        QCOMPARE(f.env.output->lines(), printed.isEmpty() ? QStringList() : QStringList{printed});
        QCOMPARE(f.pages->logReadsOnTheMainThread(), 0);
    }
};

QTEST_GUILESS_MAIN(SessionBigLogsTest)
#include "tst_session_big_logs.moc"
