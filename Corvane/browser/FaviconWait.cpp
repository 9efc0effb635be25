/*
 * Waits keep a generation counter in shared state that tickets hold weakly; `begin` and `cancel`
 * bump it, so only the newest ticket still matches.
 */
#include "browser/FaviconWait.h"

namespace corvane {

FaviconWait::FaviconWait()
    : state_(std::make_shared<State>()) {}

FaviconTicket FaviconWait::begin(const QString& identifier) {
    ++state_->generation;
    return FaviconTicket{identifier, state_->generation, state_};
}

void FaviconWait::cancel() {
    ++state_->generation;
}

bool FaviconWait::isCurrent(const FaviconTicket& ticket) {
    const std::shared_ptr<const void> owner = ticket.owner.lock();
    // A destroyed wait makes all its tickets stale.
    if (!owner)
        return false;
    return static_cast<const State*>(owner.get())->generation == ticket.generation;
}

} // namespace corvane
