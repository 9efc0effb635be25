#pragma once

#include <QString>
#include <optional>

namespace corvane::platform {

/// The general pasteboard, plain text only.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;
    /// Empties the pasteboard.
    virtual void clearContents() = 0;
    /// Puts `text` on the pasteboard as plain text.
    virtual void setString(const QString& text) = 0;
    /// The plain text on the pasteboard, if any.
    virtual std::optional<QString> string() const = 0;
};

} // namespace corvane::platform
