/*
 * Checks the localization layer: filling `%@` and positional `%N$@` placeholders, recognising
 * Chinese locale identifiers, mapping a QLocale to an identifier, and the embedded Simplified
 * Chinese translation that `installTranslations` puts on the application. Translation tests
 * install a locale on the one `QCoreApplication`, so a Chinese table stays active until it is
 * replaced. `cleanup` resets to US English after each test function. Names looked up from run-time
 * keys, and JSON decode messages, count as translated when the shown text contains a Han
 * character.
 */
#include "Glyphwell/Symbol.h"
#include "base/Localization.h"
#include "model/BookmarksVisibility.h"
#include "model/HistoryVisibility.h"
#include "model/JsonRecordReader.h"
#include "model/ScriptAvailability.h"
#include "model/TemplateActionType.h"
#include "platform/linux/AppleScriptBlockChecker.h"
#include "settings/SettingPane.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace corvane;

class LocalizationTest : public QObject {
    Q_OBJECT
private slots:
    // QTest runs this after every test function, so a Chinese table installed by one test never
    // reaches the next; the return value is ignored because English has no table to load.
    void cleanup() {
        installTranslations(*QCoreApplication::instance(),
                            QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Filling rules the rows trace: each `%@` takes the next argument, and inserted text is not
    // scanned again, so "%@ and %@" with {"%@","x"} gives "%@ and x". Spare `%@` stay, surplus
    // arguments are dropped, and `%%` becomes `%`. `%N$@` picks argument N counted from 1 without
    // moving the sequential count, so "%@ %1$@ %@" with {a,b} gives "a a b". Indexes 0 or past the
    // end, and any other `%` sequence, are left as written.
    void fillFormat_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("filled");
        QTest::newRow("in order") << "Version %@ (%@)" << QStringList{"1.4", "27"}
                                  << "Version 1.4 (27)";
        QTest::newRow("argument holding %@") << "%@ and %@" << QStringList{"%@", "x"} << "%@ and x";
        QTest::newRow("argument holding %1 and %2")
            << "Current command: %@ (%@)" << QStringList{"50%1 off %2", "b%@"}
            << "Current command: 50%1 off %2 (b%@)";
        QTest::newRow("too few arguments")
            << "Version %@ (%@)" << QStringList{"1.4"} << "Version 1.4 (%@)";
        QTest::newRow("no arguments") << "“%@”" << QStringList{} << "“%@”";
        QTest::newRow("too many arguments") << "Update: %@" << QStringList{"a", "b"} << "Update: a";
        QTest::newRow("escaped percent") << "100%% of %@" << QStringList{"x"} << "100% of x";
        QTest::newRow("positional") << "%2$@ before %1$@" << QStringList{"a", "b"} << "b before a";
        QTest::newRow("positional beside sequential")
            << "%@ %1$@ %@" << QStringList{"a", "b"} << "a a b";
        QTest::newRow("positional out of range") << "%3$@|%0$@" << QStringList{"a"} << "%3$@|%0$@";
        QTest::newRow("other percent signs kept")
            << "%d %s %1 %" << QStringList{"x"} << "%d %s %1 %";
        QTest::newRow("empty argument") << "[%@]" << QStringList{""} << "[]";
        QTest::newRow("empty format") << "" << QStringList{"x"} << "";
    }
    void fillFormat() {
        QFETCH(QString, format);
        QFETCH(QStringList, arguments);
        QFETCH(QString, filled);
        QCOMPARE(corvane::fillFormat(format, arguments), filled);
    }

    // Recognition is by exact text: the Simplified forms accepted are "zh-Hans_" plus region,
    // "zh_CN" and "zh-CN". The Traditional forms count as Chinese only, and a bare language counts
    // as neither.
    void localeTests_data() {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<bool>("simplified");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("zh-Hans_CN") << "zh-Hans_CN" << true << true;
        QTest::newRow("zh_CN") << "zh_CN" << true << true;
        QTest::newRow("zh-CN") << "zh-CN" << true << true;
        QTest::newRow("zh-Hans_SG") << "zh-Hans_SG" << true << true;
        QTest::newRow("zh_TW") << "zh_TW" << false << true;
        QTest::newRow("zh-Hant_HK") << "zh-Hant_HK" << false << true;
        QTest::newRow("zh_HK") << "zh_HK" << false << true;
        // The listed forms differ in their separators from this one.
        QTest::newRow("zh_Hans_CN") << "zh_Hans_CN" << false << false;
        // Matching is case-sensitive, so the upper-case form is not recognised at all.
        QTest::newRow("upper case") << "ZH_CN" << false << false;
        QTest::newRow("language only") << "zh" << false << false;
        QTest::newRow("english") << "en_US" << false << false;
    }
    void localeTests() {
        QFETCH(QString, identifier);
        QFETCH(bool, simplified);
        QFETCH(bool, chinese);
        QCOMPARE(isSimplifiedChineseLocale(identifier), simplified);
        QCOMPARE(isChineseLocale(identifier), chinese);
    }

    // Chinese locales get a script inserted (China and Singapore take Hans, Taiwan and Hong Kong
    // take Hant); other languages keep the plain language_region form.
    void localeIdentifiers_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("identifier");
        QTest::newRow("China") << "zh_CN"
                               << "zh-Hans_CN";
        QTest::newRow("Singapore") << "zh_SG"
                                   << "zh-Hans_SG";
        QTest::newRow("Taiwan") << "zh_TW"
                                << "zh-Hant_TW";
        QTest::newRow("Hong Kong") << "zh_HK"
                                   << "zh-Hant_HK";
        QTest::newRow("United States") << "en_US"
                                       << "en_US";
        QTest::newRow("Germany") << "de_DE"
                                 << "de_DE";
    }
    void localeIdentifiers() {
        QFETCH(QString, locale);
        QFETCH(QString, identifier);
        QCOMPARE(localeIdentifier(QLocale(locale)), identifier);
    }

