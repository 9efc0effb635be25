#include "QtFilePanels.h"

#include "../Queues.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace corvane::platform::linux_impl {
namespace {

/// JSON first, so a command file is what the panel shows and names; then
/// everything, for a file saved without the extension. Qt names both types in
/// the user's language.
void offerJsonFirst(QFileDialog* dialog) {
    dialog->setMimeTypeFilters(
        {QStringLiteral("application/json"), QStringLiteral("application/octet-stream")});
    dialog->selectMimeTypeFilter(QStringLiteral("application/json"));
}

} // namespace

QtFilePanels::QtFilePanels()
    : lastFolder_(std::make_shared<QString>()) {}

QString QtFilePanels::startFolder() const {
    if (!lastFolder_->isEmpty() && QFileInfo(*lastFolder_).isDir())
        return *lastFolder_;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty() && QFileInfo(downloads).isDir())
        return downloads;
    return QDir::homePath();
}

void QtFilePanels::finishWith(QFileDialog* dialog, FilePanels::Completion done) {
    // The outcome goes to `done` once, on a later turn of the main queue, and
    // the dialog is let go.
    std::shared_ptr<QString> lastFolder = lastFolder_;
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done, lastFolder](int result) {
        std::optional<QString> path;
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty()) {
            path = files.first();
            *lastFolder = QFileInfo(*path).absolutePath();
        }
        dialog->deleteLater();
        runOnMain([done, path] { done(path); });
    });
}

QFileDialog* QtFilePanels::makeSaveDialog(const SavePanelOptions& options, QWidget* window) const {
    auto* dialog = new QFileDialog(window);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    offerJsonFirst(dialog);
    dialog->setDirectory(startFolder());
    dialog->selectFile(options.suggestedFileName);
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

QFileDialog* QtFilePanels::makeOpenDialog(const OpenPanelOptions& options) const {
    auto* dialog = new QFileDialog;
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // A read-only model offers no "new folder" action.
    dialog->setOption(QFileDialog::ReadOnly, true);
    offerJsonFirst(dialog);
    dialog->setDirectory(startFolder());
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
