#pragma once

#include "model/RawValue.h"

#include <QString>
#include <array>
#include <optional>

namespace corvane {

/// What a search command does with its filled template.
enum class TemplateActionType { OpenLink, Copy };

/// "Open Link" or "Copy".
QString rawValue(TemplateActionType action);

/// The case whose raw value equals `text` exactly, else none.
template <> std::optional<TemplateActionType> fromRawValue<TemplateActionType>(const QString& text);

/// Both cases in order.
inline constexpr std::array<TemplateActionType, 2> allTemplateActionTypes{
    TemplateActionType::OpenLink, TemplateActionType::Copy};

} // namespace corvane
