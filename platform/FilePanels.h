#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace corvane::platform {

/// What a save panel offers: the name in its name field. The panel lets the
/// user make folders, lists JSON files first but imposes no file type, and
/// starts in the folder last chosen in a panel, else in the user's Downloads
/// folder when the platform can name it, else in the home folder.
struct SavePanelOptions {
    /// The file name the name field starts with.
    QString suggestedFileName;
};

/// What an open panel offers: one existing file (no folders), JSON files
/// first, chosen from a panel that starts where a save panel does and does not
/// let the user make folders.
struct OpenPanelOptions {
    /// The title of the confirm button ("Import Commands"), already translated.
    QString prompt;
};

/// The platform's file choosers for saving and opening a file. Both report the
/// outcome through a completion that runs on the main thread, on a later turn
/// of the main queue than the call: the chosen file's absolute path, or none
/// when the user cancelled or the panel gave no file.
class FilePanels {
public:
    using Completion = std::function<void(const std::optional<QString>& path)>;

    virtual ~FilePanels() = default;

    /// Runs a save panel as a sheet on `window` (it keeps input from that
    /// window only) and returns at once. Main thread only.
    virtual void beginSaveSheet(const SavePanelOptions& options, QWidget* window,
                                Completion done) = 0;

    /// Shows an open panel on its own, neither as a sheet nor modally, and
    /// returns at once. Main thread only.
    virtual void beginOpenPanel(const OpenPanelOptions& options, Completion done) = 0;
};

} // namespace corvane::platform
