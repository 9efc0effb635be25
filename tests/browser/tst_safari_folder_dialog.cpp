// The Linux folder dialog behind the Safari folder grant, driven on the
// offscreen platform: how it is set up and what each way of closing it answers.

#include "platform/linux/DialogFolderGrants.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

using corvane::platform::FolderGrants;
using corvane::platform::linux_impl::DialogFolderGrants;

namespace {

// Returns the first visible top-level QFileDialog, or null when none is shown; the test uses it
// both to find the open dialog and to wait for it to close.
QFileDialog* openDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

// Drives DialogFolderGrants through the widget file dialog, checking how the dialog is set up and
// that each request gets exactly one answer.
class SafariFolderDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The widget dialog everywhere, so the test drives the same dialog on
        // every desktop.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

    void theDialogAnswersOnceWithTheChosenFolderOrNone_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    void theDialogAnswersOnceWithTheChosenFolderOrNone() {
        QFETCH(bool, accept);
        QTemporaryDir root;
        const QString start = root.path() + QStringLiteral("/Library/Safari");
        QVERIFY(QDir().mkpath(start));

        DialogFolderGrants grants;
        int answers = 0;
        std::optional<QString> chosen;
        // `chooseFolder` returns while the dialog is still open, and the callback counts how many
        // answers arrive and keeps the last one.
        grants.chooseFolder({start, QStringLiteral("Allow Access")},
                            [&](std::optional<QString> folder) {
                                ++answers;
                                chosen = folder;
                            });
        QFileDialog* dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        QVERIFY(dialog->testOption(QFileDialog::ShowDirsOnly));
        QVERIFY(dialog->testOption(QFileDialog::ReadOnly));
        QCOMPARE(dialog->labelText(QFileDialog::Accept), QStringLiteral("Allow Access"));
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(start).canonicalPath());
        QCOMPARE(dialog->windowModality(), Qt::NonModal);
        // The dialog is non-modal, so no answer may arrive before it is closed.
        QCOMPARE(answers, 0);

        // Accepting with the start folder selected must answer with that folder, and rejecting
        // must answer with an empty optional.
        if (accept) {
            dialog->selectFile(start);
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, as the button does
        } else {
            dialog->reject();
        }
        QCOMPARE(answers, 1);
        if (accept)
            QCOMPARE(QDir(chosen.value()).canonicalPath(), QDir(start).canonicalPath());
        else
            QVERIFY(!chosen);
        // The dialog must go away on its own after closing, with no second answer delivered
        // meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(!openDialog(), 2000);
        QCOMPARE(answers, 1);
    }

    // Both `beginAccess` and `makeGrant` fail for a folder that does not exist, while a grant made
    // for an existing folder resolves as not stale.
    void accessNeedsTheFolderToExist() {
        QTemporaryDir root;
        DialogFolderGrants grants;
        QVERIFY(grants.beginAccess(root.path()));
        QVERIFY(!grants.beginAccess(root.path() + QStringLiteral("/missing")));
        QVERIFY(!grants.makeGrant(root.path() + QStringLiteral("/missing")));
        const auto resolved = grants.resolveGrant(grants.makeGrant(root.path()).value());
        QVERIFY(resolved);
        QVERIFY(!resolved->isStale);
    }
};

QTEST_MAIN(SafariFolderDialogTest)
#include "tst_safari_folder_dialog.moc"
