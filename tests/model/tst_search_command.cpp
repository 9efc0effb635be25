/*
 * Tests search commands: reading and writing their JSON stored form, the raw texts of colours,
 * placeholders and actions, filling a template's input and page placeholders, turning a command
 * into a row with or without a browser page, running it through the app shell's URL router before
 * copying or opening, and the built-in commands. init gives each test a fresh TestEnvironment,
 * whose pasteboard records operations, a FakeAppShell that records the URLs offered to it, and an
 * empty LastRunDates; cleanup drops all three. The running tests pass a lambda in place of the
 * browser opener and collect what it receives.
 */
#include "fixtures/FakeAppShell.h"
#include "fixtures/TestHelpers.h"
#include "model/Command+Usage.h"
#include "model/SearchCommand+BuiltIns.h"
#include "model/SearchCommand+Template.h"
#include "model/SearchCommand.h"
#include "model/TemplateChunk.h"
#include "model/UUIDText.h"
#include "platform/testing/TestEnvironment.h"
#include "run/SearchCommand+Row.h"

#include <QTest>

using namespace corvane;
using corvane::platform::testing::TestEnvironment;
using corvane::testing::FakeAppShell;
using corvane::testing::isUpperCaseUuidText;

// Lets an optional page serve as a QTest data column.
Q_DECLARE_METATYPE(std::optional<corvane::BrowserTab>)

using SearchCommandGetter = const corvane::SearchCommand& (*)();
Q_DECLARE_METATYPE(SearchCommandGetter)

namespace {

// Parses the text as JSON before handing it to fromJson; every row in this file is well-formed
// JSON, so only fromJson's own rejections reach `error`.
std::optional<SearchCommand> read(const QString& json, QString* error = nullptr) {
    return SearchCommand::fromJson(nlohmann::ordered_json::parse(json.toStdString()), error);
}

// A named command with the given template and action and a fresh identity; the action is OpenLink
// unless given.
SearchCommand searchCommand(const QString& templateText,
                            TemplateActionType action = TemplateActionType::OpenLink) {
    SearchCommand command;
    command.name = QStringLiteral("Test");
    command.templateText = templateText;
    command.actionType = action;
    command.assignNewIdentity();
    return command;
}

struct OpenedURL {
    QString url;
    std::optional<Browser> browser;
};

} // namespace

class SearchCommandTest : public QObject {
    Q_OBJECT
private slots:
    // Every test starts with fresh fakes, so offered URLs, pasteboard operations and last-run
    // stamps never leak between tests.
    void init() {
        env_.emplace();
        shell_ = std::make_shared<FakeAppShell>();
        lastRun_.emplace();
        lastRun_->replace({});
    }
    void cleanup() {
        lastRun_.reset();
        shell_.reset();
        env_.reset();
    }

    // --- JSON form ---

    void readingTheStoredForm_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("iconColor");
        QTest::addColumn<QString>("actionType");
        QTest::addColumn<bool>("acceptInput");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<QString>("identifier"); // empty: a new upper-case one

