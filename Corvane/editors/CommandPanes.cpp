/*
 * Builds the two settings panes, each a CommandPane over one store of the shared EditorServices,
 * with the shared images and a form factory made from those services. Each maker passes the pane's
 * texts: its title, the new-sheet title, an update-sheet format whose "%@" takes the command's
 * name, and the Export All file stem.
 */
#include "editors/CommandPanes.h"

#include "editors/EditorServices.h"
#include "model/ScriptCommandStore.h"
#include "model/SearchCommandStore.h"

namespace corvane {

SearchCommandsPane* makeSearchCommandsPane(EditorServices& services, QWidget* parent) {
    const SearchCommandsPane::Texts texts{
        Corvane::tr("Search Commands"), Corvane::tr("New Search Command"),
        Corvane::tr("Update Search Command: %@"), QStringLiteral("search-commands")};
    // With a null parent the caller owns the returned pane.
    return new SearchCommandsPane(services.searchCommands, services.images,
                                  SearchCommandForm::factory(services), texts, parent);
}

ScriptCommandsPane* makeScriptCommandsPane(EditorServices& services, QWidget* parent) {
    const ScriptCommandsPane::Texts texts{
        Corvane::tr("Apple Script Commands"), Corvane::tr("New Apple Script Command"),
        Corvane::tr("Update Apple Script Command: %@"), QStringLiteral("script-commands")};
    return new ScriptCommandsPane(services.scriptCommands, services.images,
                                  ScriptCommandForm::factory(services), texts, parent);
}

} // namespace corvane
