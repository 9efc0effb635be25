#include "SessionEntries.h"

#include <utility>

namespace corvane::platform::linux_impl {

// A treap: ordered by index, heap-ordered by a pseudo-random priority, so its
// depth stays logarithmic whatever order the log adds entries in. `shift` is
// added to the indexes of the node and its whole subtree; it is pushed down to
// the children before a node is taken apart.
struct SessionEntries::Node {
    std::int64_t index = 0;
    std::int64_t shift = 0;
    std::uint32_t priority = 0;
    SessionEntry entry;
    Tree left;
    Tree right;
};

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
    if (!tree)
        return {};
    pushShift(tree);
    if (tree->index < index) {
        auto [low, high] = split(std::move(tree->right), index);
        tree->right = std::move(low);
        return {std::move(tree), std::move(high)};
    }
    auto [low, high] = split(std::move(tree->left), index);
    tree->left = std::move(high);
    return {std::move(low), std::move(tree)};
}

SessionEntries::Tree SessionEntries::merge(Tree low, Tree high) {
    if (!low)
        return high;
    if (!high)
        return low;
    if (low->priority > high->priority) {
        pushShift(low);
        low->right = merge(std::move(low->right), std::move(high));
        return low;
    }
    pushShift(high);
    high->left = merge(std::move(low), std::move(high->left));
    return high;
}

SessionEntries::SessionEntries() = default;
SessionEntries::~SessionEntries() = default;
SessionEntries::SessionEntries(SessionEntries&&) noexcept = default;
SessionEntries& SessionEntries::operator=(SessionEntries&&) noexcept = default;

std::uint32_t SessionEntries::nextPriority() {
    // xorshift32: priorities only need to look random to the input.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return seed_;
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
    Tree high = split(std::move(rest), index + count).second;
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

} // namespace corvane::platform::linux_impl
