#pragma once

#include "ChromiumSession.h"

#include <QList>
#include <cstdint>

namespace corvane::platform::linux_impl {

/// The keys, each typed with Ctrl held, that bring one tab of a Chromium-like
/// browser window forward, as the browser's tab strip takes them:
///
/// - Ctrl+1 ... Ctrl+8 select the tab at that position, Ctrl+9 the last tab;
///   on a tab of a collapsed group they select the next tab outside one (the
///   nearest after it, else the nearest before it); a digit beyond the last
///   tab does nothing.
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

    /// The keys for the tab at 0-based `target` among `tabs` (in tab-strip
    /// order), with at most `mostPageKeys` Page keys.
    static TabKeys plan(qsizetype target, const QList<SessionTab>& tabs, qsizetype mostPageKeys);

    /// The tab (0-based) the digit key `digit` (1 ... 9) selects among `tabs`;
    /// -1 when it selects none.
    static qsizetype digitSelects(int digit, const QList<SessionTab>& tabs);
};

} // namespace corvane::platform::linux_impl
