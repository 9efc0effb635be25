#pragma once

#include "platform/Updater.h"

#include <QString>

namespace corvane {

/// What the user reads when a check they asked for ends: "Corvane is up to
/// date.", the new version's line, or why the check failed.
QString updateCheckOutcomeText(const platform::UpdateCheckOutcome& outcome);

} // namespace corvane
