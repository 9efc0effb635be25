/*
 * Checks the mapping from app link text to a numeric kind, and the check that picks out a tabs
 * search command. A table feeds appURLKind exact texts under both schemes, and each one expects
 * its own number. Other casing, a trailing slash, a leading space, another spelling, a query and
 * empty text all expect 8. The second test builds SearchCommand and Command rows and checks that
 * only a row holding a SearchCommand with a tabs template counts.
 */
#include "model/AppURLs.h"

#include <QTest>

using namespace corvane;

class AppURLsTest : public QObject {
    Q_OBJECT
private slots:
    void appURLKind_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        // The mapping matches the "toogle" spelling as written here; the "correct spelling" row
        // shows that "toggle" falls to 8, the same kind as every other unmatched text.
        QTest::newRow("corvane settings") << "corvane://settings" << 0;
        QTest::newRow("corvane bookmarks") << "corvane://toogle-bookmarks" << 1;
        QTest::newRow("corvane menu items") << "corvane://toogle-menu-items" << 2;
        QTest::newRow("corvane tabs") << "corvane://tabs" << 3;
        QTest::newRow("cv settings") << "cv://settings" << 4;
        QTest::newRow("cv bookmarks") << "cv://toogle-bookmarks" << 5;
        QTest::newRow("cv menu items") << "cv://toogle-menu-items" << 6;
        QTest::newRow("cv tabs") << "cv://tabs" << 7;
        QTest::newRow("other case") << "cv://Tabs" << 8;
        QTest::newRow("trailing slash") << "cv://tabs/" << 8;
        QTest::newRow("leading space") << " cv://tabs" << 8;
        QTest::newRow("correct spelling") << "cv://toggle-bookmarks" << 8;
        QTest::newRow("open request") << "cv://open?app=x&url=y" << 8;
        QTest::newRow("empty") << "" << 8;
    }
    void appURLKind() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QCOMPARE(corvane::appURLKind(text), kind);
    }

    // isTabsURL decides by the template text alone, under either scheme, and a settings template
    // is refused.
    void tabsSearchCommand() {
        SearchCommand tabs;
        tabs.templateText = QStringLiteral("corvane://tabs");
        QVERIFY(isTabsURL(tabs));
        tabs.templateText = QStringLiteral("cv://tabs");
        QVERIFY(isTabsURL(tabs));
        SearchCommand settings;
        settings.templateText = QStringLiteral("cv://settings");
        QVERIFY(!isTabsURL(settings));

        Command row;
        QVERIFY(!isTabsSearchCommand(row)); // no record
        row.representedObject = settings;
        QVERIFY(!isTabsSearchCommand(row));
        row.representedObject = tabs;
        QVERIFY(isTabsSearchCommand(row));
        // The script's name holds the tabs link text, so the false result below shows the row
        // check goes by the record's type and not by any matching text.
        AppleScriptCommand script;
        script.name = QStringLiteral("cv://tabs");
        row.representedObject = script;
        QVERIFY(!isTabsSearchCommand(row)); // another record type
    }
};

QTEST_MAIN(AppURLsTest)
#include "tst_app_urls.moc"
