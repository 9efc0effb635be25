#pragma once

#include "../KeyEvents.h"

#include <QList>
#include <algorithm>

namespace corvane::platform::testing {

/// Records every synthesised keystroke instead of posting it.
class FakeKeyEvents final : public KeyEvents {
public:
    /// One recorded keystroke; `isPaste` marks Command-V.
    struct Stroke {
        std::uint32_t keyCode = 0;
        std::uint64_t flags = 0;
        bool isPaste = false;
        bool operator==(const Stroke&) const = default;
    };

    void postKeyEvent(std::uint32_t keyCode, std::uint64_t flags) override {
        strokes_.append({keyCode, flags, false});
    }
    void postPaste() override { strokes_.append({0, 0x100000, true}); }

    QList<Stroke> strokes() const { return strokes_; }
    int pasteCount() const {
        return static_cast<int>(std::count_if(strokes_.cbegin(), strokes_.cend(),
                                              [](const Stroke& s) { return s.isPaste; }));
    }
    void clear() { strokes_.clear(); }

private:
    QList<Stroke> strokes_;
};

} // namespace corvane::platform::testing
