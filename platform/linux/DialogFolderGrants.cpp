/*
 * Lets the user choose a folder in a non-modal, folder-only file dialog. The dialog's outcome
 * becomes an absolute path, or none, and is handed to the caller's completion exactly once. Making
 * and reading back grants is left to FolderGrantPath.
 */
#include "DialogFolderGrants.h"

#include "../FolderGrantPath.h"
#include "../Queues.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <memory>

namespace corvane::platform::linux_impl {

void DialogFolderGrants::chooseFolder(const FolderRequest& request, FolderChosen completion) {
    assertMainThread("DialogFolderGrants::chooseFolder");
    // The dialog has no parent and deletes itself once closed, so nothing here keeps or frees it
    // after `show`.
    auto* dialog = new QFileDialog(nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setOption(QFileDialog::ReadOnly, true); // no "New Folder"
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setDirectory(request.startFolder);
    if (!request.prompt.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, request.prompt);
    dialog->setWindowModality(Qt::NonModal);

    // `finished` comes once however the dialog ends (accepted, rejected, closed).
    auto done = std::make_shared<FolderChosen>(std::move(completion));
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done](int result) {
        std::optional<QString> folder;
        const QStringList chosen = dialog->selectedFiles();
        // A rejected dialog, or an accepted one with no selection or an empty first path, yields
        // none.
        if (result == QDialog::Accepted && !chosen.isEmpty() && !chosen.first().isEmpty())
            folder = QFileInfo(chosen.first()).absoluteFilePath();
        // The completion is moved out and emptied before the call. A second `finished`, or a
        // completion that re-enters, therefore finds nothing left to run.
        if (*done) {
            FolderChosen call = std::move(*done);
            *done = nullptr;
            call(std::move(folder));
        }
    });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

std::optional<QByteArray> DialogFolderGrants::makeGrant(const QString& folder) {
    return FolderGrantPath::make(folder);
}

std::optional<FolderGrants::ResolvedGrant>
DialogFolderGrants::resolveGrant(const QByteArray& grant) {
    return FolderGrantPath::resolve(grant);
}

bool DialogFolderGrants::beginAccess(const QString& folder) {
    // Returns true only if the path exists now and is a directory.
    return QFileInfo(folder).isDir();
}

void DialogFolderGrants::endAccess(const QString&) {}

} // namespace corvane::platform::linux_impl
