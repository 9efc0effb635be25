#pragma once

#include "../FilePanels.h"

class QFileDialog;

namespace corvane::platform::linux_impl {

/// File panels made of `QFileDialog` (the desktop's own chooser when Qt has
/// one for it). Both start in the user's Downloads folder when it exists.
class QtFilePanels final : public FilePanels {
public:
    void beginSaveSheet(const SavePanelOptions& options, QWidget* window, Completion done) override;
    void beginOpenPanel(const OpenPanelOptions& options, Completion done) override;

    /// The dialog `beginSaveSheet` shows, made but not shown (for inspection).
    static QFileDialog* makeSaveDialog(const SavePanelOptions& options, QWidget* window);
    /// The dialog `beginOpenPanel` shows, made but not shown (for inspection).
    static QFileDialog* makeOpenDialog(const OpenPanelOptions& options);
};

} // namespace corvane::platform::linux_impl
