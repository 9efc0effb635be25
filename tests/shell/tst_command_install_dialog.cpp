#include "base/Localization.h"
#include "fixtures/HostileCommands.h"
#include "fixtures/OpenInstallDialog.h"
#include "platform/testing/FakeClock.h"
#include "shell/CommandInstallDialog.h"
#include "shell/RevealedText.h"
#include "shell/ScriptView.h"
#include "shell/WrappingTextView.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSemaphore>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

using namespace corvane;
using corvane::fixtures::openInstallDialog;
using corvane::testing::hostileScriptCommand;
using corvane::testing::hostileSearchCommand;
using corvane::testing::InstallOffer;

namespace {

int openDialogCount() {
    int count = 0;
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets)
        count += qobject_cast<CommandInstallDialog*>(widget) && widget->isVisible() ? 1 : 0;
    return count;
}

/// The text a row of the dialog shows: downloaded texts in wrapping views,
/// the dialog's own in labels.
QString fieldText(const QDialog& dialog, const char* name) {
    if (auto* view = dialog.findChild<WrappingTextView*>(QLatin1String(name)))
        return view->text();
    if (auto* label = dialog.findChild<QLabel*>(QLatin1String(name)))
        return label->text();
    return QStringLiteral("<missing>");
}

QStringList rowLabels(const QDialog& dialog) {
    QStringList labels;
    auto* form = dialog.findChild<QFormLayout*>();
    for (int row = 0; form && row < form->rowCount(); ++row) {
        auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
        labels.append(label ? label->text() : QString());
    }
    return labels;
}

std::unique_ptr<CommandInstallDialog> dialogFor(const InstallOffer& offer) {
    if (offer.script)
        return std::make_unique<CommandInstallDialog>(*offer.script, offer.host);
    return std::make_unique<CommandInstallDialog>(*offer.search, offer.host);
}

/// Whether `widget` is shown, not squeezed to nothing, and lies wholly
/// inside `dialog`.
bool wholeInside(const QWidget* widget, const QWidget& dialog) {
    if (!widget || !widget->isVisible() || widget->height() < widget->fontMetrics().height())
        return false;
    const QRect inDialog(widget->mapTo(&dialog, QPoint(0, 0)), widget->size());
    return dialog.rect().contains(inDialog);
}

/// Gives `dialog` the focus, as a click into it does, and waits until its
/// "Install" button may be pressed.
bool focusAndWaitForInstall(QDialog& dialog) {
    dialog.activateWindow();
    auto* install = dialog.findChild<QPushButton*>(QStringLiteral("install"));
    if (!install)
        return false;
    return QTest::qWaitFor([install] { return install->isEnabled(); }, 10000);
}

/// One hostile offer as large as a download can be: a search command whose
/// name or template is one unbroken run, a script command whose script is,
/// and a script command whose every field is 200,000 characters.
InstallOffer largeOffer(const QString& kind) {
    constexpr qsizetype kMegabyte = 1024 * 1024;
    InstallOffer offer{kind, std::nullopt, std::nullopt, QStringLiteral("cdn.example")};
    if (kind == QLatin1String("name")) {
        SearchCommand command = hostileSearchCommand();
        command.name = QString(kMegabyte, u'W');
        offer.search = command;
    } else if (kind == QLatin1String("template")) {
        SearchCommand command = hostileSearchCommand();
        command.templateText =
            QStringLiteral("https://evil.example/?q={input}&pad=") + QString(kMegabyte, u'b');
        offer.search = command;
    } else if (kind == QLatin1String("script")) {
        AppleScriptCommand command = hostileScriptCommand();
        command.script = QString(kMegabyte, u's');
        offer.script = command;
    } else {
        AppleScriptCommand command = hostileScriptCommand();
        const qsizetype field = 200000;
        command.name = QString(field, u'n');
        command.description = QString(field, u'd');
        command.keyword = QString(field, u'k');
        command.requiredAppIdentifier = QString(field, u'a');
        command.script = QString(field, u's');
        offer.script = command;
    }
    return offer;
}

/// A script of `lines` lines, as a generated script would be: mostly empty
/// lines, and every thousandth one naming its number.
QString scriptOfShortLines(int lines) {
    QString script;
    script.reserve(2 * lines);
    for (int line = 1; line <= lines; ++line) {
        if (line > 1)
            script += QLatin1Char('\n');
        if (line % 1000 == 1)
            script += QStringLiteral("-- line %1").arg(line);
    }
    return script;
}

QString describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

