/*
 * Reads one JSON object's members into a record's fields and keeps the first problem as text for
 * the user. The constructor fails at once when the value is no object. Every read goes through
 * `member`, which returns nothing once a problem is kept, so no later read changes a field. The
 * typed readers then check the JSON kind and assign only on success. A failed or skipped read
 * therefore leaves the field as it was.
 */
#include "JsonRecordReader.h"

#include "base/Localization.h"

#include <limits>
#include <string_view>

namespace corvane {
namespace {

// The record names the readers pass, which the problem descriptions show in
// the user's language (looked up only when a problem is described).
[[maybe_unused]] constexpr const char* kRecordNames[] = {
    QT_TRANSLATE_NOOP("Corvane", "command"),        QT_TRANSLATE_NOOP("Corvane", "bookmark"),
    QT_TRANSLATE_NOOP("Corvane", "search command"), QT_TRANSLATE_NOOP("Corvane", "history entry"),
    QT_TRANSLATE_NOOP("Corvane", "script command"), QT_TRANSLATE_NOOP("Corvane", "tab"),
};

// The JSON kinds a value can be, as the problem descriptions name them in
// the user's language (looked up when a problem is described).
struct KindName {
    const char* kind; // the JSON library's own name
    const char* shown;
};
// Matched against `type_name()`: a string value reports "string" and is shown as the translation
// of "a string".
constexpr KindName kKindNames[] = {
    {"null", QT_TRANSLATE_NOOP("Corvane", "null")},
    {"object", QT_TRANSLATE_NOOP("Corvane", "an object")},
    {"array", QT_TRANSLATE_NOOP("Corvane", "an array")},
    {"string", QT_TRANSLATE_NOOP("Corvane", "a string")},
    {"boolean", QT_TRANSLATE_NOOP("Corvane", "a Boolean")},
    {"number", QT_TRANSLATE_NOOP("Corvane", "a number")},
    {"binary", QT_TRANSLATE_NOOP("Corvane", "binary data")},
};

// Searches the table in order; a kind missing from it, such as the library's "discarded", falls
// back to the library's own name untranslated.
QString typeName(const nlohmann::ordered_json& value) {
    const std::string_view kind = value.type_name();
    for (const KindName& each : kKindNames)
        if (kind == each.kind)
            return Corvane::translate(QString::fromUtf8(each.shown));
    return QString::fromUtf8(value.type_name());
}

} // namespace

JsonRecordReader::JsonRecordReader(const nlohmann::ordered_json& json, QString recordName)
    : json_(json)
    , recordName_(std::move(recordName)) {
    // After this failure every later read stops at `failed()` in `member`, so `result` yields
    // none.
    if (!json_.is_object())
        fail(fillFormat(Corvane::tr("A %@ must be a JSON object, not %@."),
                        {Corvane::translate(recordName_), typeName(json_)}));
}

const nlohmann::ordered_json* JsonRecordReader::member(const char* key, bool required) {
    if (failed())
        return nullptr;
    const auto found = json_.find(key);
    // Null counts as missing only for lenient reads. For a required key a null is found and then
    // fails the caller's type check: "url": null read by `require` fails with "must be a string,
    // not null".
    if (found == json_.end() || (!required && found->is_null())) {
        if (required)
            fail(fillFormat(Corvane::tr("The %@ has no member \"%@\"."),
                            {Corvane::translate(recordName_), QString::fromUtf8(key)}));
        return nullptr;
    }
    return &*found;
}

// Returns none in two cases: when a lenient member is missing, with no problem kept, and when the
// member has the wrong kind, with the problem kept. Callers assign only when text comes back.
std::optional<QString> JsonRecordReader::string(const char* key, bool required) {
    const nlohmann::ordered_json* value = member(key, required);
    if (!value)
        return std::nullopt;
    if (!value->is_string()) {
        failWrongType(key, *value,
                      Corvane::tr("The member \"%@\" of the %@ must be a string, not %@."));
        return std::nullopt;
    }
    return QString::fromStdString(value->get_ref<const std::string&>());
}

void JsonRecordReader::failWrongType(const char* key, const nlohmann::ordered_json& value,
                                     const QString& format) {
    fail(fillFormat(format,
                    {QString::fromUtf8(key), Corvane::translate(recordName_), typeName(value)}));
}

// Keeps only the first problem, so the user sees the earliest fault in the order of the reads.
void JsonRecordReader::fail(QString problem) {
    if (!problem_)
        problem_ = std::move(problem);
}

void JsonRecordReader::read(const char* key, QString& field) {
    if (std::optional<QString> text = string(key, false))
        field = std::move(*text);
}

void JsonRecordReader::read(const char* key, bool& field) {
    const nlohmann::ordered_json* value = member(key, false);
    if (!value)
        return;
    if (!value->is_boolean()) {
        failWrongType(key, *value,
                      Corvane::tr("The member \"%@\" of the %@ must be a Boolean, not %@."));
        return;
    }
    field = value->get<bool>();
}

void JsonRecordReader::require(const char* key, QString& field) {
    if (std::optional<QString> text = string(key, true))
        field = std::move(*text);
}

void JsonRecordReader::require(const char* key, qint64& field) {
    const nlohmann::ordered_json* value = member(key, true);
    if (!value)
        return;
    // Unsigned is tested first because `is_number_integer` also holds for unsigned values. An
    // unsigned value above the qint64 maximum, such as 2^63, falls through to the failure. So does
    // any float, 3.0 included.
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
            field = static_cast<qint64>(number);
            return;
        }
    } else if (value->is_number_integer()) {
        field = value->get<std::int64_t>();
        return;
    }
    failWrongType(key, *value,
                  Corvane::tr("The member \"%@\" of the %@ must be a whole number, not %@."));
}

} // namespace corvane
