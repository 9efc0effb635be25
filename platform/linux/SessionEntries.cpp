#include "SessionEntries.h"

#include <QRandomGenerator>
#include <algorithm>
#include <utility>
#include <vector>

namespace corvane::platform::linux_impl {

// A treap: ordered by index, heap-ordered by a random priority, so its depth
// stays logarithmic whatever order the log adds entries in, as long as the log
// cannot know the priorities. `shift` is added to the indexes of the node and
// its whole subtree; it is pushed down to the children before a node is taken
// apart. Split and merge walk down one path with a slot to fill instead of
// recursing, and trees are freed node by node.
struct SessionEntries::Node {
    std::int64_t index = 0;
    std::int64_t shift = 0;
    std::uint32_t priority = 0;
    SessionEntry entry;
    Tree left;
    Tree right;

    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    /// Frees its subtrees node by node, so however deep they are, freeing
    /// never recurses.
    ~Node();
};

SessionEntries::Node::~Node() {
    std::vector<Tree> pending;
    pending.push_back(std::move(left));
    pending.push_back(std::move(right));
    while (!pending.empty()) {
        Tree node = std::move(pending.back());
        pending.pop_back();
        if (!node)
            continue;
        pending.push_back(std::move(node->left));
        pending.push_back(std::move(node->right));
    } // each node goes with no children left to free
}

void SessionEntries::pushShift(Tree& node) {
    if (!node || node->shift == 0)
        return;
    node->index += node->shift;
    if (node->left)
        node->left->shift += node->shift;
    if (node->right)
        node->right->shift += node->shift;
    node->shift = 0;
}

std::pair<SessionEntries::Tree, SessionEntries::Tree> SessionEntries::split(Tree tree,
                                                                            std::int64_t index) {
    // Nodes below `index` hang on the low tree's rightmost open slot, the
    // others on the high tree's leftmost one.
    Tree low;
    Tree high;
    Tree* lowSlot = &low;
    Tree* highSlot = &high;
    while (tree) {
        pushShift(tree);
        if (tree->index < index) {
            Tree rest = std::move(tree->right);
            *lowSlot = std::move(tree);
            lowSlot = &(*lowSlot)->right;
            tree = std::move(rest);
        } else {
            Tree rest = std::move(tree->left);
            *highSlot = std::move(tree);
            highSlot = &(*highSlot)->left;
            tree = std::move(rest);
        }
    }
    return {std::move(low), std::move(high)};
}

SessionEntries::Tree SessionEntries::merge(Tree low, Tree high) {
    // The higher priority of the two roots goes on top; the rest of its side
    // is merged further with the other tree in the slot it leaves open.
    Tree joined;
    Tree* slot = &joined;
    while (low && high) {
        if (low->priority > high->priority) {
            pushShift(low);
            Tree rest = std::move(low->right);
            *slot = std::move(low);
            slot = &(*slot)->right;
            low = std::move(rest);
        } else {
            pushShift(high);
            Tree rest = std::move(high->left);
            *slot = std::move(high);
            slot = &(*slot)->left;
            high = std::move(rest);
        }
    }
    *slot = low ? std::move(low) : std::move(high);
    return joined;
}

SessionEntries::SessionEntries()
    : state_(QRandomGenerator::global()->generate() | 1u) {}

SessionEntries::~SessionEntries() = default;
SessionEntries::SessionEntries(SessionEntries&&) noexcept = default;
SessionEntries& SessionEntries::operator=(SessionEntries&&) noexcept = default;

std::uint32_t SessionEntries::nextPriority() {
    // xorshift32 from a random start: cheap, and unknown to the log.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

void SessionEntries::set(std::int64_t index, SessionEntry entry) {
    auto [low, rest] = split(std::move(root_), index);
    auto [same, high] = split(std::move(rest), index + 1);
    if (same) {
        same->entry = std::move(entry);
    } else {
        same = std::make_unique<Node>();
        same->index = index;
        same->priority = nextPriority();
        same->entry = std::move(entry);
    }
    root_ = merge(merge(std::move(low), std::move(same)), std::move(high));
}

void SessionEntries::removeFrom(std::int64_t index) {
    root_ = split(std::move(root_), index).first;
}

void SessionEntries::removeRun(std::int64_t index, std::int64_t count) {
    if (count <= 0)
        return;
    auto [low, rest] = split(std::move(root_), index);
    auto [removed, high] = split(std::move(rest), index + count);
    removed.reset();
    if (high)
        high->shift -= count;
    root_ = merge(std::move(low), std::move(high));
}

const SessionEntry* SessionEntries::firstFrom(std::int64_t index) const {
    const SessionEntry* found = nullptr;
    std::int64_t shift = 0;
    for (const Node* node = root_.get(); node;) {
        shift += node->shift;
        if (node->index + shift >= index) {
            found = &node->entry;
            node = node->left.get();
        } else {
            node = node->right.get();
        }
    }
    return found;
}

const SessionEntry* SessionEntries::last() const {
    const Node* node = root_.get();
    while (node && node->right)
        node = node->right.get();
    return node ? &node->entry : nullptr;
}

int SessionEntries::height() const {
    int highest = 0;
    std::vector<std::pair<const Node*, int>> pending;
    if (root_)
        pending.emplace_back(root_.get(), 1);
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        highest = std::max(highest, depth);
        if (node->left)
            pending.emplace_back(node->left.get(), depth + 1);
        if (node->right)
            pending.emplace_back(node->right.get(), depth + 1);
    }
    return highest;
}

} // namespace corvane::platform::linux_impl
