#pragma once

#include "menureader/AppCommand.h"
#include "menureader/CommandElement.h"
#include "menureader/ResultConfiguration.h"
#include "menureader/RunningApplication.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

/// Menuloom: reads another application's menu bar through the accessibility
/// service into `AppCommand` records, and presses a chosen item.
namespace menuloom {

/// Identifiers of items at which a walk stops reading the current menu: what
/// follows them are bookmark, history and experiment lists, not commands.
const QStringList& shouldBreakIdentifiers();
/// Identifiers of items that are skipped (single history entries, the text
/// encoding submenu).
const QStringList& shouldCoutinueIdentifiers();
/// The titles of a Bookmarks menu in the languages the reader knows; such a
/// menu is skipped in Firefox-family applications.
const QStringList& shouldIgnoredBookmarksMenuWithFirefox();
/// The titles of a History menu in the languages the reader knows; such a
/// menu is skipped in Firefox-family applications.
const QStringList& shouldIgnoredHistoryMenuWithFirefox();
/// The bundle identifiers of the Firefox family.
const QStringList& firefoxBundleIdentifiers();

/// One reading of one application's menu bar.
///
/// Made each time the command bar is shown over an application and let go
/// after `menuCommands`; the `AppCommand` records it gives keep their elements,
/// so a later press acts on the item that was read. Main thread only; every
/// read is a request answered by the other application.
class Menuloom final {
public:
    /// Submenus nested deeper than this are not read. Real menus stay far
    /// below it; the bound keeps a broken or cyclic tree from another
    /// application from running the walk away.
    static constexpr int maximumMenuDepth = 32;

    /// The reading of `app`, or none when the application has terminated, when
    /// this process is not trusted for accessibility (checked with the
    /// desktop's prompt, so the user may be asked for access), or when the
    /// application has no bundle identifier.
    static std::optional<Menuloom> create(const RunningApplication& app,
                                          const ResultConfiguration& configuration);

    /// The menu items of the menu bar as one flat list, in menu order, each
    /// with the titles of its enclosing menus; none when the menu bar cannot be
    /// read.
    std::optional<QList<AppCommand>> menuCommands() const;

    /// The menu items as a tree: the menu bar's top-level entries with their
    /// nested `children`; none when the menu bar cannot be read.
    std::optional<QList<AppCommand>> menuTree() const;

    /// The accessibility trust check, with the desktop's prompt.
    static bool isTrusted();

    /// The application's element.
    const std::shared_ptr<CommandElement>& appElement() const { return appElement_; }
    const ResultConfiguration& configuration() const { return configuration_; }
    /// The application's bundle identifier.
    const QString& bundleIdentifier() const { return bundleIdentifier_; }

    // The fixed lists the walks consult (the module-level lists above).
    const QStringList& shouldBreakIdentifiers() const;
    const QStringList& shouldCoutinueIdentifiers() const;
    const QStringList& shouldIgnoredBookmarksMenuWithFirefox() const;
    const QStringList& shouldIgnoredHistoryMenuWithFirefox() const;
    const QStringList& firefoxBundleIdentifiers() const;

private:
    Menuloom(std::shared_ptr<CommandElement> appElement, ResultConfiguration configuration,
             QString bundleIdentifier);

    /// The flat walk of `menu` (see `menuCommands`).
    QList<AppCommand> collectMenuItems(CommandElement& menu, const QStringList& parentTitles,
                                       int depth) const;
    /// The tree walk of `element` into `parent` (see `menuTree`).
    void fillMenuTree(CommandElement& element, AppCommand& parent, int depth) const;
    /// Reads the menus under `menuBar` level by level, each level in one round,
    /// so the walks that follow answer from what is read. Only menus a walk
    /// may enter are read ahead; anything else is still read when walked.
    void readAhead(CommandElement& menuBar) const;
    /// True when the Firefox-family rule skips an item titled `title`.
    bool isIgnoredFirefoxMenu(const std::optional<QString>& title) const;
    /// The record of `element` with no parent titles and no children.
    static AppCommand makeCommand(const std::shared_ptr<CommandElement>& element,
                                  const QStringList& parentTitles);

    std::shared_ptr<CommandElement> appElement_;
    ResultConfiguration configuration_;
    QString bundleIdentifier_;
};

} // namespace menuloom
