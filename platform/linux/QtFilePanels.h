#pragma once

#include "../FilePanels.h"

#include <QString>
#include <memory>

class QFileDialog;

namespace corvane::platform::linux_impl {

/// File panels made of `QFileDialog` (the desktop's own chooser when Qt has
/// one for it). Both offer JSON files first and all files second, and open in
/// the folder of the file last chosen in either of them; before any choice,
/// in the user's Downloads folder when it exists, else in the home folder.
class QtFilePanels final : public FilePanels {
public:
    QtFilePanels();

    void beginSaveSheet(const SavePanelOptions& options, QWidget* window, Completion done) override;
    void beginOpenPanel(const OpenPanelOptions& options, Completion done) override;

    /// The folder the next panel opens in.
    QString startFolder() const;

    /// The dialog `beginSaveSheet` shows, made but not shown (for inspection).
    QFileDialog* makeSaveDialog(const SavePanelOptions& options, QWidget* window) const;
    /// The dialog `beginOpenPanel` shows, made but not shown (for inspection).
    QFileDialog* makeOpenDialog(const OpenPanelOptions& options) const;

private:
    /// Hands the dialog's outcome to `done`, remembering the chosen file's folder.
    void finishWith(QFileDialog* dialog, Completion done);

    /// The folder of the file last chosen; shared with the completions, which
    /// may run after the panels are gone.
    std::shared_ptr<QString> lastFolder_;
};

} // namespace corvane::platform::linux_impl
