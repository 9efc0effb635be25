#pragma once

#include "model/JsonRecordReader.h"
#include "model/RawValue.h"

#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <tuple>
#include <type_traits>

namespace corvane {

/// One member of a record's JSON form: its key, the record's field that holds
/// it, and whether reading requires it (`JsonRecordReader::require`) or takes
/// a missing or null member as the field's default (`JsonRecordReader::read`).
template <typename Record, typename Field, bool Required> struct JsonField {
    const char* key;
    Field Record::*field;
};

/// A member that reading may find missing or null.
template <typename Record, typename Field>
constexpr JsonField<Record, Field, false> lenientMember(const char* key, Field Record::*field) {
    return {key, field};
}

/// A member that reading requires.
template <typename Record, typename Field>
constexpr JsonField<Record, Field, true> requiredMember(const char* key, Field Record::*field) {
    return {key, field};
}

/// The one list of a record's JSON members, in the order they are written:
/// `toJson` and `fromJson` both go through it, so a key is spelled once.
///
///     constexpr JsonFields kFields{lenientMember("name", &SearchCommand::name), ...};
///     json = kFields.write(command);
///     kFields.read(reader, command);
///
/// Text is written as a string, an enumeration as its raw value, a Boolean and
/// a 64-bit whole number as themselves.
template <typename... Fields> class JsonFields {
public:
    constexpr explicit JsonFields(Fields... fields)
        : fields_(fields...) {}

    /// A JSON object with every member, in table order.
    template <typename Record> nlohmann::ordered_json write(const Record& record) const {
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        std::apply([&](const auto&... field) { (writeMember(json, record, field), ...); }, fields_);
        return json;
    }

    /// Reads every member into `record`, in table order; `reader` keeps the
    /// first problem, after which the remaining fields keep their values.
    template <typename Record> void read(JsonRecordReader& reader, Record& record) const {
        std::apply([&](const auto&... field) { (readMember(reader, record, field), ...); },
                   fields_);
    }

private:
    template <typename Record, typename Field, bool Required>
    static void writeMember(nlohmann::ordered_json& json, const Record& record,
                            const JsonField<Record, Field, Required>& member) {
        const Field& value = record.*member.field;
        if constexpr (std::is_same_v<Field, QString>)
            json[member.key] = value.toStdString();
        else if constexpr (std::is_enum_v<Field>)
            json[member.key] = rawValue(value).toStdString();
        else if constexpr (std::is_same_v<Field, qint64>)
            json[member.key] = static_cast<std::int64_t>(value);
        else
            json[member.key] = value;
    }

    template <typename Record, typename Field, bool Required>
    static void readMember(JsonRecordReader& reader, Record& record,
                           const JsonField<Record, Field, Required>& member) {
        if constexpr (Required)
            reader.require(member.key, record.*member.field);
        else
            reader.read(member.key, record.*member.field);
    }

    std::tuple<Fields...> fields_;
};

} // namespace corvane