        // The same UUID in lower and in mixed case; both are kept exactly as written when read.
        const QString lower = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        const QString mixed = QStringLiteral("0F8fad5B-D9cb-469f-A165-70867728950E");
        // Defaults when members are absent: colour "Accent Color", action "Open Link", both flags
        // false, and a freshly made identifier.
        QTest::newRow("empty object") << "{}" << true << "Accent Color"
                                      << "Open Link" << false << false << "";
        QTest::newRow("only name and template")
            << R"({"name":"N","template":"https://e.com/{input}"})" << true << "Accent Color"
            << "Open Link" << false << false << "";
        QTest::newRow("every member")
            << QStringLiteral(R"({"name":"N","template":"t","icon":"globe","iconColor":"Teal",)"
                              R"("acceptInput":true,"keyword":"K","isFallbackSearchEngine":true,)"
                              R"("actionType":"Copy","identifier":"%1"})")
                   .arg(lower)
            << true << "Teal"
            << "Copy" << true << true << lower;
        QTest::newRow("mixed-case identifier kept as written")
            << QStringLiteral(R"({"identifier":"%1"})").arg(mixed) << true << "Accent Color"
            << "Open Link" << false << false << mixed;
        QTest::newRow("nulls count as missing")
            << R"({"name":null,"iconColor":null,"acceptInput":null,"actionType":null,)"
               R"("identifier":null,"isFallbackSearchEngine":null})"
            << true << "Accent Color"
            << "Open Link" << false << false << "";
        // Colours and actions are matched case-sensitively, and an unknown text falls back to the
        // default without failing the read.
        QTest::newRow("unknown colour") << R"({"iconColor":"Magenta"})" << true << "Accent Color"
                                        << "Open Link" << false << false << "";
        QTest::newRow("colour in other case")
            << R"({"iconColor":"purple"})" << true << "Accent Color"
            << "Open Link" << false << false << "";
        QTest::newRow("copy in lower case") << R"({"actionType":"copy"})" << true << "Accent Color"
                                            << "Open Link" << false << false << "";
        // An identifier that is not in the plain hyphenated 8-4-4-4-12 form, whether garbled, in
        // braces, without hyphens or with hyphens misplaced, is replaced by a new upper-case one,
        // and the read still succeeds.
        QTest::newRow("identifier is no UUID")
            << R"({"identifier":"not-a-uuid"})" << true << "Accent Color"
            << "Open Link" << false << false << "";
        QTest::newRow("identifier in braces")
            << QStringLiteral(R"({"identifier":"{%1}"})").arg(lower) << true << "Accent Color"
            << "Open Link" << false << false << "";
        QTest::newRow("identifier without hyphens")
            << R"({"identifier":"0f8fad5bd9cb469fa16570867728950e"})" << true << "Accent Color"
            << "Open Link" << false << false << "";
        QTest::newRow("identifier with hyphens misplaced")
            << R"({"identifier":"0f8fad5bd-9cb-469f-a165-70867728950e"})" << true << "Accent Color"
            << "Open Link" << false << false << "";
        // A member of the wrong JSON type fails the whole read: text or a number where a Boolean
        // belongs, a number for the name or identifier, an object for the colour, or an array at
        // the top level.
        QTest::newRow("acceptInput as text") << R"({"acceptInput":"true"})" << false << ""
                                             << "" << false << false << "";
        QTest::newRow("fallback as number") << R"({"isFallbackSearchEngine":1})" << false << ""
                                            << "" << false << false << "";
        QTest::newRow("name as number") << R"({"name":3})" << false << ""
                                        << "" << false << false << "";
        QTest::newRow("identifier as number") << R"({"identifier":7})" << false << ""
                                              << "" << false << false << "";
        QTest::newRow("colour as object") << R"({"iconColor":{}})" << false << ""
                                          << "" << false << false << "";
        QTest::newRow("an array") << R"([{"name":"N"}])" << false << ""
                                  << "" << false << false << "";
    }
    // `readable` must match both the optional and an empty error, so a failed read always explains
    // itself; the remaining columns are compared through the members' raw texts.
    void readingTheStoredForm() {
        QFETCH(QString, json);
        QFETCH(bool, readable);
        QString error;
        const std::optional<SearchCommand> command = read(json, &error);
        QCOMPARE(command.has_value(), readable);
        QCOMPARE(error.isEmpty(), readable);
        if (!command)
            return;
        QFETCH(QString, iconColor);
        QFETCH(QString, actionType);
        QFETCH(bool, acceptInput);
        QFETCH(bool, fallback);
        QFETCH(QString, identifier);
        QCOMPARE(rawValue(command->iconColor), iconColor);
        QCOMPARE(rawValue(command->actionType), actionType);
        QCOMPARE(command->acceptInput, acceptInput);
        QCOMPARE(command->isFallbackSearchEngine, fallback);
        // An empty expected identifier means a fresh one was made, so only its form is checked,
        // with the text in the message on failure.
        if (identifier.isEmpty())
            QVERIFY2(isUpperCaseUuidText(command->identifier), qPrintable(command->identifier));
        else
            QCOMPARE(command->identifier, identifier);
        // The parsed `id` must always agree with the identifier text.
        QCOMPARE(command->id, QUuid::fromString(command->identifier));
    }

    // With no identifier in the JSON, every read makes a new one, so reading the same text twice
    // gives two commands whose identifier texts and ids both differ.
    void aMissingIdentifierIsNewOnEveryRead() {
        const auto first = read(R"({"name":"N"})");
        const auto second = read(R"({"name":"N"})");
        QVERIFY(first && second);
        QVERIFY(first->identifier != second->identifier);
        QVERIFY(first->id != second->id);
    }

    // Key order is name, template, icon, iconColor, acceptInput, keyword, isFallbackSearchEngine,
    // actionType, identifier; non-ASCII text is written as UTF-8, not as escapes, which is why the
    // expected text is decoded with fromUtf8. Reading the JSON back must give an equal command.
    void writingUsesTheStoredOrder() {
        SearchCommand command;
        command.name = QStringLiteral("Wörterbuch");
        command.templateText = QStringLiteral("https://e.com/?q={input}");
        command.icon = QStringLiteral("globe");
        command.iconColor = CommandIconColor::SecondaryTextColor;
        command.acceptInput = true;
        command.keyword = QStringLiteral("WB");
        command.actionType = TemplateActionType::Copy;
        command.isFallbackSearchEngine = true;
        command.identifier = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        command.id = QUuid::fromString(command.identifier);

        const nlohmann::ordered_json json = command.toJson();
        const QString expected = QString::fromUtf8(
            R"({"name":"Wörterbuch","template":"https://e.com/?q={input}","icon":"globe",)"
            R"("iconColor":"Secondary Text Color","acceptInput":true,"keyword":"WB",)"
            R"("isFallbackSearchEngine":true,"actionType":"Copy",)"
            R"("identifier":"0f8fad5b-d9cb-469f-a165-70867728950e"})");
        QCOMPARE(QString::fromStdString(json.dump()), expected);
        QCOMPARE(SearchCommand::fromJson(json), std::optional(command));
    }

    // The raw texts are listed in enum order, and fromRawValue turns each back into its own value.
    void rawValuesAreTheStoredTexts() {
        QStringList colours;
        for (CommandIconColor colour : allCommandIconColors) {
            colours << rawValue(colour);
            QCOMPARE(fromRawValue<CommandIconColor>(rawValue(colour)), std::optional(colour));
        }
        QCOMPARE(colours, QStringList({"Accent Color", "Purple", "Indigo", "Blue", "Brown", "Cyan",
                                       "Red", "Teal", "Green", "Mint", "Pink", "Yellow", "Orange",
                                       "Text Color", "Secondary Text Color"}));

        // A chunk's raw value includes the braces and bareName drops them: item 4, "{url_host}",
        // becomes "url_host".
        QStringList chunks, bareNames;
        for (TemplateChunk chunk : allTemplateChunks) {
            chunks << rawValue(chunk);
            bareNames << bareName(chunk);
        }
        QCOMPARE(chunks,
                 QStringList({"{input}", "{title}", "{url}", "{url_scheme}", "{url_host}",
                              "{url_path}", "{url_port}", "{url_fragment}", "{url_query_string}"}));
        QCOMPARE(bareNames.at(4), QStringLiteral("url_host"));

        QCOMPARE(fromRawValue<TemplateActionType>(QStringLiteral("Open Link")),
                 std::optional(TemplateActionType::OpenLink));
        QCOMPARE(fromRawValue<TemplateActionType>(QStringLiteral("Copy")),
                 std::optional(TemplateActionType::Copy));
        // Action texts are matched case-sensitively.
        QCOMPARE(fromRawValue<TemplateActionType>(QStringLiteral("copy")), std::nullopt);
    }

    // --- Template filling ---

    void templateNeedsPage_data() {
        // Only a page placeholder ({title} or a {url…} one) makes a template need a page, matched
        // exactly with braces and case: {input}, {URL} and bare "url_host" do not.
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<bool>("needsPage");
        QTest::newRow("input only") << "https://e.com/?q={input}" << false;
        QTest::newRow("no placeholder") << "https://e.com/" << false;
        QTest::newRow("title") << "{title}" << true;
        QTest::newRow("query string") << "x{url_query_string}" << true;
        QTest::newRow("other case") << "{URL}" << false;
        QTest::newRow("bare name") << "url_host" << false;
    }
    void templateNeedsPage() {
        QFETCH(QString, templateText);
        QFETCH(bool, needsPage);
        QCOMPARE(corvane::templateNeedsPage(templateText), needsPage);
    }

    void fillingTheInput_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("filled");
        QTest::newRow("space, ampersand, plus") << "a b&c+d"
                                                << "https://e.com/?q={input}"
                                                << "https://e.com/?q=a+b%26c%2Bd";
        QTest::newRow("equals, hash, percent") << "=#%"
                                               << "https://e.com/?q={input}"
                                               << "https://e.com/?q=%3D%23%25";
        QTest::newRow("question mark, slash, non-ASCII stay") << "a?/é 中"
                                                              << "http://e.com/{input}"
                                                              << "http://e.com/a?/é+中";
        QTest::newRow("not an http template: as typed") << "a b&c"
                                                        << "cv://open?url={input}"
                                                        << "cv://open?url=a b&c";
        QTest::newRow("scheme in capitals: as typed") << "a b"
                                                      << "HTTPS://e.com/?q={input}"
                                                      << "HTTPS://e.com/?q=a b";
        QTest::newRow("input twice") << "x y"
                                     << "https://e.com/{input}/{input}"
                                     << "https://e.com/x+y/x+y";
        QTest::newRow("no input placeholder") << "x"
                                              << "https://e.com/"
                                              << "https://e.com/";
        QTest::newRow("input that spells the placeholder") << "{input}"
                                                           << "https://e.com/{input}"
                                                           << "https://e.com/{input}";
        QTest::newRow("empty input") << ""
                                     << "https://e.com/?q={input}"
                                     << "https://e.com/?q=";
    }
    void fillingTheInput() {
        QFETCH(QString, input);
        QFETCH(QString, templateText);
        QFETCH(QString, filled);
        QCOMPARE(fillInputPlaceholder(input, templateText), filled);
    }

    // Only page placeholders are filled; {input} stays for later. The path comes out
    // percent-decoded ("/a%20b/c" becomes "/a b/c") while the query stays encoded, and user info
    // is not part of the host. A component the URL lacks leaves its placeholder in place, but an
    // empty query or fragment that is present ("?#") fills with empty text. Text without a scheme,
    // or empty text, fills nothing, not even {title}.
    void fillingThePage_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("filled");
        const QString all = QStringLiteral(
            "{input}|{title}|{url}|{url_scheme}|{url_host}|{url_path}|{url_port}|{url_fragment}|"
            "{url_query_string}");
        QTest::newRow("every part")
            << "https://user@www.example.com:8443/a%20b/c?x=1&y=%C3%A9#frag"
            << "{input}|Page|https://user@www.example.com:8443/a%20b/c?x=1&y=%C3%A9#frag|https|"
               "www.example.com|/a b/c|8443|frag|x=1&y=%C3%A9";
        QTest::newRow("no port, query or fragment")
            << "http://example.com/path"
            << "{input}|Page|http://example.com/path|http|example.com|/path|{url_port}|"
               "{url_fragment}|{url_query_string}";
        QTest::newRow("no path") << "https://example.com"
                                 << "{input}|Page|https://example.com|https|example.com||"
                                    "{url_port}|{url_fragment}|{url_query_string}";
        QTest::newRow("empty query and fragment") << "https://example.com/?#"
                                                  << "{input}|Page|https://example.com/?#|https|"
                                                     "example.com|/|{url_port}||";
        QTest::newRow("no host") << "about:blank"
                                 << "{input}|Page|about:blank|about|{url_host}|blank|{url_port}|"
                                    "{url_fragment}|{url_query_string}";
        QTest::newRow("space in the page URL")
            << "https://example.com/a b"
            << "{input}|Page|https://example.com/a b|https|example.com|/a b|{url_port}|"
               "{url_fragment}|{url_query_string}";
        QTest::newRow("no URL: nothing filled") << "example.com/page" << all;
        QTest::newRow("empty URL: nothing filled") << "" << all;
    }
    void fillingThePage() {
        QFETCH(QString, url);
        QFETCH(QString, filled);
        const QString all = QStringLiteral(
            "{input}|{title}|{url}|{url_scheme}|{url_host}|{url_path}|{url_port}|{url_fragment}|"
            "{url_query_string}");
        // Every placeholder in one template, with "Page" as the title, shows which ones each URL
        // fills.
        QCOMPARE(fillPagePlaceholders(all, QStringLiteral("Page"), url), filled);
    }

    // --- Rows ---

    void rowWithAndWithoutAPage_data() {
        // A template that needs a page gets no row without one. With a page, the description is
        // the template with page placeholders filled and {input} left in place ("site:{url_host}"
        // becomes "site:example.com").
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<std::optional<BrowserTab>>("page");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("description");
        const std::optional<BrowserTab> page =
            BrowserTab{QStringLiteral("Home"), QStringLiteral("https://example.com/x")};
        const std::optional<BrowserTab> noPage;
        QTest::newRow("input only, no page")
            << "https://e.com/?q={input}" << noPage << true << "https://e.com/?q={input}";
        QTest::newRow("input only, with page")
            << "https://e.com/?q={input}" << page << true << "https://e.com/?q={input}";
        QTest::newRow("url, no page") << "cv://open?url={url}" << noPage << false << "";
        QTest::newRow("site search with page")
            << "https://g.com/search?q=site:{url_host}+{input}" << page << true
            << "https://g.com/search?q=site:example.com+{input}";
    }
    void rowWithAndWithoutAPage() {
        QFETCH(QString, templateText);
        QFETCH(std::optional<BrowserTab>, page);
        QFETCH(bool, offered);
        QFETCH(QString, description);
        SearchCommand command = searchCommand(templateText);
        command.keyword = QStringLiteral("KW");
        command.acceptInput = true;
        // With an empty last-run map the row has no stamp, and a search row has no icon.
        const std::optional<Command> row = commandFromSearchCommand(command, page, *lastRun_);
        QCOMPARE(row.has_value(), offered);
        if (!row)
            return;
        QCOMPARE(row->description, description);
        QCOMPARE(row->name, command.name);
        QCOMPARE(row->identifier, command.identifier);
        QCOMPARE(row->keyword, QStringLiteral("KW"));
        QVERIFY(row->acceptInput);
        QCOMPARE(row->type, CommandType::Search);
        QVERIFY(!row->icon);
        // If the row represents no SearchCommand, a default one is compared instead, so a failure
        // shows as a mismatch rather than a null dereference.
        QCOMPARE(row->representedAs<SearchCommand>() ? *row->representedAs<SearchCommand>()
                                                     : SearchCommand{},
                 command);
        QCOMPARE(row->lastRunTimeInterval, std::nullopt);
    }

    // The row's last-run stamp is looked up by the command's identifier.
    void rowIsStampedByItsIdentifier() {
        const SearchCommand command = searchCommand(QStringLiteral("https://e.com/{input}"));
        lastRun_->replace({{command.identifier, 123.5}});
        QCOMPARE(commandFromSearchCommand(command, std::nullopt, *lastRun_)->lastRunTimeInterval,
                 std::optional(123.5));
    }

    // --- Running ---

    void runningGoesToTheRouterFirst_data() {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("offered");    // texts offered to the router
        QTest::addColumn<QStringList>("pasteboard"); // pasteboard operations
        QTest::addColumn<QStringList>("opened");     // URLs opened in the browser

        const int copy = int(TemplateActionType::Copy);
        const int open = int(TemplateActionType::OpenLink);
        QTest::newRow("copy: own tab URL is routed, nothing copied")
            << "cv://tabs" << copy << "" << QStringList{"cv://tabs"} << QStringList{}
            << QStringList{};
        QTest::newRow("copy: web URL copied after the router declines")
            << "https://e.com/?q={input}" << copy << "a b" << QStringList{"https://e.com/?q=a+b"}
            << QStringList{"clear", "set:https://e.com/?q=a+b"} << QStringList{};
        QTest::newRow("copy: text that is no URL is still copied")
            << "hello {input}" << copy << "a b" << QStringList{}
            << QStringList{"clear", "set:hello a b"} << QStringList{};
        QTest::newRow("open: web URL opened")
            << "https://e.com/?q={input}" << open << "x&y" << QStringList{"https://e.com/?q=x%26y"}
            << QStringList{} << QStringList{"https://e.com/?q=x%26y"};
        QTest::newRow("open: no URL, nothing happens")
            << "hello {input}" << open << "a" << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("open: own settings URL is routed")
            << "corvane://settings" << open << "" << QStringList{"corvane://settings"}
            << QStringList{} << QStringList{};
    }
    void runningGoesToTheRouterFirst() {
        QFETCH(QString, templateText);
        QFETCH(int, action);
        QFETCH(QString, input);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, pasteboard);
        QFETCH(QStringList, opened);

        QStringList openedURLs;
        std::optional<Browser> openedIn;
        const SearchCommand command =
            searchCommand(templateText, static_cast<TemplateActionType>(action));
        // The template text is passed separately from the command; the lambda records each URL and
        // browser it is asked to open.
        runSearchCommand(*shell_, command, input, templateText, Browser::Safari,
                         [&](const UrlComponents& url, const std::optional<Browser>& browser) {
                             openedURLs << url.absoluteString();
                             openedIn = browser;
                         });
        QCOMPARE(shell_->offeredURLs, offered);
        QCOMPARE(env_->pasteboard->operations(), pasteboard);
        QCOMPARE(openedURLs, opened);
        // The browser given to runSearchCommand must reach the opener with the URL.
        if (!opened.isEmpty())
            QCOMPARE(openedIn, std::optional(Browser::Safari));
    }

    void routerReceivesTheComponentsOfTheFilledText() {
        shell_->handles = [](const QString&) { return true; };
        const SearchCommand command =
            searchCommand(QStringLiteral("cv://open?app=com.apple.Safari&url={input}"));
        bool opened = false;
        runSearchCommand(*shell_, command, QStringLiteral("https://e.com/a b"),
                         command.templateText, std::nullopt,
                         [&](const UrlComponents&, const auto&) { opened = true; });
        QVERIFY(!opened);
        QCOMPARE(shell_->offeredURLs,
                 QStringList{"cv://open?app=com.apple.Safari&url=https://e.com/a b"});
        QCOMPARE(shell_->offeredComponents.size(), 1);
        QCOMPARE(shell_->offeredComponents.first().queryItemValue(QStringLiteral("app")),
                 std::optional(QStringLiteral("com.apple.Safari")));
    }

    // --- Built-in search commands ---

    void builtInSearchCommands_data() {
        // One row per built-in getter. Only the Google and Baidu searches are fallback engines,
        // and the two link-opening commands use {url} and take no input.
        QTest::addColumn<SearchCommandGetter>("getter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<bool>("acceptInput");
        QTest::addColumn<bool>("fallback");
        using B = BuiltInSearchCommands;
        QTest::newRow("google") << &B::googleSearch << "Google Search"
                                << "https://www.google.com/search?q={input}"
                                << "GG"
                                << "Blue" << true << true;
        QTest::newRow("baidu") << &B::baiduSearch << "百度搜索"
                               << "https://www.baidu.com/s?wd={input}"
                               << "BD"
                               << "Blue" << true << true;
        QTest::newRow("site search") << &B::googleSiteSearch << "Google Site Search"
                                     << "https://www.google.com/search?q=site:{url_host}+{input}"
                                     << "GSI"
                                     << "Indigo" << true << false;
        QTest::newRow("tabs") << &B::searchForTabs << "Search for Tabs"
                              << "cv://tabs"
                              << "TTT"
                              << "Blue" << true << false;
        QTest::newRow("dictionary") << &B::merriamWebsterDictionary << "Merriam-Webster Dictionary"
                                    << "https://www.merriam-webster.com/dictionary/{input}"
                                    << "DF"
                                    << "Red" << true << false;
        QTest::newRow("duckduckgo") << &B::duckDuckGo << "DuckDuckGo"
                                    << "https://duckduckgo.com/?q={input}"
                                    << "DDG"
                                    << "Orange" << true << false;
        QTest::newRow("safari") << &B::openLinkInSafari << "Open Link in Safari"
                                << "cv://open?app=com.apple.Safari&url={url}"
                                << "SAF"
                                << "Blue" << false << false;
        QTest::newRow("chrome") << &B::openLinkInChrome << "Open Link in Chrome"
                                << "cv://open?app=com.google.Chrome&url={url}"
                                << "CHM"
                                << "Blue" << false << false;
    }
    void builtInSearchCommands() {
        QFETCH(SearchCommandGetter, getter);
        // A copy, so that a getter that made its command anew would show.
        const SearchCommand command = getter();
        QTEST(command.name, "name");
        QTEST(command.templateText, "templateText");
        QTEST(command.keyword, "keyword");
        QTEST(rawValue(command.iconColor), "colour");
        QTEST(command.acceptInput, "acceptInput");
        QTEST(command.isFallbackSearchEngine, "fallback");
        QCOMPARE(command.actionType, TemplateActionType::OpenLink);
        // Built-in identifiers are upper-case UUID text, and the id agrees with the text.
        QVERIFY(isUpperCaseUuidText(command.identifier));
        QCOMPARE(command.id, QUuid::fromString(command.identifier));
        QCOMPARE(getter(), command); // the same value, identity included, every time
    }

    // Eight getters with a set of eight identifiers means no two built-ins share an identifier.
    void builtInSearchCommandsHaveDistinctIdentities() {
        using B = BuiltInSearchCommands;
        QSet<QString> identifiers;
        for (auto getter : {&B::googleSearch, &B::baiduSearch, &B::googleSiteSearch,
                            &B::searchForTabs, &B::merriamWebsterDictionary, &B::duckDuckGo,
                            &B::openLinkInSafari, &B::openLinkInChrome})
            identifiers.insert(getter().identifier);
        QCOMPARE(identifiers.size(), 8);
    }

private:
    // Rebuilt by init and dropped by cleanup for every test.
    std::optional<TestEnvironment> env_;
    std::optional<LastRunDates> lastRun_;
    // Shared with runSearchCommand through a reference; its offeredURLs, offeredComponents and
    // `handles` are read and set by the running tests.
    std::shared_ptr<FakeAppShell> shell_;
};

QTEST_MAIN(SearchCommandTest)
#include "tst_search_command.moc"
