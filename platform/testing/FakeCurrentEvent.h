#pragma once

#include "../CurrentEvent.h"

namespace corvane::platform::testing {

/// The event the test says is being handled (none by default).
class FakeCurrentEvent final : public CurrentEventSource {
public:
    std::optional<CurrentEvent> event;

    std::optional<CurrentEvent> currentEvent() const override { return event; }

    /// Makes a key press of `characters` with `flags` the current event.
    void pressKey(const QString& characters, std::uint64_t flags, std::uint32_t keyCode = 0) {
        event = CurrentEvent{CurrentEvent::Kind::KeyDown, flags, characters, keyCode};
    }
    /// Makes a left click the current event.
    void click(std::uint64_t flags = 0) {
        event = CurrentEvent{CurrentEvent::Kind::MouseDown, flags, QString(), 0};
    }
};

} // namespace corvane::platform::testing
