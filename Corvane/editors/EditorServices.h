#pragma once

#include "Glyphwell/PickerServices.h"

namespace corvane {

class ApplicationChooser;
class ScriptCommandStore;
class SearchCommandStore;
class SymbolImages;

namespace platform {
class AppleScriptHost;
class Pasteboard;
} // namespace platform

/// What the command editors work on, handed in by whoever builds the panes.
/// Everything outlives the editors.
struct EditorServices {
    SearchCommandStore& searchCommands;
    ScriptCommandStore& scriptCommands;
    ApplicationChooser& chooser;
    platform::AppleScriptHost& compiler;
    platform::Pasteboard& pasteboard;
    const SymbolImages& images;
    glyphwell::PickerServices picker;
};

} // namespace corvane
