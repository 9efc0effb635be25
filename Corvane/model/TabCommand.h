#pragma once

#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace corvane {

/// One open tab of a browser's front window, as the browser's tab list gave it.
struct TabCommand {
    /// The tab's 1-based position in the browser's answer (see `parseTabList`).
    qint64 identifier = 0;
    /// The tab's title, as the browser gave it.
    QString name;
    /// The tab's address, as the browser gave it (not cleaned).
    QString url;
    /// Where the tab list came from the browser's session log: the ids of the
    /// tab's window and of the tab, which name the tab wherever it has moved
    /// by the time it is chosen; 0 otherwise. Not part of the JSON form.
    std::int32_t windowId = 0;
    std::int32_t tabId = 0;

    /// The host of `url` (see `linkHost`).
    std::optional<QString> host() const;

    /// {"identifier", "name", "url"}, in this order.
    nlohmann::ordered_json toJson() const;
    /// All three members are required: "identifier" a whole number, "name" and
    /// "url" texts. Anything else fails the read, with the problem in `*error`.
    static std::optional<TabCommand> fromJson(const nlohmann::ordered_json& json,
                                              QString* error = nullptr);

    bool operator==(const TabCommand&) const = default;
};

} // namespace corvane
