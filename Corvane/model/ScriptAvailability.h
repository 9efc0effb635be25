#pragma once

#include "model/RawValue.h"

#include <QString>
#include <array>
#include <optional>

namespace corvane {

class SelectApp;

/// Where a script command is offered.
enum class ScriptAvailability {
    All,      ///< in front of every application
    Browsers, ///< only when the current page of a supported browser is known
    App,      ///< only in front of the command's required application
};

/// "All", "Browsers" or "App".
QString rawValue(ScriptAvailability availability);

/// The case whose raw value equals `text` exactly (case-sensitive), else none.
template <> std::optional<ScriptAvailability> fromRawValue<ScriptAvailability>(const QString& text);

/// The editor's explanation of `availability`, in the user's language. For
/// `App` it names the application chosen in the editor's application chooser
/// `chosen`, read anew on every call. Main thread only.
QString availabilityDescription(ScriptAvailability availability, const SelectApp& chosen);

/// The three cases in order.
inline constexpr std::array<ScriptAvailability, 3> allScriptAvailabilities{
    ScriptAvailability::All, ScriptAvailability::Browsers, ScriptAvailability::App};

} // namespace corvane
