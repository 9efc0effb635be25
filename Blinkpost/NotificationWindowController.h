#pragma once

#include "Blinkpost/Blinkpost.h"
#include "Blinkpost/NoticeLabels.h"
#include "Blinkpost/NotificationConfiguration.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QToolButton;

namespace blinkpost {

/// Runs `work` on the main thread `seconds` from now. The notices' closing
/// steps go through it, so a test can run them by hand.
using RunAfter = std::function<void(double seconds, std::function<void()> work)>;
/// Stroke weight of a notice's symbol: light for the plain icon, medium for
/// the clickable one.
enum class NoticeSymbolWeight { Light, Medium };
/// The image of a notice's symbol, drawn 22 points high in the icon's colour;
/// a null icon for an unknown name.
using SymbolImages = std::function<QIcon(const NotificationIcon& icon, NoticeSymbolWeight weight)>;

/// Where a notice panel of `size` goes on a screen whose available area is
/// `screen` (any origin, so every screen of the desktop works), in the
/// desktop's coordinates (y grows downwards). With no notice above it, it sits
/// centred horizontally with its bottom edge 75 points above the screen's
/// middle. Under `previous` (the frame of the last live notice on that screen)
/// it goes 12 points below that notice's bottom edge; when it would reach the
/// screen's bottom edge it goes back to the first spot. When that spot covers
/// any of `keepClear` (an open confirmation), it goes to the nearest spot on
/// the screen that covers none of them: above, below or beside them, or
/// along the screen's edges; where every spot covers one, to the one that
/// covers least.
QRect noticeFrame(const QRect& screen, const QSize& size, const std::optional<QRect>& previous,
                  const QList<QRect>& keepClear = {});

/// What a presenter does besides showing each notice (`panelPresenter`).
struct NoticeRules {
    /// The line under the message of a notice that came again while it was
    /// up, for `times` from 2 on (a translated "This happened N times.");
    /// none: no line, the count is kept all the same.
    std::function<QString(int times)> repeatNote;
    /// The frames on screen that no notice may cover (desktop coordinates).
    std::function<QList<QRect>()> keepClear;
    /// How many notices are up at once at most: one more closes the oldest.
    int maxLive = 4;
};

class NotificationWindowController;

/// The notices on screen, in the order shown; the stack keeps their
/// controllers alive. A presenter (`panelPresenter`) holds its own, so
/// whoever holds the presenter holds the notices, and dropping it closes them.
/// Main thread only.
class NoticeStack final {
public:
    const QList<std::shared_ptr<NotificationWindowController>>& live() const { return live_; }
    void push(std::shared_ptr<NotificationWindowController> controller);
    /// Drops `controller`; its last reference may go here.
    void remove(const NotificationWindowController* controller);
    /// The frame of the last live notice's panel, or none.
    std::optional<QRect> lastFrame() const;
    /// The frames of the live notices' panels, in order.
    QList<QRect> frames() const;
    /// The live notice titled `title`, or null.
    NotificationWindowController* find(const QString& title) const;
    /// Places every live notice again, in order, on `screen`, clear of
    /// `keepClear` and of the ones placed before it (after one of them
    /// changed its height).
    void restack(const QRect& screen, const QList<QRect>& keepClear);

private:
    QList<std::shared_ptr<NotificationWindowController>> live_;
};

/// Told when the pointer enters and leaves a notice.
class MouseTrackingDelegate {
public:
    virtual ~MouseTrackingDelegate() = default;
    virtual void mouseEntered() = 0;
    virtual void mouseExited() = 0;
};

/// The view over a notice's whole area that reports the pointer.
class MouseTrackingView final : public QWidget {
public:
    explicit MouseTrackingView(QWidget* parent = nullptr);
    MouseTrackingDelegate* delegate = nullptr;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

/// The notice's floating tool window. It never takes the keyboard focus: the
/// application in front keeps it while notices come and go.
class NotificationPanel final : public QWidget {
public:
    NotificationPanel();
    /// Places the panel on `screen` below `previous`, clear of `keepClear`
    /// (see `noticeFrame`) and shows it without activating it.
    void present(const QRect& screen, const std::optional<QRect>& previous,
                 const QList<QRect>& keepClear = {});
};

/// One notice: it loads its panel from the configuration, arms its closing
/// timer when made, shows the panel under the notices already live, and
/// closes after its timeout, or, when the pointer is over it then, 0.5 s after
/// the pointer leaves (even if it comes back meanwhile). The same notice
/// coming again while it is up is merged into it (`repeat`). Main thread only.
class NotificationWindowController final : public QObject, public MouseTrackingDelegate {
    Q_OBJECT
public:
    /// `stack` holds the notice while it is on screen (held weakly here).
    NotificationWindowController(NotificationConfiguration configuration, RunAfter runAfter,
                                 const SymbolImages& images, std::weak_ptr<NoticeStack> stack);
    ~NotificationWindowController() override;

