/*
 * Replays a Chromium-like session command log into windows and tabs. `feed` checks the header
 * once, then splits the bytes into size-prefixed commands and passes each to `apply`, which
 * updates the per-tab and per-window records in `tabs_` and `windows_`, plus `collapsedGroups_`
 * and `activeWindow_`. Pickle payloads are read through `PickleReader`, which keeps every read
 * inside its slice. `session()` then groups tabs by window, sorts windows by id and tabs by strip
 * index, and picks each tab's entry and each window's selected tab. State persists across `feed`
 * calls, so each call must get the bytes that follow what earlier calls consumed.
 */
#include "ChromiumSession.h"

#include <algorithm>
#include <cstring>

namespace corvane::platform::linux_impl {
namespace {

constexpr char kMagic[4] = {'S', 'N', 'S', 'S'};
// Four magic bytes followed by the 32-bit version.
constexpr qsizetype kHeaderSize = 8;

// The values are the log's command ids. Any id not listed here reaches `apply`'s default case and
// is skipped.
enum Command : std::uint8_t {
    SetTabWindow = 0,
    SetTabIndexInWindow = 2,
    TabClosedOld = 3,
    WindowClosedOld = 4,
    PruneFromBack = 5,
    UpdateNavigation = 6,
    SetSelectedEntry = 7,
    SetSelectedTab = 8,
    PruneFromFront = 11,
    SetWindowBounds = 14,
    TabClosed = 16,
    WindowClosed = 17,
    SetActiveWindow = 20,
    PruneEntries = 24,
    SetTabGroup = 25,
    SetTabGroupLook = 27,
};

// `memcpy` reads at any byte offset without alignment concerns. Callers must check that `offset +
// 4` lies within `bytes`.
std::int32_t int32At(QByteArrayView bytes, qsizetype offset) {
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

std::uint64_t uint64At(QByteArrayView bytes, qsizetype offset) {
    std::uint64_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

std::uint16_t uint16At(QByteArrayView bytes, qsizetype offset) {
    std::uint16_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

/// Reads the 4-byte-aligned fields of a pickle, refusing to read past its end.
class PickleReader {
public:
    explicit PickleReader(QByteArrayView payload)
        : bytes_(payload) {}

    std::optional<std::int32_t> int32() {
        // `offset_` never exceeds the size, because `skipPadded` clamps it. So this difference is
        // never negative and a short tail yields none.
        if (bytes_.size() - offset_ < 4)
            return std::nullopt;
        const std::int32_t value = int32At(bytes_, offset_);
        offset_ += 4;
        return value;
    }

    std::optional<std::uint64_t> uint64() {
        if (bytes_.size() - offset_ < 8)
            return std::nullopt;
        const std::uint64_t value = uint64At(bytes_, offset_);
        offset_ += 8;
        return value;
    }

    /// A byte string (UTF-8 here).
    std::optional<QString> string() {
        const std::optional<std::int32_t> length = int32();
        // The length is checked against the remaining bytes before any read. A negative length is
        // refused rather than converted.
        if (!length || *length < 0 || *length > bytes_.size() - offset_)
            return std::nullopt;
        const QString text = QString::fromUtf8(bytes_.data() + offset_, *length);
        skipPadded(*length);
        return text;
    }

    /// A UTF-16 string: the length counts code units.
    std::optional<QString> string16() {
        const std::optional<std::int32_t> length = int32();
        // The limit is halved because each code unit takes two bytes. For example, 5 remaining
        // bytes allow at most 2 units.
        if (!length || *length < 0 || *length > (bytes_.size() - offset_) / 2)
            return std::nullopt;
        QString text(*length, Qt::Uninitialized);
        std::memcpy(text.data(), bytes_.data() + offset_, static_cast<size_t>(*length) * 2);
        skipPadded(qsizetype(*length) * 2);
        return text;
    }

private:
    void skipPadded(qsizetype length) {
        // Rounds the length up to the next multiple of 4, so 5 becomes 8 and 8 stays 8. The clamp
        // handles a last field without padding, keeping `offset_` at or below the size.
        offset_ = std::min(bytes_.size(), offset_ + ((length + 3) & ~qsizetype(3)));
    }

    QByteArrayView bytes_;
    qsizetype offset_ = 0;
};

/// The pickle a command's payload holds: its size, then its bytes; none when
/// the size does not fit the payload.
std::optional<PickleReader> pickleIn(QByteArrayView payload) {
    // The first 4 bytes give the pickle's size. The reader is limited to that slice, so fields
    // after it in the payload are never read.
    if (payload.size() < 4)
        return std::nullopt;
    const std::int32_t pickleSize = int32At(payload, 0);
    if (pickleSize < 0 || pickleSize > payload.size() - 4)
        return std::nullopt;
    return PickleReader(payload.sliced(4, pickleSize));
}

} // namespace

// Linear search; the first window with a matching id wins.
const SessionWindow* ChromiumSession::window(std::int32_t id) const {
    for (const SessionWindow& candidate : windows) {
        if (candidate.id == id)
            return &candidate;
    }
    return nullptr;
}

qsizetype ChromiumSessionReplay::feed(QByteArrayView bytes) {
    // Once stopped, every later call consumes nothing.
    if (stopped_)
        return 0;
    qsizetype offset = 0;
    if (!headerRead_) {
        // An incomplete header consumes nothing, so the caller can call again once more bytes
        // exist.
        if (bytes.size() < kHeaderSize)
            return 0;
        const std::int32_t version = int32At(bytes, 4);
        // Only the magic plus version 1 or 3 is accepted. Anything else stops the replay for good.
        if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0 ||
            (version != 1 && version != 3)) {
            stopped_ = true;
            return 0;
        }
        headerRead_ = true;
        offset = kHeaderSize;
    }
    // Two bytes are needed for the size field, and any shorter tail is left unconsumed.
    while (bytes.size() - offset >= 2) {
        const std::uint16_t size = uint16At(bytes, offset);
        // A zero size would leave no command-id byte. Stopping here also guarantees that
        // `command.at(0)` below exists.
        if (size == 0) {
            stopped_ = true;
            break;
        }
        // A partial command stays unconsumed. `offset` still points at its size field, so the next
        // call starts there.
        if (bytes.size() - offset - 2 < size)
            break; // cut off: perhaps still being written
        const QByteArrayView command = bytes.sliced(offset + 2, size);
        if (!apply(static_cast<std::uint8_t>(command.at(0)), command.sliced(1))) {
            stopped_ = true;
            break;
        }
        // A command of size 9 advances the offset by 11, counting its 2-byte size field.
        offset += 2 + size;
    }
    // The count includes the header on the first call. For example, the header plus one 11-byte
    // command returns 19.
    return offset;
}

bool ChromiumSessionReplay::apply(std::uint8_t id, QByteArrayView payload) {
    // Only a minimum is enforced, so longer payloads with trailing fields are accepted.
    const auto needs = [&payload](qsizetype size) { return payload.size() >= size; };
    switch (id) {
    case SetTabWindow:
        if (!needs(8))
            return false;
        // The payload gives the window id first, then the tab id. `operator[]` creates the tab
        // record the first time a tab is named.
        tabs_[int32At(payload, 4)].window = int32At(payload, 0);
        return true;
    case SetTabIndexInWindow:
        if (!needs(8))
            return false;
        tabs_[int32At(payload, 0)].stripIndex = int32At(payload, 4);
        return true;
    case SetSelectedEntry:
        if (!needs(8))
            return false;
        tabs_[int32At(payload, 0)].selectedEntry = int32At(payload, 4);
        return true;
    case SetSelectedTab: {
        if (!needs(8))
            return false;
        Window& window = windows_[int32At(payload, 0)];
        window.selectedStripIndex = int32At(payload, 4);
        // The counter increases even when the same strip index is selected again;
        // `selectionsLogged` depends on this.
        ++window.selections;
        return true;
    }
    case UpdateNavigation:
        return applyNavigation(payload);
    case SetWindowBounds:
        return applyWindowBounds(payload);
    case PruneFromBack: {
        if (!needs(8))
            return false;
        // `find` is used instead of `[]`, so pruning an unknown tab creates nothing and still
        // counts as well-formed.
        const auto tab = tabs_.find(int32At(payload, 0));
        if (tab != tabs_.end())
            tab->second.entries.removeFrom(int32At(payload, 4));
        return true;
    }
    case PruneFromFront: {
        if (!needs(8))
            return false;
        const auto tab = tabs_.find(int32At(payload, 0));
        if (tab != tabs_.end())
            pruneEntries(tab->second, 0, int32At(payload, 4));
        return true;
    }
    case PruneEntries: {
        if (!needs(12))
            return false;
        const auto tab = tabs_.find(int32At(payload, 0));
        if (tab != tabs_.end())
            pruneEntries(tab->second, int32At(payload, 4), int32At(payload, 8));
        return true;
    }
    case TabClosed:
    case TabClosedOld:
        if (!needs(4))
            return false;
        tabs_.erase(int32At(payload, 0));
        return true;
    case WindowClosed:
    case WindowClosedOld: {
        if (!needs(4))
            return false;
        const std::int32_t window = int32At(payload, 0);
        windows_.remove(window);
        // Closing a window also drops every tab still assigned to it.
        std::erase_if(tabs_, [window](const auto& tab) { return tab.second.window == window; });
        return true;
    }
    case SetTabGroup:
        return applyTabGroup(payload);
    case SetTabGroupLook:
        return applyGroupLook(payload);
    case SetActiveWindow:
        if (!needs(4))
            return false;
        activeWindow_ = int32At(payload, 0);
        return true;
    default:
        // Returning true lets `feed` step over the command by its size.
        return true; // a command this reader does not need
    }
}

bool ChromiumSessionReplay::applyNavigation(QByteArrayView payload) {
    std::optional<PickleReader> pickle = pickleIn(payload);
    if (!pickle)
        return false;
    PickleReader& reader = *pickle;
    const std::optional<std::int32_t> tabId = reader.int32();
    const std::optional<std::int32_t> index = reader.int32();
    std::optional<QString> url = reader.string();
    std::optional<QString> title = reader.string16();
    if (!tabId || !index || !url || !title)
        return false;
    // May create the tab. The entry is stored at the index the log gives, replacing any entry
    // already there.
    tabs_[*tabId].entries.set(*index, SessionEntry{std::move(*url), std::move(*title)});
    return true;
}

bool ChromiumSessionReplay::applyTabGroup(QByteArrayView payload) {
    // tab id, padding to 8, the token's high and low halves, the flag.
    if (payload.size() < 25)
        return false;
    Tab& tab = tabs_[int32At(payload, 0)];
    // A zero flag means the tab left its group, so the token is cleared.
    if (payload.at(24) != 0)
        tab.group = GroupToken{uint64At(payload, 8), uint64At(payload, 16)};
    else
        tab.group.reset();
    return true;
}

bool ChromiumSessionReplay::applyGroupLook(QByteArrayView payload) {
    std::optional<PickleReader> pickle = pickleIn(payload);
    if (!pickle)
        return false;
    PickleReader& reader = *pickle;
    const std::optional<std::uint64_t> high = reader.uint64();
    const std::optional<std::uint64_t> low = reader.uint64();
    const std::optional<QString> title = reader.string16();
    const std::optional<std::int32_t> colour = reader.int32();
    if (!high || !low || !title || !colour)
        return false;
    // Older browsers wrote no collapsed state: their groups count as open.
    const std::optional<std::int32_t> collapsed = reader.int32();
    // A missing collapsed field leaves `collapsed` empty, which records the group as open. A later
    // look for the same token overwrites an earlier one.
    collapsedGroups_[GroupToken{*high, *low}] = collapsed && *collapsed != 0;
    return true;
}

bool ChromiumSessionReplay::applyWindowBounds(QByteArrayView payload) {
    // Six 32-bit integers: window id, x, y, width, height, show state.
    if (payload.size() < 24)
        return false;
    // The browser's persisted show states: 0 default, 1 normal, 2 minimized,
    // 3 maximized, 4 inactive (shown, not active), 5 full screen; any other
    // is taken as normal.
    WindowShowState state = WindowShowState::Normal;
    switch (int32At(payload, 20)) {
    case 2:
        state = WindowShowState::Minimized;
        break;
    case 3:
        state = WindowShowState::Maximized;
        break;
    case 5:
        state = WindowShowState::Fullscreen;
        break;
    default:
        break;
    }
    // Creates the window record if it is new. Each bounds command replaces the previous placement.
    windows_[int32At(payload, 0)].placement =
        WindowPlacement{int32At(payload, 4), int32At(payload, 8), int32At(payload, 12),
                        int32At(payload, 16), state};
    return true;
}

void ChromiumSessionReplay::pruneEntries(Tab& tab, std::int64_t index, std::int64_t count) {
    // A zero or negative count leaves the selection and the entries untouched.
    if (count <= 0)
        return;
    const std::int64_t end = index + count;
    // With index 2 and count 3, a selection at 3 moves to 1, the entry before the run. A selection
    // at 6 moves down to 3.
    if (tab.selectedEntry >= index && tab.selectedEntry < end)
        tab.selectedEntry = index - 1;
    else if (tab.selectedEntry >= end)
        tab.selectedEntry -= count;
    tab.entries.removeRun(index, count);
}

ChromiumSession ChromiumSessionReplay::session() const {
    struct Placed {
        std::int32_t stripIndex;
        std::int32_t id;
        const Tab* tab;
    };
    // Tabs with window 0 or no entries are left out here. So a window appears only if at least one
    // shown tab names it.
    QHash<std::int32_t, std::vector<Placed>> byWindow;
    for (const auto& [id, tab] : tabs_) {
        if (tab.window != 0 && !tab.entries.isEmpty())
            byWindow[tab.window].push_back({tab.stripIndex, id, &tab});
    }
    QList<std::int32_t> windowIds = byWindow.keys();
    // `QHash` keys come in no fixed order, and sorting gives the documented creation order.
    std::sort(windowIds.begin(), windowIds.end());

    ChromiumSession session;
    session.activeWindow = activeWindow_;
    session.windows.reserve(windowIds.size());
    for (std::int32_t windowId : std::as_const(windowIds)) {
        std::vector<Placed>& placed = byWindow[windowId];
        std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
            // Equal strip indexes are ordered by tab id, so the output does not depend on hash
            // order.
            return a.stripIndex != b.stripIndex ? a.stripIndex < b.stripIndex : a.id < b.id;
        });
        // `value` yields a default `Window` when the log never recorded one: strip index 0, no
        // selections, no placement.
        const Window logged = windows_.value(windowId);
        const std::int32_t selectedStripIndex = logged.selectedStripIndex;
        SessionWindow window;
        window.id = windowId;
        window.selectionsLogged = logged.selections;
        window.placement = logged.placement;
        window.tabs.reserve(qsizetype(placed.size()));
        bool selectedFound = false;
        for (const Placed& item : placed) {
            const SessionEntries& entries = item.tab->entries;
            const SessionEntry* entry = entries.firstFrom(item.tab->selectedEntry);
            if (!entry)
                entry = entries.last();
            // Only the first tab with the selected strip index is taken. If none matches,
            // `selectedTab` stays 0, the first tab.
            if (!selectedFound && item.stripIndex == selectedStripIndex) {
                window.selectedTab = window.tabs.size();
                selectedFound = true;
            }
            window.tabs.append(
                SessionTab{item.id, entry->url, entry->title, isInCollapsedGroup(*item.tab)});
        }
        session.windows.append(std::move(window));
    }
    return session;
}

bool ChromiumSessionReplay::isInCollapsedGroup(const Tab& tab) const {
    if (!tab.group)
        return false;
    const auto group = collapsedGroups_.find(*tab.group);
    // A token that never had a logged look counts as not collapsed.
    return group != collapsedGroups_.end() && group->second;
}

ChromiumSession replayChromiumSession(QByteArrayView bytes) {
    // A fresh replay over the whole buffer. A command cut off at the end is simply left out of the
    // result.
    ChromiumSessionReplay replay;
    replay.feed(bytes);
    return replay.session();
}

} // namespace corvane::platform::linux_impl