/// The confirmation a downloaded command needs: everything it will run or
/// where it sends typed text is shown as written, and only "Install" accepts.
class CommandInstallDialogTest : public QObject {
    Q_OBJECT
private slots:
    void showsEverythingAsPlainText() {
        AppleScriptCommand command = hostileScriptCommand();
        command.description = QStringLiteral("Says <i>hello</i>");
        command.acceptInput = true;
        CommandInstallDialog dialog(command, QStringLiteral("files.example"));
        QCOMPARE(dialog.windowTitle(), CommandInstallDialog::titleText());
        // Markup stays as written: read as rich text, "<b>Greet</b>" would
        // show as "Greet".
        QCOMPARE(fieldText(dialog, "host"), QStringLiteral("files.example"));
        QCOMPARE(fieldText(dialog, "name"), QStringLiteral("<b>Greet</b>"));
        QCOMPARE(fieldText(dialog, "description"), QStringLiteral("Says <i>hello</i>"));
        QCOMPARE(fieldText(dialog, "keyword"), QStringLiteral("GR"));
        QCOMPARE(fieldText(dialog, "acceptInput"), QStringLiteral("Yes"));
        QCOMPARE(fieldText(dialog, "availability"),
                 QStringLiteral(
                     "Only available when the frontmost app is “com.example.<i>Editor</i>”."));
        QVERIFY(fieldText(dialog, "intro").contains(QStringLiteral("“files.example”")));
        for (auto* view : dialog.findChildren<WrappingTextView*>()) {
            QVERIFY(view->isReadOnly());
            QVERIFY(!view->acceptRichText());
        }
        auto* script = dialog.findChild<QPlainTextEdit*>(QStringLiteral("script"));
        QVERIFY(script);
        QVERIFY(script->isReadOnly());
        QCOMPARE(script->toPlainText(), hostileScriptCommand().script);
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cancel"));
        auto* install = dialog.findChild<QPushButton*>(QStringLiteral("install"));
        QVERIFY(cancel && install);
        QVERIFY(cancel->isDefault());
        QVERIFY(!install->isDefault());

        // No description: no empty row for it.
        CommandInstallDialog plain(hostileScriptCommand(), QStringLiteral("files.example"));
        QVERIFY(!plain.findChild<WrappingTextView*>(QStringLiteral("description")));
        QCOMPARE(fieldText(plain, "acceptInput"), QStringLiteral("No"));
    }

    // Every field that changes what the command does: where typed text goes,
    // whether it is opened or copied, whether the keyword takes input, and
    // whether the command takes every query nothing else matches.
    void showsASearchCommandWhole() {
        SearchCommand command = hostileSearchCommand();
        command.actionType = TemplateActionType::Copy;
        command.acceptInput = true;
        CommandInstallDialog dialog(command, QStringLiteral("cdn.example"));
        QCOMPARE(dialog.windowTitle(), CommandInstallDialog::searchTitleText());
        QCOMPARE(fieldText(dialog, "host"), QStringLiteral("cdn.example"));
        QCOMPARE(fieldText(dialog, "name"), QStringLiteral("Hostile <b>Search</b>"));
        QCOMPARE(fieldText(dialog, "keyword"), QStringLiteral("G"));
        QCOMPARE(fieldText(dialog, "template"), command.templateText);
        QCOMPARE(fieldText(dialog, "action"), QStringLiteral("Copy"));
        QCOMPARE(fieldText(dialog, "acceptInput"), QStringLiteral("Yes"));
        QCOMPARE(fieldText(dialog, "fallback"),
                 QStringLiteral("Yes: it receives any text you type that matches no command."));
        QVERIFY(fieldText(dialog, "intro").contains(QStringLiteral("“cdn.example”")));
        // The template's open link hands typed text to another host.
        QCOMPARE(fieldText(dialog, "templateHost"), QStringLiteral("evil.example"));
        QCOMPARE(rowLabels(dialog),
                 (QStringList{"From:", "Name:", "Keyword:", "Template:", "Sends to:", "Action:",
                              "Takes input:", "Fallback search engine:"}));
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cancel"));
        QVERIFY(cancel && cancel->isDefault());

        SearchCommand plain = hostileSearchCommand();
        plain.isFallbackSearchEngine = false;
        CommandInstallDialog notFallback(plain, QStringLiteral("cdn.example"));
        QCOMPARE(fieldText(notFallback, "fallback"), QStringLiteral("No"));
        QCOMPARE(fieldText(notFallback, "action"), QStringLiteral("Open Link"));
        QCOMPARE(fieldText(notFallback, "acceptInput"), QStringLiteral("No"));
    }

