// The Linux updater: with no feed nothing is ever checked; a feed's answer is
// an update only when its version number is above this build's.

#include "platform/UserDefaults.h"
#include "platform/linux/FeedUpdater.h"

#include <QTest>

using namespace corvane::platform;
using corvane::platform::linux_impl::FeedUpdater;

class FeedUpdaterTest : public QObject {
    Q_OBJECT

private slots:
    void newerUpdate_data() {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<bool>("found");
        QTest::newRow("newer") << QByteArray(R"({"displayVersion":"1.3.0","version":"130"})")
                               << true;
        QTest::newRow("same") << QByteArray(R"({"displayVersion":"1.2.0","version":"120"})")
                              << false;
        QTest::newRow("older") << QByteArray(R"({"displayVersion":"1.1.0","version":"110"})")
                               << false;
        QTest::newRow("no display version") << QByteArray(R"({"version":"130"})") << false;
        QTest::newRow("version not a number")
            << QByteArray(R"({"displayVersion":"1.3","version":"1.3"})") << false;
        QTest::newRow("not JSON") << QByteArray("<html>") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void newerUpdate() {
        QFETCH(QByteArray, feed);
        QFETCH(bool, found);
        const std::optional<UpdateItem> update =
            FeedUpdater::newerUpdate(feed, QStringLiteral("120"));
        QCOMPARE(update.has_value(), found);
        if (found) {
            QCOMPARE(update->displayVersion, QStringLiteral("1.3.0"));
            QCOMPARE(update->version, QStringLiteral("130"));
        }
    }

    void withoutAFeedNothingIsChecked() {
        UserDefaults defaults;
        FeedUpdater updater(defaults, QStringLiteral("120"));
        int answers = 0;
        updater.start({[&](const UpdateItem&) { ++answers; }, [&] { ++answers; }});
        QVERIFY(!updater.canCheckForUpdates());
        updater.checkForUpdates();
        QTest::qWait(50);
        QCOMPARE(answers, 0);

        defaults.setValue(FeedUpdater::feedURLKey(), QStringLiteral("file:///etc/passwd"));
        QVERIFY(!updater.canCheckForUpdates()); // web feeds only
        defaults.setValue(FeedUpdater::feedURLKey(),
                          QStringLiteral("https://updates.example/feed"));
        QVERIFY(updater.canCheckForUpdates());
    }
};

QTEST_MAIN(FeedUpdaterTest)
#include "tst_feed_updater.moc"
