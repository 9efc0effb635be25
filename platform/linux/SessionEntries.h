#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <utility>

namespace corvane::platform::linux_impl {

/// One navigation entry of a tab in a replayed session log.
struct SessionEntry {
    QString url;
    QString title;
};

/// A tab's navigation entries ordered by index, as a session log edits them.
///
/// The log adds entries in any order and removes runs of them, renumbering the
/// ones after a run. Kept in a balanced search tree whose subtrees carry a
/// pending shift of their indexes, each of these edits takes logarithmic time,
/// so replaying a log stays near linear in its length however the browser (or
/// a crafted file) orders its commands. The tree is a treap whose priorities
/// come from a generator seeded anew from the system's random source for each
/// tree: no file can know them, so none can order its entries to make the
/// tree a chain. Nothing walks it recursively, so even an unlucky shape never
/// runs the stack out. Indexes are 64-bit, so renumbering never overflows
/// whatever the 32-bit counts in the log say.
class SessionEntries final {
public:
    SessionEntries();
    ~SessionEntries();
    SessionEntries(SessionEntries&&) noexcept;
    SessionEntries& operator=(SessionEntries&&) noexcept;

    /// Sets the entry at `index`, replacing one already there.
    void set(std::int64_t index, SessionEntry entry);

    /// Removes every entry at `index` or after it.
    void removeFrom(std::int64_t index);

    /// Removes the entries at `index` up to `index + count` (exclusive) and
    /// moves every entry after them down by `count`. Nothing for `count <= 0`.
    void removeRun(std::int64_t index, std::int64_t count);

    bool isEmpty() const { return root_ == nullptr; }

    /// The entry with the smallest index not below `index`; null when none.
    const SessionEntry* firstFrom(std::int64_t index) const;

    /// The entry with the largest index; null when empty.
    const SessionEntry* last() const;

    /// The number of nodes on the longest path from the root (0 when empty);
    /// for tests.
    int height() const;

private:
    struct Node;
    using Tree = std::unique_ptr<Node>;

    std::uint32_t nextPriority();
    /// Adds a node's pending shift to its index and hands it to its children.
    static void pushShift(Tree& node);
    /// Splits `tree` into the entries below `index` and those at or after it.
    static std::pair<Tree, Tree> split(Tree tree, std::int64_t index);
    /// Joins two trees whose indexes do not overlap, `low`'s all below `high`'s.
    static Tree merge(Tree low, Tree high);

    Tree root_;
    std::uint32_t state_; ///< xorshift state, never 0
};

} // namespace corvane::platform::linux_impl
