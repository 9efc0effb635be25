/*
 * Places, shows, merges and closes transient notice panels. `noticeFrame` computes a panel's spot:
 * under the previous notice, back to the first spot near the bottom edge, and when frames must
 * stay clear, a search over candidate spots. Each NotificationWindowController builds its panel's
 * widgets, arms its closing timer through `RunAfter`, follows the pointer through
 * MouseTrackingView, and on dismissal closes the panel and removes itself from the NoticeStack it
 * holds weakly. The stack owns the controllers. `panelPresenter` returns a closure that owns the
 * stack. It merges a notice whose title is already up, closes the oldest beyond `maxLive`, and
 * shows and pushes the new one. Timer callbacks check a QPointer, and closing timers also a
 * generation, so late ones do nothing.
 */
#include "Blinkpost/NotificationWindowController.h"

#include "platform/Queues.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace blinkpost {

namespace {

// Pixels between stacked notices, and between a moved notice and the screen's edges or a
// kept-clear frame.
constexpr int kGap = 12;
constexpr int kMessageLines = 4;
// The first notice's bottom edge sits this many pixels above the screen's vertical middle.
constexpr int kAboveMiddle = 75;
constexpr double kCloseAfterExitSeconds = 0.5;

// Default RunAfter: a single-shot precise timer with the application object as context, so work
// runs on the main loop. Seconds truncate to milliseconds (4.0 gives 4000 ms).
RunAfter mainLoopTimers() {
    return [](double seconds, std::function<void()> work) {
        QTimer::singleShot(std::chrono::milliseconds(qint64(seconds * 1000)), Qt::PreciseTimer,
                           QCoreApplication::instance(), std::move(work));
    };
}

} // namespace

namespace {

/// The area of `frame` that lies over any of `keepClear`.
qint64 coveredArea(const QRect& frame, const QList<QRect>& keepClear) {
    qint64 area = 0;
    for (const QRect& kept : keepClear) {
        const QRect overlap = frame.intersected(kept);
        if (!overlap.isEmpty())
            area += qint64(overlap.width()) * overlap.height();
    }
    return area;
}

/// The spot nearest to `usual` on `screen` that covers nothing of
/// `keepClear`, or the one that covers least. The spots tried are the usual
/// one and those beside each kept frame and along the screen's edges.
QRect clearFrame(const QRect& screen, const QRect& usual, const QList<QRect>& keepClear) {
    const QSize size = usual.size();
    // Candidate lefts: the usual one, the left and right screen edges inset by kGap, and, further
    // on, a spot left and right of each kept frame. The same pattern applies to tops; every
    // pairing is tried.
    QList<int> lefts{usual.left(), screen.left() + kGap,
                     screen.left() + screen.width() - kGap - size.width()};
    QList<int> tops{usual.top(), screen.top() + kGap,
                    screen.top() + screen.height() - kGap - size.height()};
    for (const QRect& kept : keepClear) {
        lefts << kept.left() - kGap - size.width() << kept.left() + kept.width() + kGap;
        tops << kept.top() - kGap - size.height() << kept.top() + kept.height() + kGap;
    }
    std::optional<QRect> best;
    qint64 bestCovered = 0;
    int bestDistance = 0;
    for (const int top : tops) {
        for (const int left : lefts) {
            const QRect frame(QPoint(left, top), size);
            // Candidates that reach past the screen's available area are skipped.
            if (!screen.contains(frame))
                continue;
            const qint64 covered = coveredArea(frame, keepClear);
            // Manhattan distance from the usual spot breaks ties in covered area. Equal ties keep
            // the first found, with tops scanned in the outer loop.
            const int distance = qAbs(left - usual.left()) + qAbs(top - usual.top());
            if (!best || covered < bestCovered ||
                (covered == bestCovered && distance < bestDistance)) {
                best = frame;
                bestCovered = covered;
                bestDistance = distance;
            }
        }
    }
    // When no candidate fits on the screen, as with a panel larger than it, the usual spot is
    // returned.
    return best.value_or(usual);
}

} // namespace

QRect noticeFrame(const QRect& screen, const QSize& size, const std::optional<QRect>& previous,
                  const QList<QRect>& keepClear) {
    // Centred: a screen at x 0 that is 1440 wide and a panel 360 wide give x 540.
    const int x = screen.x() + (screen.width() - size.width()) / 2;
    // With a screen at y 0 that is 900 high and a panel 100 high: 450 - 75 - 100 = 275.
    const int firstTop = screen.y() + screen.height() / 2 - kAboveMiddle - size.height();
    int top = firstTop;
    if (previous) {
        const int previousBottom = previous->y() + previous->height();
        top = previousBottom + kGap;
        // The spot below the last notice would reach the bottom edge: over
        // the first one instead.
        if (previousBottom + size.height() >= screen.y() + screen.height())
            top = firstTop;
    }
    const QRect usual(QPoint(x, top), size);
    // The search runs only when the stacked spot covers something, so plain stacking stays
    // predictable.
    if (coveredArea(usual, keepClear) == 0)
        return usual;
    return clearFrame(screen, usual, keepClear);
}

