#include "QtFilePanels.h"

#include "../Queues.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace corvane::platform::linux_impl {
namespace {

void startInDownloads(QFileDialog* dialog) {
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty() && QFileInfo(downloads).isDir())
        dialog->setDirectory(downloads);
}

// Hands the dialog's outcome to `done` once, on a later turn of the main queue,
// and lets the dialog go.
void finishWith(QFileDialog* dialog, FilePanels::Completion done) {
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done](int result) {
        std::optional<QString> path;
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty())
            path = files.first();
        dialog->deleteLater();
        runOnMain([done, path] { done(path); });
    });
}

} // namespace

QFileDialog* QtFilePanels::makeSaveDialog(const SavePanelOptions& options, QWidget* window) {
    auto* dialog = new QFileDialog(window);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    startInDownloads(dialog);
    dialog->selectFile(options.suggestedFileName);
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

QFileDialog* QtFilePanels::makeOpenDialog(const OpenPanelOptions& options) {
    auto* dialog = new QFileDialog;
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // A read-only model offers no "new folder" action.
    dialog->setOption(QFileDialog::ReadOnly, true);
    dialog->setMimeTypeFilters({QStringLiteral("application/json")});
    startInDownloads(dialog);
    if (!options.prompt.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, options.prompt);
    dialog->setWindowModality(Qt::NonModal);
    return dialog;
}

void QtFilePanels::beginSaveSheet(const SavePanelOptions& options, QWidget* window,
                                  Completion done) {
    assertMainThread("QtFilePanels::beginSaveSheet");
    QFileDialog* dialog = makeSaveDialog(options, window);
    finishWith(dialog, std::move(done));
    dialog->open();
}

void QtFilePanels::beginOpenPanel(const OpenPanelOptions& options, Completion done) {
    assertMainThread("QtFilePanels::beginOpenPanel");
    QFileDialog* dialog = makeOpenDialog(options);
    finishWith(dialog, std::move(done));
    dialog->show();
}

} // namespace corvane::platform::linux_impl
