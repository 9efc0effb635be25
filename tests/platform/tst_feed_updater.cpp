// The Linux updater: with no feed nothing is ever checked; a feed's answer is
// an update only when its version number is above this build's.

#include "fixtures/LoopbackHttpServer.h"
#include "platform/UserDefaults.h"
#include "platform/linux/FeedUpdater.h"

#include <QTest>
#include <optional>

using namespace corvane::platform;
using corvane::platform::linux_impl::FeedUpdater;
using corvane::testing::LoopbackHttpServer;

// Registered so that a whole loopback response, with its status, body and silent flag, can be a
// QTest data column in failedChecksKeepAKnownUpdate.
Q_DECLARE_METATYPE(corvane::testing::LoopbackHttpServer::Response)

namespace {

// The status defaults to 200, so callers pass it only for HTTP errors such as 404 or 500.
LoopbackHttpServer::Response feed(const QByteArray& body, int status = 200) {
    LoopbackHttpServer::Response response;
    response.status = status;
    response.body = body;
    return response;
}

/// An updater on a loopback feed, counting what its delegate hears.
struct FeedHarness {
    // Declared before updater, so it is constructed before the updater that is given it and
    // destroyed after it.
    UserDefaults defaults;
    LoopbackHttpServer server;
    // A transfer with no bytes for 2 s ends as timed out.
    FeedUpdater updater{defaults, QStringLiteral("120"), 2000};
    // Bumped by the two callbacks passed to start: found for each update reported, notFound for
    // each completed check that found nothing newer.
    int found = 0;
    int notFound = 0;

    FeedHarness() {
        // With automatic checks off, the only checks are the ones check() starts, which keeps the
        // counters exact; the feed URL then points at the loopback server's /feed path.
        defaults.setValue(FeedUpdater::automaticChecksKey(), false);
        defaults.setValue(FeedUpdater::feedURLKey(), server.url(QStringLiteral("/feed")));
        updater.start({[this](const UpdateItem&) { ++found; }, [this] { ++notFound; }});
    }

    /// A check as the user starts it, with the outcome it reports.
    std::optional<UpdateCheckOutcome> check() {
        std::optional<UpdateCheckOutcome> outcome;
        // With no usable feed URL, no check starts and the empty outcome comes back, which the
        // callers' QVERIFY(outcome) reports as a failure.
        if (!updater.canCheckForUpdates())
            return outcome;
        updater.checkForUpdates([&outcome](const UpdateCheckOutcome& result) { outcome = result; });
        // Waits up to 10 s, well past the updater's 2 s idle limit, so even a silent server ends
        // with an outcome; the event loop runs meanwhile so the reply can arrive.
        if (!QTest::qWaitFor([&outcome] { return outcome.has_value(); }, 10000))
            qWarning("the check never ended");
        return outcome;
    }
};

} // namespace

class FeedUpdaterTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a feed body and whether newerUpdate finds an update against this build's
    // version 120: 130 is newer, while 120 and 110 are not. A missing displayVersion, a version
    // that is not a number such as 1.3, a body that is not JSON, or an empty body all give
    // nothing.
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

    // Only a check that reads the feed says whether an update waits: a failed
    // one keeps an update found earlier, and the user's check hears why.
    void failedChecksKeepAKnownUpdate_data() {
        // Each row gives a failing answer for the second check and the exact error it should
        // report, or an empty text where any non-empty error is accepted.
        QTest::addColumn<LoopbackHttpServer::Response>("failure");
        QTest::addColumn<QString>("error");
        const QByteArray newer = R"({"displayVersion":"1.3.0","version":"130"})";
        QTest::newRow("not found") << feed(newer, 404) << "";
        QTest::newRow("server error") << feed("oops", 500) << "";
        QTest::newRow("not a feed")
            << feed("<html>maintenance</html>") << "The update feed could not be read.";
        QTest::newRow("version no number") << feed(R"({"displayVersion":"1.3","version":"x"})")
                                           << "The update feed could not be read.";
        // The body is the valid JSON plus kMaxFeedBytes spaces, so it exceeds the limit however
        // short the JSON is.
        QTest::newRow("too large") << feed(newer + QByteArray(FeedUpdater::kMaxFeedBytes, ' '))
                                   << "The update feed is larger than 64 KB.";
        LoopbackHttpServer::Response silent;
        silent.silent = true;
        QTest::newRow("no answer") << silent << "The update check timed out.";
        QTest::newRow("refused") << LoopbackHttpServer::Response() << "";
    }
    void failedChecksKeepAKnownUpdate() {
        QFETCH(LoopbackHttpServer::Response, failure);
        QFETCH(QString, error);
        FeedHarness harness;
        QVERIFY(harness.server.isListening());

        // A first successful check establishes the known update 1.3.0, so the later failure has an
        // update to keep.
        harness.server.serve("/feed", feed(R"({"displayVersion":"1.3.0","version":"130"})"));
        std::optional<UpdateCheckOutcome> outcome = harness.check();
        QVERIFY(outcome);
        QCOMPARE(outcome->kind, UpdateCheckOutcome::Kind::UpdateAvailable);
        QCOMPARE(outcome->update.displayVersion, QStringLiteral("1.3.0"));
        QCOMPARE(harness.found, 1);

        // A refused connection cannot be served by the listening server, so the feed URL is
        // pointed at a refusing address instead, and the refused row's response goes unused.
        if (QTest::currentDataTag() == QByteArray("refused"))
            harness.defaults.setValue(FeedUpdater::feedURLKey(),
                                      LoopbackHttpServer::refusingURL(QStringLiteral("/feed")));
        else
            harness.server.serve("/feed", failure);
        outcome = harness.check();
        QVERIFY(outcome);
        QCOMPARE(outcome->kind, UpdateCheckOutcome::Kind::Failed);
        QVERIFY(!outcome->error.isEmpty());
        if (!error.isEmpty())
            QCOMPARE(outcome->error, error);
        QCOMPARE(harness.notFound, 0); // the known update stays
        QCOMPARE(harness.found, 1);

        // A completed check that finds nothing newer is what clears it.
        harness.defaults.setValue(FeedUpdater::feedURLKey(), harness.server.url("/feed"));
        // Version 120 equals this build's, so the check completes as UpToDate and calls notFound
        // once.
        harness.server.serve("/feed", feed(R"({"displayVersion":"1.2.0","version":"120"})"));
        outcome = harness.check();
        QVERIFY(outcome);
        QCOMPARE(outcome->kind, UpdateCheckOutcome::Kind::UpToDate);
        QCOMPARE(harness.notFound, 1);
    }

    // The setting is a Boolean; any other stored kind is no setting at all.
    void automaticChecksSetting_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("automatic");
        // Absent means on. Only Boolean values count; text or numbers, even ones that read as
        // false, fall back to the default of true.
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("off") << QVariant(false) << false;
        QTest::newRow("on") << QVariant(true) << true;
        QTest::newRow("the text no") << QVariant(QStringLiteral("no")) << true;
        QTest::newRow("the text false") << QVariant(QStringLiteral("false")) << true;
        QTest::newRow("a number") << QVariant(0) << true;
    }
    void automaticChecksSetting() {
        QFETCH(QVariant, stored);
        QFETCH(bool, automatic);
        UserDefaults defaults;
        if (stored.isValid())
            defaults.setValue(FeedUpdater::automaticChecksKey(), stored);
        FeedUpdater updater(defaults, QStringLiteral("120"));
        QCOMPARE(updater.automaticallyChecksForUpdates(), automatic);
    }

    // No feed URL is stored, so checkForUpdates starts nothing and neither callback has run after
    // 50 ms. canCheckForUpdates reads the URL from the defaults on each call, so changing the
    // setting later changes the answer on the same updater.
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
