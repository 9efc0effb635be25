/*
 * Builds the application menu and the Help menu on a given menu bar. Each item calls the matching
 * callback in MainMenuActions directly. The only state kept after the call is in the callbacks the
 * menus hold and in one aboutToShow connection that the application menu owns.
 */
#include "shell/MainMenu.h"

#include "base/Localization.h"

#include <QMenuBar>

namespace corvane {

void fillMainMenu(QMenuBar& bar, MainMenuActions actions) {
    QMenu* app = bar.addMenu(QStringLiteral("Corvane"));
    app->setObjectName(QStringLiteral("applicationMenu"));
    app->addAction(Corvane::tr("Acknowledgments"), app, actions.showAcknowledgments);
    app->addSeparator();
    app->addAction(Corvane::tr("Settings…"), app, actions.orderFrontSettings)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QAction* updates =
        app->addAction(Corvane::tr("Check for Updates…"), app, actions.checkForUpdates);
    // Enablement is asked each time the menu is about to open, so the item follows the update
    // state at that moment. An empty validateCheckForUpdates leaves the item enabled.
    QObject::connect(app, &QMenu::aboutToShow, updates,
                     [updates, validate = actions.validateCheckForUpdates] {
                         updates->setEnabled(!validate || validate());
                     });
    app->addSeparator();
    app->addAction(Corvane::tr("Quit Corvane"), app, actions.quit)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    // The Help items keep the order of the MainMenuActions fields, and separators group them into
    // three sets.
    QMenu* help = bar.addMenu(Corvane::tr("Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    help->addAction(Corvane::tr("URL Schemes"), help, actions.openURLSchemes);
    help->addAction(Corvane::tr("Apple Script Commands"), help, actions.openAppleScriptCommands);
    help->addSeparator();
    help->addAction(Corvane::tr("More Apps by Us"), help, actions.openMoreApps);
    help->addAction(Corvane::tr("Follow Us on X"), help, actions.openTwitter);
    help->addSeparator();
    help->addAction(Corvane::tr("Email Us"), help, actions.emailUs);
    help->addAction(Corvane::tr("Privacy Policy"), help, actions.openPrivacyPolicy);
    help->addAction(Corvane::tr("Terms of Service"), help, actions.openTermsOfServices);
}

} // namespace corvane
