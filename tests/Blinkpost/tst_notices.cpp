// Transient notices: where a panel goes on screens at and away from the
// desktop's origin, how the live list stacks and forgets notices, and when a
// notice closes, with the closing steps run by hand.

#include "Blinkpost/NotificationWindowController.h"

#include <QLabel>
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
