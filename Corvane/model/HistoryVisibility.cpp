#include "HistoryVisibility.h"

namespace corvane {

namespace {

constexpr std::array<RawValueCase<HistoryVisibility>, 3> kRawValues{{
    {HistoryVisibility::Always, "Always"},
    {HistoryVisibility::OnlyInBrowsers, "Only in Browsers"},
    {HistoryVisibility::Never, "Never"},
}};

} // namespace

QString rawValue(HistoryVisibility value) {
    return rawValueIn(kRawValues, value);
}

template <> std::optional<HistoryVisibility> fromRawValue<HistoryVisibility>(const QString& text) {
    return caseIn(kRawValues, text);
}

} // namespace corvane
