/*
 * Turns the outcome of an update check into one translated line. It gives a fixed up-to-date text,
 * fills the display version and version into the update line, or puts the error after the failure
 * text.
 */
#include "settings/UpdateCheckOutcomeText.h"

#include "base/Localization.h"

namespace corvane {

QString updateCheckOutcomeText(const platform::UpdateCheckOutcome& outcome) {
    switch (outcome.kind) {
    case platform::UpdateCheckOutcome::Kind::UpToDate:
        return Corvane::tr("Corvane is up to date.");
    case platform::UpdateCheckOutcome::Kind::UpdateAvailable:
        return fillFormat(Corvane::tr("Version %@ (%@) is now available to update."),
                          {outcome.update.displayVersion, outcome.update.version});
    case platform::UpdateCheckOutcome::Kind::Failed:
        return fillFormat(Corvane::tr("Couldn’t check for updates: %@"), {outcome.error});
    }
    // Only a kind value outside the three listed cases gets here, and it gets an empty string.
    return {};
}

} // namespace corvane
