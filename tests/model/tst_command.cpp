/*
 * Tests Command's identity and usage keys, the LastRunDates table, and the JSON forms of Command
 * and of the history and bookmark records. A local helper builds rows from a type, a represented
 * object and an identifier, and the data tests pass these rows to usageKey. LastRunDates takes its
 * table from Settings::commandsLastRunDates on first use and afterwards changes only through
 * replace, and apply stamps a row whose usage key is in the table. The JSON tests fix the exact
 * member order and list the inputs that fromJson refuses. hostOfALink checks which link texts give
 * a host.
 */
#include "model/Command+Usage.h"
#include "model/Command.h"
#include "model/SettingsKeys.h"
#include "platform/testing/TestEnvironment.h"

#include <QSet>
#include <QTest>
#include <optional>

using namespace corvane;
using corvane::platform::testing::TestEnvironment;

// Lets Command and optional QString values be used as QTest data columns.
Q_DECLARE_METATYPE(corvane::Command)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Leaves name, description and the other fields at their defaults, and the identifier defaults to
// empty text.
Command row(CommandType type, RepresentedObject object, const QString& identifier = {}) {
    Command command;
    command.type = type;
    command.representedObject = std::move(object);
    command.identifier = identifier;
    return command;
}

// Throws on malformed text; it is only called here with valid literals.
nlohmann::ordered_json parse(const char* text) {
    return nlohmann::ordered_json::parse(text);
}

} // namespace

class CommandTest : public QObject {
    Q_OBJECT
private slots:
    void init() { env_.emplace(); }
    void cleanup() { env_.reset(); }

    // The first dates() call reads the setting and sees 100.0. A later write of 200.0 is not seen,
    // and only replace changes the table, here to 300.0.
    void lastRunDatesAreTakenFromTheSettingOnlyOnFirstUse() {
        LastRunDates lastRun;
        Settings::commandsLastRunDates().write({{QStringLiteral("Copy Page URL"), 100.0}});
        QCOMPARE(lastRun.dates().value(QStringLiteral("Copy Page URL")), 100.0);

        Settings::commandsLastRunDates().write({{QStringLiteral("Copy Page URL"), 200.0}});
        QCOMPARE(lastRun.dates().value(QStringLiteral("Copy Page URL")), 100.0);

        lastRun.replace({{QStringLiteral("Copy Page URL"), 300.0}});
        QCOMPARE(lastRun.dates().value(QStringLiteral("Copy Page URL")), 300.0);
    }

    // The two rows differ in type, record and name but share an identifier. They are equal, they
    // hash alike under both qHash and std::hash, and a QSet keeps only one of them.
    void identityIsTheIdentifierAlone() {
        Command a = row(CommandType::Search, std::monostate{}, QStringLiteral("same"));
        a.name = QStringLiteral("First");
        Command b = row(CommandType::History, HistoryCommand{1, QStringLiteral("x"), {}},
                        QStringLiteral("same"));
        b.name = QStringLiteral("Second");
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        QCOMPARE(std::hash<Command>{}(a), std::hash<Command>{}(b));
        QCOMPARE(QSet<Command>({a, b}).size(), 1);

        // Changing only the identifier is enough to make a copy unequal.
        Command c = a;
        c.identifier = QStringLiteral("other");
        QVERIFY(!(a == c));
    }

