// The warning alert: made at once, presented on a later turn of the main
// queue, as a sheet on a given window or, without one, as a window of its own
// that blocks no other and takes in repeats of itself.

#include "base/Alert.h"
#include "platform/linux/MessageBoxAlerts.h"
#include "platform/testing/TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace {

QList<QMessageBox*> visibleBoxes() {
    QList<QMessageBox*> boxes;
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets)
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes.append(box);
    return boxes;
}

QString detailOf(const QMessageBox& box) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    return label ? label->text() : QString();
}

} // namespace

using namespace corvane;
namespace platform = corvane::platform;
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

    // Twenty links that each fail to decode: one alert, which says how often
    // it came and blocks no window, so the palette still takes keys. Once it
    // is closed, the next one is an alert of its own again.
    void alertsWithoutAWindowBlockNothingAndMerge() {
        platform::linux_impl::MessageBoxAlerts alerts;
        QWidget palette;
        palette.show();
        QVERIFY(QTest::qWaitForWindowExposed(&palette));
        for (int i = 1; i <= 20; ++i)
            Alert::show(alerts, QStringLiteral("Failed to Decode"),
                        QStringLiteral("Link %1: not one command.").arg(i));
        Alert::show(alerts, QStringLiteral("Failed to save"), QStringLiteral("Disk full."));
        QTRY_COMPARE(visibleBoxes().size(), 2);
        QMessageBox* decode = nullptr;
        for (QMessageBox* box : visibleBoxes())
            if (box->windowTitle() == QStringLiteral("Failed to Decode"))
                decode = box;
        QVERIFY(decode);
        QTRY_COMPARE(detailOf(*decode),
                     QStringLiteral("Link 20: not one command.\n\nThis happened 20 times."));
        QCOMPARE(decode->windowModality(), Qt::NonModal);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);

        decode->buttons().first()->click();
        QTRY_COMPARE(visibleBoxes().size(), 1);
        Alert::show(alerts, QStringLiteral("Failed to Decode"), QStringLiteral("Once more."));
        QTRY_COMPARE(visibleBoxes().size(), 2);
        for (QMessageBox* box : visibleBoxes()) {
            if (box->windowTitle() == QStringLiteral("Failed to Decode"))
                QCOMPARE(detailOf(*box), QStringLiteral("Once more."));
            box->close();
        }
    }
};

QTEST_MAIN(AlertTest)
#include "tst_alert.moc"
