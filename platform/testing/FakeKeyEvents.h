#pragma once

#include "../KeyEvents.h"

#include <QList>
#include <algorithm>

namespace corvane::platform::testing {

/// Records every synthesised keystroke instead of posting it, and tells each
/// that it was delivered (unless `setCanPost(false)`: then nothing is recorded
/// and each is told it was dropped). Keys typed into a window are recorded
/// with that window.
class FakeKeyEvents final : public KeyEvents {
public:
    /// One recorded keystroke; `isPaste` marks Command-V.
    struct Stroke {
        std::uint32_t keyCode = 0;
        std::uint64_t flags = 0;
        bool isPaste = false;
        std::uint32_t window = 0; ///< the window typed into; 0: wherever the focus is
        bool operator==(const Stroke&) const = default;
    };

    bool canPost() const override { return canPost_; }
    void setCanPost(bool canPost) { canPost_ = canPost; }

    void postKeyEvent(std::uint32_t keyCode, std::uint64_t flags,
                      Delivery delivered = {}) override {
        record({keyCode, flags, false}, delivered);
    }
    void postPaste(Delivery delivered = {}) override { record({0, 0x100000, true}, delivered); }
    void typeKeysInto(std::uint32_t window, const QList<std::uint32_t>& keyCodes,
                      std::uint64_t flags, TypedKeys typed = {}) override {
        qsizetype count = 0;
        if (canPost_) {
            for (std::uint32_t keyCode : keyCodes)
                strokes_.append({keyCode, flags, false, window});
            count = keyCodes.size();
        }
        if (typed)
            typed(count);
    }

    QList<Stroke> strokes() const { return strokes_; }
    int pasteCount() const {
        return static_cast<int>(std::count_if(strokes_.cbegin(), strokes_.cend(),
                                              [](const Stroke& s) { return s.isPaste; }));
    }
    void clear() { strokes_.clear(); }

private:
    void record(const Stroke& stroke, const Delivery& delivered) {
        if (canPost_)
            strokes_.append(stroke);
        if (delivered)
            delivered(canPost_);
    }

    QList<Stroke> strokes_;
    bool canPost_ = true;
};

} // namespace corvane::platform::testing
