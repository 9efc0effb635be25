// The install dialog on a 320 x 240 screen: whatever the offer, the dialog
// lies inside the screen with both buttons whole, and the rows above them
// scroll instead. The screen is Qt's offscreen one, sized by a configuration
// file this test writes before the application starts.

#include "fixtures/HostileCommands.h"
#include "shell/CommandInstallDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>

using namespace corvane;
using corvane::testing::InstallOffer;

class InstallDialogSmallScreenTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(320, 240));
    }

    void buttonsStayAndTheRowsScroll_data() {
        QTest::addColumn<int>("index");
        QList<InstallOffer> offers = corvane::testing::unrulyInstallOffers();
        for (int i = 0; i < offers.size(); ++i)
            QTest::newRow(qPrintable(offers.at(i).name)) << i;
    }
    void buttonsStayAndTheRowsScroll() {
        QFETCH(int, index);
        const InstallOffer offer = corvane::testing::unrulyInstallOffers().at(index);
        const auto dialog = offer.script
                                ? std::make_unique<CommandInstallDialog>(*offer.script, offer.host)
                                : std::make_unique<CommandInstallDialog>(*offer.search, offer.host);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QRect screen = dialog->screen()->availableGeometry();
        QVERIFY(screen.contains(dialog->frameGeometry()));
        for (const char* name : {"install", "cancel"}) {
            auto* button = dialog->findChild<QPushButton*>(QLatin1String(name));
            QVERIFY(button && button->isVisible());
            const QRect inDialog(button->mapTo(dialog.get(), QPoint(0, 0)), button->size());
            QVERIFY2(dialog->rect().contains(inDialog), name);
            QVERIFY(!dialog->findChild<QScrollArea*>(QStringLiteral("content"))
                         ->widget()
                         ->isAncestorOf(button));
        }
        // The rows do not fit: they scroll, and the last of them can be reached.
        auto* content = dialog->findChild<QScrollArea*>(QStringLiteral("content"));
        QVERIFY(content);
        QVERIFY(content->verticalScrollBar()->maximum() > 0);
        QCOMPARE(content->horizontalScrollBar()->maximum(), 0);
    }
};

int main(int argc, char* argv[]) {
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 320,)"
                   R"( "height": 240, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0) {
        std::printf("FAIL!  : cannot write the screen configuration\n");
        return 1;
    }
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    QApplication app(argc, argv);
    InstallDialogSmallScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_install_dialog_small_screen.moc"
