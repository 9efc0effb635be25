// Transient notices: where a panel goes on screens at and away from the
// desktop's origin, how the live list stacks and forgets notices, and when a
// notice closes, with the closing steps run by hand.

#include "Blinkpost/NotificationWindowController.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolButton>

using namespace blinkpost;

namespace {

/// The closing steps, kept until the test runs them.
struct ManualTimers {
    struct Step {
        double seconds;
        std::function<void()> work;
    };
    QList<Step> steps;

    RunAfter runAfter() {
        return [this](double seconds, std::function<void()> work) {
            steps.append({seconds, std::move(work)});
        };
    }
    /// Runs the oldest step; its delay.
    double runNext() {
        const Step step = steps.takeFirst();
        step.work();
        return step.seconds;
    }
};

NotificationConfiguration notice(const QString& title) {
    NotificationConfiguration configuration;
    configuration.title = title;
    configuration.message = QStringLiteral("A message");
    configuration.icon = NotificationIcon::info();
    return configuration;
}

} // namespace

class NoticesTest : public QObject {
    Q_OBJECT

private slots:
    void placement_data() {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("previous"); // null: no notice above
        QTest::addColumn<QRect>("expected");
        const QRect origin(0, 0, 1024, 768);
        const QRect right(1920, 300, 1280, 800); // a second screen away from the origin
        const QSize size(360, 80);
        QTest::newRow("first, at the origin")
            << origin << size << QRect() << QRect(332, 229, 360, 80);
        QTest::newRow("first, away from the origin")
            << right << size << QRect() << QRect(2380, 545, 360, 80);
        QTest::newRow("stacked under the last")
            << origin << size << QRect(332, 229, 360, 80) << QRect(332, 321, 360, 80);
        QTest::newRow("stacked, away from the origin")
            << right << size << QRect(2380, 545, 360, 80) << QRect(2380, 637, 360, 80);
        QTest::newRow("just fits above the bottom")
            << origin << size << QRect(332, 600, 360, 87) << QRect(332, 699, 360, 80);
        QTest::newRow("would reach the bottom: first spot")
            << origin << size << QRect(332, 600, 360, 88) << QRect(332, 229, 360, 80);
        QTest::newRow("would reach the bottom, away from the origin")
            << right << size << QRect(2380, 950, 360, 70) << QRect(2380, 545, 360, 80);
    }

    void placement() {
        QFETCH(QRect, screen);
        QFETCH(QSize, size);
        QFETCH(QRect, previous);
        QFETCH(QRect, expected);
        const std::optional<QRect> above =
            previous.isNull() ? std::nullopt : std::optional<QRect>(previous);
        QCOMPARE(noticeFrame(screen, size, above), expected);
    }

    // A spot that covers a frame to keep clear (an open confirmation) moves
    // to the nearest one that covers none; where none is free, to the one
    // that covers least.
    void placementKeepsClear_data() {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("previous"); // null: no notice above
        QTest::addColumn<QList<QRect>>("keepClear");
        QTest::addColumn<QRect>("expected");
        const QRect origin(0, 0, 1024, 768);
        const QSize size(360, 80);
        QTest::newRow("nothing in the way")
            << origin << QRect() << QList<QRect>{QRect(0, 600, 200, 100)}
            << QRect(332, 229, 360, 80);
        // A dialog centred on the screen, as the install confirmation is.
        QTest::newRow("above a centred dialog")
            << origin << QRect() << QList<QRect>{QRect(262, 200, 500, 400)}
            << QRect(332, 108, 360, 80);
        // The notices already up are kept clear as well: the next one goes
        // above the first rather than over it.
        QTest::newRow("the next one above the dialog and the first notice")
            << origin << QRect(332, 108, 360, 80)
            << QList<QRect>{QRect(262, 200, 500, 400), QRect(332, 108, 360, 80)}
            << QRect(332, 16, 360, 80);
        QTest::newRow("a tall dialog: beside it")
            << origin << QRect() << QList<QRect>{QRect(372, 20, 280, 728)}
            << QRect(12, 229, 360, 80);
        QTest::newRow("away from the origin")
            << QRect(1920, 300, 1280, 800) << QRect() << QList<QRect>{QRect(2310, 500, 500, 400)}
            << QRect(2380, 408, 360, 80);
        QTest::newRow("a dialog over most of the screen: least covered")
            << QRect(0, 0, 640, 480) << QRect() << QList<QRect>{QRect(0, 0, 640, 420)}
            << QRect(140, 388, 360, 80);
    }

