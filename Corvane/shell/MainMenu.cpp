#include "shell/MainMenu.h"

#include "base/Localization.h"
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QMenuBar>

namespace corvane {

void fillMainMenu(QMenuBar& bar, AppDelegate& delegate) {
    QMenu* app = bar.addMenu(QStringLiteral("Corvane"));
    app->setObjectName(QStringLiteral("applicationMenu"));
    app->addAction(Corvane::tr("Acknowledgments"), &delegate, &AppDelegate::showAcknowledgments);
    app->addSeparator();
    QAction* settings =
        app->addAction(Corvane::tr("Settings…"), &delegate, &AppDelegate::orderFrontSettings);
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QAction* updates =
        app->addAction(Corvane::tr("Check for Updates…"), &delegate, &AppDelegate::checkForUpdates);
    updates->setObjectName(QStringLiteral("checkForUpdates"));
    QObject::connect(app, &QMenu::aboutToShow, updates, [&delegate, updates] {
        updates->setEnabled(delegate.validateCheckForUpdates());
    });
    app->addSeparator();
    QAction* quit = app->addAction(Corvane::tr("Quit Corvane"), qApp, &QApplication::quit);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* help = bar.addMenu(Corvane::tr("Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    using Page = AppDelegate::MakerPage;
    const std::pair<QString, Page> pages[] = {
        {Corvane::tr("URL Schemes"), Page::URLSchemes},
        {Corvane::tr("Apple Script Commands"), Page::AppleScriptCommands},
        {Corvane::tr("More Apps by Us"), Page::MoreApps},
        {Corvane::tr("Follow Us on X"), Page::Twitter},
        {Corvane::tr("Email Us"), Page::EmailUs},
        {Corvane::tr("Privacy Policy"), Page::PrivacyPolicy},
        {Corvane::tr("Terms of Service"), Page::TermsOfServices},
    };
    for (const auto& [title, page] : pages) {
        if (page == Page::MoreApps || page == Page::EmailUs)
            help->addSeparator();
        help->addAction(title, &delegate,
                        [&delegate, page = page] { delegate.openMakerPage(page); });
    }
}

} // namespace corvane
