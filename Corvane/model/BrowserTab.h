#pragma once

#include <QString>

namespace corvane {

/// The current page of a browser. A page always has both texts; "no current
/// page" is an absent `std::optional<BrowserTab>`.
struct BrowserTab {
    QString title;
    QString url;

    bool operator==(const BrowserTab&) const = default;
};

} // namespace corvane