    void translationsAreEmbedded() {
        // The .qm is compiled into the Qt resource system, so its presence is checked at the ":/"
        // path rather than on disk.
        QVERIFY(QFile::exists(QStringLiteral(":/i18n/corvane_zh_CN.qm")));
    }

    void simplifiedChineseTranslates() {
        QVERIFY(installTranslations(*QCoreApplication::instance(),
                                    QLocale(QLocale::Chinese, QLocale::China)));
        QCOMPARE(Corvane::tr("Copy Page URL"), QStringLiteral("拷贝页面链接"));
        QCOMPARE(Corvane::translate(QStringLiteral("Only in Browsers")),
                 QStringLiteral("仅在浏览器中"));
        // A source text missing from the table comes back unchanged rather than empty.
        QCOMPARE(Corvane::tr("A text nobody translated"),
                 QStringLiteral("A text nobody translated"));
        // The translated format keeps its `%@` markers, so translation must happen before filling;
        // filling first would look up a text that has no entry.
        QCOMPARE(corvane::fillFormat(Corvane::tr("Version %@ (%@) is now available to update."),
                                     {"2.0", "31"}),
                 QStringLiteral("版本 2.0 (31) 现已可供更新。"));
        QCOMPARE(corvane::fillFormat(Corvane::tr("%@ is already taken by another program."),
                                     {"Ctrl+Alt+L"}),
                 QStringLiteral("Ctrl+Alt+L 已被其他程序占用。"));
    }

    // Names made from a key known only at run time (a raw value, a category)
    // reach the table only when their English forms are marked for lupdate;
    // the translation check cannot see a missing mark, this test does.
    void namesLookedUpAtRunTimeAreTranslated() {
        // Kept in step with `shown`: index i of each list belongs to the same name, which lets the
        // failure message name the English key.
        QStringList english;
        QStringList shown;
        auto add = [&](const QString& key, const QString& translated) {
            english << key;
            shown << translated;
        };
        // Run-time keys go straight into `Corvane::translate`. The pane and symbol titles below
        // are produced by their own functions and only recorded.
        auto runTime = [&](const QString& key) { add(key, Corvane::translate(key)); };
        QVERIFY(installTranslations(*QCoreApplication::instance(),
                                    QLocale(QLocale::Chinese, QLocale::China)));
        for (HistoryVisibility each : allHistoryVisibilities)
            runTime(rawValue(each));
        for (BookmarksVisibility each : allBookmarksVisibilities)
            runTime(rawValue(each));
        for (TemplateActionType each : allTemplateActionTypes)
            runTime(rawValue(each));
        for (ScriptAvailability each : allScriptAvailabilities)
            runTime(rawValue(each));
        for (SettingPane pane : settingPane::allCases())
            add(settingPane::rawValue(pane), settingPane::title(pane));
        for (glyphwell::Symbol::Category category : glyphwell::Symbol::allCategories())
            add(glyphwell::Symbol::rawValue(category), glyphwell::Symbol::title(category));
        // A handler left unclosed makes the checker return a message; `value_or` turns a missing
        // one into an empty string, which then fails the Han check.
        add(QStringLiteral("unclosed handler"),
            platform::linux_impl::AppleScriptBlockChecker::check(
                QStringLiteral("on CorvaneScript(input, link, title)\n"))
                .value_or(QString()));
        // Every shown string is captured already, so English is restored before asserting. False
        // is expected because English loads no table.
        QVERIFY(!installTranslations(*QCoreApplication::instance(), QLocale(QLocale::English)));

        for (qsizetype i = 0; i < english.size(); ++i) {
            const QString& name = shown.at(i);
            // A name passes only if it is non-empty and contains at least one Han character; an
            // untranslated English name has none.
            QVERIFY2(!name.isEmpty() &&
                         name.contains(QRegularExpression(QStringLiteral("\\p{Han}"))),
                     qPrintable(english.at(i) + QStringLiteral(" shows as \"") + name + u'"'));
        }
    }

