#pragma once

#include "model/RawValue.h"

#include <QString>
#include <array>
#include <optional>

namespace corvane {

/// The utility commands of the command bar: installing an available update.
enum class UtilityCommand { InstallUpdate };

/// "Install Update".
QString rawValue(UtilityCommand command);

/// The case whose raw value equals `text` exactly, else none.
template <> std::optional<UtilityCommand> fromRawValue<UtilityCommand>(const QString& text);

/// The name shown to the user: the raw value in the user's language.
QString localizedName(UtilityCommand command);

/// All cases in order.
inline constexpr std::array<UtilityCommand, 1> allUtilityCommands{UtilityCommand::InstallUpdate};

} // namespace corvane
