// The warning alert: made at once, presented on a later turn of the main
// queue, as a sheet on a given window or application-modal without one.

#include "base/Alert.h"
#include "platform/testing/TestEnvironment.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

using namespace corvane;
using corvane::platform::testing::TestEnvironment;

class AlertTest : public QObject {
    Q_OBJECT

private slots:
    void presentedOnALaterTurn() {
        TestEnvironment env;
        QWidget window;
        Alert::show(*env.alerts, QStringLiteral("Failed to Decode"),
                    QStringLiteral("The data isn’t in the correct format."), &window);
        Alert::show(*env.alerts, QStringLiteral("Failed to Export"), QStringLiteral("detail"));
        QVERIFY(env.alerts->shown.isEmpty()); // never inside the caller's own step
        QTRY_COMPARE(env.alerts->shown.size(), 2);
        const auto& sheet = env.alerts->shown.at(0);
        QCOMPARE(sheet.alert.title, QStringLiteral("Failed to Decode"));
        QCOMPARE(sheet.alert.detail, QStringLiteral("The data isn’t in the correct format."));
        QCOMPARE(sheet.alert.buttonTitle, QStringLiteral("OK"));
        QCOMPARE(sheet.window, &window);
        QCOMPARE(env.alerts->shown.at(1).window, nullptr);
    }

    void windowGoneMeanwhileGivesAModalAlert() {
        TestEnvironment env;
        auto* window = new QWidget;
        Alert::show(*env.alerts, QStringLiteral("Failed to save"), QStringLiteral("disk full"),
                    window);
        delete window;
        QTRY_COMPARE(env.alerts->shown.size(), 1);
        QCOMPARE(env.alerts->shown.first().window, nullptr);
    }
};

QTEST_MAIN(AlertTest)
#include "tst_alert.moc"
