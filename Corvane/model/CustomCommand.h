#pragma once

#include "model/CommandIconColor.h"

#include <QString>
#include <concepts>

namespace corvane {

/// A user-made command as the command tables show it: its name, the name of
/// its symbol icon, the icon's colour and its keyword, all read-write.
template <typename T>
concept CustomCommand = requires(T& command) {
    { command.name } -> std::same_as<QString&>;
    { command.icon } -> std::same_as<QString&>;
    { command.iconColor } -> std::same_as<CommandIconColor&>;
    { command.keyword } -> std::same_as<QString&>;
};

} // namespace corvane
