/*
 * Builds the command bar's frameless floating window: an icon and search field on top, an optional
 * message line and the command list in the middle, and a bar with the frontmost application and a
 * Settings button at the bottom. The panel is the controller's view. It shares the controller's
 * model and selection model, passes typing, key equivalents and field commands on, and tells the
 * controller when the window gains or loses the keyboard. Its height is fixed from a row count,
 * and each showing places it on the screen of the remembered window, the pointer or the primary
 * screen. A counter bumped on each showing lets late deactivations of an earlier showing be
 * ignored.
 */
#include "commandbar/CommandBarPanel.h"

#include "base/AppFacts.h"
#include "base/BackgroundWindowMover.h"
#include "base/Localization.h"
#include "base/OverlayScrollBar.h"
#include "base/ShowWithoutKeyboard.h"
#include "commandbar/CommandBarSearchField.h"
#include "commandbar/CommandBarTableView.h"
#include "commandbar/CommandBarWindowController.h"
#include "commandbar/CommandCellDelegate.h"
#include "platform/CurrentEvent.h"
#include "platform/WindowFocus.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane {
namespace {

// Radius of the rounded outline, drawn only when the panel is translucent.
constexpr int cornerRadius = 12;

/// The magnifying glass drawn left of the field when no application is known.
QPixmap magnifyingGlass(const QColor& color, int size, qreal ratio) {
    // Made in device pixels and tagged with the ratio, so at ratio 2 a 22-point glass is 44 pixels
    // wide and stays sharp.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is a ninth of the size: about 2.4 points for the 22-point glass.
    QPen pen(color, size / 9.0);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // For size 22, the lens has radius 6.6 around (9.24, 9.24), and the handle runs from about
    // (14.0, 14.0), just outside the rim, to (19.36, 19.36).
    const qreal r = size * 0.3;
    const QPointF centre(size * 0.42, size * 0.42);
    painter.drawEllipse(centre, r, r);
    painter.drawLine(centre + QPointF(r * 0.72, r * 0.72), QPointF(size * 0.88, size * 0.88));
    return pixmap;
}

} // namespace

