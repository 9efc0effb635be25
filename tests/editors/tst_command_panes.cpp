/*
 * Drives the search command pane, and once the script command pane, as widgets inside the
 * fixture's settings window. The tests cover the toolbar, the table with its row and table menus,
 * the new and update forms, delete confirmations, import and export through the fixture's fake
 * file panels, alerts, and changes arriving from an "other device" store. init seeds two saved
 * commands and shows a fresh pane, whose raw pointer pane_ refers to a child of the settings
 * window. restartStores first deletes every pane and form under that window and then restarts all
 * stores, so no widget keeps working on a store that has been replaced. Persistence is always
 * checked after such a restart.
 */
#include "editors/CommandPanes.h"
#include "editors/FormParts.h"
#include "editors/FormSections.h"
#include "fixtures/EditorServicesFixture.h"
#include "fixtures/FileSizeLimit.h"
#include "fixtures/TestHelpers.h"
#include "model/UUIDText.h"
#include "platform/Services.h"
#include "platform/linux/MessageBoxAlerts.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

using namespace corvane;
using corvane::testing::EditorServicesFixture;
using corvane::testing::FileSizeLimit;
using corvane::testing::namesOf;
using corvane::testing::searchCommand;

namespace {

// Returns the first entry of the menu whose text matches exactly, or null when no entry matches.
QAction* actionNamed(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

/// The entries of `menu`, a divider as "-".
QStringList entriesOf(QMenu* menu) {
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return entries;
}

/// The menu a right click at `at` in `area` (a scroll area's viewport) pops
/// up; none when it pops up none.
QMenu* contextMenuAt(QWidget* area, const QPoint& at) {
    // The event is delivered synchronously. The menu is then read back as the active popup, so
    // this finds a menu only if the handler has already shown it.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, area->mapToGlobal(at));
    QApplication::sendEvent(area, &click);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Returns the first button of the box with this text, or null when there is none or it is not a
// push button.
QPushButton* buttonNamed(QMessageBox* box, const QString& text) {
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text)
            return qobject_cast<QPushButton*>(button);
    return nullptr;
}

} // namespace

class CommandPanesTest : public QObject {
    Q_OBJECT
private slots:
    // Each test starts with two saved commands, Web with keyword W and Docs with keyword D. The
    // settle step lets the save reach the disk before the pane and any other-device copy read it.
    void init() {
        fixture_.emplace();
        fixture_->searches().setItems({searchCommand("Web", "W"), searchCommand("Docs", "D")});
        fixture_->searches().saveItems();
        fixture_->settle(); // on disk before anything else looks
        showSearchPane();
    }
    // The pane belongs to the settings window, which the fixture owns, so clearing the pointer and
    // resetting the fixture is enough.
    void cleanup() {
        pane_ = nullptr;
        fixture_.reset();
    }

    // With no selection, only New and Import are on. Selecting row 1 makes Docs the pane's
    // selected command and turns on Update and Delete.
    void aFreshPaneHasNoSelection() {
        CommandToolbar<SearchCommand>* toolbar = pane_->header->toolbar;
        QVERIFY(toolbar->newButton->isEnabled());
        QVERIFY(toolbar->importButton->isEnabled());
        QVERIFY(!toolbar->updateButton->isEnabled());
        QVERIFY(!toolbar->exportButton->isEnabled());
        QVERIFY(!toolbar->deleteButton->isEnabled());
        QCOMPARE(toolbar->newButton->toolTip(), QStringLiteral("New Search Command"));
        QCOMPARE(pane_->header->titleLabel->text(), QStringLiteral("Search Commands"));

        pane_->table->view()->selectRow(1);
        QCOMPARE(pane_->selected->get()->name, QStringLiteral("Docs"));
        QVERIFY(toolbar->updateButton->isEnabled());
        QVERIFY(toolbar->deleteButton->isEnabled());
    }

    // Typing the name alone leaves Save off until a template is there too. The saved command is
    // trimmed to "Maps", and " m a" is stored as the keyword "MA".
    void aCommandAddedThroughTheToolbarIsInTheFile() {
        CommandForm* form = pane_->header->toolbar->showNewForm();
        auto* search = qobject_cast<SearchCommandForm*>(form);
        QVERIFY(search);
        QCOMPARE(form->windowModality(), Qt::WindowModal);
        QVERIFY(!form->saveButton()->isEnabled());
        QTest::keyClicks(search->basicInfo()->name, QStringLiteral("  Maps "));
        QVERIFY(!form->saveButton()->isEnabled()); // no template yet
        QTest::keyClicks(search->templateSection()->templateText,
                         QStringLiteral("https://maps.example/?q={input}"));
        QTest::keyClicks(search->keywordSection().keyword, QStringLiteral(" m a"));
        QVERIFY(form->saveButton()->isEnabled());
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        // The form may hide after the click returns, so the test polls.
        QTRY_VERIFY(!form->isVisible());

        restartStores();
        const QList<SearchCommand> items = fixture_->searches().items();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.last().name, QStringLiteral("Maps"));
        QCOMPARE(items.last().keyword, QStringLiteral("MA"));
    }

    void aNameOfSpacesKeepsSaveOff() {
        auto* form = qobject_cast<SearchCommandForm*>(pane_->header->toolbar->showNewForm());
        QTest::keyClicks(form->basicInfo()->name, QStringLiteral("   "));
        QTest::keyClicks(form->templateSection()->templateText, QStringLiteral("https://x"));
        QVERIFY(!form->saveButton()->isEnabled());
        form->reject();
    }

