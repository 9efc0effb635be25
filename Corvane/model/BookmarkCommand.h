#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace corvane {

/// One bookmark of a browser.
struct BookmarkCommand {
    /// The bookmark's title.
    QString name;
    /// The bookmark's address as the browser stored it.
    QString url;

    /// The host of `url` (see `linkHost`).
    std::optional<QString> host() const;

    /// {"name", "url"}, in this order.
    nlohmann::ordered_json toJson() const;
    /// Both members are required texts; anything else fails the read, with the
    /// problem in `*error` when asked.
    static std::optional<BookmarkCommand> fromJson(const nlohmann::ordered_json& json,
                                                   QString* error = nullptr);

    bool operator==(const BookmarkCommand&) const = default;
};

} // namespace corvane
