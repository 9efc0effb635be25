// The warning alert's box: the title in bold over the plain detail, both
// shown as plain text, and one default "OK" button.

#include "platform/linux/MessageBoxAlerts.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace corvane::platform;

class MessageBoxAlertsTest : public QObject {
    Q_OBJECT

private slots:
    void titleIsBoldOverThePlainDetail() {
        const WarningAlert alert{QStringLiteral("Failed to <b>Decode</b>"),
                                 QStringLiteral("The data isn’t in the correct format."),
                                 QStringLiteral("OK")};
        const std::unique_ptr<QMessageBox> box(
            linux_impl::MessageBoxAlerts::makeMessageBox(alert, nullptr));
        auto* title = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        auto* detail = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(title);
        QVERIFY(detail);
        QCOMPARE(title->text(), alert.title);
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QVERIFY(title->font().bold());
        QCOMPARE(detail->text(), alert.detail);
        QVERIFY(!detail->font().bold());
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->defaultButton()->text(), QStringLiteral("OK"));
    }

    // The box is wide enough for its window title: a short detail does not
    // make a narrow window whose title bar cuts the title ("Faile… save").
    void theWindowIsWideEnoughForItsTitle_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::newRow("save") << "Failed to save"
                              << "No.";
        QTest::newRow("decode") << "Failed to Decode"
                                << "The data is not valid JSON.";
        QTest::newRow("export") << "Failed to Export"
                                << "";
    }
    void theWindowIsWideEnoughForItsTitle() {
        QFETCH(QString, title);
        QFETCH(QString, detail);
        const std::unique_ptr<QMessageBox> box(linux_impl::MessageBoxAlerts::makeMessageBox(
            WarningAlert{title, detail, QStringLiteral("OK")}, nullptr));
        box->setWindowTitle(title);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QVERIFY2(box->width() >= linux_impl::MessageBoxAlerts::titleWidth(title, box->font()),
                 qPrintable(QString::number(box->width())));
    }
};

QTEST_MAIN(MessageBoxAlertsTest)
#include "tst_message_box_alerts.moc"