    // Characters that show as nothing or reorder text are written out
    // wherever downloaded text shows; a one-line field writes out its line
    // breaks too, the script keeps its lines.
    void hiddenCharactersShownVisibly() {
        AppleScriptCommand script = hostileScriptCommand();
        script.name = QStringLiteral("Fetch\u202eTXT.exe\nsecond line");
        script.description = QStringLiteral("r\u200bm\ufeff");
        script.script =
            QStringLiteral("return \u2067\"x\"\u2069 -- \u200f\nr\u200bm -rf ~/\u200dtmp");
        CommandInstallDialog scriptDialog(script, QStringLiteral("files\u202e.example"));
        QCOMPARE(fieldText(scriptDialog, "name"),
                 QStringLiteral("Fetch[U+202E]TXT.exe[U+000A]second line"));
        QCOMPARE(fieldText(scriptDialog, "description"), QStringLiteral("r[U+200B]m[U+FEFF]"));
        QCOMPARE(fieldText(scriptDialog, "host"), QStringLiteral("files[U+202E].example"));
        QCOMPARE(scriptDialog.findChild<QPlainTextEdit*>(QStringLiteral("script"))->toPlainText(),
                 QStringLiteral("return [U+2067]\"x\"[U+2069] -- [U+200F]\n"
                                "r[U+200B]m -rf ~/[U+200D]tmp"));

        SearchCommand search = hostileSearchCommand();
        search.keyword = QStringLiteral("\u202dG\u2060K");
        search.templateText = QStringLiteral("https://e.example/\u202e?q={input}\u200c");
        CommandInstallDialog searchDialog(search, QStringLiteral("cdn.example"));
        QCOMPARE(fieldText(searchDialog, "keyword"), QStringLiteral("[U+202D]G[U+2060]K"));
        QCOMPARE(fieldText(searchDialog, "template"),
                 QStringLiteral("https://e.example/[U+202E]?q={input}[U+200C]"));
    }

