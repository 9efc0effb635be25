#pragma once

#include "model/UrlComponents.h"
#include "shell/CommandInstaller.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace corvane::platform {
class Workspace;
}

namespace corvane {

/// Decides what one of the program's own URLs ("corvane://" and "cv://") means
/// and does it. The eight fixed URLs are matched whole and case-sensitively:
/// "settings" opens the settings window, "toogle-bookmarks" and
/// "toogle-menu-items" switch bookmark and menu-item rows, "tabs" starts tab
/// search. "open" and "install" requests are matched as prefixes and read
/// their query items as sent (first item of a name wins; an item without "="
/// has no value, which differs from an empty one).
///
/// Keeps no state; the two switches write the persisted settings. Main thread.
class AppURLRouter final {
public:
    /// Where a request comes from. A link handed in from outside (a web page
    /// can make the browser open any number of them) never takes the keyboard
    /// from what the user is typing in; a command the user ran in the palette
    /// is the user's own act.
    enum class Origin { User, Link };

    /// What the router asks of the rest of the application.
    struct Actions {
        /// Brings the settings window front: with the keyboard for the user's
        /// own act, without it (asking for attention) for a link.
        std::function<void(Origin)> showSettingsWindow;
        /// Shows the command bar in tab-search mode without menu items; never
        /// hides it. For the user's own act with the keyboard; for a link
        /// without it (asking for attention), and never over what the user is
        /// typing in the bar.
        std::function<void(Origin)> showTabSearch;
        /// Starts installing the command file at a web address.
        std::function<void(InstallType, const UrlComponents&)> installCommand;
    };

    /// `workspace` opens the targets of "open" requests and must outlive the router.
    AppURLRouter(Actions actions, platform::Workspace& workspace);

    /// The application's entry for URLs handed to it from outside (the
    /// desktop's URL handler, a second instance): only the first is looked at.
    /// When it is a URL whose text, lower-cased, begins with "corvane" or "cv",
    /// that lower-cased text and the URL are handled as `handleAppURL` handles
    /// them, as a link's; any other URL opens the settings window, also as a
    /// link's (without the keyboard); text that is no URL does nothing, except an
    /// install link, which is read as `lenientURL` reads it (raw non-ASCII
    /// characters, brackets of an IPv6 address in its query), so that its
    /// download tells what became of it.
    void openURLs(const QStringList& urls);

    /// Acts on `text` when it is one of the program's own URLs and gives true;
    /// false, doing nothing, for any other text and for requests whose items
    /// cannot be used. `components` is the URL made of `text`; `origin` says
    /// who asked (the palette's search-command runner is the user).
    ///
    /// "open" (query items "app" and "url"): the application named by "app" (a
    /// bundle identifier or a desktop-file id) opens the target URL
    /// (`openTargetURL`) when it is an application meant to open such links
    /// (`Workspace::applicationOpensURL`); otherwise the desktop's default
    /// handler does. Refused: no "app" item, more than one "app" item (the
    /// target may carry its own), no target, or a target that is not a web
    /// page address (`isOpenableTarget`).
    ///
    /// "install" (query items "type", exactly "script" or "search", and "url",
    /// an http or https address with a host): the download starts and the
    /// request is handled at once.
    bool handleAppURL(const QString& text, const UrlComponents& components,
                      Origin origin = Origin::User);

    /// The target of an "open" request. When the first "url" item is not
    /// followed by an "app" item, the target is everything after the first
    /// "url=" of the query as sent, its own "&", "=" and query included, plus
    /// the request's fragment: a page address pasted last, unescaped, arrives
    /// whole. Otherwise, or when that text makes no URL, the decoded value of
    /// the first "url" item. None when neither makes a URL.
    static std::optional<UrlComponents> openTargetURL(const UrlComponents& components);

    /// Whether `address`, exactly as it would be handed on, may be opened as the
    /// target of an "open" request: an http or https URL (in any case) with a
    /// host. A link from outside opens web pages only: no local files, inline
    /// data, scripts, wrapped schemes ("view-source:"), shares or handlers of
    /// other programs.
    static bool isOpenableTarget(const QString& address);

private:
    void showSettingsWindow(Origin origin) const;
    bool open(const UrlComponents& components);
    bool install(const UrlComponents& components);
    static void toggleBookmarksVisibility();
    static void toggleMenuItems();

    Actions actions_;
    platform::Workspace& workspace_;
};

} // namespace corvane
