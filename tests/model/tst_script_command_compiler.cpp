/*
 * Checks the Linux script checker, which scans AppleScript source for balanced blocks, strings and
 * comments and reports the first mismatch as "Expected X but found Y.", and the Linux script host,
 * which gives neither text nor error when a script runs. Table rows pair a source with the
 * expected message, empty when the source passes; the last test also ties the host's compile to
 * the checker's messages and counts the lines the host writes to the test environment's output.
 */
#include "platform/AppleScriptHost.h"
#include "platform/linux/AppleScriptBlockChecker.h"
#include "platform/linux/LinuxAppleScriptHost.h"
#include "platform/testing/TestEnvironment.h"

#include <QTest>

using corvane::platform::linux_impl::AppleScriptBlockChecker;
using corvane::platform::linux_impl::LinuxAppleScriptHost;

/// The stand-in compiler on Linux must accept sound scripts (or the script form
/// could never save them) and name the block that is left open or closed wrongly.
class ScriptCommandCompilerTest : public QObject {
    Q_OBJECT
private slots:
    // Sound forms that must pass: nested blocks with else if and else, a tell or if completed on
    // one line with "to" or "then", a bare "end" closing any block, keywords inside strings,
    // comments (--, #, nested (* *)) and |bar-quoted| names, a ¬ continuation that joins the next
    // line, and the other block kinds.
    void structuralCheck_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("message"); // empty: compiles

        QTest::newRow("new command template")
            << "on CorvaneScript(input, link, title)\n\nend CorvaneScript"
            << "";
        QTest::newRow("nested blocks") << "on CorvaneScript(input, link, title)\n"
                                          "  tell application \"Safari\"\n"
                                          "    if input is \"\" then\n"
                                          "      repeat with w in windows\n"
                                          "        try\n"
                                          "          set x to name of w\n"
                                          "        on error errorMessage\n"
                                          "          log errorMessage\n"
                                          "        end try\n"
                                          "      end repeat\n"
                                          "    else if input is \"x\" then\n"
                                          "      activate\n"
                                          "    else\n"
                                          "      return\n"
                                          "    end if\n"
                                          "  end tell\n"
                                          "end CorvaneScript"
                                       << "";
        QTest::newRow("one-line tell and if")
            << "tell application \"Finder\" to activate\nif true then beep"
            << "";
        QTest::newRow("bare end closes any block") << "repeat 3 times\nbeep\nend"
                                                   << "";
        QTest::newRow("keywords in strings and comments are ignored")
            << "set s to \"tell end if \\\" repeat\" -- tell\n# try\n(* on x (* nested *) end *)\n"
               "set t to |tell me|"
            << "";
        QTest::newRow("continuation joins the one-line tell")
            << "tell application \"Finder\" \u00AC\n  to activate"
            << "";
        QTest::newRow("other blocks")
            << "considering case\nend considering\nignoring white space\nend ignoring\n"
               "using terms from application \"Mail\"\nend using terms from\n"
               "with timeout of 5 seconds\nend timeout\nscript Helper\nend script"
            << "";
        QTest::newRow("empty script") << ""
                                      << "";

        // Each failure names what was expected and what was found: an unclosed block at end of
        // script, a block closed by another block's end, a handler end that repeats another name,
        // an end with no open block, and an else outside an if. An unterminated string or comment
        // is reported at end of script; two (* openers need two *) closers.
        QTest::newRow("handler left open")
            << "on CorvaneScript(input, link, title)\n  beep"
            << "Expected “end CorvaneScript” but found end of script.";
        QTest::newRow("wrong end") << "tell application \"Safari\"\nif true then\nend tell\nend if"
                                   << "Expected “end if” but found “end tell”.";
        QTest::newRow("handler end with another name")
            << "on CorvaneScript(input, link, title)\nend Other"
            << "Expected “end CorvaneScript” but found “end Other”.";
        QTest::newRow("end without block") << "beep\nend repeat"
                                           << "Expected end of script but found “end repeat”.";
        QTest::newRow("else outside if") << "else"
                                         << "Expected end of line, etc. but found “else”.";
        QTest::newRow("unterminated string") << "display dialog \"hello"
                                             << "Expected “\"” but found end of script.";
        QTest::newRow("unterminated comment") << "(* open (* nested *)"
                                              << "Expected “*)” but found end of script.";
    }
    void structuralCheck() {
        QFETCH(QString, source);
        QFETCH(QString, message);
        // No value means the source passes; value_or turns that into the empty string, so passing
        // and failing rows share one comparison.
        const std::optional<QString> problem = AppleScriptBlockChecker::check(source);
        QCOMPARE(problem.value_or(QString()), message);
    }

    // After run, callHandler and a second run, the environment's output holds exactly one line.
    // compile reports an unclosed "tell app" the way the checker does.
    void runningGivesNoAnswerAndSaysSoOnce() {
        corvane::platform::testing::TestEnvironment env;
        LinuxAppleScriptHost host;
        const corvane::platform::AppleScriptOutcome outcome = host.run(QStringLiteral("return 1"));
        QVERIFY(!outcome.text);
        QVERIFY(!outcome.errorInformation);
        host.callHandler(QStringLiteral("on CorvaneScript()\nend"), QStringLiteral("CorvaneScript"),
                         {});
        host.run(QStringLiteral("return 2"));
        QCOMPARE(env.output->lines().size(), 1);
        QCOMPARE(host.compile(QStringLiteral("tell app \"x\"")),
                 std::optional(QStringLiteral("Expected “end tell” but found end of script.")));
    }
};

QTEST_GUILESS_MAIN(ScriptCommandCompilerTest)
#include "tst_script_command_compiler.moc"