CommandBarPanel::CommandBarPanel(CommandBarWindowController& controller,
                                 platform::CurrentEventSource& currentEvents,
                                 platform::WindowFocus* focus, bool translucent,
                                 CellImages cellImages, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , controller_(controller)
    , currentEvents_(currentEvents)
    , focus_(focus)
    , translucent_(translucent) {
    setObjectName(QStringLiteral("CommandBarPanel"));
    setWindowTitle(QStringLiteral("Corvane"));
    // Without translucency the paint event fills the whole rectangle and draws a square edge
    // instead of the rounded outline.
    setAttribute(Qt::WA_TranslucentBackground, translucent_);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setFixedWidth(panelWidth);
    BackgroundWindowMover::install(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(0);

    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(10, 0, 10, 0);
    searchRow->setSpacing(10);
    searchImageView_ = new QLabel(this);
    searchImageView_->setFixedSize(26, 26);
    searchImageView_->setScaledContents(false);
    searchField_ = new CommandBarSearchField(this);
    searchField_->setObjectName(QStringLiteral("searchField"));
    QFont fieldFont = searchField_->font();
    fieldFont.setPointSizeF(18);
    fieldFont.setWeight(QFont::Medium);
    searchField_->setFont(fieldFont);
    searchField_->setMinimumHeight(searchHeight);
    searchRow->addWidget(searchImageView_);
    searchRow->addWidget(searchField_, 1);
    layout->addLayout(searchRow);

    tableView_ = new CommandBarTableView(this); // takes no focus: typing stays in the field
    tableView_->setObjectName(QStringLiteral("tableView"));
    tableView_->setFrameShape(QFrame::NoFrame);
    // With uniform sizes the list takes every row's height from one row instead of measuring each,
    // which the large batched lists below rely on for speed.
    tableView_->setUniformItemSizes(true);
    // A window's tabs may make hundreds of thousands of rows: they are laid
    // out a batch per turn of the event loop, never all at once.
    tableView_->setLayoutMode(QListView::Batched);
    tableView_->setBatchSize(10000);
    tableView_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tableView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The delegate gets a function rather than values, so the context it reads comes from the
    // controller at the moment of the call.
    auto* cells = new CommandCellDelegate(
        cellImages.symbols, cellImages.icons,
        [this] {
            return CommandCellContext{controller_.isAcceptingInput(), controller_.searchText(),
                                      controller_.frontmostAppIcon(), controller_.showMenuItems()};
        },
        tableView_);
    // A cell asking to be redrawn repaints the whole viewport.
    connect(cells, &CommandCellDelegate::cellNeedsDisplay, tableView_->viewport(),
            qOverload<>(&QWidget::update));
    tableView_->setItemDelegate(cells);
    tableView_->setModel(&controller_.model());
    // `setModel` gave the list a selection model of its own; it is replaced by the controller's so
    // both share one selection. The old one is deleted here because `setSelectionModel` leaves it
    // to the caller, and this must follow `setModel` because the two models must match.
    QItemSelectionModel* own = tableView_->selectionModel();
    tableView_->setSelectionModel(&controller_.selectionModel());
    delete own;
    // With no fill and a transparent style, the panel's painted background shows through the list.
    tableView_->viewport()->setAutoFillBackground(false);
    tableView_->setAttribute(Qt::WA_TranslucentBackground);
    tableView_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The scroller lies over the rows: they keep their width (and their badges
    // their place) whether or not the list scrolls.
    OverlayScrollBar::install(tableView_);
    // These four pixels are part of the fixed extra height added in `updateHeight`.
    layout->addSpacing(4);
    listMessage_ = new QLabel(this);
    listMessage_->setObjectName(QStringLiteral("listMessage"));
    listMessage_->setTextFormat(Qt::PlainText); // names from outside stay plain text
    listMessage_->setWordWrap(true);
    listMessage_->setContentsMargins(12, 8, 12, 8);
    listMessage_->setForegroundRole(QPalette::PlaceholderText);
    listMessage_->hide();
    layout->addWidget(listMessage_);
    // The list gets the stretch, so it takes whatever height the message line leaves.
    layout->addWidget(tableView_, 1);
    tableView_->setMouseSelectionDelegate(&controller_);

    bottomBar_ = new QFrame(this);
    bottomBar_->setObjectName(QStringLiteral("bottomBar"));
    bottomBar_->setFixedHeight(bottomBarHeight);
    auto* bottom = new QHBoxLayout(bottomBar_);
    bottom->setContentsMargins(10, 0, 6, 0);
    frontmostAppInfoView_ = new QWidget(bottomBar_);
    auto* info = new QHBoxLayout(frontmostAppInfoView_);
    info->setContentsMargins(0, 0, 0, 0);
    info->setSpacing(6);
    frontmostAppIconImageView_ = new QLabel(frontmostAppInfoView_);
    frontmostAppIconImageView_->setFixedSize(18, 18);
    frontmostAppNameLabel_ = new QLabel(frontmostAppInfoView_);
    frontmostAppNameLabel_->setTextFormat(Qt::PlainText);
    QFont nameFont = frontmostAppNameLabel_->font();
    nameFont.setPointSizeF(11);
    nameFont.setBold(true);
    frontmostAppNameLabel_->setFont(nameFont);
    info->addWidget(frontmostAppIconImageView_);
    info->addWidget(frontmostAppNameLabel_);
    bottom->addWidget(frontmostAppInfoView_);
    bottom->addStretch(1);
    settingsButton_ = new QPushButton(Corvane::tr("Settings"), bottomBar_);
    // Taking no focus keeps the keyboard in the search field when Settings is clicked.
    settingsButton_->setFocusPolicy(Qt::NoFocus);
    settingsButton_->setFlat(true);
    bottom->addWidget(settingsButton_);
    layout->addWidget(bottomBar_);
    connect(settingsButton_, &QPushButton::clicked, this, [this] { controller_.showSettings(); });

    // Key equivalents go through the panel, which reads the current desktop event; field commands
    // and text changes go straight to the controller.
    searchField_->keyEquivalent = [this](QKeyEvent& event) { return keyEquivalent(event); };
    searchField_->handleCommand = [this](SearchFieldCommand command) {
        return controller_.handleSearchFieldCommand(command);
    };
    connect(searchField_, &CommandBarSearchField::userTextChanged, this,
            [this] { controller_.searchTextDidChange(); });

    // Called after every widget exists, since `applyMaterial` touches the field, the label and the
    // icon; the controller gets the view last, once the panel is complete.
    applyMaterial();
    updateHeight();
    controller_.setView(this);
}

CommandBarPanel::~CommandBarPanel() {
    // The view is cleared only while it is still this panel, so a newer panel that replaced it
    // stays attached.
    if (controller_.view() == this)
        controller_.setView(nullptr);
}

QString CommandBarPanel::searchText() const {
    return searchField_->text();
}

void CommandBarPanel::setSearchText(const QString& text) {
    searchField_->setText(text);
}

void CommandBarPanel::setPlaceholder(const QString& text) {
    searchField_->setPlaceholderText(text);
}

void CommandBarPanel::ensureRowVisible(int row) {
    const QModelIndex index = controller_.model().index(row);
    // An invalid row 0 means an empty list, which is scrolled back to the top; any other invalid
    // row is ignored.
    if (index.isValid())
        tableView_->scrollTo(index, QAbstractItemView::EnsureVisible);
    else if (row == 0)
        tableView_->verticalScrollBar()->setValue(0);
}

void CommandBarPanel::showAndMakeKey() {
    // Each showing gets a new number, which the queued deactivation check in `changeEvent`
    // compares against.
    ++showing_;
    placeOnScreen();
    show();
    raise();
    activateWindow();
    searchField_->setFocus(Qt::ActiveWindowFocusReason);
}

void CommandBarPanel::showWithoutKeyboard() {
    // A panel already on screen keeps its place and its showing number, so a check queued during
    // the current showing still applies.
    if (!isVisible()) {
        ++showing_;
        placeOnScreen();
    }
    // The qualified name calls the free helper, not this member.
    corvane::showWithoutKeyboard(*this);
    // Typing goes to the field once the user clicks the panel.
    searchField_->setFocus(Qt::OtherFocusReason);
}

void CommandBarPanel::closePanel() {
    hide();
}

void CommandBarPanel::setFrontmostAppInfo(const std::optional<QIcon>& icon, const QString& name) {
    // Icons are drawn at the panel's device ratio: 26 points beside the field and 18 in the bottom
    // bar.
    const qreal ratio = devicePixelRatioF();
    if (icon) {
        searchImageView_->setPixmap(icon->pixmap(QSize(26, 26), ratio));
        frontmostAppIconImageView_->setPixmap(icon->pixmap(QSize(18, 18), ratio));
        frontmostAppInfoView_->show();
    } else {
        // Without an icon the glass takes the icon's place and the application info hides; the
        // name is still set on the hidden label.
        searchImageView_->setPixmap(
            magnifyingGlass(palette().color(QPalette::PlaceholderText), 22, ratio));
        frontmostAppInfoView_->hide();
    }
    frontmostAppNameLabel_->setText(name);
}

void CommandBarPanel::setListMessage(const QString& text) {
    listMessage_->setText(text);
    // An empty text hides the line, so the list takes its space.
    listMessage_->setVisible(!text.isEmpty());
}

void CommandBarPanel::setBottomBarVisible(bool visible) {
    bottomBarVisible_ = visible;
    bottomBar_->setVisible(visible);
    // The bar's height is part of the fixed panel height, so the height is recomputed.
    updateHeight();
}

bool CommandBarPanel::keyEquivalent(QKeyEvent& /*event*/) {
    // The current event source has already seen this key (it watches every
    // event before a widget does), with the desktop's modifiers and codes.
    const std::optional<platform::CurrentEvent> current = currentEvents_.currentEvent();
    // Returning false leaves the key to the field's normal handling.
    if (!current || !current->isKeyEvent())
        return false;
    return controller_.performKeyEquivalent(*current);
}

void CommandBarPanel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor background = palette().color(QPalette::Window);
    if (translucent_) {
        // Light mode is a little more opaque: alpha 235 of 255 against 225 in dark mode.
        background.setAlpha(isDark_ ? 225 : 235);
        QPainterPath path;
        // A half-pixel inset puts the one-pixel outline on whole pixels instead of half outside
        // the window.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius,
                            cornerRadius);
        painter.fillPath(path, background);
        QColor edge = palette().color(QPalette::WindowText);
        edge.setAlpha(40);
        painter.setPen(QPen(edge, 1));
        painter.drawPath(path);
    } else {
        painter.fillRect(rect(), background);
        QColor edge = palette().color(QPalette::WindowText);
        edge.setAlpha(60);
        painter.setPen(edge);
        // Shrinking by one pixel keeps the right and bottom edges inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (bottomBarVisible_) {
        QColor line = palette().color(QPalette::WindowText);
        line.setAlpha(30);
        painter.setPen(line);
        const int y = bottomBar_->geometry().top();
        // Lines stop one pixel inside each side so they do not run over the outline.
        painter.drawLine(QPoint(1, y), QPoint(width() - 2, y));
    }
    QColor separator = palette().color(QPalette::WindowText);
    separator.setAlpha(30);
    painter.setPen(separator);
    // This separator sits at the top of the list, under the search row and any message line.
    const int y = tableView_->geometry().top();
    painter.drawLine(QPoint(1, y), QPoint(width() - 2, y));
}

void CommandBarPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::ActivationChange:
        if (isActiveWindow()) {
            // Also a panel shown without the keyboard, once the user clicks it.
            controller_.windowDidBecomeKey();
            break;
        }
        // Checked on a later turn: the toolkit may hand down a stale
        // deactivation (the delayed focus-out of the palette's previous
        // hiding) right before the activation of this showing, both from one
        // batch of window-system events. Only a palette still inactive once
        // that batch is through has lost the keyboard.
        QMetaObject::invokeMethod(
            this,
            [this, showing = showing_] {
                // A check queued during an earlier showing is dropped because `showing_` has moved
                // on; one from this showing reports a loss only if the panel is still inactive
                // when it runs.
                if (showing == showing_ && !isActiveWindow())
                    controller_.windowDidResignKey();
            },
            Qt::QueuedConnection);
        break;
    case QEvent::PaletteChange:
    case QEvent::ThemeChange:
    case QEvent::ApplicationPaletteChange:
        // Applied on a later turn, once the desktop has finished changing.
        QTimer::singleShot(0, this, [this] { applyMaterial(); });
        break;
    default:
        break;
    }
}

