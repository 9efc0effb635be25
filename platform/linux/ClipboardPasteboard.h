#pragma once

#include "../Pasteboard.h"

namespace corvane::platform::linux_impl {

/// The desktop clipboard through QClipboard. Main thread only (Qt's rule).
class ClipboardPasteboard final : public Pasteboard {
public:
    void clearContents() override;
    void setString(const QString& text) override;
    std::optional<QString> string() const override;
};

} // namespace corvane::platform::linux_impl
