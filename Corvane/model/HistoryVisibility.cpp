#include "HistoryVisibility.h"

namespace corvane {

namespace {

// Each raw value is also the localisation key of the case's name.
constexpr std::array<RawValueCase<HistoryVisibility>, 3> kRawValues{{
    {HistoryVisibility::Always, QT_TRANSLATE_NOOP("Corvane", "Always")},
    {HistoryVisibility::OnlyInBrowsers, QT_TRANSLATE_NOOP("Corvane", "Only in Browsers")},
    {HistoryVisibility::Never, QT_TRANSLATE_NOOP("Corvane", "Never")},
}};

} // namespace

QString rawValue(HistoryVisibility value) {
    return rawValueIn(kRawValues, value);
}

template <> std::optional<HistoryVisibility> fromRawValue<HistoryVisibility>(const QString& text) {
    return caseIn(kRawValues, text);
}

} // namespace corvane
