#pragma once

#include <QString>
#include <optional>

namespace corvane {

/// The text of the application's bundled resource `name` of type `type` (the
/// file ":/resources/<name>.<type>" compiled into the program), decoded as
/// UTF-8. None when there is no such resource, it cannot be read, or it is not
/// valid UTF-8. Safe from any thread.
std::optional<QString> loadBundledText(const QString& name, const QString& type);

} // namespace corvane
