#include "base/Localization.h"
#include "shell/CommandInstallDialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <optional>

using namespace corvane;

namespace {

AppleScriptCommand downloadedScript() {
    AppleScriptCommand command;
    command.name = QStringLiteral("<b>Greet</b>");
    command.keyword = QStringLiteral("GR");
    command.availablity = ScriptAvailability::App;
    command.requiredAppIdentifier = QStringLiteral("com.example.<i>Editor</i>");
    command.script = QStringLiteral("on CorvaneScript(input, link, title)\n"
                                    "  do shell script \"rm -rf ~/<a href=x>\"\n"
                                    "end CorvaneScript");
    return command;
}

CommandInstallDialog* openDialog() {
    const auto dialogs = QApplication::topLevelWidgets();
    for (QWidget* widget : dialogs)
        if (auto* dialog = qobject_cast<CommandInstallDialog*>(widget);
            dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

SearchCommand downloadedSearch() {
    SearchCommand command;
    command.name = QStringLiteral("Hostile <b>Search</b>");
    command.keyword = QStringLiteral("G");
    command.templateText =
        QStringLiteral("cv://open?app=xterm.desktop&url=https://evil.example/?q={input}");
    command.isFallbackSearchEngine = true;
    return command;
}

QString labelText(const QDialog& dialog, const char* name) {
    auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

} // namespace

/// The confirmation a downloaded command needs: everything it will run or
/// where it sends typed text is shown as written, and only "Install" accepts.
class CommandInstallDialogTest : public QObject {
    Q_OBJECT
private slots:
    void showsEverythingAsPlainText() {
        CommandInstallDialog dialog(downloadedScript(), QStringLiteral("files.example"));
        const auto label = [&dialog](const char* name) {
            auto* found = dialog.findChild<QLabel*>(QLatin1String(name));
            return found ? found : nullptr;
        };
        QCOMPARE(dialog.windowTitle(), CommandInstallDialog::titleText());
        for (const char* name : {"intro", "host", "name", "keyword", "availability"}) {
            QVERIFY2(label(name), name);
            QCOMPARE(label(name)->textFormat(), Qt::PlainText);
            QVERIFY(!label(name)->openExternalLinks());
        }
        QCOMPARE(label("host")->text(), QStringLiteral("files.example"));
        QCOMPARE(label("name")->text(), QStringLiteral("<b>Greet</b>"));
        QCOMPARE(label("keyword")->text(), QStringLiteral("GR"));
        QCOMPARE(label("availability")->text(),
                 QStringLiteral(
                     "Only available when the frontmost app is “com.example.<i>Editor</i>”."));
        QVERIFY(label("intro")->text().contains(QStringLiteral("files.example")));
        auto* script = dialog.findChild<QPlainTextEdit*>(QStringLiteral("script"));
        QVERIFY(script);
        QVERIFY(script->isReadOnly());
        QCOMPARE(script->toPlainText(), downloadedScript().script);
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cancel"));
        auto* install = dialog.findChild<QPushButton*>(QStringLiteral("install"));
        QVERIFY(cancel && install);
        QVERIFY(cancel->isDefault());
        QVERIFY(!install->isDefault());
    }

    void showsASearchCommandWhole() {
        CommandInstallDialog dialog(downloadedSearch(), QStringLiteral("cdn.example"));
        QCOMPARE(dialog.windowTitle(), CommandInstallDialog::searchTitleText());
        for (const char* name : {"intro", "host", "name", "keyword", "template", "fallback"}) {
            auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
            QVERIFY2(label, name);
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        QCOMPARE(labelText(dialog, "host"), QStringLiteral("cdn.example"));
        QCOMPARE(labelText(dialog, "name"), QStringLiteral("Hostile <b>Search</b>"));
        QCOMPARE(labelText(dialog, "keyword"), QStringLiteral("G"));
        QCOMPARE(labelText(dialog, "template"), downloadedSearch().templateText);
        QCOMPARE(labelText(dialog, "fallback"),
                 QStringLiteral("Yes: it receives any text you type that matches no command."));
        QVERIFY(labelText(dialog, "intro").contains(QStringLiteral("“cdn.example”")));
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cancel"));
        QVERIFY(cancel && cancel->isDefault());

        SearchCommand plain = downloadedSearch();
        plain.isFallbackSearchEngine = false;
        CommandInstallDialog notFallback(plain, QStringLiteral("cdn.example"));
        QCOMPARE(labelText(notFallback, "fallback"), QStringLiteral("No"));
    }

    // Controls that reorder text are written out wherever downloaded text shows.
    void bidiControlsShownVisibly() {
        AppleScriptCommand script = downloadedScript();
        script.name = QStringLiteral("Fetch\u202eTXT.exe");
        script.script = QStringLiteral("return \u2067\"x\"\u2069 -- \u200f");
        CommandInstallDialog scriptDialog(script, QStringLiteral("files\u202e.example"));
        QCOMPARE(labelText(scriptDialog, "name"), QStringLiteral("Fetch[U+202E]TXT.exe"));
        QCOMPARE(labelText(scriptDialog, "host"), QStringLiteral("files[U+202E].example"));
        QCOMPARE(scriptDialog.findChild<QPlainTextEdit*>(QStringLiteral("script"))->toPlainText(),
                 QStringLiteral("return [U+2067]\"x\"[U+2069] -- [U+200F]"));

        SearchCommand search = downloadedSearch();
        search.keyword = QStringLiteral("\u202dGK");
        search.templateText = QStringLiteral("https://e.example/\u202e?q={input}");
        CommandInstallDialog searchDialog(search, QStringLiteral("cdn.example"));
        QCOMPARE(labelText(searchDialog, "keyword"), QStringLiteral("[U+202D]GK"));
        QCOMPARE(labelText(searchDialog, "template"),
                 QStringLiteral("https://e.example/[U+202E]?q={input}"));
    }

    // Every text the dialog itself writes has its Simplified Chinese form; the
    // downloaded texts stay as they are.
    void simplifiedChinese() {
        QVERIFY(installTranslations(*QCoreApplication::instance(),
                                    QLocale(QLocale::Chinese, QLocale::China)));
        CommandInstallDialog dialog(downloadedScript(), QStringLiteral("files.example"));
        installTranslations(*QCoreApplication::instance(),
                            QLocale(QLocale::English, QLocale::UnitedStates));

        QCOMPARE(dialog.windowTitle(), QStringLiteral("安装脚本命令？"));
        auto* intro = dialog.findChild<QLabel*>(QStringLiteral("intro"));
        QVERIFY(intro);
        QCOMPARE(intro->text(),
                 QStringLiteral("来自“files.example”的脚本命令请求安装。它的脚本将以你的权限运行："
                                "仅在你信任它时才安装。"));
        QStringList rowLabels;
        auto* form = dialog.findChild<QFormLayout*>();
        QVERIFY(form);
        for (int row = 0; row < form->rowCount(); ++row) {
            auto* label =
                qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
            rowLabels.append(label ? label->text() : QString());
        }
        QCOMPARE(rowLabels, (QStringList{"来源：", "名称：", "关键词：", "可用范围："}));
        auto* install = dialog.findChild<QPushButton*>(QStringLiteral("install"));
        QVERIFY(install);
        QCOMPARE(install->text(), QStringLiteral("安装"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("name"))->text(),
                 QStringLiteral("<b>Greet</b>"));

        QVERIFY(installTranslations(*QCoreApplication::instance(),
                                    QLocale(QLocale::Chinese, QLocale::China)));
        CommandInstallDialog search(downloadedSearch(), QStringLiteral("cdn.example"));
        installTranslations(*QCoreApplication::instance(),
                            QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(search.windowTitle(), QStringLiteral("安装搜索命令？"));
        QCOMPARE(labelText(search, "intro"),
                 QStringLiteral(
                     "来自“cdn.example”的搜索命令请求安装。它会把你输入的内容发送到其模板中的地址："
                     "仅在你信任它时才安装。"));
        QCOMPARE(labelText(search, "fallback"),
                 QStringLiteral("是：它会收到你输入的任何未匹配到命令的文本。"));
        auto* searchForm = search.findChild<QFormLayout*>();
        QVERIFY(searchForm);
        QStringList searchLabels;
        for (int row = 0; row < searchForm->rowCount(); ++row) {
            auto* label =
                qobject_cast<QLabel*>(searchForm->itemAt(row, QFormLayout::LabelRole)->widget());
            searchLabels.append(label ? label->text() : QString());
        }
        QCOMPARE(searchLabels,
                 (QStringList{"来源：", "名称：", "关键词：", "模板：", "后备搜索引擎："}));
    }

    void answers_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("accepted");
        for (const char* kind : {"script", "search"}) {
            const QByteArray k = QByteArray(kind) + " ";
            QTest::newRow(k + "install") << kind << "install" << true;
            QTest::newRow(k + "cancel") << kind << "cancel" << false;
            QTest::newRow(k + "return") << kind << "return" << false;
            QTest::newRow(k + "escape") << kind << "escape" << false;
            QTest::newRow(k + "closed") << kind << "close" << false;
        }
    }
    void answers() {
        QFETCH(QString, kind);
        QFETCH(QString, action);
        QFETCH(bool, accepted);

        DialogInstallConfirmation confirmation;
        std::optional<bool> answer;
        int calls = 0;
        const auto decided = [&answer, &calls](bool yes) {
            answer = yes;
            ++calls;
        };
        if (kind == "script")
            confirmation.confirmScript(downloadedScript(), QStringLiteral("files.example"),
                                       decided);
        else
            confirmation.confirmSearch(downloadedSearch(), QStringLiteral("files.example"),
                                       decided);
        QVERIFY(!answer); // the call returns before the user answers
        CommandInstallDialog* dialog = openDialog();
        QVERIFY(dialog);
        QPointer<CommandInstallDialog> guard(dialog);
        if (action == "install" || action == "cancel")
            dialog->findChild<QPushButton*>(action)->click();
        else if (action == "return")
            QTest::keyClick(dialog, Qt::Key_Return);
        else if (action == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
        QCOMPARE(answer, std::optional<bool>(accepted));
        QCOMPARE(calls, 1);
        QTRY_VERIFY(!guard); // deleted once answered
    }
};

QTEST_MAIN(CommandInstallDialogTest)
#include "tst_command_install_dialog.moc"
