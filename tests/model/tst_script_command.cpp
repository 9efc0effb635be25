/*
 * Tests script commands: reading and writing their JSON stored form, turning a command into a row
 * for a given frontmost app and browser page, calling the script's handler through a fake host,
 * and the availability explanations and app chooser. init gives every test a fresh TestEnvironment
 * and an empty LastRunDates, and cleanup drops them, so the handler calls and pasteboard
 * operations the fakes record never carry from one test into the next. Each data-driven test is a
 * pair: the `_data` method declares columns and adds named rows, and the test of the same name
 * fetches one row per run.
 */
#include "fixtures/TestHelpers.h"
#include "model/AppleScriptCommand.h"
#include "model/Command+Usage.h"
#include "model/SelectApp.h"
#include "platform/testing/TestEnvironment.h"
#include "run/AppleScriptCommand+Row.h"

#include <QTest>

using namespace corvane;
using corvane::platform::testing::FakeAppleScriptHost;
using corvane::platform::testing::TestEnvironment;
using corvane::testing::isUpperCaseUuidText;

// Registers std::optional<QString> with Qt's meta-type system so that it can serve as a QTest data
// column (the frontmost app below).
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Parses the text as JSON before handing it to fromJson; every row in this file is well-formed
// JSON, so only fromJson's own rejections reach `error`.
std::optional<AppleScriptCommand> read(const QString& json, QString* error = nullptr) {
    return AppleScriptCommand::fromJson(nlohmann::ordered_json::parse(json.toStdString()), error);
}

// Builds a command with a fixed name, a handler skeleton as its script, and the given availability
// and required app, then assigns a fresh identity so that the row and last-run look-ups have an
// identifier to work with.
AppleScriptCommand scriptCommand(ScriptAvailability availability, const QString& requiredApp = {}) {
    AppleScriptCommand command;
    command.name = QStringLiteral("Script");
    command.script = QStringLiteral("on CorvaneScript(input, link, title)\nend CorvaneScript");
    command.availablity = availability;
    command.requiredAppIdentifier = requiredApp;
    command.assignNewIdentity();
    return command;
}

} // namespace

class ScriptCommandTest : public QObject {
    Q_OBJECT
private slots:
    // Rebuilt for every test; replacing the last-run dates with an empty map means no row carries
    // a last-run stamp unless a test adds one.
    void init() {
        env_.emplace();
        lastRun_.emplace();
        lastRun_->replace({});
    }
    // Tears down in the reverse order of init.
    void cleanup() {
        lastRun_.reset();
        env_.reset();
    }

    // --- JSON form ---

    void readingTheStoredForm_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("availability");
        QTest::addColumn<QString>("requiredApp");
        QTest::addColumn<QString>("identifier"); // empty: a new upper-case one

