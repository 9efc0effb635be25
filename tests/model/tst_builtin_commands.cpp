/*
 * Tests the rows that copy the current page, the notice shown after a copy, the copy to the
 * pasteboard and the install-update row. Each test gets a fresh TestEnvironment, whose pasteboard
 * records every operation, and a LastRunDates table that pageCopyCommand reads to stamp last-run
 * times. pageCopyCommand gives a built-in row whose description is either the URL or a Markdown
 * link. copyPageToPasteboard clears the pasteboard and then sets it, showCopiedNotification hands
 * exactly one notice to a presenter, and installUpdateCommand builds a utility row that takes its
 * time as given.
 */
#include "fixtures/NoticeRecorder.h"
#include "fixtures/TestHelpers.h"
#include "model/Command+Usage.h"
#include "platform/testing/TestEnvironment.h"
#include "run/BuiltInCommand+Page.h"
#include "run/UtilityCommand+Row.h"

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>

using namespace corvane;
using corvane::platform::testing::TestEnvironment;
using corvane::testing::isUpperCaseUuidText;
using corvane::testing::NoticeRecorder;

// Lets BuiltInCommand values sit in QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(corvane::BuiltInCommand)

namespace {

/// Translates every text of the application into a made-up language.
class MadeUpLanguage final : public QTranslator {
public:
    // Reports itself as non-empty even though no translation file is loaded into it.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*,
                      int) const override {
        // Only texts of the "Corvane" context are wrapped, so "Copy Page As Markdown" becomes
        // "«Copy Page As Markdown»". The empty result for any other context means no translation.
        if (qstrcmp(context, "Corvane") == 0)
            return QStringLiteral("«") + QString::fromUtf8(sourceText) + QStringLiteral("»");
        return {};
    }
};

} // namespace

class BuiltInCommandsTest : public QObject {
    Q_OBJECT
private slots:
    // Each test gets a new environment and a new table. Calling replace with an empty table makes
    // the rows see no stored last-run dates.
    void init() {
        env_.emplace();
        lastRun_.emplace();
        lastRun_->replace({});
    }
    // The table is dropped before the environment it was made under.
    void cleanup() {
        lastRun_.reset();
        env_.reset();
    }

    void pageRow_data() {
        QTest::addColumn<BuiltInCommand>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        // The URL holds an underscore, parentheses and brackets, and the rows expect it back
        // unchanged, both alone and inside the Markdown link, so nothing is escaped.
        const QString url = QStringLiteral("https://example.com/a_(b)?q=[1]");
        QTest::newRow("URL") << BuiltInCommand::CopyPageURL << "Page" << url << "Copy Page URL"
                             << url;
        QTest::newRow("Markdown") << BuiltInCommand::CopyPageAsMarkdown << "Page" << url
                                  << "Copy Page As Markdown"
                                  << "[Page](" + url + ")";
        QTest::newRow("Markdown, brackets in the title stay")
            << BuiltInCommand::CopyPageAsMarkdown << "a]b)c [d]"
            << "https://e.com"
            << "Copy Page As Markdown"
            << "[a]b)c [d]](https://e.com)";
        QTest::newRow("Markdown, empty title") << BuiltInCommand::CopyPageAsMarkdown << ""
                                               << "https://e.com"
                                               << "Copy Page As Markdown"
                                               << "[](https://e.com)";
    }
    void pageRow() {
        QFETCH(BuiltInCommand, kind);
        QFETCH(QString, title);
        QFETCH(QString, url);
        const Command row = pageCopyCommand(kind, title, url, *lastRun_);
        QTEST(row.name, "name");
        QTEST(row.description, "description");
        QCOMPARE(row.type, CommandType::BuiltIn);
        QVERIFY(!row.acceptInput);
        QVERIFY(row.keyword.isEmpty());
        QVERIFY(!row.icon);
        // If the row holds no BuiltInCommand, a default-constructed one is compared instead, so
        // the check fails rather than dereferencing nothing.
        QCOMPARE(row.representedAs<BuiltInCommand>() ? *row.representedAs<BuiltInCommand>()
                                                     : BuiltInCommand{},
                 kind);
        // Each page row gets a fresh identifier written as an uppercase UUID.
        QVERIFY(isUpperCaseUuidText(row.identifier));
        QCOMPARE(row.lastRunTimeInterval, std::nullopt);
    }

    // Equal arguments still give unequal rows, because rows compare by identifier and each call
    // makes a new identifier.
    void twoPageRowsAreNeverTheSameRow() {
        const Command a = pageCopyCommand(BuiltInCommand::CopyPageURL, "t", "u", *lastRun_);
        const Command b = pageCopyCommand(BuiltInCommand::CopyPageURL, "t", "u", *lastRun_);
        QVERIFY(!(a == b));
    }