// ---- MouseTrackingView ------------------------------------------------------

MouseTrackingView::MouseTrackingView(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
}

void MouseTrackingView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // The delegate stays null until the controller's `configurePanel` sets it, so events before
    // that are ignored.
    if (delegate)
        delegate->mouseEntered();
}

void MouseTrackingView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (delegate)
        delegate->mouseExited();
}

// ---- NotificationPanel ------------------------------------------------------

NotificationPanel::NotificationPanel()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint) {
    // With `WindowDoesNotAcceptFocus`, showing the panel leaves the focused window active.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("NotificationPanel"));
    // The object-name selector limits the rule to the panel, so its child widgets draw no border
    // of their own.
    setStyleSheet(QStringLiteral("#NotificationPanel { background: palette(window); "
                                 "border: 1px solid palette(mid); border-radius: 12px; }"));
}

void NotificationPanel::present(const QRect& screen, const std::optional<QRect>& previous,
                                const QList<QRect>& keepClear) {
    // `adjustSize` first sizes the panel from its layout; the width is then fixed at 360, which
    // the height-for-width step below relies on.
    adjustSize();
    // The message's height follows the panel's fixed width.
    if (layout() && layout()->hasHeightForWidth())
        resize(width(), layout()->totalHeightForWidth(width()));
    // The frame is computed from the size after the message's height has been settled.
    setGeometry(noticeFrame(screen, size(), previous, keepClear));
    show();
}

// ---- NotificationWindowController -------------------------------------------

NotificationWindowController::NotificationWindowController(NotificationConfiguration configuration,
                                                           RunAfter runAfter,
                                                           const SymbolImages& images,
                                                           std::weak_ptr<NoticeStack> stack)
    : configuration_(std::move(configuration))
    , runAfter_(runAfter ? std::move(runAfter) : mainLoopTimers())
    , stack_(std::move(stack))
    , panel_(std::make_unique<NotificationPanel>()) {
    corvane::platform::assertMainThread("NotificationWindowController");
    // Every widget is parented into the panel, which owns them; the raw member pointers stay valid
    // as long as `panel_` does.
    auto* outer = new QVBoxLayout(panel_.get());
    outer->setContentsMargins(0, 0, 0, 0);
    mouseTrackingView_ = new MouseTrackingView(panel_.get());
    outer->addWidget(mouseTrackingView_);
    auto* row = new QHBoxLayout(mouseTrackingView_);
    row->setContentsMargins(16, 12, 16, 12);
    iconButton_ = new QToolButton(mouseTrackingView_);
    actionButton_ = new QToolButton(mouseTrackingView_);
    // Both buttons go into the row, but `configureIconButtons` and `repeat` keep only one visible:
    // the plain icon, or the clickable action.
    for (QToolButton* button : {iconButton_, actionButton_}) {
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(QSize(22, 22));
        row->addWidget(button, 0, Qt::AlignTop);
    }
    auto* texts = new QVBoxLayout;
    titleLabel_ = new ElidedLineLabel(mouseTrackingView_);
    messageLabel_ = new WrappedLinesLabel(kMessageLines, mouseTrackingView_);
    repeatLabel_ = new ElidedLineLabel(mouseTrackingView_);
    // Stays hidden until `repeat` gets a non-empty note.
    repeatLabel_->hide();
    texts->addWidget(titleLabel_);
    texts->addWidget(messageLabel_);
    texts->addWidget(repeatLabel_);
    // Stretch 1 gives the texts all the width the buttons leave.
    row->addLayout(texts, 1);
    panel_->setFixedWidth(360);

    configurePanel();
    configureLabels();
    configureIconButtons(images);
    // The closing timer is armed here, at construction, before `showPanel` puts the panel on
    // screen.
    scheduleClose();
}

NotificationWindowController::~NotificationWindowController() {
    // Hidden now, so the notice disappears at once; releasing the unique_ptr leaves deletion to
    // `deleteLater`.
    panel_->hide();
    panel_.release()->deleteLater();
}

void NotificationWindowController::configurePanel() {
    if (configuration_.appearance) {
        QPalette palette = panel_->palette();
        const bool dark = *configuration_.appearance == NotificationAppearance::Dark;
        // Only a forced appearance overrides the window and text colours; without one the panel
        // keeps the inherited palette.
        palette.setColor(QPalette::Window, dark ? QColor(40, 40, 40) : QColor(246, 246, 246));
        palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
        panel_->setPalette(palette);
    }
    // Hover reports reach the controller only from here on.
    mouseTrackingView_->delegate = this;
}

