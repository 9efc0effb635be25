#pragma once

#include "settings/SettingsServices.h"
#include "settings/VisualEffectView.h"

#include <QSize>
#include <QWidget>

namespace corvane {

/// Which page a tutorial window shows.
enum class TutorialType { Tutorial, Tips };

/// The quick-start page (type Tutorial) or the tips page (type Tips) in a
/// small window of fixed size that only closes (no minimise or maximise).
/// Return presses the page's "Done" button, which closes the window; the
/// window is kept, and showing it again brings back the same one. Each type
/// remembers its position in the user defaults under its own name
/// ("quickStartWindow", "tipsWindow"); with none remembered it opens centred
/// on the screen that holds the pointer. The page lies on an emphasised
/// visual-effect view, see-through where the desktop composites windows.
class TutorialWindowController final : public QWidget {
    Q_OBJECT
public:
    TutorialWindowController(TutorialType type, SettingsServices services,
                             QWidget* parent = nullptr);

    TutorialType tutorialType() const { return type_; }
    /// The fixed size of the page: 500 x 504 for quick start, 500 x 335 for tips.
    static QSize pageSize(TutorialType type);
    /// The name its position is kept under.
    static QString frameName(TutorialType type);

    /// Shows the window, raised and active.
    void showWindow();

    /// The view behind the page, filling the window.
    VisualEffectView* visualEffectView() const { return visualEffectView_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    /// The size of the window with its frame, as far as it is known.
    QSize frameSizeEstimate() const;
    QWidget* makeQuickStartPage();
    QWidget* makeTipsPage();

    TutorialType type_;
    SettingsServices services_;
    VisualEffectView* visualEffectView_;
};

} // namespace corvane
