/*
 * Builds the shell's two windows as owned top-level widgets: a settings window whose menu bar
 * carries the application and help actions, and a fixed-size quick-start window. Every menu action
 * calls back into the delegate, which is captured by reference, so the delegate must outlive the
 * returned window. Both windows embed a hot-key recorder fed from the delegate's hot keys. Child
 * widgets are parented to their window and are deleted with it.
 */
#include "shell/ShellWindows.h"

#include "base/Localization.h"
#include "shell/ActivationKeyboardShortcut.h"
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

std::unique_ptr<QWidget> makeSettingsWindow(AppDelegate& delegate) {
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(Corvane::tr("Settings"));
    window->resize(640, 420);

    QMenu* app = window->menuBar()->addMenu(QStringLiteral("Corvane"));
    QAction* settings =
        app->addAction(Corvane::tr("Settings…"), [&delegate] { delegate.orderFrontSettings(); });
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QAction* updates = app->addAction(Corvane::tr("Check for Updates…"),
                                      [&delegate] { delegate.checkForUpdates(); });
    // Whether Check for Updates is enabled is asked of the delegate each time the menu is about to
    // open, so it follows the delegate's state without needing a signal from it.
    QObject::connect(app, &QMenu::aboutToShow, app, [&delegate, updates] {
        updates->setEnabled(delegate.validateCheckForUpdates());
    });
    app->addAction(Corvane::tr("Acknowledgments"), [&delegate] { delegate.showAcknowledgments(); });
    app->addSeparator();
    app->addAction(Corvane::tr("Quit Corvane"), [] { QApplication::quit(); });

    QMenu* help = window->menuBar()->addMenu(Corvane::tr("Help"));
    using Page = AppDelegate::MakerPage;
    const std::pair<QString, Page> pages[] = {
        {Corvane::tr("URL Schemes"), Page::URLSchemes},
        {Corvane::tr("Script Commands"), Page::AppleScriptCommands},
        {Corvane::tr("More Apps"), Page::MoreApps},
        {Corvane::tr("Follow Us"), Page::Twitter},
        {Corvane::tr("Email Us"), Page::EmailUs},
        {Corvane::tr("Privacy Policy"), Page::PrivacyPolicy},
        {Corvane::tr("Terms of Service"), Page::TermsOfServices},
    };
    // The init-capture copies each page into its own action, so every action keeps the page it was
    // built for after the loop variable is gone.
    for (const auto& [title, page] : pages)
        help->addAction(title, [&delegate, page = page] { delegate.openMakerPage(page); });

    // The content is parented to the window, so deleting the window through the unique_ptr deletes
    // the content and the recorder with it.
    auto* content = new QWidget(window.get());
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(new ActivationKeyboardShortcut(delegate.hotKeys(), content));
    layout->addStretch(1);
    window->setCentralWidget(content);
    return window;
}

std::unique_ptr<QWidget> makeQuickStartWindow(AppDelegate& delegate) {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(Corvane::tr("Welcome to Corvane"));
    window->setFixedSize(500, 504);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(30, 30, 30, 30);
    auto* title = new QLabel(Corvane::tr("Welcome to Corvane"), window.get());
    QFont titleFont = title->font();
    titleFont.setPointSize(32);
    titleFont.setWeight(QFont::Thin);
    title->setFont(titleFont);
    layout->addWidget(title);
    layout->addWidget(
        new QLabel(Corvane::tr("A command palette for your browsers."), window.get()));
    layout->addSpacing(20);
    layout->addWidget(new QLabel(Corvane::tr("Quick Start"), window.get()));
    layout->addWidget(new ActivationKeyboardShortcut(delegate.hotKeys(), window.get()));
    layout->addStretch(1);
    auto* done = new QPushButton(Corvane::tr("Done"), window.get());
    done->setDefault(true);
    // Done only closes the window and does not delete it; deletion stays with whoever holds the
    // returned unique_ptr.
    QObject::connect(done, &QPushButton::clicked, window.get(), &QWidget::close);
    layout->addWidget(done, 0, Qt::AlignRight);
    return window;
}

} // namespace corvane