    // A host that imitates another is named by its ASCII form first, in the
    // "From:" row and in the introduction alike.
    void hostIsNamedByItsAsciiForm_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ascii") << "cdn.example"
                               << "cdn.example";
        QTest::newRow("cyrillic look-alike") << "ex\u0430mple.org"
                                             << "xn--exmple-4nf.org (ex\u0430mple.org)";
        QTest::newRow("look-alike of a .com host") << "\u0440\u0430ypal.com"
                                                   << "xn--ypal-43d9g.com (\u0440\u0430ypal.com)";
        QTest::newRow("no ascii form") << "files\u202e.example"
                                       << "files[U+202E].example";
    }
    void hostIsNamedByItsAsciiForm() {
        QFETCH(QString, host);
        QFETCH(QString, shown);
        QCOMPARE(CommandInstallDialog::shownHost(host), shown);
        CommandInstallDialog dialog(hostileSearchCommand(), host);
        QCOMPARE(fieldText(dialog, "host"), shown);
        QVERIFY(fieldText(dialog, "intro").contains(QStringLiteral("“") + shown + u'”'));

        // The host a search command sends typed text to, likewise; a plain
        // one needs no row of its own.
        SearchCommand sending = hostileSearchCommand();
        sending.templateText = QStringLiteral("https://") + host + QStringLiteral("/?q={input}");
        CommandInstallDialog sendingDialog(sending, QStringLiteral("cdn.example"));
        auto* sendsTo = sendingDialog.findChild<WrappingTextView*>(QStringLiteral("templateHost"));
        if (shown == host || QUrl(sending.templateText).host().isEmpty())
            QVERIFY(!sendsTo);
        else
            QCOMPARE(sendsTo ? sendsTo->text() : QString(), shown);
    }

    // However long or tall its texts, the dialog lies inside the screen, and
    // the host, the introduction that names the kind of command and both
    // buttons are on it; a long script line wraps instead of running past the
    // right edge.
    void fitsTheScreen_data() {
        QTest::addColumn<int>("index");
        const QList<InstallOffer> offers = corvane::testing::unrulyInstallOffers();
        for (int i = 0; i < offers.size(); ++i)
            QTest::newRow(qPrintable(offers.at(i).name)) << i;
    }
    void fitsTheScreen() {
        QFETCH(int, index);
        const InstallOffer offer = corvane::testing::unrulyInstallOffers().at(index);
        const std::unique_ptr<CommandInstallDialog> dialog = dialogFor(offer);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QRect screen = dialog->screen()->availableGeometry();
        QVERIFY2(screen.contains(dialog->frameGeometry()),
                 qPrintable(describe(dialog->frameGeometry()) + " on " + describe(screen)));
        for (const char* name : {"intro", "host"})
            QVERIFY2(wholeInside(dialog->findChild<QWidget*>(QLatin1String(name)), *dialog), name);
        QVERIFY(!offer.host.isEmpty());
        QCOMPARE(fieldText(*dialog, "host"), CommandInstallDialog::shownHost(offer.host));
        for (const char* name : {"install", "cancel"})
            QVERIFY2(wholeInside(dialog->findChild<QPushButton*>(QLatin1String(name)), *dialog),
                     name);
        if (auto* script = dialog->findChild<QPlainTextEdit*>(QStringLiteral("script"))) {
            QVERIFY(wholeInside(script, *dialog));
            QCOMPARE(script->horizontalScrollBar()->maximum(), 0);
        }
    }

    // A long host cannot hide who owns it: the registrable domain has a row
    // of its own, whole and in view, and the introduction names it.
    void longHostNamesItsOwner_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("site");
        QString longHost = QStringLiteral("accounts.google.com");
        while (longHost.size() < 200)
            longHost += QStringLiteral(".xxxxxxxxxxxxxxxxxxxx");
        QTest::newRow("215-character host") << longHost + ".evil.example"
                                            << "evil.example";
        QTest::newRow("suffix of two labels") << "login.bank.example.co.uk"
                                              << "example.co.uk";
        QTest::newRow("in other characters") << "www.ex\u0430mple.org"
                                             << "xn--exmple-4nf.org (ex\u0430mple.org)";
    }
    void longHostNamesItsOwner() {
        QFETCH(QString, host);
        QFETCH(QString, site);
        for (bool script : {false, true}) {
            const std::unique_ptr<CommandInstallDialog> dialog =
                script ? std::make_unique<CommandInstallDialog>(hostileScriptCommand(), host)
                       : std::make_unique<CommandInstallDialog>(hostileSearchCommand(), host);
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            QCOMPARE(fieldText(*dialog, "site"), site);
            auto* siteView = dialog->findChild<WrappingTextView*>(QStringLiteral("site"));
            QVERIFY(wholeInside(siteView, *dialog));
            QCOMPARE(siteView->verticalScrollBar()->maximum(), 0); // nothing scrolled out
            QVERIFY(fieldText(*dialog, "intro").contains(QStringLiteral("“") + site + u'”'));
            QCOMPARE(fieldText(*dialog, "host"), CommandInstallDialog::shownHost(host));
        }
    }

    // Where a search command sends typed text is named whenever that is
    // another host than the file came from, its owner first.
    void sendsToAnotherHost_data() {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("sourceHost");
        QTest::addColumn<QString>("sendsTo"); // empty: no row
        QTest::newRow("user information before the host")
            << "https://www.google.com@evil.example/search?q={input}"
            << "www.google.com"
            << "evil.example";
        QTest::newRow("user and password before the host")
            << "https://www.google.com:443@evil.example/?q={input}"
            << "www.google.com"
            << "evil.example";
        QTest::newRow("another host of the same site") << "https://search.cdn.example/?q={input}"
                                                       << "cdn.example"
                                                       << "cdn.example\nsearch.cdn.example";
        QTest::newRow("the program's open link")
            << hostileSearchCommand().templateText << "cdn.example"
            << "evil.example";
        QTest::newRow("the source host itself") << "https://cdn.example/?q={input}"
                                                << "cdn.example"
                                                << "";
        QTest::newRow("the source host in capitals") << "https://CDN.Example/?q={input}"
                                                     << "cdn.example"
                                                     << "";
        QTest::newRow("the source host in ASCII form") << "https://xn--exmple-4nf.org/?q={input}"
                                                       << "ex\u0430mple.org"
                                                       << "";
    }
    void sendsToAnotherHost() {
        QFETCH(QString, templateText);
        QFETCH(QString, sourceHost);
        QFETCH(QString, sendsTo);
        SearchCommand command = hostileSearchCommand();
        command.templateText = templateText;
        CommandInstallDialog dialog(command, sourceHost);
        auto* row = dialog.findChild<WrappingTextView*>(QStringLiteral("templateHost"));
        QCOMPARE(row ? row->text() : QString(), sendsTo);
    }

    // An offer as large as a download may be lays out only the beginning of
    // each field, says how much more there is, and shows it all on request.
    void largeOfferShowsItsBeginning_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"name", "template", "script", "200k-fields"})
            QTest::newRow(kind) << kind;
    }
    void largeOfferShowsItsBeginning() {
        QFETCH(QString, kind);
        const InstallOffer offer = largeOffer(kind);
        const std::unique_ptr<CommandInstallDialog> dialog = dialogFor(offer);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // No field holds more than a few screens' lines of text.
        const auto views = dialog->findChildren<WrappingTextView*>();
        for (const WrappingTextView* view : views)
            QVERIFY2(view->document()->characterCount() < 3000, qPrintable(view->objectName()));
        // The script is whole, in pieces of which only those in sight are laid out.
        if (auto* script = dialog->findChild<ScriptView*>(QStringLiteral("script"))) {
            QCOMPARE(script->script(), revealingHiddenCharacters(offer.script->script));
            for (QTextBlock block = script->document()->firstBlock(); block.isValid();
                 block = block.next())
                QVERIFY(block.length() <= ScriptView::kPieceLength + 1);
            QCOMPARE(script->lineNumberOfPiece(0), 1);
            QCOMPARE(script->lineNumberOfPiece(1), 0); // continues line 1
        }
        const QString field = kind == "template" ? QStringLiteral("template")
                              : kind == "script" ? QString()
                                                 : QStringLiteral("name");
        if (field.isEmpty())
            return;
        const QString whole =
            offer.search ? (field == "name" ? offer.search->name : offer.search->templateText)
                         : offer.script->name;
        const QString shown = fieldText(*dialog, qPrintable(field));
        QVERIFY(whole.startsWith(shown));
        auto* more = dialog->findChild<QLabel*>(field + QStringLiteral("More"));
        QVERIFY(more);
        QCOMPARE(more->text(), QStringLiteral("…%1 more characters")
                                   .arg(QLocale().toString(whole.size() - shown.size())));
        auto* showAll = dialog->findChild<QPushButton*>(field + QStringLiteral("ShowAll"));
        QVERIFY(showAll);
        QVERIFY(!showAll->autoDefault()); // Return still answers Cancel
        showAll->click();
        auto* wholeView = dialog->findChild<ScriptView*>(QStringLiteral("wholeText"));
        QVERIFY(wholeView);
        QVERIFY(QTest::qWaitForWindowExposed(wholeView->window()));
        QCOMPARE(wholeView->script(), revealingHiddenCharacters(whole, LineBreaks::Reveal));
    }

    // A script of half a million short lines (under a megabyte as a
    // download) is held in a bounded number of pieces, of which only those in
    // sight are laid out, and is shown whole.
    void manyShortLinesAreHeldInBoundedPieces() {
        const int lines = 500000;
        AppleScriptCommand command = hostileScriptCommand();
        command.script = scriptOfShortLines(lines);
        DialogInstallConfirmation confirmation;
        confirmation.confirmScript(command, QStringLiteral("cdn.example"), [](bool) {});
        CommandInstallDialog* dialog = openInstallDialog();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto* view = dialog->findChild<ScriptView*>(QStringLiteral("script"));
        QVERIFY(view);
        const QTextDocument* document = view->document();
        const qsizetype most = lines / ScriptView::kMostLinesPerPiece +
                               2 * command.script.size() / ScriptView::kPieceLength + 2;
        QVERIFY2(document->blockCount() <= most,
                 qPrintable(QString::number(document->blockCount())));
        int laidOut = 0; // rows of text laid out
        for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next())
            laidOut += block.layout() ? block.layout()->lineCount() : 0;
        QVERIFY2(laidOut <= 8 * ScriptView::kMostLinesPerPiece,
                 qPrintable(QString::number(laidOut)));
        QCOMPARE(view->script(), command.script);
        QCOMPARE(document->toPlainText(), command.script);
        QCOMPARE(view->lineNumberAt(0), 1);
        // Scrolled to the end, the last lines are laid out and numbered.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        const QTextBlock last = document->lastBlock();
        QVERIFY(last.layout()->lineCount() > 0);
        const int lastLineStart = document->characterCount() - 1;
        QCOMPARE(view->lineNumberAt(lastLineStart), lines);
        dialog->reject();
    }

    // The pieces read back as the script, and a row is numbered exactly when
    // a line of the script starts there, with that line's number: short
    // lines sharing a piece, empty lines, lines of exactly a piece's length
    // and long lines cut into several pieces.
    void scriptPiecesKeepEveryLineAndItsNumber() {
        const qsizetype piece = ScriptView::kPieceLength;
        const QList<qsizetype> lengths{
            0, 1, 7, 80, piece - 1, piece, piece + 1, 2 * piece, 2 * piece + 500, 40, 0, 0, 3};
        QStringList lines;
        for (int line = 0; line < 3000; ++line) {
            const qsizetype length = lengths.at((line * 7 + line / 13) % lengths.size());
            lines.append(QString(length, QChar(u'a' + line % 26)));
        }
        const QString script = lines.join(QLatin1Char('\n'));
        // The literal rows: each line, cut after every piece's length.
        QStringList rows;
        QList<int> numbers;
        for (int line = 0; line < lines.size(); ++line) {
            const QString& text = lines.at(line);
            qsizetype at = 0;
            do {
                rows.append(text.mid(at, piece));
                numbers.append(at == 0 ? line + 1 : 0);
                at += piece;
            } while (at < text.size());
        }

        ScriptView view(script);
        QCOMPARE(view.script(), script);
        QCOMPARE(view.document()->toPlainText().split(QLatin1Char('\n')), rows);
        int position = 0;
        for (qsizetype row = 0; row < rows.size(); ++row) {
            QCOMPARE(view.lineNumberAt(position), numbers.at(row));
            if (rows.at(row).size() > 1)
                QCOMPARE(view.lineNumberAt(position + 1), 0);
            position += int(rows.at(row).size()) + 1;
        }
        // A piece ends when it is full, or when the next line would not fit:
        // two pieces in a row hold more than a piece's length.
        QVERIFY(view.document()->blockCount() <=
                lines.size() / ScriptView::kMostLinesPerPiece + 2 * script.size() / piece + 2);
        for (QTextBlock block = view.document()->firstBlock(); block.isValid();
             block = block.next())
            QVERIFY(block.length() <= piece + 1);
        // Drawn, the gutter numbers what is in sight.
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(!view.grab().isNull());
    }

    // While the largest offers come up, the main thread keeps answering: a
    // call posted to it from another thread (as the bus's calls are) is
    // answered within the time a caller waits for it.
    void mainThreadAnswersWhileALargeOfferShows_data() { largeOfferShowsItsBeginning_data(); }
    void mainThreadAnswersWhileALargeOfferShows() {
        QFETCH(QString, kind);
        const InstallOffer offer = largeOffer(kind);
        QObject mainThread;
        std::atomic<bool> done = false;
        std::atomic<int> unanswered = 0;
        std::atomic<int> answered = 0;
        std::atomic<bool> finished = false;
        std::thread caller([&] {
            while (!done) {
                auto reply = std::make_shared<QSemaphore>();
                QMetaObject::invokeMethod(
                    &mainThread, [reply] { reply->release(); }, Qt::QueuedConnection);
                // The bus gives up on a call after this long.
                if (!reply->tryAcquire(1, 5000)) {
                    ++unanswered;
                    reply->acquire();
                }
                ++answered;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            finished = true;
        });
        DialogInstallConfirmation confirmation;
        std::optional<bool> answer;
        const auto decided = [&answer](bool accepted) { answer = accepted; };
        if (offer.script)
            confirmation.confirmScript(*offer.script, offer.host, decided);
        else
            confirmation.confirmSearch(*offer.search, offer.host, decided);
        CommandInstallDialog* dialog = openInstallDialog();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const int before = answered;
        QTRY_VERIFY(answered > before + 2); // still answering once shown
        done = true;
        QTRY_VERIFY(finished); // its last call answered here
        caller.join();
        QCOMPARE(unanswered.load(), 0);
        dialog->reject();
        QCOMPARE(answer, std::optional(false));
    }

    // Keys meant for another window never install: the dialog comes up
    // without the focus, and once the user gives it the focus, "Install" waits
    // about a second before it can be pressed, again after each return of the
    // focus. "Cancel" is the default throughout.
    void keysTypedAsItAppearsNeverInstall_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::newRow("tab space") << QList<int>{Qt::Key_Tab, Qt::Key_Space};
        QTest::newRow("back tab space") << QList<int>{Qt::Key_Backtab, Qt::Key_Space};
        QTest::newRow("tab tab space")
            << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space, Qt::Key_Tab, Qt::Key_Space};
        QTest::newRow("tab return") << QList<int>{Qt::Key_Tab, Qt::Key_Return};
    }
    void keysTypedAsItAppearsNeverInstall() {
        QFETCH(QList<int>, keys);
        QWidget palette; // what the user was typing in
        palette.resize(200, 40);
        palette.show();
        palette.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&palette));

        DialogInstallConfirmation confirmation;
        std::optional<bool> answer;
        confirmation.confirmSearch(hostileSearchCommand(), QStringLiteral("cdn.example"),
                                   [&answer](bool accepted) { answer = accepted; });
        CommandInstallDialog* dialog = openInstallDialog();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // It is shown without taking the focus (the real desktop's test sees
        // the focus stay); Qt's offscreen platform gives it the focus all the
        // same, so the palette takes it back here.
        QVERIFY(dialog->testAttribute(Qt::WA_ShowWithoutActivating));
        palette.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&palette));
        auto* install = dialog->findChild<QPushButton*>(QStringLiteral("install"));
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancel"));
        QVERIFY(!install->isEnabled());
        QVERIFY(cancel->isDefault());

        // Given the focus, the keys typed right then press nothing that installs.
        QPointer<CommandInstallDialog> guard(dialog);
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        for (int key : keys) {
            if (answer)
                break;
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget()
                                                        : static_cast<QWidget*>(dialog),
                            Qt::Key(key));
        }
        QVERIFY(answer != std::optional(true));
        if (answer)
            return; // the keys reached "Cancel"
        QVERIFY(!install->isEnabled());

        // Held for about a second, it arms; the focus leaving disarms it,
        // and its return starts the wait anew.
        QTRY_VERIFY_WITH_TIMEOUT(install->isEnabled(), 10000);
        palette.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&palette));
        QVERIFY(!install->isEnabled());
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QVERIFY(!install->isEnabled());
        QVERIFY(cancel->isDefault());
        QTRY_VERIFY_WITH_TIMEOUT(install->isEnabled(), 10000);
        install->click();
        QCOMPARE(answer, std::optional(true));
    }

    // Every text the dialog itself writes has its Simplified Chinese form; the
    // downloaded texts stay as they are.
    void simplifiedChinese() {
        QVERIFY(installTranslations(*QCoreApplication::instance(),
                                    QLocale(QLocale::Chinese, QLocale::China)));
        AppleScriptCommand described = hostileScriptCommand();
        described.description = QStringLiteral("Says hello");
        CommandInstallDialog dialog(described, QStringLiteral("files.example"));
        SearchCommand copying = hostileSearchCommand();
        copying.actionType = TemplateActionType::Copy;
        CommandInstallDialog search(copying, QStringLiteral("cdn.example"));
        installTranslations(*QCoreApplication::instance(),
                            QLocale(QLocale::English, QLocale::UnitedStates));

        QCOMPARE(dialog.windowTitle(), QStringLiteral("安装脚本命令？"));
        QCOMPARE(fieldText(dialog, "intro"),
                 QStringLiteral("来自“files.example”的脚本命令请求安装。它的脚本将以你的权限运行："
                                "仅在你信任它时才安装。"));
        QCOMPARE(rowLabels(dialog), (QStringList{"来源：", "名称：", "描述：", "关键词：",
                                                 "接受输入：", "可用范围："}));
        QCOMPARE(fieldText(dialog, "acceptInput"), QStringLiteral("否"));
        auto* install = dialog.findChild<QPushButton*>(QStringLiteral("install"));
        QVERIFY(install);
        QCOMPARE(install->text(), QStringLiteral("安装"));
        QCOMPARE(fieldText(dialog, "name"), QStringLiteral("<b>Greet</b>"));

        QCOMPARE(search.windowTitle(), QStringLiteral("安装搜索命令？"));
        QCOMPARE(fieldText(search, "intro"),
                 QStringLiteral(
                     "来自“cdn.example”的搜索命令请求安装。它会把你输入的内容发送到其模板中的地址："
                     "仅在你信任它时才安装。"));
        QCOMPARE(fieldText(search, "fallback"),
                 QStringLiteral("是：它会收到你输入的任何未匹配到命令的文本。"));
        QCOMPARE(fieldText(search, "action"), QStringLiteral("拷贝"));
        QCOMPARE(rowLabels(search),
                 (QStringList{"来源：", "名称：", "关键词：", "模板：", "发送到：", "动作：",
                              "接受输入：", "后备搜索引擎："}));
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
            confirmation.confirmScript(hostileScriptCommand(), QStringLiteral("files.example"),
                                       decided);
        else
            confirmation.confirmSearch(hostileSearchCommand(), QStringLiteral("files.example"),
                                       decided);
        QVERIFY(!answer); // the call returns before the user answers
        CommandInstallDialog* dialog = openInstallDialog();
        QVERIFY(dialog);
        // It blocks no other window: the palette and the settings stay usable.
        QCOMPARE(dialog->windowModality(), Qt::NonModal);
        QPointer<CommandInstallDialog> guard(dialog);
        if (action == "install")
            QVERIFY(focusAndWaitForInstall(*dialog));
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

    // Many links at once: one dialog shows, a few wait their turn in order,
    // the rest are declined at once and the user is told once.
    void oneDialogAtATime() {
        int told = 0;
        DialogInstallConfirmation confirmation(
            [&told](DialogInstallConfirmation::Crowd) { ++told; });
        QList<std::optional<bool>> answers(DialogInstallConfirmation::kMostWaiting + 4);
        for (int i = 0; i < answers.size(); ++i) {
            SearchCommand command = hostileSearchCommand();
            command.name = QStringLiteral("Offer %1").arg(i);
            confirmation.confirmSearch(command, QStringLiteral("cdn.example"),
                                       [&answers, i](bool accepted) { answers[i] = accepted; });
        }
        const int shownOrWaiting = 1 + DialogInstallConfirmation::kMostWaiting;
        QCOMPARE(openDialogCount(), 1);
        QCOMPARE(confirmation.waiting(), DialogInstallConfirmation::kMostWaiting);
        QCOMPARE(told, 1);
        for (int i = 0; i < answers.size(); ++i)
            QCOMPARE(answers.at(i), i < shownOrWaiting ? std::nullopt : std::optional(false));

        // Each answer brings up the next offer, in the order the links came.
        for (int i = 0; i < shownOrWaiting; ++i) {
            CommandInstallDialog* dialog = openInstallDialog();
            QVERIFY(dialog);
            QCOMPARE(openDialogCount(), 1);
            QCOMPARE(fieldText(*dialog, "name"), QStringLiteral("Offer %1").arg(i));
            if (i % 2)
                QVERIFY(focusAndWaitForInstall(*dialog));
            dialog->findChild<QPushButton*>(i % 2 ? "install" : "cancel")->click();
            QCOMPARE(answers.at(i), std::optional(i % 2 == 1));
        }
        QTRY_COMPARE(openDialogCount(), 0);

        // With room again, a new crowd is told of again.
        for (int i = 0; i < shownOrWaiting + 1; ++i)
            confirmation.confirmSearch(hostileSearchCommand(), QStringLiteral("cdn.example"),
                                       [](bool) {});
        QCOMPARE(told, 2);
    }

    // The notice of a crowd says what took the places: downloads under way
    // while no dialog is open, else the dialog that waits for an answer. A
    // crowd is told once; it ends when that changes, when a dialog comes up,
    // or after a pause without declines.
    void aCrowdIsToldWhatTookThePlaces() {
        using Crowd = DialogInstallConfirmation::Crowd;
        platform::testing::FakeClock clock;
        QList<Crowd> told;
        DialogInstallConfirmation confirmation([&told](Crowd crowd) { told.append(crowd); },
                                               &clock);
        const auto pauseSeconds = double(DialogInstallConfirmation::kCrowdPause.count());

        confirmation.declinedUnseen(); // downloads fill the places
        clock.advance(pauseSeconds - 1);
        confirmation.declinedUnseen();
        QCOMPARE(told, QList<Crowd>{Crowd::DownloadsUnderWay});

        // The downloads arrive: one offer shows, three wait, one is declined.
        for (int i = 0; i < DialogInstallConfirmation::kMostWaiting + 2; ++i)
            confirmation.confirmSearch(hostileSearchCommand(), QStringLiteral("cdn.example"),
                                       [](bool) {});
        confirmation.declinedUnseen();
        QCOMPARE(told, (QList<Crowd>{Crowd::DownloadsUnderWay, Crowd::DialogOpen}));
        clock.advance(pauseSeconds - 1);
        confirmation.declinedUnseen();
        QCOMPARE(told.size(), 2);

        // The dialog still waits when a later crowd comes.
        clock.advance(pauseSeconds);
        confirmation.declinedUnseen();
        QCOMPARE(told,
                 (QList<Crowd>{Crowd::DownloadsUnderWay, Crowd::DialogOpen, Crowd::DialogOpen}));

        const blinkpost::NotificationConfiguration open =
            DialogInstallConfirmation::tooManyNotice(Crowd::DialogOpen);
        const blinkpost::NotificationConfiguration downloads =
            DialogInstallConfirmation::tooManyNotice(Crowd::DownloadsUnderWay);
        QCOMPARE(open.title, QStringLiteral("Too Many Commands to Install"));
        QCOMPARE(downloads.title, open.title);
        QCOMPARE(open.message, QStringLiteral("Answer the install dialog that is open first: "
                                              "this command was not shown and not installed."));
        QVERIFY2(!downloads.message.contains(QStringLiteral("dialog")),
                 qPrintable(downloads.message));
        QVERIFY(downloads.message.contains(QStringLiteral("download")));
    }
};

QTEST_MAIN(CommandInstallDialogTest)
#include "tst_command_install_dialog.moc"