void NotificationWindowController::configureLabels() {
    QFont titleFont = titleLabel_->font();
    // Sizes in pixels: the notice's 14- and 13-point texts as the desktop's
    // pixels, like the palette's rows.
    titleFont.setPixelSize(14);
    titleFont.setWeight(QFont::DemiBold);
    titleLabel_->setFont(titleFont);
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setTextInteractionFlags(Qt::NoTextInteraction);
    // Cut short at whatever width the panel leaves it, when it must be.
    titleLabel_->setText(configuration_.title);

    QFont messageFont = messageLabel_->font();
    messageFont.setPixelSize(13);
    messageLabel_->setFont(messageFont);
    messageLabel_->setTextFormat(Qt::PlainText);
    messageLabel_->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette secondary = messageLabel_->palette();
    // The secondary label colour: the palette's placeholder text, which
    // reads on light and dark panels alike.
    secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
    messageLabel_->setPalette(secondary);
    // At most four whole lines, wrapped at words or inside a word too long
    // for a line (a URL); the last one is cut short when text remains.
    messageLabel_->setText(configuration_.message);

    // The repeat line shares the message's font and secondary colour.
    repeatLabel_->setFont(messageFont);
    repeatLabel_->setTextFormat(Qt::PlainText);
    repeatLabel_->setTextInteractionFlags(Qt::NoTextInteraction);
    repeatLabel_->setPalette(secondary);
}

void NotificationWindowController::configureIconButtons(const SymbolImages& images) {
    if (images) {
        // Light weight for the plain icon and medium for the clickable one; without `images` both
        // buttons stay without icons.
        iconButton_->setIcon(images(configuration_.icon, NoticeSymbolWeight::Light));
        actionButton_->setIcon(images(configuration_.icon, NoticeSymbolWeight::Medium));
    }
    actionButton_->setToolTip(configuration_.actionTooltip);
    // With `this` as context, the connection ends when the controller is destroyed.
    connect(actionButton_, &QToolButton::clicked, this, [this] { didClickIcon(); });
    const bool hasAction = static_cast<bool>(configuration_.iconAction);
    actionButton_->setVisible(hasAction);
    iconButton_->setVisible(!hasAction);
}

void NotificationWindowController::scheduleClose() {
    // Each call increments `closeGeneration_` and captures the new value, so an older timer does
    // nothing. For example, arming at construction gives 1 and a repeat gives 2; the first timer
    // then sees 2 ≠ 1. The QPointer covers a controller already destroyed.
    runAfter_(configuration_.timeout, [self = QPointer(this), generation = ++closeGeneration_] {
        if (self && generation == self->closeGeneration_)
            self->closeIfNotHovered();
    });
}

void NotificationWindowController::repeat(const NotificationConfiguration& configuration,
                                          const QString& note) {
    // The presenter passed `times() + 1` for the note before this call, so the note matches the
    // new count.
    ++times_;
    // Only message, action, tooltip and timeout are replaced; title, icon and appearance stay
    // those of the first notice.
    configuration_.message = configuration.message;
    configuration_.iconAction = configuration.iconAction;
    configuration_.actionTooltip = configuration.actionTooltip;
    configuration_.timeout = configuration.timeout;
    messageLabel_->setText(configuration_.message);
    repeatLabel_->setText(note);
    repeatLabel_->setVisible(!note.isEmpty());
    actionButton_->setToolTip(configuration_.actionTooltip);
    const bool hasAction = static_cast<bool>(configuration_.iconAction);
    actionButton_->setVisible(hasAction);
    iconButton_->setVisible(!hasAction);
    // A timeout that passed under the pointer belonged to the older message.
    shouldCloseImmediatelyAfterMouseExited_ = false;
    scheduleClose();
}

void NotificationWindowController::closeIfNotHovered() {
    // Under the pointer the close is postponed; the flag makes `mouseExited` close it.
    if (isMouseHovering_) {
        shouldCloseImmediatelyAfterMouseExited_ = true;
        return;
    }
    dismiss();
}

void NotificationWindowController::mouseEntered() {
    isMouseHovering_ = true;
}

void NotificationWindowController::mouseExited() {
    isMouseHovering_ = false;
    // Arms a 0.5 s close; `mouseEntered` neither clears the flag nor cancels that timer, so coming
    // back does not keep the notice.
    if (shouldCloseImmediatelyAfterMouseExited_)
        closeAfterMouseExit();
}

