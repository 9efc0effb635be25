/*
 * Runs the settings window: a sidebar listing every pane, and a scroll area showing one pane built
 * on demand. The selected pane is read from and written to the user defaults under one key. User
 * picks in the sidebar write that key. Every valueChanged for it calls settingPaneDidChange, which
 * retitles the window, reselects the row without emitting signals, and rebuilds the page only when
 * the pane differs from the one shown. The toolbar carries a single fixed spacer item produced by
 * the static toolbar helpers.
 */
#include "settings/SettingsWindowController.h"

#include "base/BackgroundWindowMover.h"
#include "base/SymbolImages.h"
#include "platform/Queues.h"
#include "platform/UserDefaults.h"
#include "settings/SettingsPanes.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolBar>

namespace corvane {

QString SettingsWindowController::titlePrefix() {
    // Hair spaces and an en space put a narrow gap before the pane title.
    return QStringLiteral("\u200A\u2002\u200A\u200A");
}

QIcon settingPaneIcon(SettingPane pane, const SymbolImages* symbols, qreal devicePixelRatio) {
    const int side = 20;
    // Drawn at 20 x 20 logical points on a pixmap scaled by the device pixel ratio, so it stays
    // sharp on dense screens.
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = settingPane::color(pane);
    QLinearGradient gradient(0, 0, 0, side);
    // The top is 15% lighter and fades to the pane colour at the bottom.
    gradient.setColorAt(0, color.lighter(115));
    gradient.setColorAt(1, color);
    QPainterPath square;
    square.addRoundedRect(QRectF(0, 0, side, side), 5, 5);
    painter.fillPath(square, gradient);
    if (symbols) {
        const SymbolConfiguration configuration{12, SymbolWeight::Medium};
        const QImage glyph =
            symbols->image(settingPane::symbol(pane), Qt::white, configuration, devicePixelRatio);
        if (!glyph.isNull()) {
            // Centres by logical size: a 24 x 24 pixel glyph at ratio 2 is 12 x 12 points, so it
            // is drawn at (4, 4).
            const QSizeF size = QSizeF(glyph.size()) / glyph.devicePixelRatio();
            painter.drawImage(QPointF((side - size.width()) / 2, (side - size.height()) / 2),
                              glyph);
        }
    }
    // Ends painting before the pixmap is copied into the icon.
    painter.end();
    // The icon keeps its colours on the selected row: the style would tint a
    // selected icon with the highlight colour otherwise.
    QIcon icon;
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Selected})
        icon.addPixmap(pixmap, mode);
    return icon;
}

QString SettingsWindowController::windowTitleSpacerItem() {
    return QStringLiteral("windowTitleSpacerItem");
}

QStringList SettingsWindowController::toolbarDefaultItemIdentifiers() {
    return {windowTitleSpacerItem()};
}

QStringList SettingsWindowController::toolbarAllowedItemIdentifiers() {
    return {windowTitleSpacerItem()};
}

SettingsWindowController::ToolbarItem SettingsWindowController::toolbarItem(const QString&) {
    platform::assertMainThread("SettingsWindowController::toolbarItem");
    auto* view = new QWidget;
    view->setObjectName(windowTitleSpacerItem());
    view->setGeometry(0, 0, 10, 10);
    view->setFixedSize(10, 10);
    // The identifier argument is ignored; every call builds the same spacer.
    return {windowTitleSpacerItem(), view, true};
}

