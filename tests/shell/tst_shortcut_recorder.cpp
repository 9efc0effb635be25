// The hot-key recorder row: a recorded shortcut reaches the hot-key service at
// once, a refused one stays recorded and the row says why, and clearing it
// removes the shortcut.

#include "platform/testing/FakeHotKeys.h"
#include "shell/ActivationKeyboardShortcut.h"

#include <QKeySequenceEdit>
#include <QTest>

using namespace corvane;
using corvane::platform::testing::FakeHotKeys;

class ShortcutRecorderTest : public QObject {
    Q_OBJECT

private slots:
    void recordsRefusesAndClears() {
        FakeHotKeys hotKeys;
        ActivationKeyboardShortcut row(hotKeys);
        const QKeySequence shortcut(Qt::CTRL | Qt::ALT | Qt::Key_K);

        row.recorder()->setKeySequence(shortcut);
        emit row.recorder()->editingFinished();
        QCOMPARE(hotKeys.shortcut(QStringLiteral("activateCorvane")), shortcut);
        QVERIFY(row.failure().isEmpty());

        hotKeys.refusal = QStringLiteral("already taken by another program");
        row.recorder()->setKeySequence(QKeySequence(Qt::CTRL | Qt::Key_Space));
        emit row.recorder()->editingFinished();
        QVERIFY(hotKeys.hasShortcut(QStringLiteral("activateCorvane")));
        QVERIFY2(row.failure().endsWith(QStringLiteral("is already taken by another program.")),
                 qPrintable(row.failure()));

        hotKeys.refusal.reset();
        row.recorder()->clear();
        QVERIFY(!hotKeys.hasShortcut(QStringLiteral("activateCorvane")));
        QVERIFY(row.failure().isEmpty());
    }
};

QTEST_MAIN(ShortcutRecorderTest)
#include "tst_shortcut_recorder.moc"
