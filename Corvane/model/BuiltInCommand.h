#pragma once

#include "model/RawValue.h"

#include <QString>
#include <array>
#include <optional>

namespace corvane {

/// The two page commands offered by the command bar, in the order it lists them.
enum class BuiltInCommand { CopyPageURL, CopyPageAsMarkdown };

/// "Copy Page URL" or "Copy Page As Markdown": the English name, which is also
/// the localisation key and the command's usage key.
QString rawValue(BuiltInCommand command);

/// The case whose raw value equals `text` exactly, else none.
template <> std::optional<BuiltInCommand> fromRawValue<BuiltInCommand>(const QString& text);

/// The name shown to the user: the raw value in the user's language.
QString localizedName(BuiltInCommand command);

/// Both cases in order.
inline constexpr std::array<BuiltInCommand, 2> allBuiltInCommands{
    BuiltInCommand::CopyPageURL, BuiltInCommand::CopyPageAsMarkdown};

} // namespace corvane
