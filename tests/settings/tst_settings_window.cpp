// The settings window over fake platform services: the sidebar and its stored
// selection, the window title, each pane's controls writing their settings
// keys (and nothing written by merely showing a pane), and the shortcut
// recorder's rules.
#include "fixtures/LoopbackHttpServer.h"
#include "fixtures/MouseDrag.h"
#include "fixtures/SettingsHarness.h"
#include "platform/UserDefaults.h"
#include "platform/linux/FeedUpdater.h"
#include "platform/linux/PlistDefaultsStorage.h"
#include "platform/testing/FakeDefaultsStorage.h"
#include "settings/AccessibilitySettingView.h"
#include "settings/SettingPane.h"
#include "settings/SettingsWindowController.h"
#include "settings/ShortcutRecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

using namespace corvane;
using corvane::testing::SettingsHarness;

namespace {

/// Clicks the sidebar row of `pane` as the user does.
void pick(SettingsWindowController& window, SettingPane pane) {
    // The row index equals the pane's enum value. The click goes to the viewport at the row's
    // centre, so selection takes the same mouse path a user's click does.
    QListWidget* sidebar = window.sidebar();
    QListWidgetItem* item = sidebar->item(static_cast<int>(pane));
    const QRect rect = sidebar->visualItemRect(item);
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, rect.center());
}

// Looks only inside the pane shown now. A missing name stops the whole run, because every caller
// uses the result at once.
template <typename T> T* control(SettingsWindowController& window, const QString& name) {
    T* found = window.currentPane()->findChild<T*>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

} // namespace

class SettingsWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Stored raw values are not always the titles: Shortcuts is stored as "Actions" and Updates as
    // "Upgrade". fromRawValue accepts only exact raw values, so a title ("Shortcuts") or wrong
    // case ("general") gives none.
    void paneRawValuesAreTheStoredForm() {
        QStringList raw, titles;
        for (SettingPane pane : settingPane::allCases()) {
            raw << settingPane::rawValue(pane);
            titles << settingPane::title(pane);
        }
        QCOMPARE(raw, (QStringList{"General", "CommandBar", "SearchCommands", "ScriptCommands",
                                   "Actions", "Upgrade", "About"}));
        QCOMPARE(titles, (QStringList{"General", "Command Bar", "Searches", "Scripts", "Shortcuts",
                                      "Updates", "About"}));
        QCOMPARE(settingPane::fromRawValue("Shortcuts"), std::nullopt);
        QCOMPARE(settingPane::fromRawValue("general"), std::nullopt);
        QCOMPARE(settingPane::fromRawValue("Upgrade"), SettingPane::Updates);
    }

    // Each row gives a stored value, the expected sidebar title and the expected pane object name.
    // Unknown text and values that are not text fall back to General.
    void opensOnTheStoredPane_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("paneName");
        QTest::newRow("nothing stored") << QVariant() << "General"
                                        << "GeneralPane";
        QTest::newRow("Upgrade") << QVariant("Upgrade") << "Updates"
                                 << "UpdatesPane";
        QTest::newRow("Actions") << QVariant("Actions") << "Shortcuts"
                                 << "ShortcutsPane";
        QTest::newRow("unknown text") << QVariant("Shortcuts") << "General"
                                      << "GeneralPane";
        QTest::newRow("not a text") << QVariant(qint64(4)) << "General"
                                    << "GeneralPane";
    }
    void opensOnTheStoredPane() {
        QFETCH(QVariant, stored);
        QFETCH(QString, title);
        QFETCH(QString, paneName);
        SettingsHarness harness;
        if (stored.isValid())
            harness.environment.userDefaults->setValue("selectedSettingPane", stored);
        // The spy starts after the stored value above was set, so it counts only writes made by
        // the window.
        QSignalSpy writes(harness.environment.userDefaults.get(),
                          &platform::UserDefaults::valueChanged);
        SettingsWindowController window(harness.services);
        window.show();
        // The window title is a fixed spacing prefix followed by the pane's title.
        QCOMPARE(window.windowTitle(), QString::fromUtf8("\u200A\u2002\u200A\u200A") + title);
        QCOMPARE(window.currentPane()->objectName(), paneName);
        QCOMPARE(window.sidebar()->count(), 7);
        QCOMPARE(window.sidebar()->currentItem()->text(), title);
        QCOMPARE(window.sidebar()->width(), SettingsWindowController::sidebarWidth);
        // Showing the window writes nothing back, not even when it falls back to General.
        QCOMPARE(writes.count(), 0); // opening writes nothing
    }

    void pickingAPaneStoresItsRawValueAndRetitles() {
        SettingsHarness harness;
        SettingsWindowController window(harness.services);
        window.show();
        // Waits until the window is exposed, so sidebar rows have real positions for pick() to
        // click.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        platform::UserDefaults& defaults = *harness.environment.userDefaults;
        pick(window, SettingPane::Shortcuts);
        // The stored value is the raw value "Actions", not the title.
        QCOMPARE(defaults.value("selectedSettingPane"), QVariant("Actions"));
        QVERIFY(window.windowTitle().endsWith("Shortcuts"));
        QCOMPARE(window.currentPane()->objectName(), "ShortcutsPane");
        pick(window, SettingPane::Updates);
        QCOMPARE(defaults.value("selectedSettingPane"), QVariant("Upgrade"));
        // A second window (a relaunch) opens where the first one left off.
        SettingsWindowController reopened(harness.services);
        // A new controller reads the stored value at construction.
        QCOMPARE(reopened.currentPane()->objectName(), "UpdatesPane");
        // A change of the stored value made elsewhere is followed.
        defaults.setValue("selectedSettingPane", "About");
        // A write made outside the window moves the open window to that pane and updates its
        // title.
        QCOMPARE(window.currentPane()->objectName(), "AboutPane");
        QVERIFY(window.windowTitle().endsWith("About"));
    }

    // A selected row draws its icon as it is: the style's selected mode would
    // tint it with the highlight (a red icon turning mauve, a blue one vanishing).
    void selectedSidebarIconsKeepTheirColours() {
        SettingsHarness harness;
        SettingsWindowController window(harness.services);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QListWidget* sidebar = window.sidebar();
        for (int row = 0; row < sidebar->count(); ++row) {
            const QIcon icon = sidebar->item(row)->icon();
            // Every row's icon must draw identically in Normal and Selected mode at 20×20.
            const QImage normal = icon.pixmap(QSize(20, 20), QIcon::Normal).toImage();
            QVERIFY(!normal.isNull());
            QCOMPARE(icon.pixmap(QSize(20, 20), QIcon::Selected).toImage(), normal);
        }
        // Drawn on the selected row, the Updates icon's middle stays red.
        pick(window, SettingPane::Updates);
        QListWidgetItem* updates = sidebar->item(int(SettingPane::Updates));
        QVERIFY(updates->isSelected());
        // Grabs what the viewport actually drew, so the check covers painting as well as the icon
        // itself.
        const QImage drawn = sidebar->viewport()->grab().toImage();
        const QRect row = sidebar->visualItemRect(updates);
        // The icon's top-left corner region (inside the rounded square, off the glyph).
        QColor corner;
        for (int x = row.left(); x < row.left() + 40 && !corner.isValid(); ++x) {
            const QColor pixel = drawn.pixelColor(x, row.center().y() - 7);
            if (pixel.red() > 200 && pixel.green() < 110 && pixel.blue() < 110)
                corner = pixel;
        }
        QVERIFY2(corner.isValid(), "no red pixel of the Updates icon on its selected row");
    }

    void movesByItsBackground() {
        SettingsHarness harness;
        SettingsWindowController window(harness.services);
        // A known start position, so the drag offset can be compared exactly.
        window.move(60, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget* content = window.findChild<QWidget*>(QStringLiteral("contentView"));
        QVERIFY(content);
        const QPoint before = window.pos();
        // A (25, 15) drag on the background must move the window by exactly (25, 15).
        corvane::testing::dragWithLeftButton(content, QPoint(25, 15));
        QCOMPARE(window.pos(), before + QPoint(25, 15));
    }

    void editorPanesComeFromTheFactories() {
        SettingsHarness harness;
        QStringList built;
        // Both factories record their calls. Building "scripts" then "searches", in the order the
        // panes were shown, shows that each editor pane is built when it is first shown, not when
        // the window is created.
        harness.services.makeSearchCommandsPane = [&built](QWidget* parent) {
            built << "searches";
            auto* pane = new QWidget(parent);
            pane->setObjectName("SearchCommandsPane");
            return pane;
        };
        harness.services.makeScriptCommandsPane = [&built](QWidget* parent) {
            built << "scripts";
            auto* pane = new QWidget(parent);
            pane->setObjectName("ScriptCommandsPane");
            return pane;
        };
        harness.environment.userDefaults->setValue("selectedSettingPane", "ScriptCommands");
        SettingsWindowController window(harness.services);
        QCOMPARE(window.currentPane()->objectName(), "ScriptCommandsPane");
        harness.environment.userDefaults->setValue("selectedSettingPane", "SearchCommands");
        QCOMPARE(window.currentPane()->objectName(), "SearchCommandsPane");
        QCOMPARE(built, (QStringList{"scripts", "searches"}));
    }

    // Each row gives the pane to open, the settings key (also the checkbox's object name) and the
    // state shown when nothing is stored.
    void togglesWriteTheirKeys_data() {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("fresh");
        QTest::newRow("bottom bar") << "General"
                                    << "showBottomToolbar" << true;
        QTest::newRow("auto-action") << "General"
                                     << "autoActionWithKeyword" << false;
        QTest::newRow("tracking") << "General"
                                  << "removeTrackingParameters" << true;
        QTest::newRow("built-in") << "CommandBar"
                                  << "showBuildInComands" << true;
        QTest::newRow("menu items") << "CommandBar"
                                    << "showMenuItems" << true;
        QTest::newRow("fuzzy") << "CommandBar"
                               << "fuzzySearchBookmarks" << true;
    }
    void togglesWriteTheirKeys() {
        QFETCH(QString, pane);
        QFETCH(QString, key);
        QFETCH(bool, fresh);
        SettingsHarness harness;
        platform::UserDefaults& defaults = *harness.environment.userDefaults;
        defaults.setValue("selectedSettingPane", pane);
        SettingsWindowController window(harness.services);
        window.show();
        auto* toggle = control<QCheckBox>(window, key);
        QCOMPARE(toggle->isChecked(), fresh);
        // The default is shown without being stored: no persistent value exists until a click.
        QVERIFY(!defaults.persistentValue(key).isValid());
        // Each click stores the opposite of the current state.
        toggle->click();
        QCOMPARE(defaults.value(key), QVariant(!fresh));
        toggle->click();
        QCOMPARE(defaults.value(key), QVariant(fresh));
        // The toggle follows a change made elsewhere.
        defaults.setValue(key, !fresh);
        // The checkbox follows writes made outside it.
        QCOMPARE(toggle->isChecked(), !fresh);
    }

    // A change that cannot be saved says so in the pane where it was made,
    // for as long as the preferences cannot be saved.
    void aPaneSaysWhileAChangeIsNotSaved_data() {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("toggle"); // clicked to make the change; empty: made elsewhere
        QTest::newRow("General") << "General"
                                 << "showBottomToolbar";
        QTest::newRow("Command Bar") << "CommandBar"
                                     << "showMenuItems";
        // These panes have no toggle here, so the change is written straight into the defaults.
        QTest::newRow("Shortcuts") << "Actions" << QString();
        QTest::newRow("Updates") << "Upgrade" << QString();
    }
    void aPaneSaysWhileAChangeIsNotSaved() {
        QFETCH(QString, pane);
        QFETCH(QString, toggle);
        SettingsHarness harness;
        // The Control is shared with the fake storage, so the test can make saves fail and read
        // what was finally stored.
        auto control = std::make_shared<platform::testing::FakeDefaultsStorage::Control>();
        platform::UserDefaults defaults(
            std::make_unique<platform::testing::FakeDefaultsStorage>(control));
        // The window uses these defaults, not the harness's own.
        harness.services.defaults = &defaults;
        defaults.setValue("selectedSettingPane", pane);
        SettingsWindowController window(harness.services);
        window.show();
        auto* line = ::control<QLabel>(window, "saveProblem");
        // The line stays hidden while saving works.
        QVERIFY(line->isHidden());

        // From here on every save fails with this message.
        control->failWith(QStringLiteral("No space left on device"));
        if (toggle.isEmpty())
            defaults.setValue("showMenuItems", false);
        else
            ::control<QCheckBox>(window, toggle)->click();
        QVERIFY(line->isVisible());
        // Plain text, so the storage's message is shown as written and never read as markup.
        QCOMPARE(line->text(), "Your change is not saved yet: No space left on device");
        QCOMPARE(line->textFormat(), Qt::PlainText);

        // Shown again when the pane is opened anew while the problem lasts.
        pick(window, SettingPane::About);
        defaults.setValue("selectedSettingPane", pane);
        line = ::control<QLabel>(window, "saveProblem");
        QVERIFY(line->isVisible());

        // Saving works again. The next write succeeds, which hides the line, and the stored domain
        // then holds the pane value written while saving failed.
        control->failWith({});
        defaults.setValue("isFirstLaunch", false);
        QVERIFY(line->isHidden());
        QCOMPARE(control->storedDomain().value("selectedSettingPane"), QVariant(pane));
    }

    // The preferences folder is the user's link that leads nowhere (a
    // dotfile manager's link whose target was moved): the pane names that
    // reason, not another.
    void aPaneNamesWhyTheLinkedFolderTakesNoSave() {
        // "Corvane" is made a symbolic link to a target that is never created.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString folder = root.filePath(QStringLiteral("Corvane"));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("dotfiles/corvane")), folder));
        SettingsHarness harness;
        // Real property-list storage under that link, so the message comes from the actual folder
        // check.
        platform::UserDefaults defaults(
            std::make_unique<platform::linux_impl::PlistDefaultsStorage>(
                folder + QStringLiteral("/defaults.plist"), nullptr));
        harness.services.defaults = &defaults;
        defaults.setValue("selectedSettingPane", "General");
        SettingsWindowController window(harness.services);
        window.show();
        ::control<QCheckBox>(window, "showBottomToolbar")->click();
        auto* line = ::control<QLabel>(window, "saveProblem");
        QVERIFY(line->isVisible());
        // The message names both the link and its missing target.
        QCOMPARE(line->text(),
                 QStringLiteral("Your change is not saved yet: the folder %1 is a symbolic link to "
                                "%2, which does not exist")
                     .arg(folder, root.filePath(QStringLiteral("dotfiles/corvane"))));
        // Trying to save does not create the missing target.
        QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("dotfiles"))));
    }

    void pickersWriteRawValues() {
        SettingsHarness harness;
        // The source picker lists Default, a divider, then these browsers in order.
        harness.services.installedBrowsers = {{Browser::Chrome, "Google Chrome"},
                                              {Browser::Safari, "Safari"}};
        platform::UserDefaults& defaults = *harness.environment.userDefaults;
        defaults.setValue("selectedSettingPane", "CommandBar");
        SettingsWindowController window(harness.services);
        auto* history = control<QComboBox>(window, "historyVisibility");
        auto* bookmarks = control<QComboBox>(window, "bookmarksVisibility");
        auto* source = control<QComboBox>(window, "bookmarksSource");
        QCOMPARE(history->currentText(), "Only in Browsers");
        QCOMPARE(bookmarks->currentText(), "Always");
        QCOMPARE(source->currentText(), "Default");
        QCOMPARE(source->count(), 4); // Default, divider, two browsers
        QCOMPARE(source->itemText(2), "Google Chrome");
        // Only the pane selection is stored: showing the pickers stored none of their values.
        QCOMPARE(defaults.persistentDomain().keys(), QStringList{"selectedSettingPane"});

        // Emitting activated stands in for a user's choice. The visibility pickers store the
        // chosen item's text.
        emit history->activated(history->findText("Never"));
        QCOMPARE(defaults.value("historyVisibility"), QVariant("Never"));
        emit bookmarks->activated(bookmarks->findText("Only in Browsers"));
        QCOMPARE(defaults.value("bookmarksVisibility"), QVariant("Only in Browsers"));
        // Index 2 is the first browser after Default and the divider. The picker stores that
        // browser's raw value.
        emit source->activated(2);
        QCOMPARE(defaults.value("bookmarksSource"), QVariant(rawValue(Browser::Chrome)));
        // Choosing Default removes the key.
        emit source->activated(0);
        QVERIFY(!defaults.value("bookmarksSource").isValid()); // "Default" stores no browser
    }

    void unknownStoredSourceIsKept() {
        SettingsHarness harness;
        platform::UserDefaults& defaults = *harness.environment.userDefaults;
        defaults.setValue("bookmarksSource", "org.example.gone");
        defaults.setValue("selectedSettingPane", "CommandBar");
        SettingsWindowController window(harness.services);
        // A stored source that matches no listed browser shows as Default, but the stored value is
        // left as it is.
        QCOMPARE(control<QComboBox>(window, "bookmarksSource")->currentText(), "Default");
        QCOMPARE(defaults.value("bookmarksSource"), QVariant("org.example.gone"));
    }

    void launchAtLoginFollowsTheLoginItem() {
        SettingsHarness harness;
        SettingsWindowController window(harness.services);
        auto* toggle = control<QCheckBox>(window, "launchAtLogin");
        QVERIFY(!toggle->isChecked());
        // The first click turns the login item on.
        toggle->click();
        QVERIFY(harness.loginItem.enabled);
        // The login item now refuses with this reason. The attempt to turn it off fails, so the
        // checkbox returns to the real state, checked.
        harness.loginItem.refusal = QStringLiteral("read-only folder");
        toggle->click();
        QVERIFY(harness.loginItem.enabled);
        QVERIFY(toggle->isChecked()); // a refused change goes back to the real state
        QCOMPARE(toggle->toolTip(), "read-only folder");
        // The reason is printed once and shown under the switch until a change succeeds.
        auto* problem = control<QLabel>(window, "launchAtLoginProblem");
        QVERIFY(!problem->isHidden());
        QCOMPARE(problem->text(), "read-only folder");
        // The refusal is printed exactly once.
        QCOMPARE(harness.environment.output->lines(),
                 QStringList{"setLaunchAtLogin() read-only folder"});
        // With the refusal cleared, the next click succeeds and hides the problem label.
        harness.loginItem.refusal.reset();
        toggle->click();
        QVERIFY(!harness.loginItem.enabled);
        QVERIFY(problem->isHidden());
    }

    void updatesPaneActsOnTheUpdater() {
        SettingsHarness harness;
        harness.updater.automatic = false;
        harness.environment.userDefaults->setValue("selectedSettingPane", "Upgrade");
        SettingsWindowController window(harness.services);
        auto* automatic = control<QCheckBox>(window, "automaticallyCheckForUpdates");
        QVERIFY(!automatic->isChecked());
        QVERIFY(harness.updater.automaticWrites.isEmpty()); // showing writes nothing
        // Two clicks write true, then false, to the updater. Showing the pane wrote nothing.
        automatic->click();
        automatic->click();
        QCOMPARE(harness.updater.automaticWrites, (QList<bool>{true, false}));
        // The button starts exactly one check.
        control<QPushButton>(window, "checkForUpdates")->click();
        QCOMPARE(harness.updater.checks, 1);
        QCOMPARE(control<QLabel>(window, "versionText")->text(), "Version 1.2.0 (120)");
    }

    // The pane's button follows the menu item's rule, and a check started
    // here says how it ended.
    void updatesPaneShowsTheOutcome_data() {
        // The kind is stored as an int for the data table and cast back in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("up to date")
            << int(platform::UpdateCheckOutcome::Kind::UpToDate) << "Corvane is up to date.";
        QTest::newRow("new version") << int(platform::UpdateCheckOutcome::Kind::UpdateAvailable)
                                     << "Version 1.3.0 (130) is now available to update.";
        QTest::newRow("error") << int(platform::UpdateCheckOutcome::Kind::Failed)
                               << "Couldn’t check for updates: Connection refused";
    }
    void updatesPaneShowsTheOutcome() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        SettingsHarness harness;
        harness.updater.canCheck = false; // no feed: the menu item is disabled too
        harness.environment.userDefaults->setValue("selectedSettingPane", "Upgrade");
        SettingsWindowController window(harness.services);
        // showWindow() rather than show(), because the button's enabled state is decided as the
        // window shows.
        window.showWindow();
        auto* check = control<QPushButton>(window, "checkForUpdates");
        auto* outcome = control<QLabel>(window, "checkOutcome");
        QVERIFY(!check->isEnabled());
        // Clicking the disabled button starts no check.
        check->click();
        QCOMPARE(harness.updater.checks, 0);

        harness.updater.canCheck = true;
        // Hiding and showing again is what re-decides the enabled state.
        window.hide();
        window.showWindow(); // decided again as the pane shows
        QVERIFY(check->isEnabled());
        check->click();
        QCOMPARE(harness.updater.checks, 1);
        // The fake keeps the completion callback. Until it is called, the label shows the checking
        // text.
        QVERIFY(harness.updater.lastFinished);
        QCOMPARE(outcome->text(), "Checking for updates…");
        QCOMPARE(outcome->textFormat(), Qt::PlainText);

        // Finishes the check with the row's kind, a version of 1.3.0 (130) and an error text. Each
        // kind's message uses only the parts that matter to it.
        harness.updater.lastFinished({platform::UpdateCheckOutcome::Kind(kind),
                                      {QStringLiteral("1.3.0"), QStringLiteral("130")},
                                      QStringLiteral("Connection refused")});
        QCOMPARE(outcome->text(), text);
        QVERIFY(outcome->isVisible());
    }

    // With the real updater on a loopback feed, the button comes back the
    // moment a check ends, however it ended, and starts the next check.
    void updatesPaneButtonComesBackWhenARealCheckEnds_data() {
        // Each row gives the feed's HTTP status and body, and the start of the outcome text
        // expected.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QString>("text");
        QTest::newRow("up to date")
            << 200 << QByteArray(R"({"displayVersion":"1.2.0","version":"120"})")
            << "Corvane is up to date.";
        QTest::newRow("new version")
            << 200 << QByteArray(R"({"displayVersion":"1.3.0","version":"130"})")
            << "Version 1.3.0 (130) is now available to update.";
        // For a failed check only the prefix is checked; the failure's own message follows it.
        QTest::newRow("failed") << 404 << QByteArray() << "Couldn’t check for updates: ";
    }
    void updatesPaneButtonComesBackWhenARealCheckEnds() {
        QFETCH(int, status);
        QFETCH(QByteArray, feed);
        QFETCH(QString, text);
        SettingsHarness harness;
        testing::LoopbackHttpServer server;
        QVERIFY(server.isListening());
        testing::LoopbackHttpServer::Response answer;
        answer.status = status;
        answer.body = feed;
        server.serve(QStringLiteral("/feed"), answer);
        platform::UserDefaults& defaults = *harness.environment.userDefaults;
        // Automatic checks are off, so only button clicks start requests. The feed address points
        // at the loopback server.
        defaults.setValue(platform::linux_impl::FeedUpdater::automaticChecksKey(), false);
        defaults.setValue(platform::linux_impl::FeedUpdater::feedURLKey(),
                          server.url(QStringLiteral("/feed")));
        // The running version is "120", so a feed with version 120 is up to date and one with 130
        // is newer.
        platform::linux_impl::FeedUpdater updater(defaults, QStringLiteral("120"));
        updater.start({});
        harness.services.updater = &updater;
        defaults.setValue("selectedSettingPane", "Upgrade");
        SettingsWindowController window(harness.services);
        window.showWindow();
        auto* check = control<QPushButton>(window, "checkForUpdates");
        auto* outcome = control<QLabel>(window, "checkOutcome");

        // Two rounds: the second click must send a second request, so the request count equals the
        // round number.
        for (int round = 1; round <= 2; ++round) {
            QVERIFY(check->isEnabled());
            check->click();
            QVERIFY(!check->isEnabled()); // while the check runs
            // Real network work, so the test waits up to 10 s.
            QTRY_VERIFY_WITH_TIMEOUT(outcome->text().startsWith(text), 10000);
            // No window activation or new showing in between: the end of the
            // check itself enables the button.
            QVERIFY(check->isEnabled());
            QCOMPARE(server.requests(QStringLiteral("/feed")), round);
        }
    }

    // A click on each link opens its page: the window, which moves by its
    // background, leaves a link's press and release to the link.
    void aboutPaneLinksOpenOnAClick_data() {
        // Each row gives the link label's object name and the address it must open.
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("address");
        QTest::newRow("more apps") << "More Apps by Us"
                                   << "https://corvane.app";
        QTest::newRow("profile") << "Follow us on X @corvaneapp"
                                 << "https://x.com/corvaneapp";
        QTest::newRow("url schemes") << "URL Schemes"
                                     << "https://corvane.app/corvane/url-schemes";
        QTest::newRow("script commands") << "Apple Script Commands"
                                         << "https://corvane.app/corvane/scripts";
    }
    void aboutPaneLinksOpenOnAClick() {
        QFETCH(QString, link);
        QFETCH(QString, address);
        SettingsHarness harness;
        harness.environment.userDefaults->setValue("selectedSettingPane", "About");
        SettingsWindowController window(harness.services);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* label = control<QLabel>(window, link);
        const QPoint before = window.pos();
        // One click must open exactly its address and leave the window where it was, so the
        // window's background drag did not take the press.
        QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
        QCOMPARE(harness.openedURLs, QList<QUrl>{QUrl(address)});
        QCOMPARE(window.pos(), before);
    }

    void aboutPaneTutorials() {
        SettingsHarness harness;
        harness.environment.userDefaults->setValue("selectedSettingPane", "About");
        SettingsWindowController window(harness.services);
        // Each button calls its action exactly once.
        control<QPushButton>(window, "quickStart")->click();
        control<QPushButton>(window, "tipsAndTricks")->click();
        QCOMPARE(harness.quickStarts, 1);
        QCOMPARE(harness.tipShows, 1);
    }

    // No pane is stored, so the window opens on General, which holds the accessibility row.
    void permissionRowsFollowTheirMonitors() {
        SettingsHarness harness;
        SettingsWindowController window(harness.services);
        window.show();
        auto* accessibility = window.currentPane()->findChild<AccessibilitySettingView*>();
        QVERIFY(accessibility);
        // Safari has no Linux version: no folder of it to grant, as in the quick start.
        for (QLabel* label : window.currentPane()->findChildren<QLabel*>())
            QVERIFY2(!label->text().contains(QStringLiteral("Safari")), qPrintable(label->text()));
        // The harness starts without access granted.
        QVERIFY(!accessibility->isGranted());
        QVERIFY(accessibility->isDescriptionShown());
        QVERIFY(accessibility->allowButton()->isVisible());
        // The same words as the quick start: no "Privacy & security" page to name.
        QCOMPARE(accessibility->allowButton()->text(), QStringLiteral("Allow Access"));

        // Where the desktop has its own accessibility settings, the button
        // starts them and leaves the switch alone.
        harness.environment.workspace->install(
            QStringLiteral("gnome-universal-access-panel.desktop"), QStringLiteral("gnome"));
        // With a desktop accessibility settings entry installed, the button launches that entry.
        // It does not touch the switch and grants nothing.
        accessibility->allowButton()->click();
        QCOMPARE(harness.environment.workspace->launched,
                 QStringList{QStringLiteral("gnome-universal-access-panel.desktop")});
        QCOMPARE(harness.accessibilitySwitch.enables, 0);
        QVERIFY(!accessibility->isGranted());

        // Where it has none, the button turns the desktop's switch on, and the
        // monitor checks at once.
        harness.environment.workspace->opensSucceed = false;
        harness.environment.accessibility->setTrusted(true);
        accessibility->allowButton()->click();
        QCOMPARE(harness.accessibilitySwitch.enables, 1);
        QVERIFY(accessibility->isGranted());
        QVERIFY(!accessibility->isDescriptionShown()); // the General pane hides it once granted

        // Built for the quick-start page, the explanation stays.
        AccessibilitySettingView always(true, harness.accessibility, harness.accessibilitySwitch);
        // Built with true for the quick-start page: the description stays shown even once access
        // is granted.
        QVERIFY(always.isGranted());
        QVERIFY(always.isDescriptionShown());
    }

    void toolbarHoldsOnlyTheSpacer() {
        for (const QString& asked :
             {QStringLiteral("windowTitleSpacerItem"), QStringLiteral("x")}) {
            // Any identifier, known or not, gives the spacer item. The caller owns its view, so
            // the unique_ptr deletes it.
            const SettingsWindowController::ToolbarItem item =
                SettingsWindowController::toolbarItem(asked);
            std::unique_ptr<QWidget> view(item.view);
            QCOMPARE(item.identifier, QStringLiteral("windowTitleSpacerItem"));
            QVERIFY(item.navigational);
            // An empty 10×10 view.
            QCOMPARE(view->size(), QSize(10, 10));
            QVERIFY(view->children().isEmpty());
        }
        QCOMPARE(SettingsWindowController::toolbarDefaultItemIdentifiers(),
                 QStringList{QStringLiteral("windowTitleSpacerItem")});
        QCOMPARE(SettingsWindowController::toolbarAllowedItemIdentifiers(),
                 QStringList{QStringLiteral("windowTitleSpacerItem")});

        SettingsHarness harness;
        SettingsWindowController window(harness.services);
        QToolBar* toolbar = window.toolbar();
        // The toolbar holds exactly one action, and it cannot be moved, floated or given a context
        // menu.
        QCOMPARE(toolbar->actions().size(), 1);
        QVERIFY(!toolbar->isMovable());
        QVERIFY(!toolbar->isFloatable());
        QCOMPARE(toolbar->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(toolbar->contextMenuPolicy(), Qt::PreventContextMenu);
        // Nothing offers to hide or customise it.
        QCOMPARE(window.contextMenuPolicy(), Qt::NoContextMenu);
        QVERIFY(!toolbar->toggleViewAction()->isVisible());
    }

    void recorderRules_data() {
        // Each row gives a chord and the expected verdict kind.
        QTest::addColumn<QKeyCombination>("chord");
        QTest::addColumn<int>("verdict");
        using Kind = ShortcutVerdict::Kind;
        // A modifier with a key is accepted, as is an F-key alone or with Shift. A plain letter or
        // Shift with a letter is refused. A modifier key alone is ignored. A chord already held by
        // another name is refused.
        QTest::newRow("ctrl+alt+space")
            << QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Space)
            << int(Kind::Accept);
        QTest::newRow("meta+k") << QKeyCombination(Qt::MetaModifier, Qt::Key_K)
                                << int(Kind::Accept);
        QTest::newRow("plain letter")
            << QKeyCombination(Qt::NoModifier, Qt::Key_K) << int(Kind::Refuse);
        QTest::newRow("shift+letter")
            << QKeyCombination(Qt::ShiftModifier, Qt::Key_K) << int(Kind::Refuse);
        QTest::newRow("F5 alone") << QKeyCombination(Qt::NoModifier, Qt::Key_F5)
                                  << int(Kind::Accept);
        QTest::newRow("shift+F12")
            << QKeyCombination(Qt::ShiftModifier, Qt::Key_F12) << int(Kind::Accept);
        QTest::newRow("modifier alone")
            << QKeyCombination(Qt::ControlModifier, Qt::Key_Control) << int(Kind::Ignore);
        QTest::newRow("held by another name")
            << QKeyCombination(Qt::ControlModifier, Qt::Key_U) << int(Kind::Refuse);
    }
    void recorderRules() {
        QFETCH(QKeyCombination, chord);
        QFETCH(int, verdict);
        platform::testing::FakeHotKeys hotKeys;
        // Ctrl+U is given to copyPageURL, so recording it for activateCorvane counts as taken.
        hotKeys.shortcuts.insert(shortcutNames::copyPageURL(), QKeySequence(Qt::CTRL | Qt::Key_U));
        const ShortcutVerdict judged =
            judgeShortcut(chord, shortcutNames::activateCorvane(), hotKeys, shortcutNames::all());
        QCOMPARE(int(judged.kind), verdict);
        // A reason is present exactly when the verdict is Refuse.
        QCOMPARE(judged.reason.isEmpty(), judged.kind != ShortcutVerdict::Kind::Refuse);
    }

    void recorderRecordsOneChord() {
        SettingsHarness harness;
        harness.environment.userDefaults->setValue("selectedSettingPane", "Actions");
        SettingsWindowController window(harness.services);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* recorder =
            window.currentPane()->findChild<ShortcutRecorder*>("shortcutRecorder_copyPageURL");
        QVERIFY(recorder);
        recorder->startRecording();
        // A plain K is refused, but the recorder keeps listening and shows a message.
        QTest::keyClick(recorder, Qt::Key_K); // no modifier: refused, still listening
        QVERIFY(recorder->isRecording());
        QVERIFY(!recorder->message().isEmpty());
        // Ctrl+Shift+K is accepted: recording stops and the chord is stored under copyPageURL.
        QTest::keyClick(recorder, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!recorder->isRecording());
        QCOMPARE(harness.hotKeys.shortcut("copyPageURL"), QKeySequence("Ctrl+Shift+K"));

        // The same chord for another name is refused and leaves that name empty.
        auto* tabs = window.currentPane()->findChild<ShortcutRecorder*>(
            "shortcutRecorder_activateSearchForTabs");
        // The same chord for another name is refused, and the message names the current holder's
        // title.
        tabs->startRecording();
        QTest::keyClick(tabs, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(tabs->message().contains("Copy Page URL"));
        QVERIFY(!harness.hotKeys.hasShortcut("activateSearchForTabs"));
        // Escape stops recording without storing anything.
        QTest::keyClick(tabs, Qt::Key_Escape);
        QVERIFY(!tabs->isRecording());

        // Backspace while listening clears the shortcut.
        recorder->startRecording();
        // Backspace while recording removes the stored shortcut.
        QTest::keyClick(recorder, Qt::Key_Backspace);
        QVERIFY(!harness.hotKeys.hasShortcut("copyPageURL"));
    }

    void chordHeldByAnotherProgramIsRefused() {
        SettingsHarness harness;
        // An existing chord the recorder must keep when the new one is refused.
        harness.hotKeys.shortcuts.insert("copyPageAsMarkdown", QKeySequence("Ctrl+Alt+M"));
        harness.environment.userDefaults->setValue("selectedSettingPane", "Actions");
        SettingsWindowController window(harness.services);
        auto* recorder = window.currentPane()->findChild<ShortcutRecorder*>(
            "shortcutRecorder_copyPageAsMarkdown");
        // The next registration is refused as taken by another program.
        harness.hotKeys.refusal = platform::ShortcutRefusal::TakenByAnotherProgram;
        recorder->startRecording();
        QTest::keyClick(recorder, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
        // The line names the refused chord, not the one kept above it.
        QCOMPARE(recorder->message(), "Ctrl+Alt+P is already taken by another program.");
        // The old chord stays stored and stays on the recorder's button.
        QCOMPARE(harness.hotKeys.shortcut("copyPageAsMarkdown"), QKeySequence("Ctrl+Alt+M"));
        QVERIFY(recorder->findChild<QPushButton*>()->text().contains("M"));

        // The next recording starts without it.
        harness.hotKeys.refusal.reset();
        // A new recording starts with the old message cleared, and an accepted chord replaces the
        // kept one.
        recorder->startRecording();
        QVERIFY(recorder->message().isEmpty());
        QTest::keyClick(recorder, Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(recorder->message().isEmpty());
        QCOMPARE(harness.hotKeys.shortcut("copyPageAsMarkdown"), QKeySequence("Ctrl+Alt+O"));
    }

    // While a recorder listens the hot keys are paused, so the chord being
    // recorded cannot run its action; they resume when it stops listening.
    void listeningRecorderPausesTheHotKeys() {
        SettingsHarness harness;
        harness.environment.userDefaults->setValue("selectedSettingPane", "Actions");
        SettingsWindowController window(harness.services);
        auto* recorder =
            window.currentPane()->findChild<ShortcutRecorder*>("shortcutRecorder_copyPageURL");
        // The hot keys start unpaused. Starting a recording pauses them, and both an accepted
        // chord and Escape resume them.
        QVERIFY(!harness.hotKeys.paused);
        recorder->startRecording();
        QVERIFY(harness.hotKeys.paused);
        QTest::keyClick(recorder, Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(!harness.hotKeys.paused);
        recorder->startRecording();
        QTest::keyClick(recorder, Qt::Key_Escape);
        QVERIFY(!harness.hotKeys.paused);
    }
};

// Full application, because the window and its widgets need a GUI.
QTEST_MAIN(SettingsWindowTest)
#include "tst_settings_window.moc"
