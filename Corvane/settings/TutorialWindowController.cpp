/*
 * Builds and places the fixed-size quick-start or tips window. The constructor picks the page by
 * type and lays it on the visual-effect view. It fixes the size, makes Return and Enter close the
 * window, and places it from the "x y" string saved under frameName, or else centres it on the
 * pointer's screen. The frame is unknown until the window shows, so placement first uses
 * frameSizeEstimate and showWindow corrects it against the real frame. hideEvent saves the
 * position each time, so a closed window reopens where it was left.
 */
#include "settings/TutorialWindowController.h"

#include "base/BackgroundWindowMover.h"
#include "base/Localization.h"
#include "base/WindowPlacement.h"
#include "platform/UserDefaults.h"
#include "settings/AccessibilitySettingView.h"
#include "settings/SettingsPanes.h"
#include "settings/ShortcutRecorder.h"
#include "settings/TutorialPieces.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace corvane {

QSize TutorialWindowController::pageSize(TutorialType type) {
    return type == TutorialType::Tips ? QSize(500, 335) : QSize(500, 504);
}

QString TutorialWindowController::frameName(TutorialType type) {
    return type == TutorialType::Tips ? QStringLiteral("tipsWindow")
                                      : QStringLiteral("quickStartWindow");
}

TutorialWindowController::TutorialWindowController(TutorialType type, SettingsServices services,
                                                   QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint)
    , type_(type)
    , services_(std::move(services))
    , visualEffectView_(new VisualEffectView(services_.translucentWindows, this)) {
    setObjectName(frameName(type));
    BackgroundWindowMover::install(this);
    // With translucent windows the effect view shows through. Otherwise the window fills with the
    // Base role, so the text sits on the text background.
    if (services_.translucentWindows) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Base); // the text background
    }
    visualEffectView_->setEmphasized(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(visualEffectView_);
    QWidget* page = type == TutorialType::Tips ? makeTipsPage() : makeQuickStartPage();
    auto* pinned = new QVBoxLayout(visualEffectView_);
    pinned->setContentsMargins(0, 0, 0, 0);
    pinned->addWidget(page);
    // The size is fixed to the page size of the type once the page is in place, so the window
    // cannot be resized.
    setFixedSize(pageSize(type));
    setWindowTitle(type == TutorialType::Tips ? Corvane::tr("Tips and Tricks")
                                              : Corvane::tr("Quick Start"));

    // Return answers the default "Done" button, as in a dialog.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, this);
        // Both keys close the window directly, which is also what the Done button does.
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }

    const QVariant saved =
        services_.defaults ? services_.defaults->value(frameName(type)) : QVariant();
    // A saved value such as "120 -40" splits into two integers, and that origin is restored. A
    // missing value splits into one empty part, and a value like "abc 5" fails the integer read;
    // either one falls to the centring branch.
    const QStringList position = saved.toString().split(u' ');
    bool xRead = false;
    bool yRead = false;
    // When there is no usable saved value and the pointer's screen area is empty, no move happens
    // and the window keeps its position.
    const QPoint origin(position.value(0).toInt(&xRead), position.value(1).toInt(&yRead));
    // A screen that held the window may be gone or smaller now: the window
    // comes back on a screen the desktop has.
    if (position.size() == 2 && xRead && yRead)
        move(restoredOrigin(origin, frameSizeEstimate()));
    else if (const QRect area = pointerScreenArea(); !area.isEmpty())
        move(centredOrigin(frameSizeEstimate(), area)); // where the user is looking
}

QSize TutorialWindowController::frameSizeEstimate() const {
    // The frame the window manager adds is not known before the window is
    // first shown; leave room for a usual title bar and borders.
    constexpr int titleBar = 32;
    constexpr int border = 4;
    // For either type this adds 8 in width and 36 in height: quick start becomes 508 × 540, tips
    // 508 × 371.
    return pageSize(type_) + QSize(2 * border, titleBar + border);
}

void TutorialWindowController::showWindow() {
    // Showing first makes frameGeometry real. The window moves only when restoredOrigin shifts the
    // actual frame, and is then raised and activated.
    show();
    // Now that the frame is known: keep all of it on a screen.
    const QRect frame = frameGeometry();
    if (const QPoint origin = restoredOrigin(frame.topLeft(), frame.size());
        origin != frame.topLeft())
        move(origin);
    raise();
    activateWindow();
}

