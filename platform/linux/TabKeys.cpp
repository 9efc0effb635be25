#include "TabKeys.h"

#include <cstdlib>

namespace corvane::platform::linux_impl {
namespace {

// X keysyms (X11/keysymdef.h).
constexpr std::uint32_t kDigitOne = 0x0031;
constexpr std::uint32_t kPageUp = 0xff55;
constexpr std::uint32_t kPageDown = 0xff56;
constexpr int kLastTabDigit = 9;

} // namespace

qsizetype TabKeys::digitSelects(int digit, const QList<SessionTab>& tabs) {
    if (digit < 1 || digit > kLastTabDigit || tabs.isEmpty())
        return -1;
    if (digit == kLastTabDigit) {
        // The last tab; when it is in a collapsed group what the browser does
        // is not relied on: the key is not used.
        return tabs.last().inCollapsedGroup ? -1 : tabs.size() - 1;
    }
    // The digit counts the tabs the tab strip shows: those of collapsed
    // groups are passed over.
    int shown = 0;
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        if (!tabs.at(i).inCollapsedGroup && ++shown == digit)
            return i;
    }
    return -1;
}

TabKeys TabKeys::plan(qsizetype target, const QList<SessionTab>& tabs, qsizetype mostPageKeys) {
    TabKeys keys;
    if (target < 0 || target >= tabs.size())
        return keys;
    if (tabs.at(target).inCollapsedGroup) {
        keys.verdict = Verdict::InCollapsedGroup;
        return keys;
    }
    // Each tab's place among the tabs the Page keys reach.
    QList<qsizetype> reachableRank(tabs.size(), -1);
    qsizetype reachable = 0;
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        if (!tabs.at(i).inCollapsedGroup)
            reachableRank[i] = reachable++;
    }
    int bestDigit = 0;
    qsizetype bestLanding = -1;
    qsizetype bestDistance = 0; // Page Downs when positive, Page Ups when negative
    for (int digit = 1; digit <= kLastTabDigit; ++digit) {
        const qsizetype landing = digitSelects(digit, tabs);
        if (landing < 0)
            continue;
        const qsizetype distance = reachableRank.at(target) - reachableRank.at(landing);
        if (bestDigit == 0 || std::abs(distance) < std::abs(bestDistance)) {
            bestDigit = digit;
            bestLanding = landing;
            bestDistance = distance;
        }
    }
    keys.firstKeyTab = bestLanding;
    keys.pageKeys = std::abs(bestDistance);
    if (keys.pageKeys > mostPageKeys) {
        keys.verdict = Verdict::TooFar;
        return keys;
    }
    keys.verdict = Verdict::Keys;
    keys.keysyms.reserve(1 + keys.pageKeys);
    keys.keysyms.append(kDigitOne + std::uint32_t(bestDigit - 1));
    keys.keysyms.append(
        QList<std::uint32_t>(keys.pageKeys, bestDistance > 0 ? kPageDown : kPageUp));
    keys.stops.reserve(1 + keys.pageKeys);
    keys.stops.append(bestLanding);
    for (qsizetype at = bestLanding, step = bestDistance > 0 ? 1 : -1; at != target;) {
        do
            at += step;
        while (tabs.at(at).inCollapsedGroup);
        keys.stops.append(at);
    }
    return keys;
}

} // namespace corvane::platform::linux_impl