    void usageKeyByKind_data() {
        QTest::addColumn<Command>("command");
        QTest::addColumn<std::optional<QString>>("key");
        const QString url = QStringLiteral("https://example.com/page");
        const std::optional<QString> none;

        // A built-in row's key is the English command name, not its identifier "x".
        QTest::newRow("built-in URL") << row(CommandType::BuiltIn, BuiltInCommand::CopyPageURL, "x")
                                      << std::optional(QStringLiteral("Copy Page URL"));
        QTest::newRow("built-in Markdown")
            << row(CommandType::BuiltIn, BuiltInCommand::CopyPageAsMarkdown, "x")
            << std::optional(QStringLiteral("Copy Page As Markdown"));
        // A built-in row with no record, or holding a UtilityCommand, has no key, and neither has
        // a utility row.
        QTest::newRow("built-in without record") << row(CommandType::BuiltIn, {}, "x") << none;
        QTest::newRow("built-in holding another record")
            << row(CommandType::BuiltIn, UtilityCommand::InstallUpdate, "x") << none;
        QTest::newRow("utility") << row(CommandType::Utility, UtilityCommand::InstallUpdate, "x")
                                 << none;
        QTest::newRow("menu item without record") << row(CommandType::MenuItem, {}, "x") << none;
        menuloom::AppCommand item;
        item.title = QStringLiteral("New Window");
        // A menu item's key is its record's identifier; while that identifier is empty, there is
        // no key.
        QTest::newRow("menu item without identifier")
            << row(CommandType::MenuItem, item, "x") << none;
        item.identifier = QStringLiteral("org.kde.kate.newWindow.New Window");
        QTest::newRow("menu item")
            << row(CommandType::MenuItem, item, "x")
            << std::optional(QStringLiteral("org.kde.kate.newWindow.New Window"));
        // History and bookmark keys put "history:" or "bookmark:" in front of the URL, so the same
        // address gives two different keys. A history row holding a bookmark record gets no key.
        QTest::newRow("history") << row(CommandType::History, HistoryCommand{7, "t", url}, "x")
                                 << std::optional(QStringLiteral("history:") + url);
        QTest::newRow("bookmark, same address")
            << row(CommandType::Bookmark, BookmarkCommand{"t", url}, "x")
            << std::optional(QStringLiteral("bookmark:") + url);
        QTest::newRow("history holding a bookmark")
            << row(CommandType::History, BookmarkCommand{"t", url}, "x") << none;
        QTest::newRow("bookmark without record") << row(CommandType::Bookmark, {}, "x") << none;
        // Tab, search and script rows use the row's identifier as the key, and a tab row needs no
        // record for this.
        QTest::newRow("tab") << row(CommandType::Tab, {}, "tab-id")
                             << std::optional(QStringLiteral("tab-id"));
        QTest::newRow("search") << row(CommandType::Search, SearchCommand{}, "search-id")
                                << std::optional(QStringLiteral("search-id"));
        QTest::newRow("script") << row(CommandType::AppleScript, AppleScriptCommand{}, "script-id")
                                << std::optional(QStringLiteral("script-id"));
    }
    void usageKeyByKind() {
        QFETCH(Command, command);
        QFETCH(std::optional<QString>, key);
        QCOMPARE(usageKey(command), key);
    }

    // The table holds "history:<url>" and "Install Update". The bookmark row for the same URL
    // looks up "bookmark:<url>" and misses, so it stays unstamped.
    void applyLastRunStampsOnlyRowsWithAStoredKey() {
        const QString url = QStringLiteral("https://example.com/");
        LastRunDates lastRun;
        lastRun.replace(
            {{QStringLiteral("history:") + url, 10.0}, {QStringLiteral("Install Update"), 20.0}});

        Command history = row(CommandType::History, HistoryCommand{1, "t", url}, "h");
        lastRun.apply(history);
        QCOMPARE(history.lastRunTimeInterval, std::optional(10.0));

        Command bookmark = row(CommandType::Bookmark, BookmarkCommand{"t", url}, "b");
        lastRun.apply(bookmark);
        QCOMPARE(bookmark.lastRunTimeInterval, std::nullopt);

        // The update row has no usage key, whatever the table holds.
        Command update = row(CommandType::Utility, UtilityCommand::InstallUpdate, "u");
        lastRun.apply(update);
        QCOMPARE(update.lastRunTimeInterval, std::nullopt);

        // A key the table does not hold leaves an earlier stamp alone.
        Command stamped = row(CommandType::Search, SearchCommand{}, "unknown");
        stamped.lastRunTimeInterval = 42.0;
        lastRun.apply(stamped);
        QCOMPARE(stamped.lastRunTimeInterval, std::optional(42.0));
    }

    // Only name, description and identifier are written, in that order, and "Näme" stays as UTF-8
    // characters rather than escapes. The keyword, the input flag, the type and the last-run time
    // set here are all left out.
    void commandJsonHoldsExactlyThreeMembersInOrder() {
        Command command = row(CommandType::Search, SearchCommand{}, QStringLiteral("id-1"));
        command.name = QStringLiteral("Näme");
        command.description = QStringLiteral("desc");
        command.keyword = QStringLiteral("KW");
        command.acceptInput = true;
        command.lastRunTimeInterval = 5.0;
        const QString expected =
            QString::fromUtf8(R"({"name":"Näme","description":"desc","identifier":"id-1"})");
        QCOMPARE(QString::fromStdString(command.toJson().dump()), expected);
    }