void NotificationWindowController::closeAfterMouseExit() {
    runAfter_(kCloseAfterExitSeconds, [self = QPointer(this)] {
        if (self)
            self->dismiss();
    });
}

void NotificationWindowController::didClickIcon() {
    // Without an action a click does nothing; with one the action runs first and the notice is
    // dismissed after it.
    if (!configuration_.iconAction)
        return;
    configuration_.iconAction();
    dismiss();
}

void NotificationWindowController::dismiss() {
    // No member may be touched after `remove`, since this controller may already be destroyed by
    // then.
    panel_->close();
    // The stack may hold the last reference: the controller then ends here, its
    // panel on a later turn (this call may come from one of the panel's buttons).
    if (const std::shared_ptr<NoticeStack> stack = stack_.lock())
        stack->remove(this);
}

void NotificationWindowController::showPanel(const QRect& screen, const QList<QRect>& keepClear) {
    const std::shared_ptr<NoticeStack> stack = stack_.lock();
    // `showPanel` runs before `push`, so `lastFrame` is the notice shown before this one.
    panel_->present(screen, stack ? stack->lastFrame() : std::nullopt, keepClear);
}

// ---- NoticeStack ------------------------------------------------------------

void NoticeStack::push(std::shared_ptr<NotificationWindowController> controller) {
    // Appending keeps showing order: the oldest is first and the last is the one new notices stack
    // under.
    live_.append(std::move(controller));
}

void NoticeStack::remove(const NotificationWindowController* controller) {
    for (qsizetype i = 0; i < live_.size(); ++i) {
        // Compares pointers and removes only the first match; an absent controller changes
        // nothing. It returns right after `removeAt`, which may destroy the controller.
        if (live_.at(i).get() == controller) {
            live_.removeAt(i);
            return;
        }
    }
}

std::optional<QRect> NoticeStack::lastFrame() const {
    // None when nothing is live, so the next notice takes the first spot.
    if (live_.isEmpty() || !live_.last()->panel())
        return std::nullopt;
    return live_.last()->panel()->frameGeometry();
}

NotificationWindowController* NoticeStack::find(const QString& title) const {
    for (const auto& controller : live_) {
        // Exact, case-sensitive title match; the first live notice with that title wins.
        if (controller->configuration().title == title)
            return controller.get();
    }
    return nullptr;
}

QList<QRect> NoticeStack::frames() const {
    QList<QRect> frames;
    for (const auto& controller : live_)
        frames.append(controller->panel()->frameGeometry());
    return frames;
}

void NoticeStack::restack(const QRect& screen, const QList<QRect>& keepClear) {
    std::optional<QRect> previous;
    // Each placed frame joins `taken`, so later notices avoid earlier ones when their usual spot
    // gives way, and each stacks under the one before it.
    QList<QRect> taken = keepClear;
    for (const auto& controller : live_) {
        controller->panel()->present(screen, previous, taken);
        previous = controller->panel()->frameGeometry();
        taken.append(*previous);
    }
}

Presenter panelPresenter(RunAfter runAfter, SymbolImages images, std::shared_ptr<NoticeStack> stack,
                         NoticeRules rules) {
    if (!stack)
        stack = std::make_shared<NoticeStack>();
    return [runAfter = std::move(runAfter), images = std::move(images), stack = std::move(stack),
            rules = std::move(rules)](const NotificationConfiguration& configuration) {
        corvane::platform::assertMainThread("blinkpost::panelPresenter");
        QScreen* primary = QGuiApplication::primaryScreen();
        // A fixed 1024×768 area stands in when there is no primary screen.
        const QRect screen = primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
        const QList<QRect> keepClear = rules.keepClear ? rules.keepClear() : QList<QRect>();
        // The same notice again (a crowd of links failing alike) is one
        // notice that counts, not one window each.
        if (NotificationWindowController* shown = stack->find(configuration.title)) {
            const int times = shown->times() + 1;
            shown->repeat(configuration, rules.repeatNote ? rules.repeatNote(times) : QString());
            // A new message or note can change the notice's height, so every live notice is placed
            // again.
            stack->restack(screen, keepClear);
            return;
        }
        // Room for the new one: the oldest goes first.
        while (!stack->live().isEmpty() && stack->live().size() >= qMax(1, rules.maxLive))
            stack->live().first()->dismiss();
        auto controller =
            std::make_shared<NotificationWindowController>(configuration, runAfter, images, stack);
        // The live frames join `keepClear`, so when the usual spot must move, the new notice
        // avoids the others too.
        controller->showPanel(screen, keepClear + stack->frames());
        // Pushed only after showing, so `lastFrame` during `showPanel` was still the previous
        // notice.
        stack->push(std::move(controller));
    };
}

} // namespace blinkpost
