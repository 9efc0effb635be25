#include "TemplateActionType.h"

namespace corvane {

namespace {

constexpr std::array<RawValueCase<TemplateActionType>, 2> kRawValues{{
    {TemplateActionType::OpenLink, "Open Link"},
    {TemplateActionType::Copy, "Copy"},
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