    // A record that does not decode names the kind of JSON value it found
    // in words ("not a number"), in the user's language.
    void decodeProblemsNameTheJsonKindTranslated_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("englishKind");
        QTest::newRow("number") << QByteArray("5") << "a number";
        QTest::newRow("boolean") << QByteArray("true") << "a Boolean";
        QTest::newRow("array") << QByteArray("[1]") << "an array";
        QTest::newRow("object") << QByteArray("{}") << "an object";
        QTest::newRow("null") << QByteArray("null") << "null";
    }
    void decodeProblemsNameTheJsonKindTranslated() {
        QFETCH(QByteArray, value);
        QFETCH(QString, englishKind);
        // Wraps the row's raw JSON as the member "name", so "5" becomes {"name": 5} and the reader
        // meets a number where it requires a string.
        const auto json =
            nlohmann::ordered_json::parse(QByteArray("{\"name\": " + value + "}").toStdString());
        QVERIFY(installTranslations(*QCoreApplication::instance(),
                                    QLocale(QLocale::Chinese, QLocale::China)));
        // A new reader on each call makes the problem text follow whichever language is installed
        // at that moment.
        auto problemOf = [&json] {
            JsonRecordReader reader(json, QStringLiteral("search command"));
            QString name;
            reader.require("name", name);
            return reader.problem().value_or(QString());
        };
        const QString chinese = problemOf();
        QVERIFY(!installTranslations(*QCoreApplication::instance(), QLocale(QLocale::English)));
        // The last word of the English kind ("Boolean" of "a Boolean", "null") must not appear in
        // any case, proving the kind itself was translated and not just the sentence around it.
        QVERIFY2(chinese.contains(QRegularExpression(QStringLiteral("\\p{Han}"))) &&
                     !chinese.contains(englishKind.split(u' ').last(), Qt::CaseInsensitive),
                 qPrintable(chinese));
        // With English back, the same call yields the full English sentence, e.g. "...must be a
        // string, not a number.".
        QCOMPARE(problemOf(), QStringLiteral("The member \"name\" of the search command must be "
                                             "a string, not ") +
                                  englishKind + u'.');
    }

    void otherSimplifiedChineseLocalesUseTheSameTranslation() {
        QVERIFY(installTranslations(*QCoreApplication::instance(),
                                    QLocale(QLocale::Chinese, QLocale::Singapore)));
        // Singapore has no table of its own; the zh_CN translation serves it.
        QCOMPARE(Corvane::tr("Never"), QStringLiteral("从不"));
    }

    void localesWithoutTranslationShowEnglish_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("english") << "en_US";
        QTest::newRow("traditional chinese") << "zh_TW";
        QTest::newRow("german") << "de_DE";
    }
    // Chinese is installed first within each row, so the check shows English replacing an active
    // translation, not merely English by default.
    void localesWithoutTranslationShowEnglish() {
        QFETCH(QString, locale);
        QVERIFY(installTranslations(*QCoreApplication::instance(),
                                    QLocale(QLocale::Chinese, QLocale::China)));
        // A later call replaces the earlier translation.
        QVERIFY(!installTranslations(*QCoreApplication::instance(), QLocale(locale)));
        // With no table active, `tr` returns the source text.
        QCOMPARE(Corvane::tr("Copy Page URL"), QStringLiteral("Copy Page URL"));
    }
};

// The GUI-less main creates the QCoreApplication that `installTranslations` is given; no widgets
// are needed here.
QTEST_GUILESS_MAIN(LocalizationTest)
#include "tst_localization.moc"