SettingsWindowController::SettingsWindowController(SettingsServices services, QWidget* parent)
    : QMainWindow(parent)
    , services_(std::move(services))
    , sidebar_(new QListWidget)
    , detail_(new QScrollArea) {
    platform::assertMainThread("SettingsWindowController");
    // Called first, before any widget setup; the mover gets the whole window.
    BackgroundWindowMover::install(this);
    // Every later read and write of the selection goes through `defaults`, so it has to be set.
    Q_ASSERT(services_.defaults);
    setObjectName(QStringLiteral("SettingsWindow"));
    resize(720, 560);
    configureWindow();

    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    sidebar_->setObjectName(QStringLiteral("settingsSidebar"));
    sidebar_->setFixedWidth(sidebarWidth);
    sidebar_->setIconSize(QSize(20, 20));
    sidebar_->setSpacing(1);
    sidebar_->setFrameShape(QFrame::NoFrame);
    sidebar_->setSelectionMode(QAbstractItemView::SingleSelection);
    for (SettingPane pane : settingPane::allCases()) {
        auto* item = new QListWidgetItem(settingPaneIcon(pane, services_.symbols, ratio),
                                         settingPane::title(pane), sidebar_);
        // Each row carries its pane's stored raw value, which a click writes out unchanged.
        item->setData(Qt::UserRole, settingPane::rawValue(pane));
        item->setSizeHint(QSize(sidebarWidth - 8, 28));
    }
    detail_->setWidgetResizable(true);
    detail_->setFrameShape(QFrame::NoFrame);

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("contentView"));
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sidebar_);
    layout->addWidget(detail_, 1);
    setCentralWidget(content);

    // Only the user's pick writes; showing the stored pane below does not.
    connect(sidebar_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        services_.defaults->setValue(settingPane::storageKey(), item->data(Qt::UserRole));
    });
    connect(sidebar_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Only focused changes write, which covers keyboard moves. The programmatic reselect runs
        // under a signal blocker, and clearing gives -1.
        if (row < 0 || !sidebar_->hasFocus())
            return; // a programmatic change, or the selection being cleared
        services_.defaults->setValue(settingPane::storageKey(),
                                     settingPane::rawValue(settingPane::allCases().value(row)));
    });
    connect(services_.defaults, &platform::UserDefaults::valueChanged, this,
            [this](const QString& key) {
                if (key == settingPane::storageKey())
                    settingPaneDidChange();
            });
    // Shows the stored pane, or General, without writing, so opening the window leaves the
    // defaults untouched.
    settingPaneDidChange();
}

void SettingsWindowController::configureWindow() {
    // A unified toolbar of icons only that the user cannot move, hide or
    // customise (no context menu offers to), holding the items the toolbar
    // answers above, and nothing asks it for more later.
    setUnifiedTitleAndToolBarOnMac(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("settingsToolbar"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setContextMenuPolicy(Qt::PreventContextMenu);
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Hiding the toggle action keeps menus from offering to hide the toolbar.
    toolbar_->toggleViewAction()->setVisible(false);
    // No frame: the spacer row reads as the window's top margin, as a title
    // bar merged with its toolbar does.
    toolbar_->setStyleSheet(QStringLiteral("QToolBar { border: none; }"));
    for (const QString& identifier : toolbarDefaultItemIdentifiers())
        toolbar_->addWidget(toolbarItem(identifier).view);
    addToolBar(Qt::TopToolBarArea, toolbar_);
}

SettingPane SettingsWindowController::settingPane() const {
    const QVariant stored = services_.defaults->value(settingPane::storageKey());
    // A missing or non-string value falls back to General, and so does an unknown string, through
    // value_or below.
    if (stored.typeId() != QMetaType::QString)
        return SettingPane::General;
    return settingPane::fromRawValue(stored.toString()).value_or(SettingPane::General);
}

void SettingsWindowController::settingPaneDidChange() {
    const SettingPane pane = settingPane();
    // Title and sidebar row are refreshed on every change notice, even when the pane itself is
    // already shown.
    setWindowTitle(titlePrefix() + settingPane::title(pane));
    {
        const QSignalBlocker block(sidebar_);
        sidebar_->setCurrentRow(static_cast<int>(pane));
    }
    // Rewriting the same pane keeps the existing page and whatever state it holds.
    if (shown_ == pane)
        return;
    shown_ = pane;
    // A pane is built afresh each time it is shown; the old one goes.
    current_ = makePane(pane);
    // setWidget reparents the new page and destroys the previous one, so current_ never points at
    // a deleted page.
    detail_->setWidget(current_);
}

QWidget* SettingsWindowController::makePane(SettingPane pane) {
    switch (pane) {
    case SettingPane::General:
        return makeGeneralPane(services_);
    case SettingPane::CommandBar:
        return makeCommandBarPane(services_);
    case SettingPane::SearchCommands:
        if (services_.makeSearchCommandsPane)
            return services_.makeSearchCommandsPane(nullptr);
        break;
    case SettingPane::ScriptCommands:
        if (services_.makeScriptCommandsPane)
            return services_.makeScriptCommandsPane(nullptr);
        break;
    case SettingPane::Shortcuts:
        return makeShortcutsPane(services_);
    case SettingPane::Updates:
        return makeUpdatesPane(services_);
    case SettingPane::About:
        return makeAboutPane(services_);
    }
    // Reached only when a command-pane factory is empty; the name reads, for example,
    // "SearchCommandsPlaceholder".
    auto* empty = new QWidget;
    empty->setObjectName(settingPane::rawValue(pane) + QStringLiteral("Placeholder"));
    return empty;
}

void SettingsWindowController::showWindow() {
    // The window is shown first, then raised and activated, so an existing window comes forward.
    show();
    raise();
    activateWindow();
}

} // namespace corvane
