// The usage record on the real property-list preferences: old entries go in
// one read and one write, an unreadable entry costs only itself, and a job
// still queued when its history is gone touches nothing of it.

#include "fixtures/CommandBarFakes.h"
#include "model/Command+Usage.h"
#include "model/SettingsKeys.h"
#include "platform/linux/PlistDefaultsStorage.h"
#include "platform/testing/TestEnvironment.h"
#include "run/UsageHistory.h"

#include <QDir>
#include <QTest>
#include <limits>
#include <optional>

using namespace corvane;
using corvane::platform::DefaultsStorage;
using corvane::platform::UserDefaults;
using corvane::platform::linux_impl::PlistDefaultsStorage;
using corvane::testing::FakeScheduler;
using RunDates = QMap<QString, double>;

namespace {

/// The real property-list storage, counting how often the domain is saved.
class CountingStorage final : public DefaultsStorage {
public:
    CountingStorage(const QString& file, std::shared_ptr<platform::OutputSink> output, int& saves)
        : plist_(file, std::move(output))
        , saves_(saves) {}
    QVariantMap load() override { return plist_.load(); }
    bool save(const QVariantMap& domain, QString& problem) override {
        ++saves_;
        return plist_.save(domain, problem);
    }

private:
    PlistDefaultsStorage plist_;
    int& saves_;
};

/// The stored table after recording `key` the literal way: each entry of the
/// table as read at the start is dropped on its own when it is too old, then
/// the key is stored.
RunDates prunedEntryByEntry(RunDates stored, const QString& key, double now) {
    const RunDates atStart = stored;
    for (auto entry = atStart.cbegin(); entry != atStart.cend(); ++entry)
        if (stored.contains(entry.key()) && now - entry.value() > UsageHistory::retention)
            stored.remove(entry.key());
    stored.insert(key, now);
    return stored;
}

} // namespace

class UsageHistoryTest : public QObject {
    Q_OBJECT

    std::optional<platform::testing::TestEnvironment> env_;
    int saves_ = 0;

    QString plistFile() const {
        return QDir(env_->home()).filePath(QStringLiteral("defaults.plist"));
    }
    /// Preferences kept in the property list in the test's home, as after a start.
    void startPreferences() {
        env_->userDefaults = std::make_shared<UserDefaults>(
            std::make_unique<CountingStorage>(plistFile(), env_->output, saves_));
        env_->reinstall();
        saves_ = 0;
    }
    double now() const { return env_->clock->secondsSinceReferenceDate(); }

private slots:
    void init() {
        env_.emplace();
        env_->clock->set(QDateTime(QDate(2026, 12, 13), QTime(7, 0), Qt::UTC));
        startPreferences();
    }
    void cleanup() { env_.reset(); }

    void pruningMatchesTheEntryByEntryRule_data() {
        QTest::addColumn<RunDates>("stored");
        QTest::addColumn<QString>("key");
        const double week = UsageHistory::retention;
        QTest::newRow("empty") << RunDates{} << "a";
        QTest::newRow("exactly a week stays, a moment more goes")
            << RunDates{{"week", -week}, {"older", -week - 0.001}, {"hour", -3600.0}} << "b";
        QTest::newRow("the recorded key was old itself")
            << RunDates{{"a", -10 * week}, {"b", -1.0}} << "a";
        QTest::newRow("times from the future stay") << RunDates{{"later", 86400.0}} << "a";
        QTest::newRow("all old") << RunDates{{"x", -2 * week}, {"y", -3 * week}} << "z";
    }
    void pruningMatchesTheEntryByEntryRule() {
        QFETCH(RunDates, stored);
        QFETCH(QString, key);
        for (double& time : stored)
            time += now();
        Settings::commandsLastRunDates().write(stored);
        const RunDates expected = prunedEntryByEntry(stored, key, now());

        QCOMPARE(UsageHistory::prune(key, now()), expected);
        startPreferences(); // read back from the file
        QCOMPARE(Settings::commandsLastRunDates().read(), expected);
    }

    void aWeekAwayIsPrunedInOneWrite() {
        RunDates stored;
        for (int i = 0; i < 300; ++i)
            stored.insert(QStringLiteral("old %1").arg(i), now() - 8 * 86400.0 - i);
        stored.insert(QStringLiteral("recent"), now() - 60.0);
        Settings::commandsLastRunDates().write(stored);
        saves_ = 0;

        const RunDates result = UsageHistory::prune(QStringLiteral("run"), now());
        QCOMPARE(saves_, 1);
        QCOMPARE(result.keys(), (QStringList{QStringLiteral("recent"), QStringLiteral("run")}));
    }

    // A time that is no finite number would never be pruned (now - NaN is no
    // greater than a week) and cannot be ordered: it counts as absent.
    void anUnreadableEntryCostsOnlyItself_data() {
        QTest::addColumn<QVariant>("garbled");
        QTest::newRow("text") << QVariant(QStringLiteral("x"));
        QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("infinity") << QVariant(std::numeric_limits<double>::infinity());
        QTest::newRow("minus infinity") << QVariant(-std::numeric_limits<double>::infinity());
    }
    void anUnreadableEntryCostsOnlyItself() {
        QFETCH(QVariant, garbled);
        env_->userDefaults->setValue(QStringLiteral("commandsLastRunDates"),
                                     QVariantMap{{QStringLiteral("kept"), now() - 60.0},
                                                 {QStringLiteral("garbled"), garbled}});
        startPreferences();
        FakeScheduler scheduler;
        LastRunDates lastRun;
        UsageHistory usage(scheduler, env_->clock, lastRun);
        usage.record(QStringLiteral("run"));
        scheduler.runBackground();
        scheduler.runMain();

        const RunDates expected{{QStringLiteral("kept"), now() - 60.0},
                                {QStringLiteral("run"), now()}};
        QCOMPARE(lastRun.dates(), expected);
        startPreferences();
        QCOMPARE(Settings::commandsLastRunDates().read(), expected);
        // Pruned from the stored table too, not only skipped on reading.
        QVERIFY(!env_->userDefaults->value(QStringLiteral("commandsLastRunDates"))
                     .toMap()
                     .contains(QStringLiteral("garbled")));
    }

    // Under the address sanitizer a job that reached its history through the
    // freed object fails here.
    void aJobQueuedWhenItsHistoryDiesStoresTheRunAndHandsNothingOn() {
        FakeScheduler scheduler;
        LastRunDates lastRun;
        lastRun.replace({});
        auto usage = std::make_unique<UsageHistory>(scheduler, env_->clock, lastRun);
        usage->record(QStringLiteral("late"));
        usage.reset();

        scheduler.runBackground();
        scheduler.runMain();
        QCOMPARE(Settings::commandsLastRunDates().read(),
                 (RunDates{{QStringLiteral("late"), now()}}));
        QVERIFY(lastRun.dates().isEmpty());
    }

    void aTableHandedToTheMainQueueAfterTheHistoryDiesIsDropped() {
        FakeScheduler scheduler;
        LastRunDates lastRun;
        lastRun.replace({});
        auto usage = std::make_unique<UsageHistory>(scheduler, env_->clock, lastRun);
        usage->record(QStringLiteral("late"));
        scheduler.runBackground();
        usage.reset();
        scheduler.runMain();
        QVERIFY(lastRun.dates().isEmpty());
    }
};

QTEST_MAIN(UsageHistoryTest)
#include "tst_usage_history.moc"
