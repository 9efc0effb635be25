#pragma once

#include <QString>
#include <memory>

namespace corvane {

/// One request of a `FaviconWait`: which icon was asked for, and when.
struct FaviconTicket {
    QString identifier;
    quint64 generation = 0;
    std::weak_ptr<const void> owner;
};

/// What a row waits for while its icon downloads. A row keeps one and asks
/// for its icon with `begin`; a downloaded icon is applied only while
/// `isCurrent` holds for the ticket it was asked with. A row that shows
/// another address (or none) calls `begin` again or `cancel`, and a row that
/// is gone takes its wait with it, so a late icon never lands on the wrong row.
class FaviconWait final {
public:
    FaviconWait();

    /// Starts waiting for `identifier`; an earlier ticket stops being current.
    FaviconTicket begin(const QString& identifier);

    /// Stops waiting; no earlier ticket is current any more.
    void cancel();

    /// Whether `ticket` is this wait's latest and the wait still exists.
    static bool isCurrent(const FaviconTicket& ticket);

private:
    struct State {
        quint64 generation = 0;
    };
    std::shared_ptr<State> state_;
};

} // namespace corvane
