#pragma once

#include <QString>
#include <QUuid>
#include <optional>

namespace corvane {

/// The UUID that `text` spells in the standard form: 36 characters, hexadecimal
/// digits of either case in groups of 8-4-4-4-12 joined by hyphens. Anything
/// else (braces, missing hyphens, spaces, a URN prefix) gives none.
std::optional<QUuid> uuidFromText(const QString& text);

/// The standard text form of `uuid` in upper case
/// ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
QString uuidText(const QUuid& uuid);

/// A new random UUID.
QUuid makeRandomUuid();

} // namespace corvane
