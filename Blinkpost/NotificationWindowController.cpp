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

constexpr int kGap = 12;
constexpr int kMessageLines = 4;
constexpr int kAboveMiddle = 75;
constexpr double kCloseAfterExitSeconds = 0.5;

RunAfter mainLoopTimers() {
    return [](double seconds, std::function<void()> work) {
        QTimer::singleShot(std::chrono::milliseconds(qint64(seconds * 1000)), Qt::PreciseTimer,
                           QCoreApplication::instance(), std::move(work));
    };
}

} // namespace

QRect noticeFrame(const QRect& screen, const QSize& size, const std::optional<QRect>& previous) {
    const int x = screen.x() + (screen.width() - size.width()) / 2;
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
    return QRect(QPoint(x, top), size);
}

// ---- MouseTrackingView ------------------------------------------------------

MouseTrackingView::MouseTrackingView(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
}

void MouseTrackingView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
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
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("NotificationPanel"));
    setStyleSheet(QStringLiteral("#NotificationPanel { background: palette(window); "
                                 "border: 1px solid palette(mid); border-radius: 12px; }"));
}

void NotificationPanel::present(const QRect& screen, const std::optional<QRect>& previous) {
    adjustSize();
    // The message's height follows the panel's fixed width.
    if (layout() && layout()->hasHeightForWidth())
        resize(width(), layout()->totalHeightForWidth(width()));
    setGeometry(noticeFrame(screen, size(), previous));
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
    auto* outer = new QVBoxLayout(panel_.get());
    outer->setContentsMargins(0, 0, 0, 0);
    mouseTrackingView_ = new MouseTrackingView(panel_.get());
    outer->addWidget(mouseTrackingView_);
    auto* row = new QHBoxLayout(mouseTrackingView_);
    row->setContentsMargins(16, 12, 16, 12);
    iconButton_ = new QToolButton(mouseTrackingView_);
    actionButton_ = new QToolButton(mouseTrackingView_);
    for (QToolButton* button : {iconButton_, actionButton_}) {
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(QSize(22, 22));
        row->addWidget(button, 0, Qt::AlignTop);
    }
    auto* texts = new QVBoxLayout;
    titleLabel_ = new ElidedLineLabel(mouseTrackingView_);
    messageLabel_ = new WrappedLinesLabel(kMessageLines, mouseTrackingView_);
    texts->addWidget(titleLabel_);
    texts->addWidget(messageLabel_);
    row->addLayout(texts, 1);
    panel_->setFixedWidth(360);

    configurePanel();
    configureLabels();
    configureIconButtons(images);
    scheduleClose();
}

NotificationWindowController::~NotificationWindowController() {
    panel_->hide();
    panel_.release()->deleteLater();
}

void NotificationWindowController::configurePanel() {
    if (configuration_.appearance) {
        QPalette palette = panel_->palette();
        const bool dark = *configuration_.appearance == NotificationAppearance::Dark;
        palette.setColor(QPalette::Window, dark ? QColor(40, 40, 40) : QColor(246, 246, 246));
        palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
        panel_->setPalette(palette);
    }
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
}

void NotificationWindowController::configureIconButtons(const SymbolImages& images) {
    if (images) {
        iconButton_->setIcon(images(configuration_.icon, NoticeSymbolWeight::Light));
        actionButton_->setIcon(images(configuration_.icon, NoticeSymbolWeight::Medium));
    }
    actionButton_->setToolTip(configuration_.actionTooltip);
    connect(actionButton_, &QToolButton::clicked, this, [this] { didClickIcon(); });
    const bool hasAction = static_cast<bool>(configuration_.iconAction);
    actionButton_->setVisible(hasAction);
    iconButton_->setVisible(!hasAction);
}

void NotificationWindowController::scheduleClose() {
    runAfter_(configuration_.timeout, [self = QPointer(this)] {
        if (self)
            self->closeIfNotHovered();
    });
}

void NotificationWindowController::closeIfNotHovered() {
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
    if (!configuration_.iconAction)
        return;
    configuration_.iconAction();
    dismiss();
}

void NotificationWindowController::dismiss() {
    panel_->close();
    // The stack may hold the last reference: the controller then ends here, its
    // panel on a later turn (this call may come from one of the panel's buttons).
    if (const std::shared_ptr<NoticeStack> stack = stack_.lock())
        stack->remove(this);
}

void NotificationWindowController::showPanel(const QRect& screen) {
    const std::shared_ptr<NoticeStack> stack = stack_.lock();
    panel_->present(screen, stack ? stack->lastFrame() : std::nullopt);
}

// ---- NoticeStack ------------------------------------------------------------

void NoticeStack::push(std::shared_ptr<NotificationWindowController> controller) {
    live_.append(std::move(controller));
}

void NoticeStack::remove(const NotificationWindowController* controller) {
    for (qsizetype i = 0; i < live_.size(); ++i) {
        if (live_.at(i).get() == controller) {
            live_.removeAt(i);
            return;
        }
    }
}

std::optional<QRect> NoticeStack::lastFrame() const {
    if (live_.isEmpty() || !live_.last()->panel())
        return std::nullopt;
    return live_.last()->panel()->frameGeometry();
}

Presenter panelPresenter(RunAfter runAfter, SymbolImages images,
                         std::shared_ptr<NoticeStack> stack) {
    if (!stack)
        stack = std::make_shared<NoticeStack>();
    return [runAfter = std::move(runAfter), images = std::move(images),
            stack = std::move(stack)](const NotificationConfiguration& configuration) {
        corvane::platform::assertMainThread("blinkpost::panelPresenter");
        auto controller =
            std::make_shared<NotificationWindowController>(configuration, runAfter, images, stack);
        QScreen* screen = QGuiApplication::primaryScreen();
        controller->showPanel(screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768));
        stack->push(std::move(controller));
    };
}

} // namespace blinkpost
