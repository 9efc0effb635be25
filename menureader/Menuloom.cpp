/*
 * Reads another application's menu bar into `AppCommand` records, either as a flat list
 * (`menuCommands`) or as a tree (`menuTree`). Both start from the application element's
 * `mainMenu`, call `readAhead` to fetch every enterable menu level in one round per level, and
 * then walk the cached `CommandElement` tree recursively. During the walk, the Apple menu,
 * Firefox-family Bookmarks and History menus and items on the identifier lists are left out. A
 * depth bound of `maximumMenuDepth` stops runaway trees. The fixed lists are function-local
 * statics, each built on first use and shared by every `Menuloom`.
 */
#include "Menuloom.h"

#include "platform/Accessibility.h"
#include "platform/Services.h"

#include <algorithm>
#include <utility>

namespace menuloom {
namespace {

const QString& appleMenuTitle() {
    static const QString title = QStringLiteral("Apple");
    return title;
}

// What the raw-identifier rules say about one item.
enum class IdentifierRule { Read, Skip, Break };

// The break list is checked first, so an identifier on both lists breaks. Matching is exact and
// case-sensitive. An item without a raw identifier is always read.
IdentifierRule identifierRule(CommandElement& element) {
    const std::optional<QString> raw = element.rawIdentifier();
    if (!raw)
        return IdentifierRule::Read;
    if (shouldBreakIdentifiers().contains(*raw))
        return IdentifierRule::Break;
    if (shouldCoutinueIdentifiers().contains(*raw))
        return IdentifierRule::Skip;
    return IdentifierRule::Read;
}

// True when `element` is a primary item: it names no primary item, or names itself.
bool isPrimaryItem(CommandElement& element) {
    const std::optional<corvane::platform::AccessibilityElement> primary =
        element.primaryMenuItem();
    // An item whose primary attribute cannot be read counts as primary, so it is listed as a plain
    // item and never as an alternate.
    return !primary || *primary == element.element();
}

} // namespace

// ---- The fixed lists --------------------------------------------------------

const QStringList& shouldBreakIdentifiers() {
    // A walk that meets one of these identifiers stops reading the rest of the menu that holds it.
    // Items after it are dropped along with their submenus.
    static const QStringList list{
        QStringLiteral("openBookmarkMenuItem:"),
        QStringLiteral("reopenTabFromPersistentStateIntoActiveWindowConsultingPagesOpenInWindows"
                       "InsteadOfTabsPreference:"),
        QStringLiteral("goToFromMenuItem:"),
        QStringLiteral("toggleExperimentalFeature:"),
        QStringLiteral("historyMenuItemTappedWithItem:"),
        QStringLiteral("restoreSession:"),
        QStringLiteral("openBookmark:"),
        QStringLiteral("setExperimentalFeature:"),
        QStringLiteral("importFrom:"),
    };
    return list;
}

// A match drops only that item, together with any submenu under it; its later siblings are still
// read.
const QStringList& shouldCoutinueIdentifiers() {
    static const QStringList list{
        QStringLiteral("openHistoryMenuItem:"),
        QStringLiteral("_takeLocationFromHistoryEntry:"),
        QStringLiteral("TextEncoding"),
    };
    return list;
}

// These titles and the history titles below are matched exactly against an item's title at any
// depth, but only when the bundle identifier is in `firefoxBundleIdentifiers`.
const QStringList& shouldIgnoredBookmarksMenuWithFirefox() {
    static const QStringList list{
        QStringLiteral("Bookmarks"),   QStringLiteral("书签"),
        QStringLiteral("書籤"),        QStringLiteral("ブックマーク"),
        QStringLiteral("Marcadores"),  QStringLiteral("Marque-pages"),
        QStringLiteral("Lesezeichen"), QStringLiteral("Segnalibri"),
    };
    return list;
}

const QStringList& shouldIgnoredHistoryMenuWithFirefox() {
    static const QStringList list{
        QStringLiteral("History"),    QStringLiteral("历史"),    QStringLiteral("歷史"),
        QStringLiteral("履歷"),       QStringLiteral("履歴"),    QStringLiteral("Historial"),
        QStringLiteral("Historique"), QStringLiteral("Chronik"), QStringLiteral("Cronologia"),
    };
    return list;
}

const QStringList& firefoxBundleIdentifiers() {
    static const QStringList list{
        QStringLiteral("org.mozilla.firefox"),
        QStringLiteral("org.mozilla.firefoxdeveloperedition"),
        QStringLiteral("org.mozilla.nightly"),
        QStringLiteral("org.mozilla.floorp"),
        QStringLiteral("app.zen-browser.zen"),
    };
    return list;
}

// The member accessors return the same static lists as the module-level functions.
const QStringList& Menuloom::shouldBreakIdentifiers() const {
    return menuloom::shouldBreakIdentifiers();
}
const QStringList& Menuloom::shouldCoutinueIdentifiers() const {
    return menuloom::shouldCoutinueIdentifiers();
}
const QStringList& Menuloom::shouldIgnoredBookmarksMenuWithFirefox() const {
    return menuloom::shouldIgnoredBookmarksMenuWithFirefox();
}
const QStringList& Menuloom::shouldIgnoredHistoryMenuWithFirefox() const {
    return menuloom::shouldIgnoredHistoryMenuWithFirefox();
}
const QStringList& Menuloom::firefoxBundleIdentifiers() const {
    return menuloom::firefoxBundleIdentifiers();
}

// ---- Making the record ------------------------------------------------------

Menuloom::Menuloom(std::shared_ptr<CommandElement> appElement, ResultConfiguration configuration,
                   QString bundleIdentifier)
    : appElement_(std::move(appElement))
    , configuration_(configuration)
    , bundleIdentifier_(std::move(bundleIdentifier)) {}

std::optional<Menuloom> Menuloom::create(const RunningApplication& app,
                                         const ResultConfiguration& configuration) {
    // The checks run in order, so the trust prompt may appear even when the application later
    // turns out to have no bundle identifier. A terminated application never prompts.
    if (app.isTerminated)
        return std::nullopt;
    if (!isTrusted())
        return std::nullopt;
    if (!app.bundleIdentifier)
        return std::nullopt;
    const corvane::platform::AccessibilityElement element =
        corvane::platform::accessibility().applicationElement(app.processIdentifier);
    // The same bundle identifier goes to the root element and to the record; nothing is read from
    // the application yet.
    return Menuloom(std::make_shared<CommandElement>(element, *app.bundleIdentifier), configuration,
                    *app.bundleIdentifier);
}

bool Menuloom::isTrusted() {
    return corvane::platform::accessibility().isProcessTrusted(true);
}

// ---- Walks ------------------------------------------------------------------

bool Menuloom::isIgnoredFirefoxMenu(const std::optional<QString>& title) const {
    // A missing title is never ignored, and neither is any title outside the Firefox family.
    if (!title || !firefoxBundleIdentifiers().contains(bundleIdentifier_))
        return false;
    return shouldIgnoredBookmarksMenuWithFirefox().contains(*title) ||
           shouldIgnoredHistoryMenuWithFirefox().contains(*title);
}

AppCommand Menuloom::makeCommand(const std::shared_ptr<CommandElement>& element,
                                 const QStringList& parentTitles) {
    // An unreadable title becomes an empty string and an unreadable enabled state becomes false.
    // The record starts as non-alternate, and callers set `isAlternate` themselves.
    AppCommand command;
    command.rawValue = element;
    command.title = element->title().value_or(QString());
    command.keyboardShortcut = element->keyboardShortcut();
    command.parentTitles = parentTitles;
    command.isEnabled = element->isEnabled().value_or(false);
    command.isAlternate = false;
    command.withCheckmark = element->withCheckmark();
    command.identifier = element->identifier();
    return command;
}

std::optional<QList<AppCommand>> Menuloom::menuCommands() const {
    const std::shared_ptr<CommandElement> menuBar = appElement_->mainMenu();
    if (!menuBar)
        return std::nullopt;
    // Read-ahead must come before the walk so the walk mostly answers from cached attributes. The
    // flat walk starts with no parent titles at depth 0. A menu bar without items gives an empty
    // list, not none.
    readAhead(*menuBar);
    return collectMenuItems(*menuBar, {}, 0);
}

void Menuloom::readAhead(CommandElement& menuBar) const {
    // Each request waits for the other application, and a round of many
    // requests costs little more than one: a menu tree read level by level
    // takes as many rounds as it is deep.
    QList<CommandElement*> level{&menuBar};
    // One round per level: with depth 0 the menu bar's children are read, with depth 1 their
    // children, and so on. The loop ends early once no child qualifies.
    for (int depth = 0; depth <= maximumMenuDepth && !level.isEmpty(); ++depth) {
        CommandElement::readChildren(level);
        QList<CommandElement*> next;
        for (CommandElement* parent : level) {
            for (const std::shared_ptr<CommandElement>& child : parent->children()) {
                const std::optional<QString> title = child->title();
                if (title == appleMenuTitle() || isIgnoredFirefoxMenu(title))
                    continue;
                const IdentifierRule rule = identifierRule(*child);
                // This `break` leaves only this parent's child loop; the other parents of the same
                // level are still processed.
                if (rule == IdentifierRule::Break)
                    break;
                if (rule == IdentifierRule::Skip)
                    continue;
                // Only children reporting a nonempty child list go on to the next level, so leaf
                // items are never read ahead.
                if (child->readArrayAttribute(CommandElement::AXAttributeKey::menuItemChildren)
                        .value_or(QList<corvane::platform::AccessibilityElement>())
                        .isEmpty())
                    continue;
                next.append(child.get());
            }
        }
        level = next;
    }
}

QList<AppCommand> Menuloom::collectMenuItems(CommandElement& menu, const QStringList& parentTitles,
                                             int depth) const {
    QList<AppCommand> collected;
    // Returning an empty list here cuts off the submenu silently; items above it are kept.
    if (depth > maximumMenuDepth)
        return collected;

    for (const std::shared_ptr<CommandElement>& child : menu.children()) {
        const std::optional<QString> title = child->title();
        if (title == appleMenuTitle())
            continue;
        if (isIgnoredFirefoxMenu(title))
            continue;
        const IdentifierRule rule = identifierRule(*child);
        if (rule == IdentifierRule::Break)
            break;
        if (rule == IdentifierRule::Skip)
            continue;

        // Submenus skip the enabled check entirely. An untitled submenu, such as the menu under a
        // menu-bar entry, adds no title. For example, File → (untitled menu) → Export → PDF gives
        // PDF the parent titles ["File", "Export"].
        if (!child->children().isEmpty()) {
            // A submenu is never listed itself, whatever its enabled state.
            QStringList nestedTitles = parentTitles;
            if (title && !title->isEmpty())
                nestedTitles.append(*title);
            collected.append(collectMenuItems(*child, nestedTitles, depth + 1));
            continue;
        }

        const std::optional<bool> enabled = child->isEnabled();
        // Items whose enabled state cannot be read as a Boolean are dropped even when disabled
        // items are included.
        if (!title || title->isEmpty() || !enabled)
            continue;
        if (!*enabled && !configuration_.includeDisabled)
            continue;

        AppCommand command = makeCommand(child, parentTitles);
        if (isPrimaryItem(*child)) {
            collected.append(std::move(command));
            continue;
        }
        if (!configuration_.includeAlternates)
            continue;
        // `collected` also holds the items of submenus walked earlier in this call. An alternate
        // is therefore dropped when any earlier item in this subtree has its title, not only a
        // sibling.
        const bool titleTaken =
            std::any_of(collected.cbegin(), collected.cend(),
                        [&](const AppCommand& earlier) { return earlier.title == *title; });
        if (titleTaken)
            continue;
        command.isAlternate = true;
        collected.append(std::move(command));
    }
    return collected;
}

std::optional<QList<AppCommand>> Menuloom::menuTree() const {
    const std::shared_ptr<CommandElement> menuBar = appElement_->mainMenu();
    if (!menuBar)
        return std::nullopt;
    readAhead(*menuBar);
    // The root is a synthetic node that only collects top-level entries; `menuTree` returns its
    // children and discards the node itself.
    AppCommand root;
    root.rawValue = menuBar;
    root.title = QStringLiteral("root");
    root.isEnabled = true;
    fillMenuTree(*menuBar, root, 0);
    return root.children;
}

void Menuloom::fillMenuTree(CommandElement& element, AppCommand& parent, int depth) const {
    if (depth > maximumMenuDepth)
        return;

    for (const std::shared_ptr<CommandElement>& child : element.children()) {
        const std::optional<QString> title = child->title();
        const std::optional<bool> enabled = child->isEnabled();
        // Children without a title or without a readable enabled state are looked through rather
        // than listed. Their children are added to the same parent one level deeper, and neither
        // the Apple, Firefox nor identifier rules are checked for them.
        if (!title || title->isEmpty() || !enabled) {
            // An untitled level (the menu under a menu-bar entry) adds no node.
            fillMenuTree(*child, parent, depth + 1);
            continue;
        }
        if (*title == appleMenuTitle())
            continue;
        if (isIgnoredFirefoxMenu(title))
            continue;
        if (!*enabled && !configuration_.includeDisabled)
            continue;
        const IdentifierRule rule = identifierRule(*child);
        // Unlike the flat walk's `break`, this returns from the call, which ends the current
        // parent's level. Callers higher up continue with their remaining siblings.
        if (rule == IdentifierRule::Break)
            return;
        if (rule == IdentifierRule::Skip)
            continue;

        // Tree nodes carry no parent titles; their position in `children` gives the path.
        AppCommand node = makeCommand(child, {});
        // A titled submenu is appended even when every one of its items was filtered out, so it
        // may end up with no children.
        if (!child->children().isEmpty()) {
            fillMenuTree(*child, node, depth + 1);
            parent.children.append(std::move(node));
            continue;
        }
        if (isPrimaryItem(*child)) {
            parent.children.append(std::move(node));
            continue;
        }
        if (!configuration_.includeAlternates)
            continue;
        // Here only siblings already appended to this parent are compared, unlike the flat walk,
        // which compares against the whole subtree.
        const bool titleTaken =
            std::any_of(parent.children.cbegin(), parent.children.cend(),
                        [&](const AppCommand& sibling) { return sibling.title == *title; });
        if (titleTaken)
            continue;
        node.isAlternate = true;
        parent.children.append(std::move(node));
    }
}

} // namespace menuloom