    // The translator is installed only while the two rows are built. The shown name is translated,
    // but the usage key stays English, so the 500.0 stored under "Copy Page As Markdown" still
    // reaches the translated row. The URL row has no entry and gets no time.
    void usageHistoryStaysUnderTheEnglishName() {
        MadeUpLanguage language;
        QCoreApplication::installTranslator(&language);
        lastRun_->replace({{QStringLiteral("Copy Page As Markdown"), 500.0}});

        const Command markdown =
            pageCopyCommand(BuiltInCommand::CopyPageAsMarkdown, "t", "u", *lastRun_);
        const Command url = pageCopyCommand(BuiltInCommand::CopyPageURL, "t", "u", *lastRun_);
        QCoreApplication::removeTranslator(&language);

        QCOMPARE(markdown.name, QStringLiteral("«Copy Page As Markdown»"));
        QCOMPARE(usageKey(markdown), std::optional(QStringLiteral("Copy Page As Markdown")));
        QCOMPARE(markdown.lastRunTimeInterval, std::optional(500.0));
        QCOMPARE(url.lastRunTimeInterval, std::nullopt);
    }

    // The recorded operations show the earlier set, then one clear and then one set of the
    // Markdown text, so only that plain text is left.
    void copyReplacesThePasteboardWithOnePlainText() {
        env_->pasteboard->setString(QStringLiteral("what was there"));
        copyPageToPasteboard(QStringLiteral("T [x]"), QStringLiteral("https://e.com/(1)"),
                             BuiltInCommand::CopyPageAsMarkdown);
        QCOMPARE(env_->pasteboard->operations(),
                 QStringList({"set:what was there", "clear", "set:[T [x]](https://e.com/(1))"}));
        QCOMPARE(env_->pasteboard->string(),
                 std::optional(QStringLiteral("[T [x]](https://e.com/(1))")));
    }

    void copiedNotice_data() {
        QTest::addColumn<BuiltInCommand>("kind");
        QTest::addColumn<bool>("hasPage");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("URL") << BuiltInCommand::CopyPageURL << true << "Copied Page URL"
                             << "https://e.com/";
        QTest::newRow("Markdown") << BuiltInCommand::CopyPageAsMarkdown << true
                                  << "Copied Page As Markdown"
                                  << "[Home](https://e.com/)";
        // With no page, the title still follows the kind and the message is empty.
        QTest::newRow("no page") << BuiltInCommand::CopyPageAsMarkdown << false
                                 << "Copied Page As Markdown"
                                 << "";
    }
    void copiedNotice() {
        QFETCH(BuiltInCommand, kind);
        QFETCH(bool, hasPage);
        NoticeRecorder recorder;
        const std::optional<BrowserTab> page =
            hasPage ? std::optional(
                          BrowserTab{QStringLiteral("Home"), QStringLiteral("https://e.com/")})
                    : std::nullopt;
        // The notice goes to the recorder's presenter, so the test can read every field that was
        // configured.
        showCopiedNotification(page, kind, recorder.presenter());

        QCOMPARE(recorder.notices.size(), 1);
        const blinkpost::NotificationConfiguration& notice = recorder.notices.first();
        QTEST(notice.title, "title");
        QTEST(notice.message, "message");
        // Every case expects the same icon name, the RGB color 52, 199, 89, hierarchical rendering
        // and a 4-second timeout.
        QCOMPARE(notice.icon.name, QStringLiteral("doc.on.doc"));
        QCOMPARE(notice.icon.color, QColor(52, 199, 89));
        QVERIFY(notice.icon.preferringHierarchical);
        QCOMPARE(notice.timeout, 4.0);
        QVERIFY(!notice.appearance);
        QVERIFY(notice.actionTooltip.isEmpty());
        QVERIFY(!notice.iconAction);
        QVERIFY(env_->pasteboard->operations().isEmpty()); // the notice copies nothing itself
    }

    void updateRow() {
        const QString version = QStringLiteral("Version 2.1 (210) is now available to update.");
        // The second argument becomes the row's last-run time exactly, so 812345678.5 comes back
        // unchanged.
        const Command row = installUpdateCommand(version, 812345678.5);
        QCOMPARE(row.name, QStringLiteral("Install Update"));
        QCOMPARE(row.description, version);
        QCOMPARE(row.type, CommandType::Utility);
        QVERIFY(!row.acceptInput);
        QVERIFY(row.keyword.isEmpty());
        QVERIFY(row.representedAs<UtilityCommand>());
        QCOMPARE(row.lastRunTimeInterval, std::optional(812345678.5));
        // The update row has no usage key, so a LastRunDates table never stamps it.
        QCOMPARE(usageKey(row), std::nullopt);
        QVERIFY(isUpperCaseUuidText(row.identifier));
        // A second call with a different time makes a new identifier, so the two rows are unequal.
        QVERIFY(!(row == installUpdateCommand(version, 1.0)));
    }

private:
    // Both are optionals so that init and cleanup can build and destroy them for every test.
    std::optional<TestEnvironment> env_;
    std::optional<LastRunDates> lastRun_;
};

QTEST_MAIN(BuiltInCommandsTest)
#include "tst_builtin_commands.moc"