void TutorialWindowController::hideEvent(QHideEvent* event) {
    // The position of a minimised window is not saved. Otherwise every hide, a close included,
    // stores "x y" under the type's frame name.
    if (services_.defaults && !isMinimized())
        services_.defaults->setValue(frameName(type_), QStringLiteral("%1 %2").arg(x()).arg(y()));
    QWidget::hideEvent(event);
}

QWidget* TutorialWindowController::makeQuickStartPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TutorialView"));
    auto* column = new QVBoxLayout(page);
    // The left margin is 30 − 13 = 17, so list bullets hang into the padding. The header, titles
    // and rows each add 13 and line up at 30.
    column->setContentsMargins(tutorialPadding - listItemHang, tutorialVerticalPadding,
                               tutorialPadding, tutorialVerticalPadding);
    column->setSpacing(tutorialSpacing);
    column->addWidget(makeTutorialHeader(page));
    column->addWidget(makeTutorialSectionTitle(Corvane::tr("What can Corvane do for you?"), page));
    auto* list = new QVBoxLayout;
    list->setSpacing(tutorialListSpacing);
    // The bottom margin adds tutorialSpacing under the list, on top of the column spacing before
    // the next title.
    list->setContentsMargins(0, 0, 0, tutorialSpacing);
    for (const QString& line : {Corvane::tr("Add search engines to search the web."),
                                Corvane::tr("Add Apple Script to automate your tasks."),
                                Corvane::tr("Search current app’s menu items."),
                                Corvane::tr("Search browser bookmarks, history, and tabs.")})
        list->addWidget(makeListItem(line, page));
    column->addLayout(list);
    column->addWidget(makeTutorialSectionTitle(Corvane::tr("Quick Start"), page));

    auto* rows = new QVBoxLayout;
    rows->setSpacing(tutorialRowSpacing);
    rows->setContentsMargins(listItemHang, 0, 0, 0);
    rows->addWidget(makeShortcutRow(Corvane::tr("Activate Corvane"),
                                    shortcutNames::activateCorvane(), *services_.hotKeys, page));
    // What a Linux user can act on: the shortcut, and the desktop's
    // accessibility, which the button opens (or switches on). Safari has no
    // Linux version, so there is no folder of it to grant.
    rows->addWidget(new AccessibilitySettingView(true, *services_.accessibility,
                                                 *services_.accessibilitySwitch, page));
    column->addLayout(rows);
    // Done closes the window, which hides it and so saves its position.
    column->addWidget(makeDoneRow(page, [this] { close(); }));
    column->addStretch(1);
    return page;
}

QWidget* TutorialWindowController::makeTipsPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TipsView"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(tutorialPadding - listItemHang, tutorialVerticalPadding,
                               tutorialPadding, tutorialVerticalPadding);
    // The tips page uses a spacing of 6 between its parts and its list lines, tighter than the
    // quick start's 10 and 8, to fit its shorter height.
    column->setSpacing(6);
    column->addWidget(makeTutorialHeader(page));
    column->addWidget(makeTutorialSectionTitle(Corvane::tr("Tips and Tricks"), page));
    auto* list = new QVBoxLayout;
    list->setSpacing(6);
    list->setContentsMargins(0, 0, 0, 6);
    for (const QString& tip :
         {Corvane::tr("Ctrl + Enter to copy and paste URL of history and bookmarks."),
          Corvane::tr("Ctrl + Shift + Enter to copy and paste history and bookmarks as Markdown."),
          Corvane::tr("The keyboard shortcuts of menu items are available when you’re in Corvane."),
          Corvane::tr(
              "Utilize Corvane’s URL Scheme **cv://open?app={bundle_identifier}&url={url}** "
              "to open links in other apps.")})
        list->addWidget(makeListItem(tip, page, true));
    column->addLayout(list);
    column->addWidget(makeDoneRow(page, [this] { close(); }));
    column->addStretch(1);
    return page;
}

} // namespace corvane
