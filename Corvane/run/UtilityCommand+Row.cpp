/*
 * Builds the Install Update row, making a fresh random identifier on each call and using the build
 * time to place it among recent runs.
 */
#include "model/UUIDText.h"
#include "run/UtilityCommand+Row.h"

namespace corvane {

Command installUpdateCommand(const QString& newVersion, double buildTime) {
    Command row;
    row.name = localizedName(UtilityCommand::InstallUpdate);
    row.description = newVersion;
    row.type = CommandType::Utility;
    row.representedObject = UtilityCommand::InstallUpdate;
    row.identifier = uuidText(makeRandomUuid());
    row.lastRunTimeInterval = buildTime;
    return row;
}

} // namespace corvane
