/*
 * Builds the shortcuts settings pane: a form topped by the preferences save-problem line. A titled
 * section holds recorder rows for the two copy commands, and a second, untitled section holds the
 * tab-search row. Each row comes from makeShortcutRow with the shared hot-key service and the form
 * as parent.
 */
#include "base/Localization.h"
#include "settings/SettingsForm.h"
#include "settings/SettingsPanes.h"
#include "settings/ShortcutRecorder.h"

#include <QVBoxLayout>

namespace corvane {

QWidget* makeShortcutsPane(const SettingsServices& services, QWidget* parent) {
    auto* form = new SettingsForm(parent);
    form->setObjectName(QStringLiteral("ShortcutsPane"));
    // The recorders keep the shortcuts in the preferences.
    form->addSaveProblemLine(*services.defaults);
    QVBoxLayout* builtIn = form->addSection(Corvane::tr("Built-in Commands"));
    builtIn->addWidget(makeShortcutRow(Corvane::tr("Copy Page URL"), shortcutNames::copyPageURL(),
                                       *services.hotKeys, form));
    builtIn->addWidget(makeShortcutRow(Corvane::tr("Copy Page As Markdown"),
                                       shortcutNames::copyPageAsMarkdown(), *services.hotKeys,
                                       form));
    form->addSection()->addWidget(makeShortcutRow(Corvane::tr("Search for Tabs"),
                                                  shortcutNames::activateSearchForTabs(),
                                                  *services.hotKeys, form));
    return form;
}

} // namespace corvane
