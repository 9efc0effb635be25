#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

/// The JSON texts of the synced command stores and of command exchange files.
/// Problem descriptions are English and are shown as they are (the detail of a
/// "Failed to Decode" alert).
namespace corvane::syncstore {

/// `text` as UTF-8; none when it holds something that has no UTF-8 form (an
/// unpaired surrogate).
std::optional<QByteArray> utf8Data(const QString& text);

/// `bytes` read as UTF-8 text, or as UTF-16/UTF-32 when they begin with that
/// encoding's byte-order mark (which is dropped). None, with the reason in
/// `*error`, when the bytes are not valid text in that encoding.
std::optional<QString> decodeText(const QByteArray& bytes, QString* error = nullptr);

/// Parses one JSON value from UTF-8 `data`. None, with the parser's message in
/// `*error`, when the data is no JSON text.
std::optional<nlohmann::ordered_json> parseJson(const QByteArray& data, QString* error = nullptr);

/// The stored form: compact, members in the order given, and every "/" written
/// as "\/". None, with the reason in `*error`, when the value has no text form.
std::optional<QString> storedText(const nlohmann::ordered_json& json, QString* error = nullptr);

/// The exchange-file form: pretty-printed with an indent of two spaces, members
/// in the order given, slashes unescaped. None, with the reason in `*error`,
/// when the value has no text form.
std::optional<QString> fileText(const nlohmann::ordered_json& json, QString* error = nullptr);

/// "an array", "an object", "a string", ... for error descriptions.
QString describeKind(const nlohmann::ordered_json& json);

} // namespace corvane::syncstore
