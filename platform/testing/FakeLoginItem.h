#pragma once

#include "platform/LoginItem.h"

namespace corvane::platform::testing {

/// A login-item flag in memory; `refusal` makes the next changes fail.
class FakeLoginItem final : public LoginItem {
public:
    bool isEnabled() const override { return enabled; }
    std::optional<QString> setEnabled(bool value) override {
        if (refusal)
            return refusal;
        enabled = value;
        return std::nullopt;
    }
    bool enabled = false;
    std::optional<QString> refusal;
};

} // namespace corvane::platform::testing
