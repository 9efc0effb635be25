#pragma once

#include <QString>

#include <optional>

namespace corvane {

/// Enumerations whose cases have text raw values provide `rawValue(Enum)` and
/// specialise this: the case whose raw value equals `text` exactly, else none.
template <typename Enum>
std::optional<Enum> fromRawValue(const QString& text);

} // namespace corvane
