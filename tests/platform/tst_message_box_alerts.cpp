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
};

QTEST_MAIN(MessageBoxAlertsTest)
#include "tst_message_box_alerts.moc"
