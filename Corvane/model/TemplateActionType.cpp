#include "TemplateActionType.h"

namespace corvane {

namespace {

// Each raw value is also the localisation key of the case's name.
constexpr std::array<RawValueCase<TemplateActionType>, 2> kRawValues{{
    {TemplateActionType::OpenLink, QT_TRANSLATE_NOOP("Corvane", "Open Link")},
    {TemplateActionType::Copy, QT_TRANSLATE_NOOP("Corvane", "Copy")},
}};

} // namespace

QString rawValue(TemplateActionType action) {
    return rawValueIn(kRawValues, action);
}

template <>
std::optional<TemplateActionType> fromRawValue<TemplateActionType>(const QString& text) {
    return caseIn(kRawValues, text);
}

} // namespace corvane
