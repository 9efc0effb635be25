#include "fixtures/LoopbackHttpServer.h"
#include "model/ScriptCommandStore.h"
#include "model/SearchCommandStore.h"
#include "model/URLHelpers.h"
#include "platform/testing/TestEnvironment.h"
#include "shell/CommandInstaller.h"
#include "shell/Download.h"
#include "shell/ScriptInstallConfirmation.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTest>
#include <memory>
#include <optional>

using namespace corvane;
using corvane::platform::testing::TestEnvironment;
using corvane::testing::LoopbackHttpServer;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(corvane::testing::LoopbackHttpServer::Response)

namespace {

/// Answers every request with `answer` and records what was shown.
class RecordingConfirmation final : public ScriptInstallConfirmation {
public:
    void confirm(const AppleScriptCommand& command, const QString& sourceHost,
                 std::function<void(bool)> decided) override {
        shown.append(command);
        hosts.append(sourceHost);
        decided(answer);
    }

    bool answer = true;
    QList<AppleScriptCommand> shown;
    QStringList hosts;
};

LoopbackHttpServer::Response json(const QByteArray& body, int status = 200) {
    LoopbackHttpServer::Response response;
    response.status = status;
    response.body = body;
    return response;
}

LoopbackHttpServer::Response page(const QByteArray& body, int status = 200) {
    LoopbackHttpServer::Response response = json(body, status);
    response.contentType = "text/html";
    return response;
}

const QByteArray kSearchJSON =
    "{\"name\":\"Wiki\",\"template\":\"https://w.example/?q={input}\",\"keyword\":\"WK\","
    "\"identifier\":\"11111111-2222-3333-4444-555555555555\"}";
const QByteArray kScriptJSON = "{\"name\":\"Greet\",\"description\":\"Says "
                               "hello\",\"keyword\":\"GR\",\"availablity\":\"Browsers\","
                               "\"script\":\"on CorvaneScript(input, link, title)\\n  return "
                               "\\\"<b>hi</b>\\\"\\nend CorvaneScript\","
                               "\"identifier\":\"11111111-2222-3333-4444-555555555555\"}";

QString kindText(DownloadError error) {
    return description(error);
}

} // namespace

