/*
 * Checks the search and script command form models against real stores: how keywords are
 * normalised, the defaults, when Save is off, the records the forms build, and what save and
 * cancel do to the stores' two editing slots. Each test gets a fresh fixture, a fresh SelectApp
 * and an ApplicationChooser over them. Every form receives a close callback that only counts its
 * calls, so a test can check that a form asked to close exactly once. Persistence is checked by
 * restarting the fixture and reading the stores back.
 */
#include "editors/ApplicationChooser.h"
#include "editors/CommandEditing.h"
#include "editors/ScriptCommandFormModel.h"
#include "editors/SearchCommandFormModel.h"
#include "fixtures/EditorFixture.h"
#include "fixtures/EditorServicesFixture.h"
#include "model/SelectApp.h"
#include "platform/linux/LinuxAppleScriptHost.h"

#include <QTest>

using namespace corvane;
using corvane::testing::EditorFixture;
using corvane::testing::scriptCommand;
using corvane::testing::searchCommand;

namespace {

/// A compiler that rejects every script and says nothing about why.
class SilentRejectingCompiler final : public platform::AppleScriptHost {
public:
    // Returning any message, even an empty one, makes the form refuse to save;
    // aRejectionWithoutAMessageShowsAGenericOne depends on the message being empty, so the form
    // has to fall back to its generic text.
    std::optional<QString> compile(const QString&) override { return QString(); }
    platform::AppleScriptOutcome run(const QString&) override { return {}; }
    void callHandler(const QString&, const QString&, const QStringList&) override {}
};

} // namespace

class CommandFormsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test, so stores, the chosen application and the close count never carry
    // over from one test to the next. The chooser is built over *chosen_ and directory_, so both
    // must exist before it.
    void init() {
        fixture_.emplace();
        chosen_ = std::make_unique<SelectApp>();
        chooser_ = std::make_unique<ApplicationChooser>(*chosen_, directory_);
        closes_ = 0;
    }
    // Teardown runs in the reverse order of init: the chooser holds a reference to *chosen_, so it
    // goes first, and the fixture that owns the stores goes last.
    void cleanup() {
        chooser_.reset();
        chosen_.reset();
        fixture_.reset();
    }

    // Each row pairs typed text with the stored keyword. Whitespace of every kind is removed,
    // including a tab, a line break and a no-break space, and letters are uppercased. "straße" (6
    // letters) becomes "STRASSE" (7) through full Unicode case mapping. "i" becomes a plain "I"
    // and never a dotted capital, because the mapping ignores locale.
    void keywordNormalisation_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("spaces and a line break") << " g o\n"
                                                 << "GO";
        QTest::newRow("tab and no-break space") << "a\tb\u00A0c"
                                                << "ABC";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("German sharp s") << "straße"
                                        << "STRASSE";
        QTest::newRow("Turkish dotless i stays locale-free") << "i"
                                                             << "I";
    }
    // Calls the free normalisedKeyword function directly, with no form or store involved.
    void keywordNormalisation() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(normalizedKeyword(typed), stored);
    }

    // With neither editing slot set, the form creates a new command; Save starts off because the
    // name is still empty.
    void searchFormDefaults() {
        SearchCommandFormModel form(searches(), closer());
        QVERIFY(!form.isUpdate());
        QCOMPARE(form.commandIcon, QStringLiteral("command.circle.fill"));
        QCOMPARE(form.commandIconColor, CommandIconColor::AccentColor);
        QVERIFY(form.acceptInput);
        QCOMPARE(form.templateActionType, TemplateActionType::OpenLink);
        QVERIFY(!form.isFallbackSearchEngine);
        QVERIFY(form.isSaveDisabled());
    }

    // Apart from the first row, each row leaves exactly one required field empty or made of
    // whitespace, so every field is shown to block Save by itself.
    void searchFormSaveIsDisabledUntilItCanBuild_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<bool>("disabled");
        QTest::newRow("all filled") << "Web"
                                    << "globe"
                                    << "https://x/?q={input}" << false;
        QTest::newRow("empty name") << ""
                                    << "globe"
                                    << "https://x" << true;
        QTest::newRow("name of spaces") << "   "
                                        << "globe"
                                        << "https://x" << true;
        QTest::newRow("template of white space") << "Web"
                                                 << "globe"
                                                 << " \n\t" << true;
        QTest::newRow("empty icon") << "Web"
                                    << ""
                                    << "https://x" << true;
    }
    // Setting the fields directly on a fresh form isolates the rule from the defaults checked in
    // searchFormDefaults.
    void searchFormSaveIsDisabledUntilItCanBuild() {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QFETCH(QString, templateText);
        QFETCH(bool, disabled);
        SearchCommandFormModel form(searches(), closer());
        form.commandName = name;
        form.commandIcon = icon;
        form.templateText = templateText;
        QCOMPARE(form.isSaveDisabled(), disabled);
        // Whenever Save is on, the form can build what it saves.
        QCOMPARE(form.makeCommand().has_value(), !disabled);
    }

    // The name and template are only trimmed at their ends, so the inner space in "Web Search"
    // stays, while the keyword loses every whitespace character: " w s\n" is stored as "WS".
    void searchFormBuildsANormalisedRecord() {
        SearchCommandFormModel form(searches(), closer());
        form.commandName = QStringLiteral("  Web Search  ");
        form.templateText = QStringLiteral(" \nhttps://x/?q={input} \n");
        form.keyword = QStringLiteral(" w s\n");
        const std::optional<SearchCommand> record = form.makeCommand();
        QVERIFY(record);
        QCOMPARE(record->name, QStringLiteral("Web Search"));
        QCOMPARE(record->templateText, QStringLiteral("https://x/?q={input}"));
        QCOMPARE(record->keyword, QStringLiteral("WS"));
        // The identifier is the text form of id without braces, uppercased.
        QCOMPARE(record->identifier, record->id.toString(QUuid::WithoutBraces).toUpper());
    }

    // The fallback flag is stored only when all three hold: the toggle is on, the action is
    // OpenLink and the command takes input. Each row after the first breaks exactly one of these.
    void fallbackOnlyForLinksThatTakeInput_data() {
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<TemplateActionType>("action");
        QTest::addColumn<bool>("acceptInput");
        QTest::addColumn<bool>("stored");
        QTest::newRow("link with input") << true << TemplateActionType::OpenLink << true << true;
        QTest::newRow("copy") << true << TemplateActionType::Copy << true << false;
        QTest::newRow("no input") << true << TemplateActionType::OpenLink << false << false;
        QTest::newRow("toggle off") << false << TemplateActionType::OpenLink << true << false;
    }
    void fallbackOnlyForLinksThatTakeInput() {
        QFETCH(bool, toggle);
        QFETCH(TemplateActionType, action);
        QFETCH(bool, acceptInput);
        QFETCH(bool, stored);
        SearchCommandFormModel form(searches(), closer());
        form.commandName = QStringLiteral("Web");
        form.templateText = QStringLiteral("https://x/?q={input}");
        form.isFallbackSearchEngine = toggle;
        form.templateActionType = action;
        form.acceptInput = acceptInput;
        // Dereferencing without a check is fine here because the name and template are filled, so
        // the build succeeds.
        QCOMPARE(form.makeCommand()->isFallbackSearchEngine, stored);
    }

    // A new command goes to the end of the list. The restart re-reads the stores from disk, which
    // proves that save also wrote the list.
    void newSearchCommandIsAppendedAndSurvivesARestart() {
        searches().setItems({searchCommand("First"), searchCommand("Second")});
        SearchCommandFormModel form(searches(), closer());
        form.commandName = QStringLiteral("Third");
        form.templateText = QStringLiteral("https://x/?q={input}");
        form.save();
        QCOMPARE(closes_, 1);

        fixture_->restart();
        const QList<SearchCommand> items = searches().items();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.last().name, QStringLiteral("Third"));
    }

    // Both slots are set on purpose. After saving, the renamed command keeps its place at index 0
    // and its id and identifier, the other command is unchanged, and both slots are empty again.
    void updateKeepsIdentityAndPositionAndEditsTheRowMenusCommand() {
        const SearchCommand first = searchCommand("First");
        const SearchCommand second = searchCommand("Second");
        searches().setItems({first, second});
        searches().setEditingItemWithToolbar(second);
        searches().setEditingItemWithContextMenu(first); // the row menu's slot wins

        SearchCommandFormModel form(searches(), closer());
        QVERIFY(form.isUpdate());
        QCOMPARE(form.commandName, QStringLiteral("First"));
        form.commandName = QStringLiteral("Renamed");
        form.save();

        QVERIFY(!searches().editingItemWithContextMenu());
        QVERIFY(!searches().editingItemWithToolbar());
        fixture_->restart();
        const QList<SearchCommand> items = searches().items();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).name, QStringLiteral("Renamed"));
        QCOMPARE(items.at(0).id, first.id);
        QCOMPARE(items.at(0).identifier, first.identifier);
        QCOMPARE(items.at(1), second);
    }

    // A save that cannot build still closes the form and clears the slot, but leaves the stored
    // list exactly as it was.
    void unbuildableSaveClosesWithoutStoring() {
        const SearchCommand only = searchCommand("Only");
        searches().setItems({only});
        searches().setEditingItemWithToolbar(only);
        SearchCommandFormModel form(searches(), closer());
        form.commandName = QStringLiteral("   ");
        form.save();
        QCOMPARE(closes_, 1);
        QCOMPARE(searches().items(), QList<SearchCommand>{only});
        QVERIFY(!searches().editingItemWithToolbar());
    }

    // Cancel discards the typed name, closes once and clears both slots, even though both named
    // the same command.
    void cancelStoresNothingAndEmptiesBothSlots() {
        const SearchCommand only = searchCommand("Only");
        searches().setItems({only});
        searches().setEditingItemWithContextMenu(only);
        searches().setEditingItemWithToolbar(only);
        SearchCommandFormModel form(searches(), closer());
        form.commandName = QStringLiteral("Changed");
        form.cancel();
        QCOMPARE(closes_, 1);
        QCOMPARE(searches().items(), QList<SearchCommand>{only});
        QVERIFY(!searches().editingItemWithContextMenu());
        QVERIFY(!searches().editingItemWithToolbar());
    }

    // Another device removed the command while its sheet was open: the edit
    // is what the user saved last, so it comes back under its identity.
    void updatingAVanishedCommandKeepsTheEdit() {
        // The list is saved and settled first so that the other device's copy starts from both
        // commands.
        const SearchCommand kept = searchCommand("Kept");
        const SearchCommand gone = searchCommand("Gone");
        searches().setItems({kept, gone});
        searches().saveItems();
        fixture_->settle(); // on disk before the other copy reads it
        searches().setEditingItemWithToolbar(gone);
        SearchCommandFormModel form(searches(), closer());
        form.commandName = QStringLiteral("Edited");

        // The laptop removes the command the form is editing; the wait of up to 20 seconds covers
        // the time this store needs to take in that removal.
        EditorFixture::OtherDevice laptop = fixture_->otherDevice();
        QVERIFY(laptop.searches->removeItem(gone.identifier));
        QTRY_COMPARE_WITH_TIMEOUT(searches().items(), QList<SearchCommand>{kept}, 20000);
        // The save happens after the removal has reached this store.
        form.save();
        QCOMPARE(closes_, 1);

        fixture_->restart();
        const QList<SearchCommand> items = searches().items();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0), kept);
        // The edit comes back at the end of the list under the removed command's identifier, after
        // the surviving command.
        QCOMPARE(items.at(1).name, QStringLiteral("Edited"));
        QCOMPARE(items.at(1).identifier, gone.identifier);
    }

    // A new script form starts with an empty handler skeleton, is available for every app, and has
    // Save off because it has no name yet.
    void scriptFormDefaults() {
        ScriptCommandFormModel form(scripts(), *chooser_, compiler_, closer());
        QCOMPARE(form.commandIcon, QStringLiteral("applescript.fill"));
        QVERIFY(!form.acceptInput);
        QCOMPARE(form.script(),
                 QStringLiteral("on CorvaneScript(input, link, title)\n\nend CorvaneScript"));
        QCOMPARE(form.availability(), ScriptAvailability::All);
        QCOMPARE(form.availabilityDescription(),
                 QStringLiteral("The script is available for all apps."));
        QVERIFY(form.isSaveDisabled());
    }

    void scriptFormSaveRule_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("disabled");
        QTest::newRow("named") << "Run"
                               << "applescript.fill" << false;
        QTest::newRow("spaces and line breaks") << " \n "
                                                << "applescript.fill" << true;
        QTest::newRow("no icon") << "Run"
                                 << "" << true;
    }
    // Only the name and icon are varied: a name made only of spaces and line breaks counts as
    // empty.
    void scriptFormSaveRule() {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QFETCH(bool, disabled);
        ScriptCommandFormModel form(scripts(), *chooser_, compiler_, closer());
        form.commandName = name;
        form.commandIcon = icon;
        QCOMPARE(form.isSaveDisabled(), disabled);
    }

    // Uses the Linux script host, which rejects a handler that lacks its closing line. A failed
    // compile keeps the form open, records an error message and stores nothing.
    void aScriptThatDoesNotCompileIsNotSaved() {
        ScriptCommandFormModel form(scripts(), *chooser_, compiler_, closer());
        form.commandName = QStringLiteral("Broken");
        form.setScript(QStringLiteral("on CorvaneScript(input, link, title)\n"));
        QVERIFY(!form.save());
        QVERIFY(!form.scriptError().isEmpty());
        QCOMPARE(closes_, 0);
        QVERIFY(scripts().items().isEmpty());

        // Setting a complete script clears the error right away, before any save; the next save
        // compiles it, closes the form once and stores the command.
        form.setScript(form.script() + QStringLiteral("end CorvaneScript"));
        QVERIFY(form.scriptError().isEmpty());
        QVERIFY(form.save());
        QCOMPARE(closes_, 1);
        QCOMPARE(scripts().items().size(), 1);
    }

    // Swaps in the silent compiler so that the only failure is a rejection that carries no text.
    void aRejectionWithoutAMessageShowsAGenericOne() {
        SilentRejectingCompiler silent;
        ScriptCommandFormModel form(scripts(), *chooser_, silent, closer());
        form.commandName = QStringLiteral("Run");
        QVERIFY(!form.save());
        QCOMPARE(form.scriptError(), ScriptCommandFormModel::genericCompileError());
        QVERIFY(scripts().items().isEmpty());
    }

    // The form picks up the command from the context-menu slot, and its description names the app
    // that belongs to the stored bundle identifier.
    void scriptRecordAndTheChosenApplication() {
        const AppleScriptCommand stored =
            scriptCommand("Edit", QStringLiteral("org.example.Editor"));
        scripts().setItems({stored});
        scripts().setEditingItemWithContextMenu(stored);
        ScriptCommandFormModel form(scripts(), *chooser_, compiler_, closer());
        QCOMPARE(form.availabilityDescription(),
                 QStringLiteral("Only available when the frontmost app is “Editor”."));
        form.commandName = QStringLiteral("  Edit it ");
        form.keyword = QStringLiteral(" a b\n");
        form.setAvailability(ScriptAvailability::All); // the identifier is kept all the same
        QVERIFY(form.save());

        // After the restart, the name is trimmed, the keyword is normalised to "AB", the id is
        // unchanged and the app identifier is still there, even though availability is now All.
        // The field name availablity is used exactly as the model spells it.
        fixture_->restart();
        const AppleScriptCommand saved = scripts().items().value(0);
        QCOMPARE(saved.name, QStringLiteral("Edit it"));
        QCOMPARE(saved.keyword, QStringLiteral("AB"));
        QCOMPARE(saved.requiredAppIdentifier, QStringLiteral("org.example.Editor"));
        QCOMPARE(saved.id, stored.id);
        QCOMPARE(saved.availablity, ScriptAvailability::All);
    }

    // Cancel schedules the chooser's reset instead of running it: right after cancel the bundle
    // identifier is still set, and it is cleared only once the event loop has run, which QTRY
    // allows.
    void closingResetsTheChooserLater() {
        const AppleScriptCommand stored =
            scriptCommand("Edit", QStringLiteral("org.example.Editor"));
        scripts().setItems({stored});
        scripts().setEditingItemWithToolbar(stored);
        ScriptCommandFormModel form(scripts(), *chooser_, compiler_, closer());
        QCOMPARE(chosen_->bundleIdentifier(), QStringLiteral("org.example.Editor"));
        form.cancel();
        QVERIFY(!scripts().editingItemWithToolbar());
        QCOMPARE(chosen_->bundleIdentifier(), QStringLiteral("org.example.Editor"));
        QTRY_COMPARE(chosen_->bundleIdentifier(), QString());
        QCOMPARE(chosen_->appName(), std::nullopt);
    }

    // A reset scheduled by a closed form must not undo the choice of a form opened after it.
    void aLateResetLeavesANewerFormsApplication() {
        const AppleScriptCommand first =
            scriptCommand("First", QStringLiteral("org.example.Editor"));
        const AppleScriptCommand second =
            scriptCommand("Second", QStringLiteral("org.example.Other"));
        scripts().setItems({first, second});
        scripts().setEditingItemWithContextMenu(first);
        {
            ScriptCommandFormModel form(scripts(), *chooser_, compiler_, closer());
            // The form is destroyed at the end of this block while its reset is still pending.
            form.cancel(); // schedules the reset
        }
        scripts().setEditingItemWithContextMenu(second);
        // Opening this form sets the chooser to the second command's application before the
        // pending reset gets to run.
        ScriptCommandFormModel newer(scripts(), *chooser_, compiler_, closer());
        // qWait runs the event loop for 500 ms, which gives the earlier reset its chance to fire
        // before the check.
        QTest::qWait(500);
        QCOMPARE(chosen_->bundleIdentifier(), QStringLiteral("org.example.Other"));
    }

private:
    SearchCommandStore& searches() { return fixture_->searches(); }
    ScriptCommandStore& scripts() { return fixture_->scripts(); }
    // Each form's close request only increments closes_, so a test can compare the count with 0 or
    // 1 to see whether, and how often, a form closed.
    std::function<void()> closer() {
        return [this] { ++closes_; };
    }

    // Kept in an optional so that init and cleanup can build and destroy it for every test.
    std::optional<EditorFixture> fixture_;
    corvane::testing::TableApplications directory_;
    std::unique_ptr<SelectApp> chosen_;
    std::unique_ptr<ApplicationChooser> chooser_;
    platform::linux_impl::LinuxAppleScriptHost compiler_;
    // The number of close requests since the last init.
    int closes_ = 0;
};

// GUI-less main: these tests drive models only, so no widgets are needed.
QTEST_GUILESS_MAIN(CommandFormsTest)
#include "tst_command_forms.moc"
