/*
 * Builds the picker dialog with a sidebar and a symbol grid in a split view, then connects them in
 * wirePanes. The grid reports picks to this controller, the sidebar talks to the grid and back to
 * the controller, and the grid's user selections go to the split view. Picks reach didSelect and
 * pass on to the weakly held delegate. The setters act only through collectionViewController_,
 * which is set only after wirePanes finds both panes, so they do nothing when the wiring failed.
 * makeGlyphwellWindowController constructs, configures, hides the colour button, sets the delegate
 * and the title, in that order.
 */
#include "WindowController.h"

#include "FieldEditor.h"
#include "Sheets.h"
#include "SidebarViewController.h"
#include "SplitViewController.h"
#include "SymbolCollectionViewController.h"
#include "SymbolGridView.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace glyphwell {

void PickerWindow::keyPressEvent(QKeyEvent* event) {
    // Only Escape without modifiers is taken here. Escape with a modifier, and every other key,
    // goes to QDialog's own handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        emit cancelRequested();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString WindowController::defaultTitle() {
    return QCoreApplication::translate("glyphwell::WindowController", "SF Symbols");
}

WindowController::WindowController(const PickerServices& services)
    : window_(new PickerWindow) {
    // Once the window is closed and deleted, window_, a QPointer, reads null. content,
    // focusSearchField and cancelOperation depend on that null check.
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->setWindowTitle(defaultTitle());
    window_->resize(720, 460);
    window_->setMinimumSize(610, 360);

    auto* split = new SplitViewController(window_);
    auto* sidebar = new SidebarViewController(services, split);
    auto* grid = new SymbolCollectionViewController(services, split);
    split->addWidget(sidebar);
    split->addWidget(grid);
    // Only the grid takes extra width when the window widens. The sidebar keeps its 190 px until
    // the user drags the divider.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({190, 530});
    sidebar->setMinimumWidth(150);

    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    connect(window_, &PickerWindow::cancelRequested, this, [this] { cancelOperation(); });
    auto* find = new QShortcut(QKeySequence::Find, window_);
    connect(find, &QShortcut::activated, this, [this] { focusSearchField(); });

    wirePanes();
    // The title is written into the grid's title field, so it is set only when the wiring
    // succeeded.
    if (collectionViewController_)
        setTitleText(defaultTitle());
}

WindowController::~WindowController() {
    // A window still open goes with its controller; its content may have moved
    // to a host, which then owns it.
    delete window_.data();
}

QWidget* WindowController::content() const {
    // Only a direct child of the window counts, so once a host has taken the split view this
    // returns null.
    return window_ ? window_->findChild<SplitViewController*>(QString(), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

SidebarViewController* WindowController::sidebar() const {
    // The sidebar is reached through the grid's parent rather than through the window, so it is
    // still found after the content has moved to a host.
    auto* split =
        collectionViewController_
            ? qobject_cast<SplitViewController*>(collectionViewController_->parentWidget())
            : nullptr;
    return split ? qobject_cast<SidebarViewController*>(split->widget(0)) : nullptr;
}

FieldEditor* WindowController::searchField() const {
    return collectionViewController_ ? collectionViewController_->searchField() : nullptr;
}

void WindowController::wirePanes() {
    auto* split = qobject_cast<SplitViewController*>(content());
    if (!split || split->count() < 2)
        return;
    auto* sidebar = qobject_cast<SidebarViewController*>(split->widget(0));
    // The sidebar must be the first pane and the grid the last. Any other arrangement leaves
    // everything unwired.
    auto* grid = qobject_cast<SymbolCollectionViewController*>(split->widget(split->count() - 1));
    if (!sidebar || !grid)
        return;
    grid->pickerDelegate = this;
    sidebar->delegate = grid;
    sidebar->windowController = this;
    collectionViewController_ = grid;
    split->symbolCollectionViewController = grid;
    // The split view is the receiver, so the connection ends when the split view is destroyed.
    connect(grid->collectionView(), &SymbolGridView::userSelectedRows, split,
            &SplitViewController::collectionViewDidSelectItems);
}

void WindowController::configure(const QString& symbolName, const QColor& color) {
    if (!collectionViewController_)
        return;
    collectionViewController_->setCurrentSymbolName(symbolName);
    collectionViewController_->setColor(color);
}

void WindowController::setColorPanelButtonHidden(bool hidden) {
    if (collectionViewController_)
        collectionViewController_->colorPanelButton()->setHidden(hidden);
}

void WindowController::setTitleText(const QString& title) {
    if (collectionViewController_)
        collectionViewController_->titleField()->setText(title);
}

void WindowController::focusSearchField() {
    if (collectionViewController_)
        collectionViewController_->searchField()->setFocus(Qt::ShortcutFocusReason);
    else if (window_)
        window_->setFocus(Qt::ShortcutFocusReason);
}

void WindowController::cancelOperation() {
    // The dialog is ended only when attachedSheet reports the window itself. As a free window,
    // Escape is ignored.
    if (window_ && attachedSheet(window_) == window_)
        window_->done(SheetCancelled);
}

void WindowController::didSelect(const QString& symbolName, const std::optional<QColor>& color) {
    // A delegate that has been deleted reads null, and the pick is then dropped.
    if (delegate)
        delegate->didSelect(symbolName, color);
}

std::unique_ptr<WindowController>
makeGlyphwellWindowController(const PickerServices& services, const QString& symbolName,
                              const QColor& color, GlyphwellDelegate* delegate,
                              const std::optional<QString>& title, bool showColorPickerItem) {
    auto controller = std::make_unique<WindowController>(services);
    controller->configure(symbolName, color);
    if (controller->collectionViewController())
        controller->setColorPanelButtonHidden(!showColorPickerItem);
    controller->delegate = delegate;
    // Without a title, the default title set in the constructor stays.
    if (title && controller->collectionViewController())
        controller->setTitleText(*title);
    return controller;
}

} // namespace glyphwell
