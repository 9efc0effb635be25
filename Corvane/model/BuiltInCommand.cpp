/*
 * Maps the two built-in commands to their English raw values through `kRawValues`, and to
 * translated names through `tr`.
 */
#include "BuiltInCommand.h"

#include "base/Localization.h"

namespace corvane {

namespace {

constexpr std::array<RawValueCase<BuiltInCommand>, 2> kRawValues{{
    {BuiltInCommand::CopyPageURL, "Copy Page URL"},
    {BuiltInCommand::CopyPageAsMarkdown, "Copy Page As Markdown"},
}};

} // namespace

QString rawValue(BuiltInCommand command) {
    return rawValueIn(kRawValues, command);
}

template <> std::optional<BuiltInCommand> fromRawValue<BuiltInCommand>(const QString& text) {
    return caseIn(kRawValues, text);
}

QString localizedName(BuiltInCommand command) {
    // The `tr` arguments are literals equal to the raw values, so they can be extracted for
    // translation. An out-of-range value gives an empty name.
    switch (command) {
    case BuiltInCommand::CopyPageURL:
        return Corvane::tr("Copy Page URL");
    case BuiltInCommand::CopyPageAsMarkdown:
        return Corvane::tr("Copy Page As Markdown");
    }
    return {};
}

} // namespace corvane
