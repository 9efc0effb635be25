#pragma once

#include "ChromiumSession.h"

#include <QList>
#include <cstdint>

namespace corvane::platform::linux_impl {

/// The keys, each typed with Ctrl held, that bring one tab of a Chromium-like
/// browser window forward, as the browser's tab strip takes them:
///
/// - Ctrl+1 ... Ctrl+8 select the tab at that place among the tabs the tab
///   strip shows: the tabs of collapsed groups are not counted; a digit
///   beyond the last tab shown does nothing. Ctrl+9 selects the last tab; it
///   is not used when that tab is in a collapsed group.
/// - Ctrl+Page Down and Ctrl+Page Up select the next and the previous tab,
///   passing over the tabs of collapsed groups.
///
/// So a tab of a collapsed group cannot be brought forward by keys at all,
/// and the Page keys count only the tabs they can reach. Of the ways that
/// start with a digit, the one with the fewest Page keys is taken (the lower
/// digit on a tie).
struct TabKeys {
    enum class Verdict {
        Keys,             ///< `keysyms` bring the tab forward
        NoSuchTab,        ///< the window has no tab at that index
        InCollapsedGroup, ///< the tab is hidden in a collapsed group
        TooFar,           ///< more Page keys than `mostPageKeys` would be needed
    };
    Verdict verdict = Verdict::NoSuchTab;
    QList<std::uint32_t> keysyms; ///< the digit key first, then the Page keys
    qsizetype firstKeyTab = 0;    ///< the tab (0-based) the digit key selects
    qsizetype pageKeys = 0;       ///< how many Page keys the tab needs
    /// The tab (0-based) in front after each key: the digit key's tab first,
    /// the target last.
    QList<qsizetype> stops;

    /// The keys for the tab at 0-based `target` among `tabs` (in tab-strip
    /// order), with at most `mostPageKeys` Page keys.
    static TabKeys plan(qsizetype target, const QList<SessionTab>& tabs, qsizetype mostPageKeys);

    /// The tab (0-based) the digit key `digit` (1 ... 9) selects among `tabs`;
    /// -1 when it selects none.
    static qsizetype digitSelects(int digit, const QList<SessionTab>& tabs);
};

} // namespace corvane::platform::linux_impl
