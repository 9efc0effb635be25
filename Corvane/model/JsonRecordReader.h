#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace corvane {

/// Reads the members of one JSON object into a record and remembers the first
/// problem: the value is no object, a required member is missing, or a member
/// has the wrong JSON type. Once a problem is found, the read has failed and
/// later reads give nothing.
///
/// Lenient members (`optional...`) treat a missing member and a null member
/// alike; strict members (`required...`) accept neither.
class JsonRecordReader final {
public:
    /// `recordName` names the record in problem descriptions ("search command").
    JsonRecordReader(const nlohmann::ordered_json& json, QString recordName);

    std::optional<QString> optionalString(const char* key);
    std::optional<bool> optionalBool(const char* key);

    std::optional<QString> requiredString(const char* key);
    /// A whole number that fits in 64 signed bits.
    std::optional<qint64> requiredInteger(const char* key);

    bool failed() const { return problem_.has_value(); }
    /// The first problem, worded for the user.
    const std::optional<QString>& problem() const { return problem_; }
    /// Copies the problem to `*error` when both are present.
    void reportTo(QString* error) const;

private:
    const nlohmann::ordered_json* member(const char* key, bool required);
    void fail(QString problem);

    const nlohmann::ordered_json& json_;
    QString recordName_;
    std::optional<QString> problem_;
};

} // namespace corvane
