#pragma once

#include "model/RawValue.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <type_traits>

namespace corvane {

/// Reads the members of one JSON object into a record's fields and remembers
/// the first problem: the value is no object, a required member is missing, or
/// a member has the wrong JSON type. Once a problem is found, the read has
/// failed and later reads leave their fields alone.
///
/// A record's `fromJson` starts from a default record, reads each member into
/// its field in turn, and hands the record to `result`:
///
///     SearchCommand command;
///     JsonRecordReader reader(json, QStringLiteral("search command"));
///     reader.read("name", command.name);
///     reader.read("acceptInput", command.acceptInput);
///     return reader.result(std::move(command), error);
///
/// Lenient members (`read`) treat a missing member and a null member alike:
/// the field keeps its default. Strict members (`require`) accept neither.
class JsonRecordReader final {
public:
    /// `recordName` names the record in problem descriptions ("search command").
    JsonRecordReader(const nlohmann::ordered_json& json, QString recordName);

    /// A lenient text member.
    void read(const char* key, QString& field);
    /// A lenient Boolean member.
    void read(const char* key, bool& field);
    /// A lenient text member holding a raw value of `Enum`; text that is no
    /// raw value of it leaves the field at its default too.
    template <typename Enum>
    requires std::is_enum_v<Enum>
    void read(const char* key, Enum& field) {
        if (const std::optional<QString> text = string(key, false))
            if (const std::optional<Enum> value = fromRawValue<Enum>(*text))
                field = *value;
    }

    /// A required text member.
    void require(const char* key, QString& field);
    /// A required whole number that fits in 64 signed bits.
    void require(const char* key, qint64& field);

    /// `record` when every read so far succeeded; otherwise none, and the
    /// problem is copied to `*error` when `error` is given.
    template <typename Record> std::optional<Record> result(Record record, QString* error) const {
        if (!problem_)
            return record;
        if (error)
            *error = *problem_;
        return std::nullopt;
    }

    bool failed() const { return problem_.has_value(); }
    /// The first problem, worded for the user.
    const std::optional<QString>& problem() const { return problem_; }

private:
    const nlohmann::ordered_json* member(const char* key, bool required);
    std::optional<QString> string(const char* key, bool required);
    /// Fails with `format` ("The member \"%@\" of the %@ must be ..., not %@.")
    /// filled with the key, the record's name and the JSON type of `value`.
    void failWrongType(const char* key, const nlohmann::ordered_json& value, const QString& format);
    void fail(QString problem);

    const nlohmann::ordered_json& json_;
    QString recordName_;
    std::optional<QString> problem_;
};

} // namespace corvane
