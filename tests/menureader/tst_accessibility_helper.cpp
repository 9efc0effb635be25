/*
 * Tests how AccessibilityHelper watches for the accessibility permission and how it opens the
 * desktop's accessibility settings. ManualTimer stands in for the repeating timer and records, in
 * a State the test shares with it, whether the helper scheduled it, at what interval and with
 * which callback. The test then runs that callback by hand as one tick. The fake accessibility
 * service from TestEnvironment decides whether the process is trusted and logs each trust check.
 * The fake workspace records which settings pages are installed and which are launched.
 */
#include "menureader/AccessibilityHelper.h"
#include "platform/testing/TestEnvironment.h"

#include <QSignalSpy>
#include <QTest>

using corvane::platform::testing::TestEnvironment;
using menuloom::AccessibilityHelper;
using menuloom::RepeatingTimer;

namespace {

// A timer the test fires by hand; it remembers how it was scheduled.
class ManualTimer final : public RepeatingTimer {
public:
    // State is shared through a shared_ptr because the helper takes ownership of the ManualTimer.
    // The test still needs to read the recorded schedule and call tick after the timer has moved
    // into the helper.
    struct State {
        bool scheduled = false;
        bool invalidated = false;
        std::chrono::milliseconds interval{0};
        std::function<void()> tick;
    };

    explicit ManualTimer(std::shared_ptr<State> state)
        : state_(std::move(state)) {}
    void schedule(std::chrono::milliseconds interval, std::function<void()> tick) override {
        state_->scheduled = true;
        state_->interval = interval;
        state_->tick = std::move(tick);
    }
    void invalidate() override { state_->invalidated = true; }

private:
    std::shared_ptr<State> state_;
};

} // namespace

class AccessibilityHelperTest : public QObject {
    Q_OBJECT

private slots:
    // With the 4000 ms interval, a grant made at 10 s is first seen by the third tick at 12 s. The
    // helper gives up after 61 ticks, so a grant at the 62nd check is never seen and the
    // permission stays off.
    void polling_data() {
        QTest::addColumn<int>("grantedAtCheck"); // 0: trusted at start, -1: never
        QTest::addColumn<int>("ticksUntilStop"); // -1: no timer at all
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<qint64>("queryCount");

        QTest::newRow("trusted at start: no timer") << 0 << -1 << true << qint64(0);
        QTest::newRow("grant seen by the first tick") << 1 << 1 << true << qint64(1);
        QTest::newRow("grant after 10 s seen by the third tick") << 3 << 3 << true << qint64(3);
        QTest::newRow("grant seen by the 61st tick") << 61 << 61 << true << qint64(61);
        QTest::newRow("grant at the 62nd check comes too late") << 62 << 61 << false << qint64(61);
        QTest::newRow("no grant: gives up after 61 ticks") << -1 << 61 << false << qint64(61);
    }

    void polling() {
        QFETCH(int, grantedAtCheck);
        QFETCH(int, ticksUntilStop);
        QFETCH(bool, enabled);
        QFETCH(qint64, queryCount);
        TestEnvironment environment;
        auto& fake = *environment.accessibility;
        fake.setTrusted(grantedAtCheck == 0);

        auto timer = std::make_shared<ManualTimer::State>();
        AccessibilityHelper helper(std::make_unique<ManualTimer>(timer));
        QSignalSpy published(&helper, &AccessibilityHelper::isEnabledChanged);
        QCOMPARE(timer->scheduled, ticksUntilStop >= 0);

        int ticks = 0;
        if (timer->scheduled) {
            QCOMPARE(timer->interval, std::chrono::milliseconds(4000));
            // The bound of 100 ends the loop even if the helper never invalidates its timer.
            // Otherwise the loop stops at the first tick after which the timer was invalidated.
            while (!timer->invalidated && ticks < 100) {
                ++ticks;
                if (ticks == grantedAtCheck)
                    fake.setTrusted(true);
                timer->tick();
                QCOMPARE(helper.queryCount(), qint64(ticks));
            }
        }
        QCOMPARE(ticks, std::max(ticksUntilStop, 0));
        QCOMPARE(helper.isEnabled(), enabled);
        QCOMPARE(helper.queryCount(), queryCount);
        // Every tick publishes, changed or not; no check ever prompts.
        QCOMPARE(published.size(), ticks);
        // One check happens at construction and one per tick, so n ticks leave n + 1 entries, each
        // recording that no prompt was asked for.
        QCOMPARE(fake.trustChecks(), QList<bool>(ticks + 1, false));
    }

    // Once the first tick sees trust, the timer is invalidated. Trust withdrawn afterwards goes
    // unnoticed: isEnabled stays true, and only the constructor's check and that tick's check are
    // logged.
    void withdrawalAfterStopIsNotSeen() {
        TestEnvironment environment;
        auto timer = std::make_shared<ManualTimer::State>();
        AccessibilityHelper helper(std::make_unique<ManualTimer>(timer));
        QVERIFY(!helper.isEnabled());
        environment.accessibility->setTrusted(true);
        timer->tick();
        QVERIFY(timer->invalidated);
        environment.accessibility->setTrusted(false);
        QVERIFY(helper.isEnabled());
        QCOMPARE(environment.accessibility->trustChecks().size(), 2);
    }

    // The running desktop's own page is launched first even when another installed page comes
    // earlier in the list. A colon-separated value such as "ubuntu:GNOME" is matched by its GNOME
    // part. Without the desktop's own page, another installed page is launched, and with none
    // installed nothing opens.
    void openAccessibilitySettings_data() {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("launched");
        const QString gnome = QStringLiteral("gnome-universal-access-panel.desktop");
        const QString kde = QStringLiteral("kcm_access.desktop");
        const QString xfce = QStringLiteral("xfce4-accessibility-settings.desktop");
        QTest::newRow("the running desktop's own page")
            << QStringLiteral("ubuntu:GNOME") << QStringList{kde, gnome} << QStringList{gnome};
        QTest::newRow("the running desktop first, whatever the fixed order")
            << QStringLiteral("XFCE") << QStringList{gnome, xfce} << QStringList{xfce};
        QTest::newRow("another desktop's page when its own is missing")
            << QStringLiteral("KDE") << QStringList{xfce} << QStringList{xfce};
        QTest::newRow("no desktop named") << QString() << QStringList{kde} << QStringList{kde};
        QTest::newRow("none installed")
            << QStringLiteral("GNOME") << QStringList{} << QStringList{};
    }

    // XDG_CURRENT_DESKTOP is changed only around constructing the helper and calling it. It is put
    // back before any comparison, so a failing comparison cannot leave it changed for the
    // following rows.
    void openAccessibilitySettings() {
        QFETCH(QString, desktop);
        QFETCH(QStringList, installed);
        QFETCH(QStringList, launched);
        TestEnvironment environment;
        for (const QString& entry : installed)
            environment.workspace->install(entry, entry);
        const QByteArray before = qgetenv("XDG_CURRENT_DESKTOP");
        qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());
        AccessibilityHelper helper(
            std::make_unique<ManualTimer>(std::make_shared<ManualTimer::State>()));
        const bool opened = helper.openAccessibilitySettings();
        qputenv("XDG_CURRENT_DESKTOP", before);

        QCOMPARE(opened, !launched.isEmpty());
        QCOMPARE(environment.workspace->launched, launched);
        QVERIFY(environment.workspace->opened().isEmpty());           // started, no URL opened
        QCOMPARE(environment.accessibility->trustChecks().size(), 1); // it asks for nothing
    }
};

QTEST_GUILESS_MAIN(AccessibilityHelperTest)
#include "tst_accessibility_helper.moc"