    /// Places and shows the panel on `screen` under the last live notice,
    /// clear of `keepClear`.
    void showPanel(const QRect& screen, const QList<QRect>& keepClear = {});
    /// The notice came again: it shows the newer message and action, the
    /// line `note` under the message (none when empty), and its timeout
    /// starts over.
    void repeat(const NotificationConfiguration& configuration, const QString& note);
    /// How often the notice came while it was up (1 when shown once).
    int times() const { return times_; }
    /// Closes the panel and drops the controller from its stack.
    void dismiss();
    /// The icon button's action: runs the configuration's action, then dismisses.
    void didClickIcon();

    NotificationPanel* panel() const { return panel_.get(); }
    const NotificationConfiguration& configuration() const { return configuration_; }
    bool isMouseHovering() const { return isMouseHovering_; }
    bool shouldCloseImmediatelyAfterMouseExited() const {
        return shouldCloseImmediatelyAfterMouseExited_;
    }
    ElidedLineLabel* titleLabel() const { return titleLabel_; }
    WrappedLinesLabel* messageLabel() const { return messageLabel_; }
    ElidedLineLabel* repeatLabel() const { return repeatLabel_; }
    QToolButton* iconButton() const { return iconButton_; }
    QToolButton* actionButton() const { return actionButton_; }

    void mouseEntered() override;
    void mouseExited() override;

private:
    void configurePanel();
    void configureLabels();
    void configureIconButtons(const SymbolImages& images);
    void scheduleClose();
    void closeIfNotHovered();
    void closeAfterMouseExit();

    NotificationConfiguration configuration_;
    RunAfter runAfter_;
    std::weak_ptr<NoticeStack> stack_;
    std::unique_ptr<NotificationPanel> panel_;
    MouseTrackingView* mouseTrackingView_ = nullptr;
    ElidedLineLabel* titleLabel_ = nullptr;
    WrappedLinesLabel* messageLabel_ = nullptr;
    ElidedLineLabel* repeatLabel_ = nullptr;
    QToolButton* iconButton_ = nullptr;
    QToolButton* actionButton_ = nullptr;
    bool isMouseHovering_ = false;
    bool shouldCloseImmediatelyAfterMouseExited_ = false;
    int times_ = 1;
    /// Counts the closing timers armed: only the latest one closes.
    int closeGeneration_ = 0;
};

/// The presenter that shows notices as panels on the primary screen, kept on
/// `stack` while they are live (a new stack when none is given), following
/// `rules`: a notice whose title is up already is merged into it, at most
/// `maxLive` are up at once, and none covers what `keepClear` names, nor,
/// where the usual spot must give way, another notice. Without
/// `runAfter`, the closing steps are timers of the main event loop.
Presenter panelPresenter(RunAfter runAfter = {}, SymbolImages images = {},
                         std::shared_ptr<NoticeStack> stack = nullptr, NoticeRules rules = {});

} // namespace blinkpost