    // Column 1 of the table holds the keyword. The store takes the value on every key press: "my"
    // is stored as "MY" at once, and " k" followed by the pasted "\tw\n" adds K and W, giving
    // "MYKW".
    void theKeywordIsEditedInPlaceAndWrittenOnEveryKey() {
        QTableView* view = pane_->table->view();
        const QModelIndex keyword = view->model()->index(0, 1);
        view->setCurrentIndex(keyword);
        view->edit(keyword);
        auto* editor = view->findChild<QLineEdit*>(QStringLiteral("keywordEditor"));
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("my"));
        QCOMPARE(fixture_->searches().items().at(0).keyword, QStringLiteral("MY"));
        QTest::keyClicks(editor, QStringLiteral(" k"));
        editor->insert(QStringLiteral("\tw\n")); // as pasted
        // The editor survives the store's saves and keeps its focus.
        QCOMPARE(view->findChild<QLineEdit*>(QStringLiteral("keywordEditor")), editor);
        QCOMPARE(editor->text(), QStringLiteral("MYKW"));
        QCOMPARE(fixture_->searches().items().at(0).keyword, QStringLiteral("MYKW"));

        restartStores();
        QCOMPARE(fixture_->searches().items().at(0).keyword, QStringLiteral("MYKW"));
    }

    // Writing an empty keyword is stored as an empty keyword, not rejected or replaced by a
    // default.
    void clearingTheKeywordStoresAnEmptyOne() {
        SearchCommand web = fixture_->searches().items().at(0);
        writeKeyword<SearchCommand>(fixture_->searches(), web, QString());
        restartStores();
        QCOMPARE(fixture_->searches().items().at(0).keyword, QString());
    }

    // makeMenu(0) builds the menu for row 0 while row 1 is selected, so Delete applies to the
    // clicked row, Web, rather than to the selection.
    void deletingFromTheRowMenuAfterConfirmation() {
        QTableView* view = pane_->table->view();
        view->selectRow(1);
        QMenu* menu = pane_->table->makeMenu(0);
        QStringList entries;
        for (QAction* action : menu->actions())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        // The row menu has Update and Export, a divider, then Delete.
        QCOMPARE(entries, (QStringList{"Update", "Export", "-", "Delete"}));
        actionNamed(menu, QStringLiteral("Delete"))->trigger();
        auto* box =
            fixture_->settingsWindow.findChild<QMessageBox*>(QStringLiteral("deleteConfirmation"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Are you sure you want to delete command “Web”?"));
        QTest::mouseClick(buttonNamed(box, QStringLiteral("Delete")), Qt::LeftButton);

        QVERIFY(!pane_->selected->get()); // even though another row was selected
        restartStores();
        QCOMPARE(fixture_->searches().items().size(), 1);
        QCOMPARE(fixture_->searches().items().at(0).name, QStringLiteral("Docs"));
    }

    // Twin copies Web's id and identifier and has only a new name. Deleting from the toolbar
    // removes only the first command with that identifier, so Twin stays at the end: Docs, Twin.
    void theToolbarDeletesTheFirstCommandWithTheSelectedIdentifier() {
        SearchCommand twin = fixture_->searches().items().at(0);
        twin.name = QStringLiteral("Twin");
        QList<SearchCommand> items = fixture_->searches().items();
        items.append(twin);
        fixture_->searches().setItems(items);
        pane_->table->view()->selectRow(0);
        QTest::mouseClick(pane_->header->toolbar->deleteButton, Qt::LeftButton);
        auto* box =
            fixture_->settingsWindow.findChild<QMessageBox*>(QStringLiteral("deleteConfirmation"));
        QVERIFY(box);
        QTest::mouseClick(buttonNamed(box, QStringLiteral("Delete")), Qt::LeftButton);
        restartStores();
        QStringList names;
        for (const SearchCommand& command : fixture_->searches().items())
            names << command.name;
        QCOMPARE(names, (QStringList{"Docs", "Twin"}));
    }

    // Emitting doubleClicked on row 1 opens the update sheet for Docs. Rejecting the sheet clears
    // the context-menu slot that the double click filled.
    void aDoubleClickOpensTheUpdateSheet() {
        QTableView* view = pane_->table->view();
        emit view->doubleClicked(view->model()->index(1, 0));
        auto* form = fixture_->settingsWindow.findChild<SearchCommandForm*>();
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("Update Search Command: Docs"));
        QCOMPARE(form->basicInfo()->name->text(), QStringLiteral("Docs"));
        form->reject();
        QVERIFY(!fixture_->searches().editingItemWithContextMenu());
    }

    void cancellingADeleteChangesNothing() {
        // Rejecting the returned box is the same as pressing Cancel, so both commands stay.
        pane_->table->confirmDelete(fixture_->searches().items().at(0))->reject();
        QCOMPARE(fixture_->searches().items().size(), 2);
    }

    // makeMenu(-1) gives the menu of the table itself rather than of a row. The imported command
    // gets a new identifier in place of "X" and goes to the end; QTRY waits because the file is
    // read off the GUI thread.
    void importingCommandsFromTheTableMenu() {
        const QString file = QDir(fixture_->env.home()).filePath(QStringLiteral("import.json"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(
            R"([{"name":"Imported","template":"https://i.example/?q={input}","icon":"globe",)"
            R"("iconColor":"Blue","acceptInput":true,"keyword":"IM","actionType":"Open Link",)"
            R"("isFallbackSearchEngine":false,"identifier":"X"}])");
        out.close();
        QMenu* menu = pane_->table->makeMenu(-1);
        actionNamed(menu, QStringLiteral("Import Commands…"))->trigger();
        QVERIFY(fixture_->env.filePanels->answerOpen(file));
        QTRY_COMPARE(fixture_->searches().items().size(), 3);
        QCOMPARE(pane_->table->view()->model()->rowCount(), 3);

        restartStores();
        QCOMPARE(fixture_->searches().items().last().name, QStringLiteral("Imported"));
        QVERIFY(fixture_->searches().items().last().identifier != QStringLiteral("X"));
    }

    // An import the user started that fails ("Failed to Decode") shows its
    // alert modal to the settings window and with the keyboard: Return closes
    // it, and no second import starts under it. From the table's menu and
    // from the toolbar alike.
    void aFailedImportsAlertTakesTheKeyboard_data() {
        QTest::addColumn<bool>("fromToolbar");
        QTest::newRow("table menu") << false;
        QTest::newRow("toolbar") << true;
    }
    void aFailedImportsAlertTakesTheKeyboard() {
        QFETCH(bool, fromToolbar);
        // ScopedServices puts real message-box alerts in place for this test and puts the previous
        // services back when it goes out of scope, so the modality and focus of a real dialog can
        // be checked.
        platform::Services services = platform::currentServices();
        services.alerts = std::make_shared<platform::linux_impl::MessageBoxAlerts>();
        const platform::ScopedServices realAlerts(services);
        const QString file = QDir(fixture_->env.home()).filePath(QStringLiteral("broken.json"));
        // The file holds JSON cut off after a key, which fails to decode.
        QVERIFY(corvane::testing::writeFile(file, "{\"name\": "));
        // The settings window must be active so that the alert it owns can take the keyboard
        // focus.
        fixture_->settingsWindow.activateWindow();
        QTRY_VERIFY(fixture_->settingsWindow.isActiveWindow());

        if (fromToolbar)
            pane_->header->toolbar->importButton->click();
        else
            actionNamed(pane_->table->makeMenu(-1), QStringLiteral("Import Commands…"))->trigger();
        QVERIFY(fixture_->env.filePanels->answerOpen(file));
        QMessageBox* alert = nullptr;
        QTRY_VERIFY((alert = qobject_cast<QMessageBox*>(QApplication::activeWindow())) != nullptr);
        QCOMPARE(alert->text(), QStringLiteral("Failed to Decode"));
        QCOMPARE(alert->windowModality(), Qt::WindowModal);
        QCOMPARE(alert->parentWidget(), &fixture_->settingsWindow);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->window(), alert);

        // QPointer becomes null if closing deletes the box, so the check below covers both a
        // deleted and a hidden alert.
        const QPointer<QMessageBox> shown(alert);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!shown || !shown->isVisible());
        // The list is unchanged at two commands: the failed import added nothing, and Return
        // started no second import.
        QCOMPARE(fixture_->searches().items().size(), 2);
    }

    // The suggested name must be "search-commands-" followed by 8 digits, a dash, 4 digits and
    // ".json". The written file must decode back into both commands.
    void exportingAllCommands() {
        QMenu* menu = pane_->table->makeMenu(-1);
        actionNamed(menu, QStringLiteral("Export All…"))->trigger();
        QCOMPARE(fixture_->env.filePanels->saveRequests.size(), 1);
        const QString suggested =
            fixture_->env.filePanels->saveRequests.at(0).options.suggestedFileName;
        QVERIFY2(QRegularExpression(QStringLiteral("^search-commands-\\d{8}-\\d{4}\\.json$"))
                     .match(suggested)
                     .hasMatch(),
                 qPrintable(suggested));
        const QString file = QDir(fixture_->env.home()).filePath(suggested);
        QVERIFY(fixture_->env.filePanels->answerSave(file));
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const std::optional<QList<SearchCommand>> read =
            decodeItemList<SearchCommand>(in.readAll());
        QVERIFY(read);
        QCOMPARE(read->size(), 2);
    }

    // "My Search/Tool" is proposed as "my-search_tool.json": lowercased, the space turned into a
    // dash and the slash into an underscore.
    void exportingTheSelectedCommandProposesItsName() {
        fixture_->searches().setItems({searchCommand("My Search/Tool")});
        pane_->table->view()->selectRow(0);
        QTest::mouseClick(pane_->header->toolbar->exportButton, Qt::LeftButton);
        QCOMPARE(fixture_->env.filePanels->saveRequests.last().options.suggestedFileName,
                 QStringLiteral("my-search_tool.json"));
    }

    // Update from the toolbar opens the sheet for the selected row. Save empties both slots and
    // renames the command in place without adding one.
    void updatingFromTheToolbarEditsTheStoredVersion() {
        pane_->table->view()->selectRow(0);
        CommandForm* form = pane_->header->toolbar->update();
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("Update Search Command: Web"));
        auto* search = qobject_cast<SearchCommandForm*>(form);
        search->basicInfo()->name->setText(QStringLiteral("Web Search"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(!fixture_->searches().editingItemWithToolbar());
        QVERIFY(!fixture_->searches().editingItemWithContextMenu());
        restartStores();
        QCOMPARE(fixture_->searches().items().at(0).name, QStringLiteral("Web Search"));
        QCOMPARE(fixture_->searches().items().size(), 2);
    }

    // update(id) from the table fills the context-menu slot. Closing the window through its own
    // close has to empty both slots just as Save and Cancel do.
    void closingAFormByOtherMeansEmptiesBothSlots() {
        pane_->table->update(fixture_->searches().items().at(1).id);
        QVERIFY(fixture_->searches().editingItemWithContextMenu());
        auto* form = fixture_->settingsWindow.findChild<CommandForm*>();
        QVERIFY(form);
        form->close(); // the window's own close, neither Save nor Cancel
        QVERIFY(!fixture_->searches().editingItemWithContextMenu());
        QVERIFY(!fixture_->searches().editingItemWithToolbar());
    }

    // The toolbar acts on the selected command as the store holds it now:
    // after the command was renamed and its keyword changed (through the
    // update sheet and in the table), Export writes the new version and the
    // delete confirmation names it, and Delete removes it.
    void theToolbarActsOnTheStoredVersionAfterAnEdit() {
        CommandToolbar<SearchCommand>* toolbar = pane_->header->toolbar;
        pane_->table->view()->selectRow(0);
        auto* form = qobject_cast<SearchCommandForm*>(toolbar->update());
        QVERIFY(form);
        form->basicInfo()->name->setText(QStringLiteral("Local Places"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!form || !form->isVisible());
        QAbstractItemModel* model = pane_->table->view()->model();
        // setData on the keyword column normalises the value as typing does: "loc" becomes "LOC".
        QVERIFY(model->setData(model->index(0, 1), QStringLiteral("loc")));
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("LOC"));

        QTest::mouseClick(toolbar->exportButton, Qt::LeftButton);
        QCOMPARE(fixture_->env.filePanels->saveRequests.size(), 1);
        QCOMPARE(fixture_->env.filePanels->saveRequests.first().options.suggestedFileName,
                 QStringLiteral("local-places.json"));
        const QString file = QDir(fixture_->env.home()).filePath(QStringLiteral("one.json"));
        QVERIFY(fixture_->env.filePanels->answerSave(file));
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // A single exported command is one JSON object, which is why keys are read directly with
        // at().
        const auto json = nlohmann::ordered_json::parse(in.readAll().toStdString());
        QCOMPARE(QString::fromStdString(json.at("keyword")), QStringLiteral("LOC"));
        QCOMPARE(QString::fromStdString(json.at("name")), QStringLiteral("Local Places"));

        QTest::mouseClick(toolbar->deleteButton, Qt::LeftButton);
        auto* box =
            fixture_->settingsWindow.findChild<QMessageBox*>(QStringLiteral("deleteConfirmation"));
        QVERIFY(box);
        QCOMPARE(box->text(),
                 QStringLiteral("Are you sure you want to delete command “Local Places”?"));
        QTest::mouseClick(buttonNamed(box, QStringLiteral("Delete")), Qt::LeftButton);
        restartStores();
        QCOMPARE(namesOf(fixture_->searches().items()), QStringList{"Docs"});
        // Runs the event loop once so that a queued alert would appear before the check that none
        // was shown.
        QCoreApplication::processEvents();
        QVERIFY(fixture_->env.alerts->shown.isEmpty());
    }

    // The command the toolbar would act on has left the store (another
    // device removed it): the toolbar says so, names it, and does nothing.
    // Most often the question to delete it is still up when it goes.
    void theToolbarSaysWhenItsCommandIsGone_data() {
        // Each row names an action and the detail text its alert must show. The first row removes
        // the command while the delete confirmation is already open.
        QTest::addColumn<QString>("act");
        QTest::addColumn<QString>("detail");
        QTest::newRow("delete, gone while asked")
            << "delete after asking"
            << "“Web” is no longer in the list, so nothing was deleted.";
        QTest::newRow("delete") << "delete"
                                << "“Web” is no longer in the list, so nothing was deleted.";
        QTest::newRow("export") << "export"
                                << "“Web” is no longer in the list, so it was not exported.";
        QTest::newRow("update") << "update"
                                << "“Web” is no longer in the list, so it cannot be edited.";
    }
    void theToolbarSaysWhenItsCommandIsGone() {
        QFETCH(QString, act);
        QFETCH(QString, detail);
        CommandToolbar<SearchCommand>* toolbar = pane_->header->toolbar;
        pane_->table->view()->selectRow(0);
        // Copied before the removal, because the pane's selection is gone once the row leaves the
        // table.
        const SearchCommand web = *pane_->selected->get();
        EditorServicesFixture::OtherDevice laptop = fixture_->otherDevice();
        const auto removeOnTheLaptop = [&] {
            laptop.searches->removeItem(web.identifier);
            QTRY_COMPARE_WITH_TIMEOUT(fixture_->searches().items().size(), 1, 20000);
        };

        // Here the confirmation is open before the removal arrives, and Delete is pressed
        // afterwards.
        if (act == "delete after asking") {
            QTest::mouseClick(toolbar->deleteButton, Qt::LeftButton);
            auto* box = fixture_->settingsWindow.findChild<QMessageBox*>(
                QStringLiteral("deleteConfirmation"));
            QVERIFY(box);
            removeOnTheLaptop();
            QTest::mouseClick(buttonNamed(box, QStringLiteral("Delete")), Qt::LeftButton);
        } else {
            removeOnTheLaptop();
            // The selection the pane still holds (the row left the table).
            pane_->selected->set(web);
            if (act == "delete")
                QVERIFY(!toolbar->confirmDelete());
            else if (act == "export")
                toolbar->exportSelected();
            else
                QVERIFY(!toolbar->update());
        }

        // In every case there is exactly one "Command Not Found" alert, owned by the settings
        // window. No save panel, form or toolbar slot is left behind, and after a restart only
        // Docs remains.
        QTRY_COMPARE(fixture_->env.alerts->titles(), QStringList{"Command Not Found"});
        QCOMPARE(fixture_->env.alerts->shown.first().alert.detail, detail);
        QCOMPARE(fixture_->env.alerts->shown.first().window, &fixture_->settingsWindow);
        QVERIFY(fixture_->env.filePanels->saveRequests.isEmpty());
        QVERIFY(!fixture_->settingsWindow.findChild<CommandForm*>());
        QVERIFY(!fixture_->searches().editingItemWithToolbar());
        restartStores();
        QCOMPARE(namesOf(fixture_->searches().items()), QStringList{"Docs"});
    }

    // However many commands fill the table, its own menu (Import Commands…,
    // Export All…) is reachable: on the column header, and on the empty band
    // kept below the last row once the table is scrolled to its end. A right
    // click on a row still gives the row menu.
    void theTableMenuIsReachableWithAFullTable() {
        // 2000 commands are more than the 440-pixel pane can show, so rows fill the whole
        // viewport.
        QList<SearchCommand> many;
        for (int i = 0; i < 2000; ++i)
            many.append(searchCommand(QStringLiteral("Imported %1").arg(i)));
        fixture_->searches().setItems(many);
        CommandTableView* view = pane_->table->view();
        QWidget* rows = view->viewport();
        QCoreApplication::processEvents();
        const QStringList tableMenu{"Import Commands…", "-", "Export All…"};
        const QStringList rowMenu{"Update", "Export", "-", "Delete"};

        // Before scrolling, a point 2 pixels above the bottom of the viewport still hits a row, so
        // there is no empty space there yet.
        QVERIFY(view->indexAt(QPoint(5, rows->height() - 2)).isValid()); // no room below
        // The column header always gives the table menu; its Export All… asks for exactly one save
        // panel.
        QMenu* menu = contextMenuAt(view->horizontalHeader()->viewport(), QPoint(20, 5));
        QVERIFY(menu);
        QCOMPARE(entriesOf(menu), tableMenu);
        actionNamed(menu, QStringLiteral("Export All…"))->trigger();
        menu->close();
        QCOMPARE(fixture_->env.filePanels->saveRequests.size(), 1);

        // A right click on that bottom row gives the row menu, not the table menu.
        menu = contextMenuAt(rows, QPoint(20, rows->height() - 2));
        QVERIFY(menu);
        QCOMPARE(entriesOf(menu), rowMenu);
        menu->close();

        // After scrolling to the end, the one-pixel resize makes the view lay itself out again.
        // The space below the last row is then at least emptyBandHeight minus one pixel, and a
        // click 5 pixels above the bottom lands in it.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        pane_->resize(pane_->width(), pane_->height() + 1); // the view lays itself out again
        QCoreApplication::processEvents();
        const QModelIndex last = view->model()->index(1999, 0);
        const int belowRows = view->visualRect(last).bottom() + 1;
        QVERIFY(rows->height() - belowRows >= view->emptyBandHeight() - 1);
        menu = contextMenuAt(rows, QPoint(20, rows->height() - 5));
        QVERIFY(menu);
        QCOMPARE(entriesOf(menu), tableMenu);
        actionNamed(menu, QStringLiteral("Import Commands…"))->trigger();
        menu->close();
        // Import Commands… from the band opens exactly one open panel.
        QCOMPARE(fixture_->env.filePanels->openRequests.size(), 1);

        // A short list keeps its empty space as it was: nothing to scroll.
        fixture_->searches().setItems({searchCommand("One")});
        QCoreApplication::processEvents();
        // With a single row there is nothing to scroll, so no band is added for a short list.
        QCOMPARE(view->verticalScrollBar()->maximum(), 0);
    }

    // Web is selected, and the store then keeps only Docs. Update finds no stored command, so it
    // returns no form and leaves the toolbar slot empty.
    void updatingAVanishedCommandOpensNothing() {
        pane_->table->view()->selectRow(0);
        fixture_->searches().setItems({fixture_->searches().items().at(1)});
        QVERIFY(!pane_->header->toolbar->update());
        QVERIFY(!fixture_->searches().editingItemWithToolbar());
    }

    // The button at index 3 is url_host. Clicking it replaces the pasteboard's "before" with
    // "{url_host}" and leaves the template field empty.
    void placeholderButtonsCopyTheirPlaceholder() {
        auto* form = qobject_cast<SearchCommandForm*>(pane_->header->toolbar->showNewForm());
        fixture_->env.pasteboard->setString(QStringLiteral("before"));
        QToolButton* urlHost = form->templateSection()->placeholderButtons.at(3);
        QCOMPARE(urlHost->text(), QStringLiteral("url_host"));
        QTest::mouseClick(urlHost, Qt::LeftButton);
        QCOMPARE(fixture_->env.pasteboard->string(), QStringLiteral("{url_host}"));
        QCOMPARE(form->templateSection()->templateText->text(), QString());
        form->reject();
    }

    // The placeholder starts as the Google Search example. Choosing Copy swaps in the Copy As
    // Markdown example and turns the fallback toggle off for input while leaving it checked. The
    // forms test shows that such a checked toggle is not stored for Copy.
    void theTemplatePromptAndFallbackFollowTheActionType() {
        auto* form = qobject_cast<SearchCommandForm*>(pane_->header->toolbar->showNewForm());
        SearchTemplateSection* section = form->templateSection();
        QVERIFY(
            section->templateText->placeholderText().startsWith(QStringLiteral("Google Search: ")));
        form->fallbackToggle()->setChecked(true);
        section->copy->click();
        QCOMPARE(section->templateText->placeholderText(),
                 QStringLiteral("Copy As Markdown: [{title}]({url})"));
        QVERIFY(!form->fallbackToggle()->isEnabled());
        QVERIFY(form->fallbackToggle()->isChecked());
        form->reject();
    }

    // Purple is chosen in the colour menu before the symbol sheet opens. The sheet reports red
    // along with the symbol, yet the saved command has the menu's Purple and the symbol star.fill.
    void thePickedSymbolIsSavedWithTheMenusColour() {
        auto* form = qobject_cast<SearchCommandForm*>(pane_->header->toolbar->showNewForm());
        BasicInfoSection* basic = form->basicInfo();
        // The combo box index is the enum value cast to int, so the menu's order follows the order
        // of CommandIconColor.
        basic->iconColor->setCurrentIndex(static_cast<int>(CommandIconColor::Purple));
        QTest::mouseClick(basic->iconButton, Qt::LeftButton);
        glyphwell::GlyphwellSheet* sheet = basic->glyphwellSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        sheet->adaptor()->delegate->didSelect(QStringLiteral("star.fill"), QColor(Qt::red));
        QTRY_VERIFY(!sheet || !sheet->isVisible());
        QCOMPARE(basic->commandIcon(), QStringLiteral("star.fill"));

        QTest::keyClicks(basic->name, QStringLiteral("Starred"));
        QTest::keyClicks(form->templateSection()->templateText,
                         QStringLiteral("https://s/{input}"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        restartStores();
        const SearchCommand saved = fixture_->searches().items().last();
        QCOMPARE(saved.icon, QStringLiteral("star.fill"));
        QCOMPARE(saved.iconColor, CommandIconColor::Purple);
    }

    // Rows change under the selection (another device, an import): the
    // highlighted row follows its command's identifier; once that command is
    // gone the pane's selection is empty, so the toolbar cannot act on it.
    void theSelectionFollowsItsCommandAcrossRowChanges() {
        // Docs is selected at row 1. The laptop then puts FromLaptop in front, so Docs moves to
        // row 2 and stays selected by its identifier.
        QTableView* view = pane_->table->view();
        CommandToolbar<SearchCommand>* toolbar = pane_->header->toolbar;
        view->selectRow(1);
        const SearchCommand docs = fixture_->searches().items().at(1);
        auto selectedRows = [view] {
            QList<int> rows;
            for (const QModelIndex& index : view->selectionModel()->selectedRows())
                rows << index.row();
            return rows;
        };

        EditorServicesFixture::OtherDevice laptop = fixture_->otherDevice();
        QList<SearchCommand> items = laptop.searches->items();
        items.prepend(searchCommand("FromLaptop"));
        laptop.searches->setItems(items);
        laptop.searches->saveItems();
        QTRY_COMPARE_WITH_TIMEOUT(fixture_->searches().items().size(), 3, 20000);
        QCOMPARE(selectedRows(), QList<int>{2});
        QCOMPARE(pane_->selected->get()->identifier, docs.identifier);

        // An import appends at the end, so Docs stays at row 2.
        QVERIFY(fixture_->searches().importItem(QStringLiteral(
            "{\"name\":\"Imported\",\"icon\":\"globe\",\"template\":\"https://i/\"}")));
        QCOMPARE(selectedRows(), QList<int>{2});
        QCOMPARE(pane_->selected->get()->identifier, docs.identifier);

        // Removing Docs brings the count back to 3 (FromLaptop, Web, Imported). The highlight and
        // the pane's selection both empty, and Delete and Update turn off.
        laptop.searches->removeItem(docs.identifier);
        QTRY_COMPARE_WITH_TIMEOUT(fixture_->searches().items().size(), 3, 20000);
        QVERIFY(selectedRows().isEmpty());
        QVERIFY(!pane_->selected->get());
        QVERIFY(!toolbar->deleteButton->isEnabled());
        QVERIFY(!toolbar->updateButton->isEnabled());
    }

    // Clearing the highlight empties the pane's selection and with it the toolbar's editing slot.
    void anEmptySelectionEmptiesTheToolbarsSlot() {
        QTableView* view = pane_->table->view();
        view->selectRow(0);
        fixture_->searches().setEditingItemWithToolbar(fixture_->searches().items().at(0));
        view->clearSelection();
        QVERIFY(!pane_->selected->get());
        QVERIFY(!fixture_->searches().editingItemWithToolbar());
    }

    // The first click opens the popover and the second closes it again.
    void helpButtonsToggleTheirPopover() {
        auto* form = qobject_cast<SearchCommandForm*>(pane_->header->toolbar->showNewForm());
        HelpButton* help = form->keywordSection().help;
        QTest::mouseClick(help, Qt::LeftButton);
        QVERIFY(help->isPopoverShown());
        help->click();
        QVERIFY(!help->isPopoverShown());
        form->reject();
    }

    // The search form's guide and fallback help, opened from their buttons:
    // every line in order, placeholders as code, and the help text wrapping
    // inside its fixed width rather than widening the popover.
    void theGuideAndTheFallbackHelpSayTheirLines() {
        auto* form = qobject_cast<SearchCommandForm*>(pane_->header->toolbar->showNewForm());
        QVERIFY(form);
        // The labels of the popover `help` opens, as plain text, top to bottom.
        const auto open = [](HelpButton* help) -> QList<QLabel*> {
            QTest::mouseClick(help, Qt::LeftButton);
            if (!help->isPopoverShown())
                return {};
            auto* popover = help->findChild<QWidget*>(QStringLiteral("popover"));
            QList<QLabel*> labels = popover->findChildren<QLabel*>();
            std::sort(labels.begin(), labels.end(), [popover](QLabel* a, QLabel* b) {
                return a->mapTo(popover, QPoint()).y() < b->mapTo(popover, QPoint()).y();
            });
            return labels;
        };
        // Reads each label as rich text and keeps only its plain text, so markup does not affect
        // the comparison.
        const auto plain = [](const QList<QLabel*>& labels) {
            QStringList lines;
            for (QLabel* label : labels) {
                QTextDocument text;
                text.setHtml(label->text());
                lines << text.toPlainText();
            }
            return lines;
        };

        HelpButton* guideButton = form->templateSection()->help;
        const QList<QLabel*> guide = open(guideButton);
        const QString page = QStringLiteral("Corvane - A command palette for your browsers");
        const QString url = QStringLiteral("https://corvane.app/corvane?limit=1");
        // Eleven lines: a title, an example page with its URL, that URL's five placeholders,
        // "Example", and three templates.
        QCOMPARE(
            plain(guide),
            (QStringList{"Search Command Guide", page + ": " + url, "title: " + page, "url: " + url,
                         "url_host: corvane.app", "url_path: corvane", "url_query_string: limit=1",
                         "Example", "Copy As Markdown: [{title}]({url})",
                         "Google Search: https://www.google.com/search?q={input}",
                         "Google Site Search: "
                         "https://www.google.com/search?q=site:{url_host}+{input}"}));
        // The page line starts in bold, the five placeholder lines start as code, and the Markdown
        // example's template is set as code.
        QVERIFY(guide.at(1)->text().startsWith(QStringLiteral("<b>")));
        for (int line = 2; line <= 6; ++line)
            QVERIFY2(guide.at(line)->text().startsWith(QStringLiteral("<code>")),
                     qPrintable(guide.at(line)->text()));
        QVERIFY(guide.at(8)->text().contains(QStringLiteral("<code>[{title}]({url})</code>")));
        // The guide's popover is 480 pixels wide and the fallback popover 360. The fallback text
        // wraps, so its label is at least two line spacings tall.
        QCOMPARE(guide.first()->parentWidget()->width(), 480);
        guideButton->click();
        QVERIFY(!guideButton->isPopoverShown());

        HelpButton* fallbackButton = form->fallbackHelp();
        const QList<QLabel*> fallback = open(fallbackButton);
        QCOMPARE(plain(fallback),
                 QStringList{"When no result is found in Corvane, you can continue to search "
                             "the web with fallback search engine."});
        QLabel* text = fallback.first();
        QCOMPARE(text->parentWidget()->width(), 360);
        QVERIFY(text->wordWrap());
        QVERIFY2(text->height() >= 2 * text->fontMetrics().lineSpacing(),
                 qPrintable(QString::number(text->height()))); // wrapped onto more lines
        fallbackButton->click();
        form->reject();
    }

    void scriptPaneShowsCompileErrorsAndKeepsTheSheet() {
        EditorServices& services = fixture_->services();
        // Builds the script pane on the same services and window as the search pane.
        ScriptCommandsPane* pane = makeScriptCommandsPane(services, &fixture_->settingsWindow);
        auto* form = qobject_cast<ScriptCommandForm*>(pane->header->toolbar->showNewForm());
        QVERIFY(form);
        QTest::keyClicks(form->basicInfo()->name, QStringLiteral("Broken"));
        form->scriptEditor()->setPlainText(
            QStringLiteral("on CorvaneScript(input, link, title)\n"));
        // The compile fails, so the sheet stays open, shows the error and stores nothing.
        // Appending the closing line clears the error as soon as the text changes.
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(form->isVisible());
        QVERIFY(!form->scriptError()->text().isEmpty());
        QVERIFY(fixture_->scripts().items().isEmpty());
        form->scriptEditor()->appendPlainText(QStringLiteral("end CorvaneScript"));
        QCOMPARE(form->scriptError()->text(), QString());

        // The availability buttons use the enum values as their ids. Choosing App shows the
        // select-app button and the generic description, and the command is saved with App
        // availability.
        form->availability()->button(static_cast<int>(ScriptAvailability::App))->click();
        QVERIFY(form->selectAppButton()->isVisibleTo(form));
        QCOMPARE(form->availabilityDescription()->text(),
                 QStringLiteral("Only available when the frontmost app is the selected one."));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!form->isVisible());
        restartStores();
        QCOMPARE(fixture_->scripts().items().size(), 1);
        QCOMPARE(fixture_->scripts().items().at(0).availablity, ScriptAvailability::App);
    }

    // A change made in the pane that the disk does not take: the pane says it
    // is not saved yet and why, the change stays, and the next change that is
    // written carries it and clears the line.
    void aChangeThatIsNotWrittenIsShownInThePane_data() {
        // Each row is one kind of change and the names the list must hold afterwards, both before
        // and after the restart.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("new command") << "new" << QStringList{"Web", "Docs", "Maps"};
        QTest::newRow("update") << "update" << QStringList{"Web Search", "Docs"};
        QTest::newRow("keyword") << "keyword" << QStringList{"Web", "Docs"};
        QTest::newRow("delete") << "delete" << QStringList{"Docs"};
        QTest::newRow("import") << "import" << QStringList{"Web", "Docs", "Imported"};
    }
    void aChangeThatIsNotWrittenIsShownInThePane() {
        QFETCH(QString, change);
        QFETCH(QStringList, names);
        const QString importFile =
            QDir(fixture_->env.home()).filePath(QStringLiteral("import.json"));
        QVERIFY(corvane::testing::writeFile(
            importFile,
            "[{\"name\":\"Imported\",\"template\":\"https://i.example/\",\"icon\":\"globe\"}]"));
        UnsavedChangeLine* line = pane_->unsavedChange;
        QVERIFY(!line->isVisible());
        CommandToolbar<SearchCommand>* toolbar = pane_->header->toolbar;
        pane_->table->view()->selectRow(0);

        {
            // While this limit object is alive, writes that exceed it fail with "File too large".
            // It ends at the closing brace, before the next change is written.
            const FileSizeLimit fullDisk(64);
            if (change == "new" || change == "update") {
                auto* form = qobject_cast<SearchCommandForm*>(
                    change == "new" ? toolbar->showNewForm() : toolbar->update());
                QVERIFY(form);
                form->basicInfo()->name->setText(change == "new" ? QStringLiteral("Maps")
                                                                 : QStringLiteral("Web Search"));
                form->templateSection()->templateText->setText(QStringLiteral("https://m/{input}"));
                QTest::mouseClick(form->saveButton(), Qt::LeftButton);
                QTRY_VERIFY(!form->isVisible());
            } else if (change == "keyword") {
                QAbstractItemModel* model = pane_->table->view()->model();
                QVERIFY(model->setData(model->index(0, 1), QStringLiteral("kw")));
            } else if (change == "delete") {
                QTest::mouseClick(toolbar->deleteButton, Qt::LeftButton);
                auto* box = fixture_->settingsWindow.findChild<QMessageBox*>(
                    QStringLiteral("deleteConfirmation"));
                QVERIFY(box);
                QTest::mouseClick(buttonNamed(box, QStringLiteral("Delete")), Qt::LeftButton);
            } else {
                actionNamed(pane_->table->makeMenu(-1), QStringLiteral("Import Commands…"))
                    ->trigger();
                QVERIFY(fixture_->env.filePanels->answerOpen(importFile));
                // Read on the store's worker, then appended and written.
                QTRY_COMPARE(fixture_->searches().items().size(), 3);
            }
            // The write runs on the store's worker; its failure comes back.
            fixture_->fileStore->waitForWorker();
            // The pane shows the line starting "Not saved yet: File too large.", the change stays
            // in memory, and no alert is raised.
            QVERIFY(line->isVisible());
            QVERIFY2(line->text().startsWith(QStringLiteral("Not saved yet: File too large.")),
                     qPrintable(line->text()));
        }
        QCOMPARE(namesOf(fixture_->searches().items()), names);
        QCoreApplication::processEvents();
        QVERIFY(fixture_->env.alerts->shown.isEmpty());

        // The first change written after the limit is lifted carries the earlier one with it, so
        // the line disappears and the restart shows the same names. For the keyword row the first
        // command keeps "KW".
        const SearchCommand last = fixture_->searches().items().last();
        writeKeyword<SearchCommand>(fixture_->searches(), last, QStringLiteral("next"));
        fixture_->settle();
        QVERIFY(!line->isVisible());
        restartStores();
        QCOMPARE(namesOf(fixture_->searches().items()), names);
        if (change == "keyword")
            QCOMPARE(fixture_->searches().items().first().keyword, QStringLiteral("KW"));
    }

    // 10000 commands are saved. One more is refused: the line says "Not saved" with the cap and
    // the count stays at 10000, whereas a failed write keeps the change.
    void aCommandAFullListCannotTakeIsShownInThePane() {
        fixture_->searches().setItems(QList<SearchCommand>(10000, searchCommand("Many")));
        QVERIFY(fixture_->searches().saveItems());
        auto* form = qobject_cast<SearchCommandForm*>(pane_->header->toolbar->showNewForm());
        form->basicInfo()->name->setText(QStringLiteral("One more"));
        form->templateSection()->templateText->setText(QStringLiteral("https://m/{input}"));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);

        QCOMPARE(pane_->unsavedChange->text(),
                 QStringLiteral("Not saved: A command list holds at most 10,000 commands."));
        QVERIFY(pane_->unsavedChange->isVisible());
        QCOMPARE(fixture_->searches().items().size(), 10000);
    }

private:
    /// A restart of the stores, after the panes that work on them have gone.
    void restartStores() {
        // Deletes every pane and form directly under the settings window, so no widget keeps
        // working on the stores being replaced.
        qDeleteAll(fixture_->settingsWindow.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        pane_ = nullptr;
        // Restarts every store from disk, which is how tests check that a change was written.
        fixture_->restartAll();
    }

    // The 600 by 440 size is what the full-table test's layout relies on. Waiting for the window
    // to be exposed makes geometry and focus checks meaningful.
    void showSearchPane() {
        pane_ = makeSearchCommandsPane(fixture_->services(), &fixture_->settingsWindow);
        fixture_->settingsWindow.show();
        pane_->resize(600, 440);
        pane_->show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture_->settingsWindow));
    }

    std::optional<EditorServicesFixture> fixture_;
    // Owned by the settings window; null once restartStores has deleted it.
    SearchCommandsPane* pane_ = nullptr;
};

// A full QApplication main, because these tests create and click widgets.
QTEST_MAIN(CommandPanesTest)
#include "tst_command_panes.moc"