/// Installing shared commands from a real HTTP server on the loopback
/// interface, into stores that already hold the user's commands.
class CommandInstallerTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // The loopback server is reached directly, whatever proxy the machine sets.
        network_.setProxy(QNetworkProxy::NoProxy);
        env_.emplace();
        // The user's own commands, as another device left them.
        env_->syncedKeyValues->setString(
            SearchCommandStore::storeKey(),
            QStringLiteral("[{\"name\":\"Mine\",\"template\":\"https://m.example/{input}\","
                           "\"identifier\":\"11111111-2222-3333-4444-555555555555\"}]"));
        env_->syncedKeyValues->setString(
            ScriptCommandStore::storeKey(),
            QStringLiteral("[{\"name\":\"My Script\",\"script\":\"return 1\","
                           "\"identifier\":\"AAAAAAAA-2222-3333-4444-555555555555\"}]"));
        searchCommands_ = SearchCommandStore::create();
        scriptCommands_ = ScriptCommandStore::create();
        originalSearch_ = searchCommands_->items();
        originalScripts_ = scriptCommands_->items();
        server_ = std::make_unique<LoopbackHttpServer>();
        QVERIFY(server_->isListening());
        confirmation_ = std::make_unique<RecordingConfirmation>();
        notices_.clear();
        makeInstaller(10s);
    }
    void cleanup() {
        installer_.reset();
        confirmation_.reset();
        server_.reset();
        scriptCommands_.reset();
        searchCommands_.reset();
        env_.reset();
    }

    void installs_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<LoopbackHttpServer::Response>("response");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<QStringList>("addedSearches");
        QTest::addColumn<QStringList>("addedScripts");

        const QStringList none;
        const QString invalid = "Installed Error|" + kindText(DownloadError::InvalidJSON);
        const QString unknown = "Installed Error|" + kindText(DownloadError::UnknownError);
        const QString tooLarge = "Installed Error|" + kindText(DownloadError::FileTooLarge);

        QTest::newRow("search object")
            << "search" << json(kSearchJSON) << true << "Search Command Installed|Wiki"
            << "" << QStringList{"Wiki"} << none;
        QTest::newRow("script accepted") << "script" << json(kScriptJSON) << true
                                         << "Apple Script Command Installed|Greet: Says hello"
                                         << "" << none << QStringList{"Greet"};
        QTest::newRow("script without description")
            << "script" << json("{\"name\":\"Greet\",\"script\":\"return 2\"}") << true
            << "Apple Script Command Installed|Greet"
            << "" << none << QStringList{"Greet"};
        QTest::newRow("script declined") << "script" << json(kScriptJSON) << false << ""
                                         << "" << none << none;
        QTest::newRow("search file sent as script")
            << "script" << json(kSearchJSON) << true << "Apple Script Command Installed|Wiki"
            << "" << none << QStringList{"Wiki"};
        QTest::newRow("array") << "search" << json("[" + kSearchJSON + "]") << true << ""
                               << "Failed to Decode" << none << none;
        QTest::newRow("wrong field type") << "script" << json("{\"name\":7}") << true << ""
                                          << "Failed to Decode" << none << none;
        QTest::newRow("scalar") << "search" << json("42") << true << invalid << "" << none << none;
        QTest::newRow("html page") << "search" << page("<html><body>Hi</body></html>") << true
                                   << invalid << "" << none << none;
        QTest::newRow("empty body")
            << "search" << json("") << true << invalid << "" << none << none;
        QTest::newRow("404 page") << "search" << page("<h1>Not Found</h1>", 404) << true << invalid
                                  << "" << none << none;
        QTest::newRow("404 with json")
            << "search" << json(kSearchJSON, 404) << true << "Search Command Installed|Wiki"
            << "" << QStringList{"Wiki"} << none;
        QTest::newRow("500 with json")
            << "search" << json("{\"name\":\"Err\"}", 500) << true << "Search Command Installed|Err"
            << "" << QStringList{"Err"} << none;
        QTest::newRow("bad utf-8")
            << "search" << json("{\"name\":\"\xff\"}") << true << unknown << "" << none << none;
        QTest::newRow("overlong utf-8")
            << "search" << json("{\"name\":\"\xc0\xaf\"}") << true << unknown << "" << none << none;
        QTest::newRow("utf-8 byte-order mark") << "search" << json("\xef\xbb\xbf" + kSearchJSON)
                                               << true << "Search Command Installed|Wiki"
                                               << "" << QStringList{"Wiki"} << none;
        const QString utf16 = QString::fromUtf8(kSearchJSON);
        QTest::newRow("utf-16 byte-order mark")
            << "search"
            << json(QByteArray("\xff\xfe") +
                    QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2))
            << true << "Search Command Installed|Wiki"
            << "" << QStringList{"Wiki"} << none;

        QByteArray padded = kSearchJSON;
        padded.append(QByteArray(Download::kMaximumBytes - padded.size(), ' '));
        QTest::newRow("exactly the limit")
            << "search" << json(padded) << true << "Search Command Installed|Wiki"
            << "" << QStringList{"Wiki"} << none;
        padded.append(' ');
        QTest::newRow("declared over the limit")
            << "search" << json(padded) << true << tooLarge << "" << none << none;
        LoopbackHttpServer::Response streamed = json(padded);
        streamed.declareLength = false;
        QTest::newRow("streamed over the limit")
            << "search" << streamed << true << tooLarge << "" << none << none;
    }
    void installs() {
        QFETCH(QString, type);
        QFETCH(LoopbackHttpServer::Response, response);
        QFETCH(bool, accept);
        QFETCH(QString, notice);
        QFETCH(QString, alert);
        QFETCH(QStringList, addedSearches);
        QFETCH(QStringList, addedScripts);

        server_->serve(QStringLiteral("/c.json"), response);
        confirmation_->answer = accept;
        install(type == "script" ? InstallType::Script : InstallType::Search,
                server_->url(QStringLiteral("/c.json")));

        QTRY_VERIFY_WITH_TIMEOUT(!notices_.isEmpty() || !env_->alerts->shown.isEmpty() ||
                                     !confirmation_->shown.isEmpty(),
                                 10000);
        QTest::qWait(50); // nothing more may follow
        QCOMPARE(server_->requests(QStringLiteral("/c.json")), 1);
        QCOMPARE(noticeLines(), notice.isEmpty() ? QStringList() : QStringList{notice});
        QCOMPARE(env_->alerts->titles(), alert.isEmpty() ? QStringList() : QStringList{alert});
        for (const QString& line : noticeLines()) {
            QVERIFY(line.startsWith("Installed Error")
                        ? notices_.first().icon.name == QLatin1String("xmark.circle")
                        : notices_.first().icon.name == QLatin1String("square.and.arrow.down"));
        }
        if (type == "script" && alert.isEmpty() && notice.startsWith("Apple"))
            QCOMPARE(confirmation_->hosts, QStringList{"127.0.0.1"});
        if (type == "script" && !accept)
            QCOMPARE(confirmation_->shown.size(), 1);

        verifyStoresKeptAndAdded(addedSearches, addedScripts);
    }

    void scriptConfirmationShowsTheWholeCommand() {
        server_->serve(QStringLiteral("/s.json"), json(kScriptJSON));
        install(InstallType::Script, server_->url(QStringLiteral("/s.json")));
        QTRY_COMPARE(confirmation_->shown.size(), 1);
        const AppleScriptCommand& shown = confirmation_->shown.first();
        QCOMPARE(shown.name, QStringLiteral("Greet"));
        QCOMPARE(shown.keyword, QStringLiteral("GR"));
        QCOMPARE(shown.availablity, ScriptAvailability::Browsers);
        QCOMPARE(shown.script, QStringLiteral("on CorvaneScript(input, link, title)\n  return "
                                              "\"<b>hi</b>\"\nend CorvaneScript"));
        QTRY_COMPARE(scriptCommands_->items().size(), originalScripts_.size() + 1);
        QCOMPARE(scriptCommands_->items().last().script, shown.script);
    }

    void sameFileTwiceGivesTwoCommands() {
        server_->serve(QStringLiteral("/c.json"), json(kSearchJSON));
        install(InstallType::Search, server_->url(QStringLiteral("/c.json")));
        install(InstallType::Search, server_->url(QStringLiteral("/c.json")));
        QTRY_COMPARE(notices_.size(), 2);
        QCOMPARE(server_->requests(QStringLiteral("/c.json")), 2);
        verifyStoresKeptAndAdded({"Wiki", "Wiki"}, {});
        const QList<SearchCommand> items = searchCommands_->items();
        QVERIFY(items.at(items.size() - 1).identifier != items.at(items.size() - 2).identifier);
    }

    void refusedConnection() {
        install(InstallType::Search, LoopbackHttpServer::refusingURL(QStringLiteral("/c.json")));
        QTRY_COMPARE_WITH_TIMEOUT(notices_.size(), 1, 10000);
        QCOMPARE(notices_.first().title, QStringLiteral("Installed Error"));
        QVERIFY(!notices_.first().message.isEmpty());
        QVERIFY(notices_.first().message != kindText(DownloadError::UnknownError));
        QVERIFY(notices_.first().message != kindText(DownloadError::InvalidJSON));
        verifyStoresKeptAndAdded({}, {});
    }

    void slowServerPastTheTimeout() {
        makeInstaller(300ms);
        LoopbackHttpServer::Response silent;
        silent.silent = true;
        server_->serve(QStringLiteral("/slow.json"), silent);
        install(InstallType::Search, server_->url(QStringLiteral("/slow.json")));
        QTRY_COMPARE_WITH_TIMEOUT(notices_.size(), 1, 10000);
        QCOMPARE(noticeLines(), QStringList{"Installed Error|" + Download::timedOutDescription()});
        QCOMPARE(server_->requests(QStringLiteral("/slow.json")), 1);
        verifyStoresKeptAndAdded({}, {});
    }

    void isJSON_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("object") << "{\"a\":1}" << true;
        QTest::newRow("array") << "[1,2]" << true;
        QTest::newRow("spaced object") << " \n{ }\t" << true;
        QTest::newRow("number") << "42" << false;
        QTest::newRow("string") << "\"x\"" << false;
        QTest::newRow("null") << "null" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("html") << "<html></html>" << false;
        QTest::newRow("two values") << "{}{}" << false;
        QTest::newRow("cut") << "{\"a\":" << false;
    }
    void isJSON() {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(Download::isJSON(text), expected);
    }

    void decodeBody_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("utf-8") << QByteArray("{\"a\":\"é\"}")
                               << std::optional<QString>("{\"a\":\"é\"}");
        QTest::newRow("utf-8 bom dropped")
            << QByteArray("\xef\xbb\xbf[]") << std::optional<QString>("[]");
        QTest::newRow("utf-16 big endian")
            << QByteArray("\xfe\xff\x00[\x00]", 6) << std::optional<QString>("[]");
        QTest::newRow("invalid byte") << QByteArray("[\"\xff\"]") << std::optional<QString>();
        QTest::newRow("truncated sequence") << QByteArray("[\"\xc3\"]") << std::optional<QString>();
        QTest::newRow("encoded surrogate")
            << QByteArray("[\"\xed\xa0\x80\"]") << std::optional<QString>();
        QTest::newRow("empty") << QByteArray() << std::optional<QString>(QString());
    }
    void decodeBody() {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(Download::decodeBody(body), expected);
    }

    void downloadRefusesOtherSchemesLater() {
        QNetworkAccessManager network;
        Download download(network, 1s);
        std::optional<QString> error;
        download.downloadJSON(*lenientURL(QStringLiteral("file:///etc/passwd")),
                              [&error](const std::optional<QString>&,
                                       const std::optional<QString>& failure) { error = failure; });
        QVERIFY(!error); // never inside the call
        QTRY_COMPARE(error, std::optional<QString>(kindText(DownloadError::InvalidJSON)));
    }

    void destroyedDownloadDropsItsCompletion() {
        LoopbackHttpServer::Response silent;
        silent.silent = true;
        server_->serve(QStringLiteral("/slow.json"), silent);
        QNetworkAccessManager network;
        network.setProxy(QNetworkProxy::NoProxy);
        int calls = 0;
        {
            Download download(network, 10s);
            download.downloadJSON(*lenientURL(server_->url(QStringLiteral("/slow.json"))),
                                  [&calls](const auto&, const auto&) { ++calls; });
            QTRY_COMPARE(server_->requests(QStringLiteral("/slow.json")), 1);
        }
        QTest::qWait(100);
        QCOMPARE(calls, 0);
    }

