#pragma once

// A Chromium-like browser's session log ("SNSS"), as read here.
//
// The browser keeps its open windows and tabs in "Sessions/Session_<time>" in
// the profile folder: a command log that it appends to while it runs and
// rewrites from scratch now and then (and at each start, with a new name).
// Everything is little-endian.
//
//   header   4 bytes "SNSS", then a 32-bit version. Versions 1 and 3 are
//            plain (3 may carry a marker command, id 255, which is skipped);
//            2 and 4 are encrypted and are not read.
//   command  a 16-bit size, then that many bytes: a one-byte command id and
//            its payload (size - 1 bytes). A size of 0 is malformed.
//
// The commands replayed here (ids and payloads, 32-bit integers unless said):
//   0   tab's window          window id, tab id
//   2   tab's index           tab id, index in the window's tab strip
//   5   prune from back       tab id, count: entries with index >= count go
//   6   navigation entry      a pickle (below): tab id, entry index, URL, title
//   7   selected entry        tab id, entry index
//   8   selected tab          window id, tab-strip index of the selected tab
//   14  window bounds         window id, x, y, width, height, show state (the
//                             restored bounds; see `WindowShowState`)
//   11  prune from front      tab id, count: the first count entries go, the
//                             others move down by count
//   3, 16  tab closed         tab id (then padding and a 64-bit time)
//   4, 17  window closed      window id (then padding and a 64-bit time)
//   20  active window         window id
//   24  prune entries         tab id, index, count: count entries from index go
//   25  tab's group           tab id, 4 bytes padding, the group's token (two
//                             64-bit halves, high then low), a one-byte "has
//                             group" flag: a tab joins or leaves a group
//   27  group's look          a pickle: the group's token (two 64-bit
//                             halves), its title (UTF-16), its colour (32-bit),
//                             then, from newer browsers on, whether the group
//                             is collapsed (a 32-bit Boolean); fields after it
//                             are not needed
// Every other id (bounds, pinning, user agents, extra data...) is skipped by
// its size.
//
// A navigation entry is a pickle: a 32-bit payload size, then fields aligned
// to 4 bytes: tab id, entry index, the URL as a byte string (32-bit length,
// UTF-8 bytes, padding) and the title as a UTF-16 string (32-bit length in
// code units, the units, padding); fields after the title are not needed.
//
// Replaying: a tab belongs to the window its last "tab's window" names; tabs
// without entries or window are not shown, windows without tabs neither.
// Windows come in id order (ids grow with creation), tabs in tab-strip order
// (ties by tab id). A tab is in a collapsed group when its last "tab's group"
// names a group whose last "group's look" says collapsed. A window's selected
// tab is the one whose tab-strip index the window selected, else its first; a
// tab's selected entry is the entry with that index, else the next one after
// it, else its last.
//
// A command too short for its kind, a bad pickle or a zero size ends the
// replay at the last whole command; nothing after it is read. A command cut
// off at the end of the bytes is left for the next read (the browser may
// still be writing it).

#include "SessionEntries.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

namespace corvane::platform::linux_impl {

/// One tab of a replayed window, with its selected navigation entry.
struct SessionTab {
    std::int32_t id = 0;
    QString url;
    QString title; ///< empty when the browser wrote none
    /// The tab belongs to a collapsed tab group: the tab strip hides it, and
    /// the tab keys pass over it.
    bool inCollapsedGroup = false;

    bool operator==(const SessionTab&) const = default;
};

/// How the browser last logged a window's show state.
enum class WindowShowState { Normal, Minimized, Maximized, Fullscreen };

/// Where the browser last logged a window: its restored bounds on the screen
/// (in pixels at scale 1) and its show state. A maximized or full-screen
/// window covers other bounds than these.
struct WindowPlacement {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    WindowShowState state = WindowShowState::Normal;

    bool operator==(const WindowPlacement&) const = default;
};

/// One replayed window with its tabs in tab-strip order.
struct SessionWindow {
    std::int32_t id = 0;
    QList<SessionTab> tabs;
    qsizetype selectedTab = 0; ///< index into `tabs`
    /// How many tab selections the log holds for this window. One more than at
    /// an earlier read shows the browser selected a tab since, even the same
    /// one; `selectedTab` alone may still be what the browser last wrote
    /// seconds ago.
    std::uint64_t selectionsLogged = 0;
    /// Where the log last placed the window; none when it never did.
    std::optional<WindowPlacement> placement;

    /// Windows are the same when they show the same tabs with the same one
    /// selected in the same place, however often the log recorded the
    /// selection.
    bool operator==(const SessionWindow& other) const {
        return id == other.id && tabs == other.tabs && selectedTab == other.selectedTab &&
               placement == other.placement;
    }
};

/// The windows and tabs a session log describes.
struct ChromiumSession {
    QList<SessionWindow> windows; ///< in id (creation) order
    std::optional<std::int32_t> activeWindow;

    /// The window with `id`; null when there is none.
    const SessionWindow* window(std::int32_t id) const;
    bool operator==(const ChromiumSession&) const = default;
};

/// Replays a session log fed in pieces, as it grows.
class ChromiumSessionReplay final {
public:
    /// Reads whole commands (and the header, first) from the front of `bytes`,
    /// the bytes that follow what was consumed before. Gives how many bytes it
    /// consumed; a command cut off at the end is not consumed. After a
    /// malformed command, or a header that is not a plain session log, nothing
    /// more is consumed.
    qsizetype feed(QByteArrayView bytes);

    /// The log could not be read any further (bad header or malformed command).
    bool stopped() const { return stopped_; }

    /// The windows and tabs as replayed so far.
    ChromiumSession session() const;

private:
    /// A tab group's token, as the log writes it: high and low halves.
    using GroupToken = std::pair<std::uint64_t, std::uint64_t>;

    struct Tab {
        std::int32_t window = 0;
        std::optional<GroupToken> group;
        std::int32_t stripIndex = 0;
        /// 64-bit: prunes move it by the log's 32-bit counts without overflow.
        std::int64_t selectedEntry = 0;
        SessionEntries entries;
    };
    struct Window {
        std::int32_t selectedStripIndex = 0;
        std::uint64_t selections = 0;
        std::optional<WindowPlacement> placement;
    };

    /// Applies one command; false when it is malformed.
    bool apply(std::uint8_t id, QByteArrayView payload);
    bool applyNavigation(QByteArrayView payload);
    /// A tab joins or leaves a tab group.
    bool applyTabGroup(QByteArrayView payload);
    /// A tab group's title, colour and collapsed state.
    bool applyGroupLook(QByteArrayView payload);
    bool isInCollapsedGroup(const Tab& tab) const;
    bool applyWindowBounds(QByteArrayView payload);
    static void pruneEntries(Tab& tab, std::int64_t index, std::int64_t count);

    bool headerRead_ = false;
    bool stopped_ = false;
    std::unordered_map<std::int32_t, Tab> tabs_; ///< move-only: entries are a tree
    QHash<std::int32_t, Window> windows_;
    std::optional<std::int32_t> activeWindow_;
    std::map<GroupToken, bool> collapsedGroups_; ///< each logged group: collapsed?
};

/// The session of a whole log held in memory (what a fuzzer calls).
ChromiumSession replayChromiumSession(QByteArrayView bytes);

} // namespace corvane::platform::linux_impl
