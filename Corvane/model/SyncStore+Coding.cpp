#include "SyncStore+Coding.h"
#include "model/JsonText.h"

#include <QStringConverter>

namespace corvane::syncstore {
namespace {

std::optional<QString> dump(const nlohmann::ordered_json& json, int indent, QString* error) {
    try {
        // Strict: a string that is no valid UTF-8 is an encoding error, never
        // silently altered.
        return QString::fromStdString(
            json.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::strict));
    } catch (const nlohmann::ordered_json::exception& exception) {
        if (error)
            *error = QString::fromUtf8(exception.what());
        return std::nullopt;
    }
}

} // namespace

std::optional<QByteArray> utf8Data(const QString& text) {
    QStringEncoder encoder(QStringConverter::Utf8);
    QByteArray data = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return data;
}

std::optional<QString> decodeText(const QByteArray& bytes, QString* error) {
    const std::optional<QStringConverter::Encoding> marked =
        QStringConverter::encodingForData(bytes);
    const QStringConverter::Encoding encoding = marked.value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        if (error)
            *error = QStringLiteral("The data is not valid %1 text.")
                         .arg(QString::fromLatin1(QStringConverter::nameForEncoding(encoding)));
        return std::nullopt;
    }
    return text;
}

std::optional<nlohmann::ordered_json> parseJson(const QByteArray& data, QString* error) {
    try {
        return parseJsonText(std::string_view(data.constData(), size_t(data.size())));
    } catch (const nlohmann::ordered_json::exception& exception) {
        if (error) {
            // "[json.exception.parse_error.101] parse error at line 1, ..." without
            // the library's bracketed code.
            QString message = QString::fromUtf8(exception.what());
            const qsizetype close = message.indexOf(QLatin1String("] "));
            if (message.startsWith(u'[') && close > 0)
                message = message.mid(close + 2);
            *error = QStringLiteral("The data is not valid JSON: %1").arg(message);
        }
        return std::nullopt;
    }
}

std::optional<QString> storedText(const nlohmann::ordered_json& json, QString* error) {
    std::optional<QString> text = dump(json, -1, error);
    // A "/" can only stand inside a string in JSON text, so escaping every one
    // leaves the structure alone.
    if (text)
        text->replace(u'/', QStringLiteral("\\/"));
    return text;
}

std::optional<QString> fileText(const nlohmann::ordered_json& json, QString* error) {
    return dump(json, 2, error);
}

QString describeKind(const nlohmann::ordered_json& json) {
    switch (json.type()) {
    case nlohmann::ordered_json::value_t::object:
        return QStringLiteral("an object");
    case nlohmann::ordered_json::value_t::array:
        return QStringLiteral("an array");
    case nlohmann::ordered_json::value_t::string:
        return QStringLiteral("a string");
    case nlohmann::ordered_json::value_t::boolean:
        return QStringLiteral("a Boolean");
    case nlohmann::ordered_json::value_t::null:
        return QStringLiteral("null");
    case nlohmann::ordered_json::value_t::binary:
        return QStringLiteral("binary data");
    case nlohmann::ordered_json::value_t::discarded:
        return QStringLiteral("nothing");
    default:
        return QStringLiteral("a number");
    }
}

} // namespace corvane::syncstore
