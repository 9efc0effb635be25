#include "JsonRecordReader.h"

#include "shell/Localization.h"

#include <limits>

namespace corvane {
namespace {

QString typeName(const nlohmann::ordered_json& value) {
    return QString::fromUtf8(value.type_name());
}

} // namespace

JsonRecordReader::JsonRecordReader(const nlohmann::ordered_json& json, QString recordName)
    : json_(json)
    , recordName_(std::move(recordName)) {
    if (!json_.is_object())
        fail(fillFormat(Corvane::tr("A %@ must be a JSON object, not %@."),
                        {recordName_, typeName(json_)}));
}

const nlohmann::ordered_json* JsonRecordReader::member(const char* key, bool required) {
    if (failed())
        return nullptr;
    const auto found = json_.find(key);
    if (found == json_.end() || (!required && found->is_null())) {
        if (required)
            fail(fillFormat(Corvane::tr("The %@ has no member \"%@\"."),
                            {recordName_, QString::fromUtf8(key)}));
        return nullptr;
    }
    return &*found;
}

void JsonRecordReader::fail(QString problem) {
    if (!problem_)
        problem_ = std::move(problem);
}

void JsonRecordReader::reportTo(QString* error) const {
    if (error && problem_)
        *error = *problem_;
}

std::optional<QString> JsonRecordReader::optionalString(const char* key) {
    const nlohmann::ordered_json* value = member(key, false);
    if (!value)
        return std::nullopt;
    if (!value->is_string()) {
        fail(fillFormat(Corvane::tr("The member \"%@\" of the %@ must be a string, not %@."),
                        {QString::fromUtf8(key), recordName_, typeName(*value)}));
        return std::nullopt;
    }
    return QString::fromStdString(value->get_ref<const std::string&>());
}

std::optional<bool> JsonRecordReader::optionalBool(const char* key) {
    const nlohmann::ordered_json* value = member(key, false);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean()) {
        fail(fillFormat(Corvane::tr("The member \"%@\" of the %@ must be a Boolean, not %@."),
                        {QString::fromUtf8(key), recordName_, typeName(*value)}));
        return std::nullopt;
    }
    return value->get<bool>();
}

std::optional<QString> JsonRecordReader::requiredString(const char* key) {
    const nlohmann::ordered_json* value = member(key, true);
    if (!value)
        return std::nullopt;
    if (!value->is_string()) {
        fail(fillFormat(Corvane::tr("The member \"%@\" of the %@ must be a string, not %@."),
                        {QString::fromUtf8(key), recordName_, typeName(*value)}));
        return std::nullopt;
    }
    return QString::fromStdString(value->get_ref<const std::string&>());
}

std::optional<qint64> JsonRecordReader::requiredInteger(const char* key) {
    const nlohmann::ordered_json* value = member(key, true);
    if (!value)
        return std::nullopt;
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return static_cast<qint64>(number);
    } else if (value->is_number_integer()) {
        return value->get<std::int64_t>();
    }
    fail(fillFormat(Corvane::tr("The member \"%@\" of the %@ must be a whole number, not %@."),
                    {QString::fromUtf8(key), recordName_, typeName(*value)}));
    return std::nullopt;
}

} // namespace corvane