private:
    void makeInstaller(std::chrono::milliseconds timeout) {
        installer_.reset();
        installer_ = std::make_unique<CommandInstaller>(
            network_, *searchCommands_, *scriptCommands_, *confirmation_,
            [this](const blinkpost::NotificationConfiguration& notice) { notices_.append(notice); },
            timeout);
    }

    void install(InstallType type, const QString& link) {
        const std::optional<UrlComponents> url = lenientURL(link);
        QVERIFY(url);
        installer_->install(type, *url);
    }

    QStringList noticeLines() const {
        QStringList lines;
        for (const auto& notice : notices_)
            lines.append(notice.title + "|" + notice.message);
        return lines;
    }

    /// The user's commands are all still there, unchanged and first, followed
    /// by exactly the commands named, each with a fresh identity; and the
    /// synced store holds the same list.
    void verifyStoresKeptAndAdded(const QStringList& searches, const QStringList& scripts) {
        const QList<SearchCommand> searchItems = searchCommands_->items();
        QCOMPARE(searchItems.mid(0, originalSearch_.size()), originalSearch_);
        QStringList addedSearchNames;
        for (const SearchCommand& item : searchItems.mid(originalSearch_.size())) {
            addedSearchNames.append(item.name);
            QVERIFY(item.identifier != QLatin1String("11111111-2222-3333-4444-555555555555"));
        }
        QCOMPARE(addedSearchNames, searches);

        const QList<AppleScriptCommand> scriptItems = scriptCommands_->items();
        QCOMPARE(scriptItems.mid(0, originalScripts_.size()), originalScripts_);
        QStringList addedScriptNames;
        for (const AppleScriptCommand& item : scriptItems.mid(originalScripts_.size())) {
            addedScriptNames.append(item.name);
            QVERIFY(item.identifier != QLatin1String("11111111-2222-3333-4444-555555555555"));
        }
        QCOMPARE(addedScriptNames, scripts);

        // What the next process would load.
        QCOMPARE(SearchCommandStore::create()->items(), searchItems);
        QCOMPARE(ScriptCommandStore::create()->items(), scriptItems);
    }

    std::optional<TestEnvironment> env_;
    std::unique_ptr<SearchCommandStore> searchCommands_;
    std::unique_ptr<ScriptCommandStore> scriptCommands_;
    QList<SearchCommand> originalSearch_;
    QList<AppleScriptCommand> originalScripts_;
    std::unique_ptr<LoopbackHttpServer> server_;
    std::unique_ptr<RecordingConfirmation> confirmation_;
    QNetworkAccessManager network_;
    std::unique_ptr<CommandInstaller> installer_;
    QList<blinkpost::NotificationConfiguration> notices_;
};

QTEST_MAIN(CommandInstallerTest)
#include "tst_command_installer.moc"
