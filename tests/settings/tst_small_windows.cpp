// The quick-start, tips, acknowledgments and diagnostics windows: fixed page
// sizes, Return closing a tutorial window, the acknowledged projects, and the
// diagnostics panel's real memory figure and thresholds.
#include "base/Localization.h"
#include "base/WindowPlacement.h"
#include "fixtures/MouseDrag.h"
#include "fixtures/SettingsHarness.h"
#include "platform/UserDefaults.h"
#include "settings/AccessibilitySettingView.h"
#include "settings/AcknowledgmentsWindowController.h"
#include "settings/PerformanceWindowController.h"
#include "settings/ShortcutRecorder.h"
#include "settings/TutorialWindowController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <unistd.h>

using namespace corvane;
using corvane::testing::SettingsHarness;

// Runs Qt Test slots against the small windows, each building its own SettingsHarness, whose
// services and fake user defaults and accessibility state feed the controller under test.
// Data-driven tests pair a *_data slot that fills rows with a same-named slot that QFETCHes them.
// Tutorial types travel through the table as int and are cast back with TutorialType(type). Pure
// helpers (frameOnScreens, centredOrigin, memoryColor, formatBytes, memoryFootprint) are also
// checked directly with worked numbers. cleanup restores English after every test, because one
// test switches the application to Chinese and later string comparisons expect English.
class SmallWindowsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls cleanup after each test function, so reinstalling US English here undoes the
    // Chinese translations installed by diagnosticsSpeakTheUsersLanguage before any later test
    // compares English text.
    void cleanup() {
        installTranslations(*QCoreApplication::instance(),
                            QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void tutorialPagesHaveFixedSizesAndReturnCloses_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QSize>("size");
        QTest::newRow("quick start") << int(TutorialType::Tutorial) << QSize(500, 504);
        QTest::newRow("tips") << int(TutorialType::Tips) << QSize(500, 335);
    }
    void tutorialPagesHaveFixedSizesAndReturnCloses() {
        QFETCH(int, type);
        QFETCH(QSize, size);
        SettingsHarness harness;
        TutorialWindowController window(TutorialType(type), harness.services);
        window.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Sizes are compared exactly, so the page must come up at its fixed size without a layout
        // resizing it.
        QCOMPARE(window.size(), size);
        QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        // Return is sent to the window itself, not to a button, and must hide it.
        QTest::keyClick(&window, Qt::Key_Return);
        QVERIFY(!window.isVisible());
        // Showing it again brings back the same window, where it was.
        window.move(40, 50);
        window.showWindow();
        QVERIFY(window.isVisible());
        window.close();
        // Closing writes the position to user defaults under frameName as "x y". It is compared
        // with the window's actual x and y rather than 40,50, since the window system may adjust
        // the requested position.
        const QString saved = harness.environment.userDefaults
                                  ->value(TutorialWindowController::frameName(TutorialType(type)))
                                  .toString();
        QCOMPARE(saved, QString("%1 %2").arg(window.x()).arg(window.y()));
    }

    // A remembered position from a larger or a vanished screen brings the
    // window back on a screen the desktop has now.
    void rememberedPositionLandsOnScreen_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("far right and below") << QStringLiteral("5000 4000");
        QTest::newRow("left of and above every screen") << QStringLiteral("-3000 -2000");
        QTest::newRow("half off the right edge") << QStringLiteral("700 10");
    }
    void rememberedPositionLandsOnScreen() {
        QFETCH(QString, stored);
        SettingsHarness harness;
        // Seeds the same "x y" string format that closing writes, before the controller is built
        // so it reads it on first show.
        harness.environment.userDefaults->setValue(
            TutorialWindowController::frameName(TutorialType::Tutorial), stored);
        TutorialWindowController window(TutorialType::Tutorial, harness.services);
        window.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The whole frame, not just its origin, must lie inside the available geometry; the
        // failure message prints position, size and screen size.
        QVERIFY2(screen.contains(window.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                .arg(window.x())
                                .arg(window.y())
                                .arg(window.width())
                                .arg(window.height())
                                .arg(screen.width())
                                .arg(screen.height())));
    }

    void frameOnScreens_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("expected");
        // Two screens side by side: 1280 x 800 and, right of it, 1920 x 1080.
        QTest::newRow("on the first screen: unchanged")
            << QRect(100, 100, 500, 536) << QRect(100, 100, 500, 536);
        QTest::newRow("past both screens: into the nearest")
            << QRect(5000, 4000, 500, 536) << QRect(2700, 544, 500, 536);
        QTest::newRow("below the first screen only")
            << QRect(100, 1500, 500, 536) << QRect(100, 264, 500, 536);
        QTest::newRow("mostly on the second screen")
            << QRect(1200, 100, 500, 536) << QRect(1280, 100, 500, 536);
        QTest::newRow("taller than its screen keeps its top on it")
            << QRect(100, -50, 500, 900) << QRect(100, 0, 500, 900);
    }
    void frameOnScreens() {
        QFETCH(QRect, frame);
        QFETCH(QRect, expected);
        // Screen A spans x 0–1280, y 0–800; screen B spans x 1280–3200, y 0–1080. Row "past both
        // screens": 5000,4000 clamps into B as 3200−500=2700 and 1080−536=544. "below the first
        // screen only": y becomes 800−536=264 on A. "mostly on the second": 80 px lie on A and 420
        // on B, so x snaps to B's left edge 1280. "taller than its screen": 900 exceeds A's 800,
        // so the top is pinned at 0 and the height kept.
        const QList<QRect> screens{QRect(0, 0, 1280, 800), QRect(1280, 0, 1920, 1080)};
        QCOMPARE(corvane::frameOnScreens(frame, screens), expected);
        // With no screens at all, the frame comes back unchanged.
        QCOMPARE(corvane::frameOnScreens(frame, {}), frame);
    }

    // Each small window moves when its background is dragged: the quick-start
    // and tips pages, the acknowledgments list and the diagnostics panel,
    // which has no title bar at all.
    void smallWindowsMoveByTheirBackground_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("quick start") << QStringLiteral("quick start");
        QTest::newRow("tips") << QStringLiteral("tips");
        QTest::newRow("acknowledgments") << QStringLiteral("acknowledgments");
        QTest::newRow("diagnostics") << QStringLiteral("diagnostics");
    }
    void smallWindowsMoveByTheirBackground() {
        QFETCH(QString, window);
        SettingsHarness harness;
        // Any of the four controllers is held as a QWidget, so the drag and position checks below
        // are shared.
        std::unique_ptr<QWidget> shown;
        if (window == "quick start")
            shown = std::make_unique<TutorialWindowController>(TutorialType::Tutorial,
                                                               harness.services);
        else if (window == "tips")
            shown =
                std::make_unique<TutorialWindowController>(TutorialType::Tips, harness.services);
        else if (window == "acknowledgments")
            shown = std::make_unique<AcknowledgmentsWindowController>(acknowledgedRepositories(),
                                                                      [](const QUrl&) {});
        else
            shown = std::make_unique<PerformanceWindowController>(*harness.environment.userDefaults,
                                                                  AppVersion{"1.2.0", "120"});
        // Moving before showing fixes a known start position for the drag comparison.
        shown->move(50, 40);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        // The window's own surface, in its top-left margin where no control
        // covers it.
        QWidget* background = shown.get();
        const QPoint before = shown->pos();
        // The press lands at 4,4 in the bare margin; the window must follow the pointer by exactly
        // the 30,20 offset, no more and no less.
        corvane::testing::dragWithLeftButton(background, QPoint(30, 20), QPointF(4, 4));
        QCOMPARE(shown->pos(), before + QPoint(30, 20));
        QVERIFY(shown->isVisible());
    }

    // The quick start offers what a Linux user can act on: the shortcut and
    // the desktop's accessibility, whose row explains itself even when
    // granted; nothing about Safari's folder or a "Privacy & security" page.
    void quickStartShowsOnlyWhatALinuxUserCanDo() {
        SettingsHarness harness;
        // The fake environment is marked trusted and checkNow refreshes the harness's
        // accessibility state before the window is built, so the view reads granted at
        // construction.
        harness.environment.accessibility->setTrusted(true);
        harness.accessibility.checkNow();
        TutorialWindowController window(TutorialType::Tutorial, harness.services);
        auto* accessibility = window.findChild<AccessibilitySettingView*>();
        QVERIFY(accessibility);
        QVERIFY(accessibility->isGranted());
        QVERIFY(accessibility->isDescriptionShown());
        // The recorder is found by its object name, the "shortcutRecorder_" prefix joined to the
        // shortcut's name.
        QVERIFY(window.findChild<ShortcutRecorder*>(QStringLiteral("shortcutRecorder_") +
                                                    shortcutNames::activateCorvane()));
        QStringList texts;
        for (QLabel* label : window.findChildren<QLabel*>())
            texts << label->text();
        for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
            texts << button->text();
        // Every label and button text is scanned for both words; QVERIFY2 prints the offending
        // text on failure.
        for (const QString& text : std::as_const(texts))
            for (const QString macOnly : {"Safari", "Privacy"})
                QVERIFY2(!text.contains(macOnly), qPrintable(text));
        // The "Allow Access" text is still present even though access is already granted.
        QVERIFY(texts.contains(QStringLiteral("Allow Access")));
    }

    void tipsShowTheSchemeInBold() {
        SettingsHarness harness;
        TutorialWindowController window(TutorialType::Tips, harness.services);
        QStringList texts;
        // Relies on findChildren returning the four list items in the order they appear on the
        // page.
        for (QLabel* label : window.findChildren<QLabel*>("listItemText"))
            texts << label->text();
        QCOMPARE(texts.size(), 4);
        // Keys are named as on a Linux keyboard.
        QCOMPARE(texts.at(0), "Ctrl + Enter to copy and paste URL of history and bookmarks.");
        QCOMPARE(texts.at(1),
                 "Ctrl + Shift + Enter to copy and paste history and bookmarks as Markdown.");
        // No Apple key symbols may appear in any item.
        for (const QString& text : std::as_const(texts))
            for (const QString symbol : {"⌘", "⇧", "⌥", "⌃", "⏎"})
                QVERIFY2(!text.contains(symbol), qPrintable(text));
        QVERIFY(texts.last().contains("**cv://open?app={bundle_identifier}&url={url}**"));
        // The last item must be a Markdown label, so the ** pairs render as bold rather than
        // showing literally.
        QCOMPARE(window.findChildren<QLabel*>("listItemText").last()->textFormat(),
                 Qt::MarkdownText);
    }

    void acknowledgmentsNameWhatIsUsed() {
        const QList<RepositoryItem> items = acknowledgedRepositories();
        QStringList names;
        for (const RepositoryItem& item : items) {
            names << item.name;
            // Every acknowledged URL must use https.
            QCOMPARE(item.url.scheme(), "https");
        }
        // Names are compared as an ordered list, so reordering the acknowledgments breaks this
        // check.
        QCOMPARE(names, (QStringList{"Qt", "SQLite", "libplist", "uriparser", "nlohmann/json",
                                     "Fuse.js", "@tabler/icons", "ICU", "xcb", "libpsl"}));
        // Building a set and comparing sizes proves no two items are equal.
        QCOMPARE(QSet<RepositoryItem>(items.begin(), items.end()).size(), items.size());

        QList<QUrl> opened;
        AcknowledgmentsWindowController window(items,
                                               [&opened](const QUrl& url) { opened << url; });
        // The fixed page size is already in place after construction, before the window is shown.
        QCOMPARE(window.size(), AcknowledgmentsWindowController::pageSize());
        window.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A click on a project opens it, and the window, which moves by its
        // background, stays where it is.
        const QPoint before = window.pos();
        // Clicks hit the centres of labels whose object names are the project names; the opener
        // records URLs in click order.
        for (const QString name : {"Fuse.js", "SQLite"}) {
            auto* link = window.findChild<QLabel*>(name);
            QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        }
        QCOMPARE(opened, (QList<QUrl>{QUrl("https://github.com/krisk/Fuse"),
                                      QUrl("https://sqlite.org/src")}));
        // An unchanged position shows a plain click is not taken as a background drag.
        QCOMPARE(window.pos(), before);
    }

    // With no remembered place, the quick start and the acknowledgments open
    // centred on the screen that holds the pointer.
    void firstOpenIsCentredOnThePointersScreen() {
        SettingsHarness harness;
        const QRect area = pointerScreenArea();
        QVERIFY(!area.isEmpty());
        TutorialWindowController quickStart(TutorialType::Tutorial, harness.services);
        quickStart.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&quickStart));
        AcknowledgmentsWindowController acknowledgments(acknowledgedRepositories(),
                                                        [](const QUrl&) {});
        acknowledgments.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&acknowledgments));
        for (const QWidget* window :
             {static_cast<QWidget*>(&quickStart), static_cast<QWidget*>(&acknowledgments)}) {
            const QPoint offset = window->geometry().center() - area.center();
            // The window centre may sit up to 20 px horizontally and 40 px vertically from the
            // centre of the pointer's screen area.
            QVERIFY2(std::abs(offset.x()) <= 20 && std::abs(offset.y()) <= 40,
                     qPrintable(QStringLiteral("%1: %2,%3 off the centre")
                                    .arg(window->objectName())
                                    .arg(offset.x())
                                    .arg(offset.y())));
        }
        // Centring 100x50 in 300x150 gives (300−100)/2=100 and (150−50)/2=50.
        QVERIFY(centredOrigin(QSize(100, 50), QRect(0, 0, 300, 150)) == QPoint(100, 50));
        // At 400 px the window is wider than the 300 px area, so x stays at the area's left edge
        // 10 rather than going left of it, while y still centres to 50.
        QVERIFY(centredOrigin(QSize(400, 50), QRect(10, 0, 300, 150)) == QPoint(10, 50));
    }

    // Return presses "Done" on a fresh tutorial window, where the shortcut
    // recorder has the focus; only a click or Space starts the recorder, and
    // a refusal it showed goes with Escape.
    void returnIsDoneWhereverTheFocusIs_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("quick start") << int(TutorialType::Tutorial);
        QTest::newRow("tips") << int(TutorialType::Tips);
    }
    void returnIsDoneWhereverTheFocusIs() {
        QFETCH(int, type);
        SettingsHarness harness;
        TutorialWindowController window(TutorialType(type), harness.services);
        window.showWindow();
        // Waits for activation, not just exposure, because keyboard focus exists only in the
        // active window.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        if (type == int(TutorialType::Tutorial))
            QVERIFY(qobject_cast<ShortcutRecorder*>(focus)); // what a first launch gives
        // Return goes to whatever widget holds focus; on the quick start that is the recorder,
        // which must not start recording on it.
        QTest::keyClick(focus, Qt::Key_Return);
        QVERIFY(!window.isVisible());
        // Closing through Return must not leave the harness's hot keys paused.
        QCOMPARE(harness.hotKeys.paused, false);
    }

    void recorderStartsOnSpaceAndForgetsItsRefusalOnEscape() {
        SettingsHarness harness;
        TutorialWindowController window(TutorialType::Tutorial, harness.services);
        window.showWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* recorder = window.findChild<ShortcutRecorder*>();
        // Focus is set explicitly so Space reaches the recorder.
        recorder->setFocus();
        QTest::keyClick(recorder, Qt::Key_Space);
        QVERIFY(recorder->isRecording());
        QTest::keyClick(recorder, Qt::Key_K); // no modifier: refused, still listening
        // The refusal for a key without modifier names the accepted modifiers.
        QVERIFY(recorder->message().contains("Ctrl, Alt or Super"));
        QTest::keyClick(recorder, Qt::Key_Escape);
        // Escape stops recording and clears the refusal message, but the window stays open and no
        // shortcut is stored.
        QVERIFY(!recorder->isRecording());
        QVERIFY(recorder->message().isEmpty());
        QVERIFY(window.isVisible());
        QVERIFY(!harness.hotKeys.hasShortcut(shortcutNames::activateCorvane()));
    }

    // The licences the program carries (the icon set it ships, the search
    // library it reproduces) open from their rows, one window each.
    void carriedLicencesAreShown_data() {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("licence");
        QTest::newRow("fuzzy search") << "Fuse.js"
                                      << "Apache License";
        QTest::newRow("icon set") << "@tabler/icons"
                                  << "MIT License";
    }
    void carriedLicencesAreShown() {
        QFETCH(QString, project);
        QFETCH(QString, licence);
        AcknowledgmentsWindowController window(acknowledgedRepositories(), [](const QUrl&) {});
        // A row for a licence that is not carried must not exist at all.
        QVERIFY(!window.findChild<QLabel*>("Qt License")); // a licence it does not carry
        auto* link = window.findChild<QLabel*>(project + " License");
        QVERIFY(link);
        // Activating the same row twice must still leave exactly one licence editor, so the second
        // activation reuses it.
        emit link->linkActivated({});
        emit link->linkActivated({});
        const QList<QPlainTextEdit*> shown = window.findChildren<QPlainTextEdit*>();
        QCOMPARE(shown.size(), 1);
        // The acknowledgments window is never shown here, so a visible editor means it lives in a
        // window of its own.
        QVERIFY(shown.constFirst()->isVisible());
        QVERIFY(shown.constFirst()->isReadOnly());
        QVERIFY(shown.constFirst()->toPlainText().contains(licence));
    }

    void diagnosticsShowTheRealMemoryFigure() {
        QFile statm("/proc/self/statm");
        QVERIFY(statm.open(QIODevice::ReadOnly));
        // The second field of /proc/self/statm is the resident size in pages; multiplied by the
        // page size below it gives bytes.
        const qint64 resident = statm.readAll().split(' ').value(1).toLongLong();
        const std::optional<qint64> bytes = PerformanceWindowController::memoryFootprint();
        QVERIFY(bytes);
        // Same source, read a moment later: within a few megabytes.
        QVERIFY(qAbs(*bytes - resident * sysconf(_SC_PAGESIZE)) < 8'000'000);

        SettingsHarness harness;
        PerformanceWindowController panel(*harness.environment.userDefaults,
                                          AppVersion{"1.2.0", "120"});
        QCOMPARE(panel.memoryLabel()->text().isEmpty(), false);
        QVERIFY(panel.memoryLabel()->text().endsWith(" MB"));
        // The title says "Version": the value holds the numbers alone.
        QCOMPARE(panel.versionLabel()->text(), "1.2.0 (120)");
        // Without lastStartupTime in user defaults the uptime label stays empty.
        QVERIFY(panel.uptimeLabel()->text().isEmpty()); // no launch time recorded
        // The panel shows without taking activation.
        QVERIFY(panel.testAttribute(Qt::WA_ShowWithoutActivating));

        harness.environment.userDefaults->setValue(
            "lastStartupTime", QDateTime::currentDateTimeUtc().addSecs(-(3600 * 26 + 120)));
        // The label changes only when updateUptimeLabel runs; 3600·26+120 = 93720 s, which reads
        // as 1 day, 2 hr, 2 min.
        panel.updateUptimeLabel();
        QCOMPARE(panel.uptimeLabel()->text(), "1 day, 2 hr, 2 min");
    }

    void failedMemoryReadKeepsTheLastFigure() {
        SettingsHarness harness;
        std::optional<qint64> next = 150'000'000;
        // The injected reader replaces memoryFootprint; the constructor already calls it, so the
        // label holds 150.0 MB before the panel is shown.
        PerformanceWindowController panel(*harness.environment.userDefaults, AppVersion{},
                                          [&next] { return next; });
        QCOMPARE(panel.memoryLabel()->text(), "150.0 MB");
        panel.show();
        // 150,000,000 bytes is above 100 MB but not above 200 MB, hence orange.
        QCOMPARE(panel.memoryLabel()->property("valueColor").value<QColor>().name(), "#ff9500");
        next.reset();
        // When the reader returns no value, the update leaves the previous text in place instead
        // of clearing it.
        panel.updateMemoryLabel();
        QCOMPARE(panel.memoryLabel()->text(), "150.0 MB");
    }

    // Every text of the panel is in the user's language, and the word
    // "version" shows once: in the title, not again in the value.
    void diagnosticsSpeakTheUsersLanguage() {
        SettingsHarness harness;
        harness.environment.userDefaults->setValue(
            "lastStartupTime", QDateTime::currentDateTimeUtc().addSecs(-(3600 + 1800 + 20)));
        // A fresh panel is built on each call so its texts are produced under whichever
        // translations are installed at that moment.
        const auto lines = [&harness] {
            PerformanceWindowController panel(*harness.environment.userDefaults,
                                              AppVersion{"0.1.0", "1"}, [] { return qint64(999); });
            QStringList shown;
            for (const QString name : {"memory", "uptime", "version"})
                shown << panel.findChild<QLabel*>(name + QStringLiteral("Title"))->text() + " " +
                             panel.findChild<QLabel*>(name)->text();
            return shown;
        };
        // 3600+1800+20 = 5420 s shows as 1 hr, 30 min: seconds are dropped and a zero day count is
        // left out.
        QCOMPARE(lines(),
                 (QStringList{"Memory: 999 bytes", "Uptime: 1 hr, 30 min", "Version: 0.1.0 (1)"}));
        // installTranslations must report success, otherwise the Chinese comparison below would
        // fail on English text.
        QVERIFY(installTranslations(*QCoreApplication::instance(),
                                    QLocale(QLocale::Chinese, QLocale::China)));
        QCOMPARE(lines(), (QStringList{QString::fromUtf8("内存： 999 字节"),
                                       QString::fromUtf8("运行时间： 1 小时，30 分钟"),
                                       QString::fromUtf8("版本： 0.1.0 (1)")}));
    }

    void memoryThresholds_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("text");
        // Colours switch at decimal megabytes: up to and including 100,000,000 is green,
        // 100,000,001 to 200,000,000 is orange, and above that is red.
        QTest::newRow("small") << qint64(999) << "#34c759"
                               << "999 bytes";
        QTest::newRow("at 100 MB") << qint64(100'000'000) << "#34c759"
                                   << "100.0 MB";
        // One byte past the boundary changes the colour, though the one-decimal text still reads
        // 100.0 MB.
        QTest::newRow("just above") << qint64(100'000'001) << "#ff9500"
                                    << "100.0 MB";
        QTest::newRow("at 200 MB") << qint64(200'000'000) << "#ff9500"
                                   << "200.0 MB";
        QTest::newRow("above") << qint64(200'000'001) << "#ff3b30"
                               << "200.0 MB";
        // 1,234,000,000 bytes formats in decimal gigabytes with two decimals, giving 1.23 GB.
        QTest::newRow("gigabytes") << qint64(1'234'000'000) << "#ff3b30"
                                   << "1.23 GB";
    }
    void memoryThresholds() {
        QFETCH(qint64, bytes);
        QFETCH(QString, color);
        QFETCH(QString, text);
        QCOMPARE(PerformanceWindowController::memoryColor(bytes).name(), color);
        QCOMPARE(PerformanceWindowController::formatBytes(bytes), text);
    }
};

// QTEST_MAIN creates the application object and runs every private slot; the moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(SmallWindowsTest)
#include "tst_small_windows.moc"