    void commandJsonReading_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("readable");
        // Reading needs an object with all three members as strings. Extra members and the order
        // of members do not matter, while a missing, null or numeric member, or an array, is
        // refused.
        QTest::newRow("all three") << R"({"name":"n","description":"d","identifier":"i"})" << true;
        QTest::newRow("extra members are ignored")
            << R"({"identifier":"i","x":1,"name":"n","description":"d"})" << true;
        QTest::newRow("no description") << R"({"name":"n","identifier":"i"})" << false;
        QTest::newRow("null description")
            << R"({"name":"n","description":null,"identifier":"i"})" << false;
        QTest::newRow("numeric identifier")
            << R"({"name":"n","description":"d","identifier":3})" << false;
        QTest::newRow("an array") << R"(["n","d","i"])" << false;
    }
    void commandJsonReading() {
        QFETCH(QString, json);
        QFETCH(bool, readable);
        QString error;
        const auto command =
            Command::fromJson(nlohmann::ordered_json::parse(json.toStdString()), &error);
        QCOMPARE(command.has_value(), readable);
        // The error text is filled exactly when reading fails.
        QCOMPARE(error.isEmpty(), readable);
        if (!command)
            return;
        QCOMPARE(command->name, QStringLiteral("n"));
        QCOMPARE(command->description, QStringLiteral("d"));
        QCOMPARE(command->identifier, QStringLiteral("i"));
        // A row read back this way is a MenuItem with no record, no last-run time, no input and no
        // keyword.
        QCOMPARE(command->type, CommandType::MenuItem);
        QVERIFY(std::holds_alternative<std::monostate>(command->representedObject));
        QCOMPARE(command->lastRunTimeInterval, std::nullopt);
        QVERIFY(!command->acceptInput);
        QVERIFY(command->keyword.isEmpty());
    }

    void linkRecordsJson() {
        // The id is above 2^53, past which a double cannot hold every integer, so the exact dump
        // shows it is kept as a 64-bit integer. fromJson then gives back an equal record.
        const HistoryCommand history{9007199254740993LL, QStringLiteral("Title"),
                                     QStringLiteral("https://e.com/")};
        const std::string historyJson =
            R"({"id":9007199254740993,"name":"Title","url":"https://e.com/"})";
        QCOMPARE(history.toJson().dump(), historyJson);
        QCOMPARE(HistoryCommand::fromJson(history.toJson()), std::optional(history));

        const BookmarkCommand bookmark{QStringLiteral("B"), QStringLiteral("https://e.com/b")};
        const std::string bookmarkJson = R"({"name":"B","url":"https://e.com/b"})";
        QCOMPARE(bookmark.toJson().dump(), bookmarkJson);
        QCOMPARE(BookmarkCommand::fromJson(bookmark.toJson()), std::optional(bookmark));

        // Refused ids are a string, a fraction, and 18446744073709551615, which is too large for a
        // signed 64-bit integer. A record with no url is refused too.
        const char* unreadableHistory[] = {
            R"({"id":"1","name":"n","url":"u"})",
            R"({"id":1.5,"name":"n","url":"u"})",
            R"({"id":18446744073709551615,"name":"n","url":"u"})",
            R"({"id":1,"name":"n"})",
        };
        for (const char* json : unreadableHistory)
            QVERIFY2(!HistoryCommand::fromJson(parse(json)), json);
        // A bookmark with no url, or with a null url, is refused.
        const char* unreadableBookmarks[] = {R"({"name":"n"})", R"({"name":"n","url":null})"};
        for (const char* json : unreadableBookmarks)
            QVERIFY2(!BookmarkCommand::fromJson(parse(json)), json);
    }

    void hostOfALink_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<std::optional<QString>>("host");
        // The host drops the port, path, query and fragment.
        QTest::newRow("web page") << "https://www.example.com:8080/a?b#c"
                                  << std::optional(QStringLiteral("www.example.com"));
        // The app's own scheme also has a host, the text after "//".
        QTest::newRow("own scheme") << "cv://tabs" << std::optional(QStringLiteral("tabs"));
        // A raw space in the query does not make the link unreadable.
        QTest::newRow("space in query is rescued")
            << "https://example.com/s?q=a b" << std::optional(QStringLiteral("example.com"));
        // Text with no scheme, a scheme with no authority, an empty host and empty text all give
        // no host.
        QTest::newRow("bare host is no URL") << "example.com" << std::optional<QString>();
        QTest::newRow("no authority") << "mailto:someone@example.com" << std::optional<QString>();
        QTest::newRow("empty host") << "file:///tmp/page.html" << std::optional<QString>();
        QTest::newRow("empty text") << "" << std::optional<QString>();
    }
    void hostOfALink() {
        QFETCH(QString, url);
        QFETCH(std::optional<QString>, host);
        // Both record types give the same answer for the same URL.
        QCOMPARE(HistoryCommand({1, QStringLiteral("t"), url}).host(), host);
        QCOMPARE(BookmarkCommand({QStringLiteral("t"), url}).host(), host);
    }

private:
    // Built in init and reset in cleanup, so every test starts from a fresh environment.
    std::optional<TestEnvironment> env_;
};

QTEST_MAIN(CommandTest)
#include "tst_command.moc"
