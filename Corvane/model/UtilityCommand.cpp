/*
 * Links each utility command to its stored raw text in both directions through one table, and to a
 * translated display name through a separate switch. A new case therefore needs an entry in
 * kRawValues and one in localizedName.
 */
#include "UtilityCommand.h"

#include "base/Localization.h"

namespace corvane {

namespace {

constexpr std::array<RawValueCase<UtilityCommand>, 1> kRawValues{{
    {UtilityCommand::InstallUpdate, "Install Update"},
}};

} // namespace

QString rawValue(UtilityCommand command) {
    return rawValueIn(kRawValues, command);
}

template <> std::optional<UtilityCommand> fromRawValue<UtilityCommand>(const QString& text) {
    return caseIn(kRawValues, text);
}

QString localizedName(UtilityCommand command) {
    switch (command) {
    case UtilityCommand::InstallUpdate:
        return Corvane::tr("Install Update");
    }
    return {};
}

} // namespace corvane
