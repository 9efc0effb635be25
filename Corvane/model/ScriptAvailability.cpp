/*
 * Converts ScriptAvailability cases to and from their stored raw text through one shared table,
 * and builds the editor's localised explanation of a case, which for App reads the chosen
 * application's name at the moment of the call.
 */
#include "ScriptAvailability.h"

#include "base/Localization.h"
#include "model/SelectApp.h"

namespace corvane {

namespace {

// Each raw value is also the localisation key of the case's name.
constexpr std::array<RawValueCase<ScriptAvailability>, 3> kRawValues{{
    {ScriptAvailability::All, QT_TRANSLATE_NOOP("Corvane", "All")},
    {ScriptAvailability::Browsers, QT_TRANSLATE_NOOP("Corvane", "Browsers")},
    {ScriptAvailability::App, QT_TRANSLATE_NOOP("Corvane", "App")},
}};

} // namespace

QString rawValue(ScriptAvailability availability) {
    return rawValueIn(kRawValues, availability);
}

template <>
std::optional<ScriptAvailability> fromRawValue<ScriptAvailability>(const QString& text) {
    return caseIn(kRawValues, text);
}

QString availabilityDescription(ScriptAvailability availability, const SelectApp& chosen) {
    switch (availability) {
    case ScriptAvailability::All:
        return Corvane::tr("The script is available for all apps.");
    case ScriptAvailability::Browsers:
        return Corvane::tr(
            "The script is only available when the frontmost app is a supported browser.");
    case ScriptAvailability::App:
        // With no application chosen yet, the generic sentence below is used instead of a quote
        // with no name in it.
        if (const std::optional<QString> name = chosen.appName()) {
            return fillFormat(Corvane::tr("Only available when the frontmost app is “%@”."),
                              {*name});
        }
        return Corvane::tr("Only available when the frontmost app is the selected one.");
    }
    // Reached only for a value outside the three enumerators, such as one cast from an unknown
    // integer; it gives an empty text.
    return {};
}

} // namespace corvane
