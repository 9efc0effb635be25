#pragma once

#include "model/Command.h"

#include <QString>

namespace corvane {

/// The "Install Update" row, listed while an update is available: the localised
/// name, `newVersion` (the sentence announcing the found update) as
/// description, a new random identifier, and `buildTime` (seconds since
/// 2001-01-01 00:00 UTC, the time the list is built) as its last run, so it
/// leads the recently run rows. Running it asks the updater to check.
Command installUpdateCommand(const QString& newVersion, double buildTime);

} // namespace corvane
