/*
 * Tests the queue helpers: runOnMain and runOnMainAfter post work to the main thread for a later
 * event-loop turn, and runInBackground sends jobs to a queue whose jobs must run one at a time in
 * the order given. The QTRY_ macros spin the event loop while they poll, so posted work can only
 * run inside them; a plain check placed before them sees the state before any turn. The custom
 * main also serves as a child process: with --assert-off-main it calls assertMainThread from the
 * background queue, and the last test runs the binary that way and expects it to die.
 */
#include "platform/Queues.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <limits>

using namespace corvane::platform;

class QueuesTest : public QObject {
    Q_OBJECT
private slots:
    void runOnMainRunsOnALaterTurn() {
        bool ran = false;
        QThread* ranOn = nullptr;
        runOnMain([&] {
            ran = true;
            ranOn = QThread::currentThread();
        });
        QVERIFY(!ran); // returned before the work ran
        // QTRY_VERIFY processes events until the condition holds or its default timeout of five
        // seconds runs out.
        QTRY_VERIFY(ran);
        QCOMPARE(ranOn, QCoreApplication::instance()->thread());
    }

    void runOnMainFromBackgroundKeepsSubmissionOrder() {
        QList<int> order;
        // The posts come from a background thread, so this checks ordering across threads; order
        // itself is only touched on the main thread.
        runInBackground([&] {
            for (int i = 0; i < 50; ++i)
                runOnMain([&order, i] { order.append(i); });
        });
        QTRY_COMPARE(order.size(), 50);
        for (int i = 0; i < 50; ++i)
            QCOMPARE(order[i], i);
    }

    // Even a zero delay must wait for the event loop and never run inside the call.
    void runOnMainAfterZeroIsNotSynchronous() {
        bool ran = false;
        runOnMainAfter(0, [&] { ran = true; });
        QVERIFY(!ran);
        QTRY_VERIFY(ran);
    }

    void runOnMainAfterNeverRunsEarly() {
        // Several delays at once; each must have waited at least its delay.
        struct Run {
            double delay;
            qint64 elapsedNs = -1;
        };
        // Delays are in seconds; the shortest comes last, so it fires first and is still checked
        // against its own delay.
        QList<Run> runs{{0.005}, {0.02}, {0.05}, {0.001}};
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < runs.size(); ++i)
            runOnMainAfter(runs[i].delay, [&, i] { runs[i].elapsedNs = timer.nsecsElapsed(); });
        // An elapsedNs of -1 means the work has not run yet, so this waits for all four.
        QTRY_VERIFY(
            std::all_of(runs.begin(), runs.end(), [](const Run& r) { return r.elapsedNs >= 0; }));
        for (const Run& run : runs)
            QVERIFY2(run.elapsedNs >= static_cast<qint64>(run.delay * 1e9),
                     qPrintable(QString::number(run.elapsedNs)));
    }

    void runOnMainAfterAHugeDelayDoesNotRunSoon_data() {
        QTest::addColumn<double>("seconds");
        QTest::newRow("forty days") << 40.0 * 24 * 3600;
        // 9.3e9 seconds is 9.3e18 ns, just above 2^63 (about 9.22e18), where a signed 64-bit
        // nanosecond count overflows.
        QTest::newRow("just past 2^63 ns") << 9.3e9;
        QTest::newRow("a trillion seconds") << 1e12;
        QTest::newRow("1e300 seconds") << 1e300;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
    }
    void runOnMainAfterAHugeDelayDoesNotRunSoon() {
        QFETCH(double, seconds);
        bool ran = false;
        bool soon = false;
        runOnMainAfter(seconds, [&] { ran = true; });
        // The 0.2 second marker bounds the wait; a huge delay that wrapped or clamped to a small
        // one would have fired before it.
        runOnMainAfter(0.2, [&] { soon = true; });
        QTRY_VERIFY(soon);
        QVERIFY(!ran);
    }

    void backgroundJobsRunInOrderWithoutOverlap() {
        // A read-modify-write pair per job: overlapping jobs would lose updates.
        int shared = 0;
        std::atomic<int> running{0};
        std::atomic<bool> overlapped{false};
        QList<int> order;
        QMutex orderLock;
        for (int i = 0; i < 100; ++i) {
            runInBackground([&, i] {
                // fetch_add returns the count before this job, so anything but 0 means another job
                // is running.
                if (running.fetch_add(1) != 0)
                    overlapped = true;
                const int read = shared;
                // The sleep widens the gap between read and write, so overlapping jobs would lose
                // updates.
                QThread::usleep(50);
                shared = read + 1;
                {
                    QMutexLocker guard(&orderLock);
                    order.append(i);
                }
                running.fetch_sub(1);
            });
        }
        QVERIFY(backgroundQueue().waitForDone(10000));
        QCOMPARE(shared, 100);
        QVERIFY(!overlapped);
        for (int i = 0; i < 100; ++i)
            QCOMPARE(order[i], i);
    }

    void queuesAreDistinctAndStable() {
        // Equal addresses show each accessor hands back the same queue object on every call.
        QCOMPARE(&backgroundQueue(), &backgroundQueue());
        QCOMPARE(&userInteractiveQueue(), &userInteractiveQueue());
        QVERIFY(&backgroundQueue() != &userInteractiveQueue());
        QVERIFY(isMainThread());
        bool offMain = true;
        runInBackground([&] { offMain = !isMainThread(); });
        QVERIFY(backgroundQueue().waitForDone(5000));
        QVERIFY(offMain);
    }

    void assertMainThreadStopsTheProcessOffTheMainThread() {
        // Runs this program again in a mode that asserts off the main thread.
        QProcess child;
        // Merged channels let readAll see the assertion message whichever stream it goes to.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--assert-off-main")});
        QVERIFY(child.waitForFinished(10000));
        // Either an abort or a nonzero exit counts as the process being stopped.
        QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
        QVERIFY(child.readAll().contains("must run on the main thread"));
    }
};

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--assert-off-main") == 0) {
        runInBackground([] { assertMainThread("offMainCheck"); });
        backgroundQueue().waitForDone();
        return 0; // not reached
    }
    QueuesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_queues.moc"
