#include "TemplateActionType.h"

namespace corvane {

QString rawValue(TemplateActionType action) {
    switch (action) {
    case TemplateActionType::OpenLink:
        return QStringLiteral("Open Link");
    case TemplateActionType::Copy:
        return QStringLiteral("Copy");
    }
    return {};
}

template <>
std::optional<TemplateActionType> fromRawValue<TemplateActionType>(const QString& text) {
    return caseWithRawValue(allTemplateActionTypes, text);
}

} // namespace corvane