    void placementKeepsClear() {
        QFETCH(QRect, screen);
        QFETCH(QRect, previous);
        QFETCH(QList<QRect>, keepClear);
        QFETCH(QRect, expected);
        const std::optional<QRect> above =
            previous.isNull() ? std::nullopt : std::optional<QRect>(previous);
        const QRect frame = noticeFrame(screen, QSize(360, 80), above, keepClear);
        QCOMPARE(frame, expected);
    }

    // The same notice coming again while it is up (300 links failing alike)
    // is one panel that counts and shows the newest message; it closes one
    // timeout after the last time it came. Notices of other titles are
    // bounded: one more than the limit closes the oldest.
    void repeatedNoticesMergeAndTheLiveOnesAreBounded() {
        ManualTimers timers;
        const auto stack = std::make_shared<NoticeStack>();
        NoticeRules rules;
        rules.repeatNote = [](int times) { return QStringLiteral("%1 times").arg(times); };
        rules.maxLive = 3;
        const Presenter present = panelPresenter(timers.runAfter(), {}, stack, rules);
        int firstHeight = 0;
        for (int i = 1; i <= 300; ++i) {
            NotificationConfiguration failed = notice(QStringLiteral("Installed Error"));
            failed.message = QStringLiteral("Link %1: not found").arg(i);
            showNotification(present, failed);
            if (i == 1)
                firstHeight = stack->live().first()->panel()->height();
        }
        QCOMPARE(stack->live().size(), 1);
        const auto merged = stack->live().first();
        QCOMPARE(merged->times(), 300);
        QCOMPARE(merged->messageLabel()->text(), QStringLiteral("Link 300: not found"));
        QVERIFY(!merged->repeatLabel()->isHidden());
        QCOMPARE(merged->repeatLabel()->text(), QStringLiteral("300 times"));
        // The panel grew by the count's line and is placed whole again.
        QVERIFY(merged->panel()->height() > firstHeight);
        // Every earlier timeout passes without closing it; the last one closes it.
        QCOMPARE(timers.steps.size(), 300);
        for (int i = 0; i < 299; ++i)
            timers.runNext();
        QCOMPARE(stack->live().size(), 1);
        timers.runNext();
        QVERIFY(stack->live().isEmpty());

        for (const char* title : {"One", "Two", "Three", "Four", "Five"})
            showNotification(present, notice(QString::fromLatin1(title)));
        QCOMPARE(stack->live().size(), 3);
        QCOMPARE(stack->live().at(0)->configuration().title, QStringLiteral("Three"));
        QCOMPARE(stack->live().at(2)->configuration().title, QStringLiteral("Five"));
        // A notice shown once has no count line.
        QVERIFY(stack->live().at(0)->repeatLabel()->isHidden());
    }

    // A notice never goes over a frame the presenter is told to keep clear,
    // neither when it is shown nor when it grows on coming again.
    void presenterKeepsNoticesOffAConfirmation() {
        ManualTimers timers;
        const auto stack = std::make_shared<NoticeStack>();
        QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        const QRect available = screen->availableGeometry();
        const QRect dialog(available.center() - QPoint(250, 150), QSize(500, 300));
        NoticeRules rules;
        rules.keepClear = [dialog] { return QList<QRect>{dialog}; };
        rules.repeatNote = [](int times) { return QStringLiteral("%1 times").arg(times); };
        const Presenter present = panelPresenter(timers.runAfter(), {}, stack, rules);
        for (const char* title :
             {"Installed Error", "Too Many Commands to Install", "Installed Error"})
            showNotification(present, notice(QString::fromLatin1(title)));
        QCOMPARE(stack->live().size(), 2);
        for (const auto& controller : stack->live()) {
            const QRect frame = controller->panel()->frameGeometry();
            QVERIFY2(!frame.intersects(dialog), qPrintable(controller->configuration().title));
            QVERIFY(available.contains(frame));
        }
        QVERIFY(!stack->live().at(0)->panel()->frameGeometry().intersects(
            stack->live().at(1)->panel()->frameGeometry()));
    }

