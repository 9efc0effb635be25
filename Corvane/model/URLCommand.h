#pragma once

#include <QString>
#include <concepts>
#include <nlohmann/json.hpp>
#include <optional>

namespace corvane {

/// The host of a link command's address: the host of the URL that `lenientURL`
/// makes of `url`; none when that gives no URL, or a URL without a host (or
/// with an empty one, as "file:///path").
std::optional<QString> linkHost(const QString& url);

/// A record that carries a link and has a JSON form: history entries, bookmarks
/// and open tabs. `host()` follows `linkHost`.
template <typename T>
concept URLCommand = requires(const T& command, const nlohmann::ordered_json& json) {
    { command.name } -> std::convertible_to<QString>;
    { command.url } -> std::convertible_to<QString>;
    { command.host() } -> std::same_as<std::optional<QString>>;
    { command.toJson() } -> std::same_as<nlohmann::ordered_json>;
    { T::fromJson(json) } -> std::same_as<std::optional<T>>;
};

} // namespace corvane