        // Mixed-case UUID text; the "every member" row expects it back exactly as written, so a
        // read identifier is not normalised to upper case.
        const QString uuid = QStringLiteral("6ba7b810-9DAD-11d1-80b4-00c04fd430c8");
        QTest::newRow("empty object") << "{}" << true << "All"
                                      << ""
                                      << "";
        QTest::newRow("every member")
            << QStringLiteral(R"({"name":"N","description":"D","script":"S","icon":"i",)"
                              R"("iconColor":"Mint","acceptInput":true,"keyword":"K",)"
                              R"("availablity":"App","requiredAppIdentifier":"com.apple.Safari",)"
                              R"("identifier":"%1"})")
                   .arg(uuid)
            << true << "App"
            << "com.apple.Safari" << uuid;
        QTest::newRow("browsers") << R"({"availablity":"Browsers"})" << true << "Browsers"
                                  << ""
                                  << "";
        // Availability values match case-sensitively: "app" is not recognised, yet the read still
        // succeeds and the availability falls back to All.
        QTest::newRow("availability in lower case") << R"({"availablity":"app"})" << true << "All"
                                                    << ""
                                                    << "";
        // Only the key spelled "availablity" is read, so an object that uses "availability" reads
        // as if the member were absent and falls back to All.
        QTest::newRow("member spelled correctly is not read")
            << R"({"availability":"App"})" << true << "All"
            << ""
            << "";
        // A null member reads like a missing one: defaults apply and a fresh identifier is made.
        QTest::newRow("nulls count as missing")
            << R"({"availablity":null,"script":null,"identifier":null})" << true << "All"
            << ""
            << "";
        // A member of the wrong JSON type fails the whole read with an error, unlike an unknown
        // enum text, which only falls back to the default.
        QTest::newRow("script as number") << R"({"script":5})" << false << ""
                                          << ""
                                          << "";
        QTest::newRow("availability as Boolean") << R"({"availablity":true})" << false << ""
                                                 << ""
                                                 << "";
        QTest::newRow("required app as array") << R"({"requiredAppIdentifier":[]})" << false << ""
                                               << ""
                                               << "";
        // A top-level value that is not an object is rejected.
        QTest::newRow("a string") << R"("on run")" << false << ""
                                  << ""
                                  << "";
    }
    // `readable` is checked against both the optional and the error text: a failed read must
    // always explain itself, and a successful one must leave `error` empty.
    void readingTheStoredForm() {
        QFETCH(QString, json);
        QFETCH(bool, readable);
        QString error;
        const std::optional<AppleScriptCommand> command = read(json, &error);
        QCOMPARE(command.has_value(), readable);
        QCOMPARE(error.isEmpty(), readable);
        if (!command)
            return;
        QTEST(rawValue(command->availablity), "availability");
        QTEST(command->requiredAppIdentifier, "requiredApp");
        QFETCH(QString, identifier);
        // An empty expected identifier means the reader had to make one; only its form, upper-case
        // UUID text, can be checked.
        if (identifier.isEmpty())
            QVERIFY(isUpperCaseUuidText(command->identifier));
        else
            QCOMPARE(command->identifier, identifier);
        // Whether read or made, `id` must always be the parsed form of the identifier text.
        QCOMPARE(command->id, QUuid::fromString(command->identifier));
    }

    // ordered_json keeps keys in insertion order, so the exact dump checks the order toJson writes
    // them in; the script's quotes and newline come out escaped, and reading the written JSON back
    // must give an equal command.
    void writingUsesTheStoredOrder() {
        AppleScriptCommand command;
        command.name = QStringLiteral("N");
        command.description = QStringLiteral("D");
        command.icon = QStringLiteral("i");
        command.iconColor = CommandIconColor::Pink;
        command.acceptInput = true;
        command.keyword = QStringLiteral("K");
        command.script = QStringLiteral("say \"hi\"\n");
        command.availablity = ScriptAvailability::Browsers;
        command.requiredAppIdentifier = QStringLiteral("x.y");
        // Identifier and id are set by hand and kept in step, since assignNewIdentity would pick a
        // random value and the expected text could not name it.
        command.identifier = QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
        command.id = QUuid::fromString(command.identifier);

        const std::string expected =
            "{\"name\":\"N\",\"description\":\"D\",\"script\":\"say \\\"hi\\\"\\n\",\"icon\":\"i\","
            R"("iconColor":"Pink","acceptInput":true,"keyword":"K","availablity":"Browsers",)"
            R"("requiredAppIdentifier":"x.y","identifier":"6ba7b810-9dad-11d1-80b4-00c04fd430c8"})";
        QCOMPARE(command.toJson().dump(), expected);
        QCOMPARE(AppleScriptCommand::fromJson(command.toJson()), std::optional(command));
    }

    // --- Rows ---

    void availabilityInFrontOfAnApplication_data() {
        // The availability travels through the table as an int and is cast back to
        // ScriptAvailability in the test.
        QTest::addColumn<int>("availability");
        QTest::addColumn<QString>("requiredApp");
        QTest::addColumn<bool>("hasPage");
        QTest::addColumn<std::optional<QString>>("frontmost");
        QTest::addColumn<bool>("offered");
        const int all = int(ScriptAvailability::All);
        const int browsers = int(ScriptAvailability::Browsers);
        const int app = int(ScriptAvailability::App);
        const std::optional<QString> none;
        const std::optional<QString> safari = QStringLiteral("com.apple.Safari");
        const std::optional<QString> editor = QStringLiteral("org.kde.kate");
        // Browsers depends only on a page being known: Safari in front with no page is not
        // offered. App with no required app needs some frontmost app, and a page alone is not
        // enough. With a required app, the frontmost identifier must match exactly, so a match
        // that differs only in case is refused.
        QTest::newRow("all, nothing known") << all << "" << false << none << true;
        QTest::newRow("browsers, no page") << browsers << "" << false << safari << false;
        QTest::newRow("browsers, page") << browsers << "" << true << none << true;
        QTest::newRow("app, any app, one in front") << app << "" << false << editor << true;
        QTest::newRow("app, any app, none known") << app << "" << true << none << false;
        QTest::newRow("app, Safari in front")
            << app << "com.apple.Safari" << false << safari << true;
        QTest::newRow("app, another app in front")
            << app << "com.apple.Safari" << true << editor << false;
        QTest::newRow("app, identifier in other case")
            << app << "com.apple.safari" << false << safari << false;
    }
    void availabilityInFrontOfAnApplication() {
        QFETCH(int, availability);
        QFETCH(QString, requiredApp);
        QFETCH(bool, hasPage);
        QFETCH(std::optional<QString>, frontmost);
        QFETCH(bool, offered);
        // The page exists only in rows that ask for one; its URL becomes the link passed to
        // commandFromScriptCommand.
        const std::optional<BrowserTab> page =
            hasPage ? std::optional(BrowserTab{QStringLiteral("T"), QStringLiteral("https://e/")})
                    : std::nullopt;
        // An empty optional means the command is not offered in this context.
        const auto row = commandFromScriptCommand(
            scriptCommand(static_cast<ScriptAvailability>(availability), requiredApp), page,
            frontmost, *lastRun_);
        QCOMPARE(row.has_value(), offered);
    }

    // The last-run map is keyed by identifier, so stamping 77.0 under this command's identifier
    // shows up on its row. An empty description is shown as "N/A", and a non-empty one passes
    // through unchanged.
    void rowFields() {
        AppleScriptCommand command = scriptCommand(ScriptAvailability::All);
        command.keyword = QStringLiteral("SC");
        command.acceptInput = true;
        lastRun_->replace({{command.identifier, 77.0}});

        const std::optional<Command> row =
            commandFromScriptCommand(command, std::nullopt, {}, *lastRun_);
        QVERIFY(row);
        QCOMPARE(row->description, QStringLiteral("N/A"));
        QCOMPARE(row->type, CommandType::AppleScript);
        QCOMPARE(row->identifier, command.identifier);
        QCOMPARE(row->keyword, QStringLiteral("SC"));
        QVERIFY(row->acceptInput);
        QVERIFY(row->representedAs<AppleScriptCommand>());
        QCOMPARE(*row->representedAs<AppleScriptCommand>(), command);
        QCOMPARE(row->lastRunTimeInterval, std::optional(77.0));

        command.description = QStringLiteral("Does things");
        QCOMPARE(commandFromScriptCommand(command, std::nullopt, {}, *lastRun_)->description,
                 QStringLiteral("Does things"));
    }

    // --- The handler call ---

    void handlerReceivesInputLinkAndTitle() {
        // Handler arguments go in the order input, link, title, although BrowserTab is built title
        // first; with no page, link and title are both empty strings. The handler name is always
        // "CorvaneScript".
        const AppleScriptCommand command = scriptCommand(ScriptAvailability::All);
        runScriptHandler(command, QStringLiteral("typed"),
                         BrowserTab{QStringLiteral("Title"), QStringLiteral("https://e.com/")});
        runScriptHandler(command, QStringLiteral("again"), std::nullopt);

        const QList<FakeAppleScriptHost::HandlerCall> expected{
            {command.script,
             QStringLiteral("CorvaneScript"),
             {QStringLiteral("typed"), QStringLiteral("https://e.com/"), QStringLiteral("Title")}},
            {command.script,
             QStringLiteral("CorvaneScript"),
             {QStringLiteral("again"), QString(), QString()}},
        };
        QCOMPARE(env_->appleScript->handlerCalls(), expected);
        // Whatever the handler answers is not used: nothing copied, nothing shown.
        QVERIFY(env_->pasteboard->operations().isEmpty());
    }

    // --- Explanations ---

    void availabilityExplanations() {
        // With no app chosen, the App explanation speaks of "the selected one"; once a name is
        // set, the name is quoted in curly quotes.
        SelectApp chosen;
        QCOMPARE(availabilityDescription(ScriptAvailability::All, chosen),
                 QStringLiteral("The script is available for all apps."));
        QCOMPARE(availabilityDescription(ScriptAvailability::Browsers, chosen),
                 QStringLiteral("The script is only available when the frontmost app is a "
                                "supported browser."));
        QCOMPARE(availabilityDescription(ScriptAvailability::App, chosen),
                 QStringLiteral("Only available when the frontmost app is the selected one."));

        chosen.setAppName(QStringLiteral("Safari"));
        QCOMPARE(availabilityDescription(ScriptAvailability::App, chosen),
                 QStringLiteral("Only available when the frontmost app is “Safari”."));
        // Made anew each time, and the name goes in as it is.
        chosen.setAppName(QStringLiteral("100%@ %1 Tool"));
        QCOMPARE(availabilityDescription(ScriptAvailability::App, chosen),
                 QStringLiteral("Only available when the frontmost app is “100%@ %1 Tool”."));
    }

    // Each setter emits its signal only when the value really changes: setting the same value
    // twice gives one emission. bundleIdentifierChanged carries the new value.
    void selectAppAnnouncesChanges() {
        SelectApp chooser;
        int names = 0;
        QStringList identifiers;
        // The lambdas capture locals by reference and use the test object as context; both
        // connections are removed before the checks.
        const auto a = connect(&chooser, &SelectApp::appNameChanged, this, [&] { ++names; });
        const auto b = connect(&chooser, &SelectApp::bundleIdentifierChanged, this,
                               [&](const QString& id) { identifiers << id; });
        chooser.setBundleIdentifier(QStringLiteral("org.kde.kate"));
        chooser.setBundleIdentifier(QStringLiteral("org.kde.kate"));
        chooser.setAppName(QStringLiteral("Kate"));
        chooser.setAppName(QStringLiteral("Kate"));
        disconnect(a);
        disconnect(b);
        QCOMPARE(identifiers, QStringList{"org.kde.kate"});
        QCOMPARE(names, 1);
        QCOMPARE(chooser.appName(), std::optional(QStringLiteral("Kate")));
    }

private:
    // Held in optionals so that init and cleanup can build and destroy them around every test.
    std::optional<TestEnvironment> env_;
    // Maps command identifiers to last-run numbers; filled through replace.
    std::optional<LastRunDates> lastRun_;
};

QTEST_MAIN(ScriptCommandTest)
#include "tst_script_command.moc"