    void noticesStackAndLeaveTheListAsTheyClose() {
        ManualTimers timers;
        const auto stack = std::make_shared<NoticeStack>();
        const Presenter present = panelPresenter(timers.runAfter(), {}, stack);
        for (const char* title : {"One", "Two", "Three"})
            showNotification(present, notice(QString::fromLatin1(title)));
        const auto& live = stack->live();
        QCOMPARE(live.size(), 3);
        QCOMPARE(live.at(0)->configuration().title, QStringLiteral("One"));
        QCOMPARE(live.at(2)->configuration().title, QStringLiteral("Three"));
        // Each one under the one before, 12 points apart.
        const QRect first = live.at(0)->panel()->frameGeometry();
        const QRect second = live.at(1)->panel()->frameGeometry();
        QCOMPARE(second.top(), first.bottom() + 1 + 12);
        QCOMPARE(second.left(), first.left());

        QCOMPARE(timers.steps.size(), 3);
        QCOMPARE(timers.runNext(), 4.0);
        QCOMPARE(live.size(), 2);
        QCOMPARE(live.at(0)->configuration().title, QStringLiteral("Two"));
        timers.runNext();
        timers.runNext();
        QVERIFY(live.isEmpty());
    }

    void pointerOverTheNoticeHoldsItUntilHalfASecondAfterItLeaves() {
        ManualTimers timers;
        const auto stack = std::make_shared<NoticeStack>();
        showNotification(panelPresenter(timers.runAfter(), {}, stack),
                         notice(QStringLiteral("Held")));
        auto controller = stack->live().first();

        // Entering and leaving before the timeout changes nothing.
        controller->mouseEntered();
        controller->mouseExited();
        QVERIFY(timers.steps.size() == 1);

        controller->mouseEntered();
        timers.runNext(); // the timeout, with the pointer over it
        QCOMPARE(stack->live().size(), 1);
        QVERIFY(controller->shouldCloseImmediatelyAfterMouseExited());

        controller->mouseExited();
        QCOMPARE(timers.steps.size(), 1);
        controller->mouseEntered(); // coming back does not cancel the close
        QCOMPARE(timers.runNext(), 0.5);
        QVERIFY(stack->live().isEmpty());
        QVERIFY(!controller->panel()->isVisible());
    }

    void iconActionRunsOnceAndClosesAtOnce() {
        ManualTimers timers;
        const auto stack = std::make_shared<NoticeStack>();
        int runs = 0;
        NotificationConfiguration configuration = notice(QStringLiteral("Action"));
        configuration.iconAction = [&runs] { ++runs; };
        configuration.actionTooltip = QStringLiteral("Open");
        showNotification(panelPresenter(timers.runAfter(), {}, stack), configuration);
        auto controller = stack->live().first();
        QVERIFY(!controller->actionButton()->isHidden());
        QVERIFY(controller->iconButton()->isHidden());
        QCOMPARE(controller->actionButton()->toolTip(), QStringLiteral("Open"));

        controller->actionButton()->click();
        QCOMPARE(runs, 1);
        QVERIFY(stack->live().isEmpty());
        timers.runNext(); // the timer later finds nothing to do
        QCOMPARE(runs, 1);
        QVERIFY(stack->live().isEmpty());
    }

    void panelNeverTakesTheFocusAndShowsPlainText() {
        ManualTimers timers;
        const auto stack = std::make_shared<NoticeStack>();
        NotificationConfiguration configuration = notice(QStringLiteral("<b>Title</b>"));
        configuration.message = QStringLiteral("<a href='x'>link</a>");
        configuration.icon = NotificationIcon{QStringLiteral("no.such.symbol"), Qt::red, false};
        showNotification(panelPresenter(timers.runAfter(), {}, stack), configuration);
        auto controller = stack->live().first();
        NotificationPanel* panel = controller->panel();
        QVERIFY(panel->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        QVERIFY(panel->windowFlags() & Qt::Tool);
        QVERIFY(panel->testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(controller->titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(controller->messageLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(controller->messageLabel()->text(), QStringLiteral("<a href='x'>link</a>"));
        QVERIFY(!controller->iconButton()->isHidden());
        QVERIFY(controller->actionButton()->isHidden());
        timers.runNext();
        QVERIFY(stack->live().isEmpty());
    }

    void shortConfigurationLastsFourSeconds() {
        NotificationConfiguration configuration;
        configuration.title = QStringLiteral("T");
        QCOMPARE(configuration.timeout, 4.0);
    }
};

QTEST_MAIN(NoticesTest)
#include "tst_notices.moc"
