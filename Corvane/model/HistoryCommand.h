#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace corvane {

/// One entry of a browser's history database.
struct HistoryCommand {
    /// The row's id in the browser's database.
    qint64 id = 0;
    /// The page title.
    QString name;
    /// The page address as the browser stored it.
    QString url;

    /// The host of `url` (see `linkHost`).
    std::optional<QString> host() const;

    /// {"id", "name", "url"}, in this order.
    nlohmann::ordered_json toJson() const;
    /// All three members are required: "id" a whole number, "name" and "url"
    /// texts. Anything else fails the read, with the problem in `*error`.
    static std::optional<HistoryCommand> fromJson(const nlohmann::ordered_json& json,
                                                  QString* error = nullptr);

    bool operator==(const HistoryCommand&) const = default;
};

} // namespace corvane
