/*
 * Checks the confirmation shown before a downloaded script command is installed. downloadedScript
 * builds a command whose name, app identifier and script contain markup, and openDialog finds the
 * dialog that a confirmation opens on its own. The tests check that every downloaded text appears
 * exactly as written and in plain text, that the dialog's own texts follow the installed
 * translation while downloaded ones do not, and that DialogScriptInstallConfirmation answers
 * through its callback exactly once, accepting only on Install, before the dialog is deleted.
 */
#include "base/Localization.h"
#include "shell/ScriptInstallDialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <optional>

using namespace corvane;

namespace {

// The tags in these fields would be altered if they were rendered, so an exact comparison of the
// shown text proves plain text.
AppleScriptCommand downloadedScript() {
    AppleScriptCommand command;
    command.name = QStringLiteral("<b>Greet</b>");
    command.keyword = QStringLiteral("GR");
    // App availability makes the availability row name requiredAppIdentifier, as the check further
    // down expects.
    command.availablity = ScriptAvailability::App;
    command.requiredAppIdentifier = QStringLiteral("com.example.<i>Editor</i>");
    command.script = QStringLiteral("on CorvaneScript(input, link, title)\n"
                                    "  do shell script \"rm -rf ~/<a href=x>\"\n"
                                    "end CorvaneScript");
    return command;
}

// confirm does not hand its dialog back, so the test searches the top-level widgets for a visible
// ScriptInstallDialog and returns nullptr if none is open.
ScriptInstallDialog* openDialog() {
    const auto dialogs = QApplication::topLevelWidgets();
    for (QWidget* widget : dialogs)
        if (auto* dialog = qobject_cast<ScriptInstallDialog*>(widget);
            dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace

/// The confirmation a downloaded script command needs: everything it will run
/// is shown as written, and only "Install" accepts.
class ScriptInstallDialogTest : public QObject {
    Q_OBJECT
private slots:
    void showsEverythingAsPlainText() {
        ScriptInstallDialog dialog(downloadedScript(), QStringLiteral("files.example"));
        const auto label = [&dialog](const char* name) {
            auto* found = dialog.findChild<QLabel*>(QLatin1String(name));
            return found ? found : nullptr;
        };
        QCOMPARE(dialog.windowTitle(), ScriptInstallDialog::titleText());
        // Each of these labels must be plain text with external links off, so downloaded markup
        // can neither render nor open a link.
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
        // The script appears unchanged, line breaks and tags included, and cannot be edited.
        QCOMPARE(script->toPlainText(), downloadedScript().script);
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cancel"));
        auto* install = dialog.findChild<QPushButton*>(QStringLiteral("install"));
        QVERIFY(cancel && install);
        // With Cancel as the default button, Return declines, which the "return" row below
        // confirms.
        QVERIFY(cancel->isDefault());
        QVERIFY(!install->isDefault());
    }

    // Every text the dialog itself writes has its Simplified Chinese form; the
    // downloaded texts stay as they are.
    void simplifiedChinese() {
        // Chinese is installed only while the dialog is built and English is restored at once. The
        // checks that follow still find Chinese, so the texts are fixed at construction.
        QVERIFY(installTranslations(*QCoreApplication::instance(),
                                    QLocale(QLocale::Chinese, QLocale::China)));
        ScriptInstallDialog dialog(downloadedScript(), QStringLiteral("files.example"));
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
        // Collects the label of each form row in order, using an empty string for a row whose
        // label is not a QLabel.
        for (int row = 0; row < form->rowCount(); ++row) {
            auto* label =
                qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
            rowLabels.append(label ? label->text() : QString());
        }
        QCOMPARE(rowLabels, (QStringList{"来源：", "名称：", "关键词：", "可用范围："}));
        auto* install = dialog.findChild<QPushButton*>(QStringLiteral("install"));
        QVERIFY(install);
        QCOMPARE(install->text(), QStringLiteral("安装"));
        // The downloaded name stays untranslated.
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("name"))->text(),
                 QStringLiteral("<b>Greet</b>"));
    }

    // Every way of ending the dialog; only the Install button accepts.
    void answers_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("install") << "install" << true;
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("return") << "return" << false;
        QTest::newRow("escape") << "escape" << false;
        QTest::newRow("closed") << "close" << false;
    }
    void answers() {
        QFETCH(QString, action);
        QFETCH(bool, accepted);

        DialogScriptInstallConfirmation confirmation;
        std::optional<bool> answer;
        int calls = 0;
        // The callback records the decision and counts its calls, so both a missing answer and a
        // repeated one would show.
        confirmation.confirm(downloadedScript(), QStringLiteral("files.example"),
                             [&answer, &calls](bool decided) {
                                 answer = decided;
                                 ++calls;
                             });
        QVERIFY(!answer); // the call returns before the user answers
        ScriptInstallDialog* dialog = openDialog();
        QVERIFY(dialog);
        // QPointer becomes null once the dialog is deleted, which lets the test observe the
        // deletion without touching a freed object.
        QPointer<ScriptInstallDialog> guard(dialog);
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
        // The deletion may come after the answer, so the check retries until it happens.
        QTRY_VERIFY(!guard); // deleted once answered
    }
};

// The dialogs are widgets, so this main creates the application they need.
QTEST_MAIN(ScriptInstallDialogTest)
#include "tst_script_install_dialog.moc"
