#include "BuiltInCommand.h"

#include "base/Localization.h"

namespace corvane {

QString rawValue(BuiltInCommand command) {
    switch (command) {
    case BuiltInCommand::CopyPageURL:
        return QStringLiteral("Copy Page URL");
    case BuiltInCommand::CopyPageAsMarkdown:
        return QStringLiteral("Copy Page As Markdown");
    }
    return {};
}

template <> std::optional<BuiltInCommand> fromRawValue<BuiltInCommand>(const QString& text) {
    return caseWithRawValue(allBuiltInCommands, text);
}

QString localizedName(BuiltInCommand command) {
    switch (command) {
    case BuiltInCommand::CopyPageURL:
        return Corvane::tr("Copy Page URL");
    case BuiltInCommand::CopyPageAsMarkdown:
        return Corvane::tr("Copy Page As Markdown");
    }
    return {};
}

} // namespace corvane
