#pragma once

#include "../Pasteboard.h"

#include <QStringList>

namespace corvane::platform::testing {

/// An in-memory pasteboard that also records every operation in order.
class FakePasteboard final : public Pasteboard {
public:
    void clearContents() override {
        current_.reset();
        operations_.append(QStringLiteral("clear"));
    }
    void setString(const QString& text) override {
        current_ = text;
        operations_.append(QStringLiteral("set:") + text);
    }
    std::optional<QString> string() const override { return current_; }

    /// "clear" and "set:<text>" entries in the order they happened.
    QStringList operations() const { return operations_; }

private:
    std::optional<QString> current_;
    QStringList operations_;
};

} // namespace corvane::platform::testing
