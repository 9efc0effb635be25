#include "UtilityCommand.h"

#include "base/Localization.h"

namespace corvane {

QString rawValue(UtilityCommand command) {
    switch (command) {
    case UtilityCommand::InstallUpdate:
        return QStringLiteral("Install Update");
    }
    return {};
}

template <> std::optional<UtilityCommand> fromRawValue<UtilityCommand>(const QString& text) {
    return caseWithRawValue(allUtilityCommands, text);
}

QString localizedName(UtilityCommand command) {
    switch (command) {
    case UtilityCommand::InstallUpdate:
        return Corvane::tr("Install Update");
    }
    return {};
}

} // namespace corvane