void CommandBarPanel::applyMaterial() {
    // `isDark_` picks the fill alpha in `paintEvent`.
    isDark_ = isDarkAppearance(palette());
    QPalette fieldPalette = searchField_->palette();
    // A transparent base lets the panel's background show through the field.
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    searchField_->setPalette(fieldPalette);
    QPalette labelPalette = frontmostAppNameLabel_->palette();
    QColor secondary = palette().color(QPalette::WindowText);
    secondary.setAlphaF(0.6f);
    labelPalette.setColor(QPalette::WindowText, secondary);
    frontmostAppNameLabel_->setPalette(labelPalette);
    // The glass is redrawn in the new placeholder colour only while the application info is not
    // visible; a shown application icon is left as it is.
    if (!frontmostAppInfoView_->isVisible())
        searchImageView_->setPixmap(
            magnifyingGlass(palette().color(QPalette::PlaceholderText), 22, devicePixelRatioF()));
    update();
}

void CommandBarPanel::placeOnScreen() {
    QScreen* screen = nullptr;
    if (focus_) {
        // Screens are tried in turn: the remembered window's centre, then the pointer, then the
        // primary screen. With none at all, the panel stays where it was.
        if (const std::optional<QPoint> centre = focus_->rememberedWindowCenter())
            screen = QGuiApplication::screenAt(*centre);
    }
    if (!screen)
        screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Centred across and a fifth of the way down: on a 1440 by 900 area at the origin, y is 180
    // and x is (1440 minus the panel width) / 2.
    move(area.left() + (area.width() - width()) / 2, area.top() + area.height() / 5);
}

void CommandBarPanel::updateHeight() {
    // The height covers the search row and `visibleRows` rows, plus 8 pixels, plus the bottom bar
    // only while it is shown. More rows scroll within that height.
    setFixedHeight(searchHeight + visibleRows * CommandCellDelegate::rowHeight + 8 +
                   (bottomBarVisible_ ? bottomBarHeight : 0));
}

} // namespace corvane
