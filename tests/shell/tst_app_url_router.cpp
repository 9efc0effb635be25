/*
 * Tests a router for the app's own "corvane" and "cv" URLs along two paths: handleAppURL, given
 * the text and the UrlComponents that lenientURL makes of it, and openURLs, given URLs as the
 * desktop delivers them. Each row starts from a fresh TestEnvironment whose workspace has four
 * desktop entries, and a router whose actions append lines to effects_. After a call, effects()
 * merges those lines with the settings that moved off their unchanged values and the pages the
 * workspace opened, so one list comparison checks every side effect. init builds the environment
 * before the router and cleanup tears them down in reverse, because the router is built with
 * *env_->workspace.
 */
#include "model/SettingsKeys.h"
#include "model/URLHelpers.h"
#include "platform/testing/TestEnvironment.h"
#include "shell/AppURLRouter.h"

#include <QTest>
#include <optional>

using namespace corvane;
using corvane::platform::testing::TestEnvironment;

namespace {

// Gives the word used in "install <type> <url>" lines. Script reads as "script" and any other
// value reads as "search".
QString installTypeText(InstallType type) {
    return type == InstallType::Script ? QStringLiteral("script") : QStringLiteral("search");
}

} // namespace

/// The router on its own: a desktop with two browsers, and actions that
/// record what they are asked. Every effect is written as one line:
/// "settings" (with the keyboard, the user's act), "settings from a link"
/// (without it), "tabs" and "tabs from a link" likewise, "bookmarks Never",
/// "menu items false",
/// "open <desktop id or default> <url>", "install <type> <url>".
class AppURLRouterTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every data row of every test. emplace replaces the environment, so pages opened
    // by an earlier row never reach effects().
    void init() {
        env_.emplace();
        // Each browser has a desktop id and an identifier, and rows may name it by either. For
        // example, app=com.apple.Safari records "open safari.desktop", and app=firefox-esr.desktop
        // records itself.
        env_->workspace->install(QStringLiteral("safari.desktop"),
                                 QStringLiteral("com.apple.Safari"));
        env_->workspace->install(QStringLiteral("firefox-esr.desktop"),
                                 QStringLiteral("org.mozilla.firefox"));
        // Installed, but not meant to open web links: a terminal whose Exec
        // takes no URL (or an entry kept out of menus) and a mail client.
        env_->workspace->install(QStringLiteral("xterm.desktop"), QStringLiteral("xterm"), {});
        // This entry handles only mailto, so asking it to open an https page falls back to the
        // default handler.
        env_->workspace->install(QStringLiteral("mail.desktop"), QStringLiteral("org.example.Mail"),
                                 {QStringLiteral("mailto")});
        // effects_ is a member that outlives a row, so it must be emptied here or earlier lines
        // would join this row's expected list.
        effects_.clear();
        AppURLRouter::Actions actions;
        // Only Origin::Link adds "from a link". Rows on the templates path therefore expect plain
        // "settings", and rows on the delivered path expect "settings from a link".
        actions.showSettingsWindow = [this](AppURLRouter::Origin origin) {
            effects_.append(origin == AppURLRouter::Origin::Link
                                ? QStringLiteral("settings from a link")
                                : QStringLiteral("settings"));
        };
        actions.showTabSearch = [this](AppURLRouter::Origin origin) {
            effects_.append(origin == AppURLRouter::Origin::Link
                                ? QStringLiteral("tabs from a link")
                                : QStringLiteral("tabs"));
        };
        actions.installCommand = [this](InstallType type, const UrlComponents& url) {
            effects_.append(
                QStringLiteral("install %1 %2").arg(installTypeText(type), url.absoluteString()));
        };
        // Built last, after the environment whose workspace it is handed. The moved-in lambdas
        // capture this, so they may only run while the test object lives.
        router_.emplace(std::move(actions), *env_->workspace);
    }
    // Reverse of init: the router goes before the environment whose workspace it was built with.
    void cleanup() {
        router_.reset();
        env_.reset();
    }

    // The search-command runner's road: the filled template, case unchanged,
    // with the URL that `lenientURL` makes of it.
    void templates_data() {
        // A row whose handled is false must also leave expected empty, meaning the router refused
        // it with no side effect at all.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QStringList>("expected");

        // Expected effects for every refused row.
        const QStringList none;
        QTest::newRow("long settings") << "corvane://settings" << true << QStringList{"settings"};
        QTest::newRow("short settings") << "cv://settings" << true << QStringList{"settings"};
        // The router matches the spelling "toogle". The "toggle spelled right" row is refused. One
        // toggle from the value effects() treats as unchanged leaves Never.
        QTest::newRow("long bookmarks")
            << "corvane://toogle-bookmarks" << true << QStringList{"bookmarks Never"};
        QTest::newRow("short bookmarks")
            << "cv://toogle-bookmarks" << true << QStringList{"bookmarks Never"};
        QTest::newRow("long menu items")
            << "corvane://toogle-menu-items" << true << QStringList{"menu items false"};
        QTest::newRow("short menu items")
            << "cv://toogle-menu-items" << true << QStringList{"menu items false"};
        QTest::newRow("long tabs") << "corvane://tabs" << true << QStringList{"tabs"};
        QTest::newRow("short tabs") << "cv://tabs" << true << QStringList{"tabs"};
        // On this path matching is case-sensitive. The same letters in capitals are accepted on
        // the delivered path.
        QTest::newRow("capitals as a template") << "CORVANE://SETTINGS" << false << none;
        // The command must be the whole URL: a trailing slash or any query refuses it.
        QTest::newRow("tabs with slash") << "cv://tabs/" << false << none;
        QTest::newRow("tabs with query") << "cv://tabs?x=1" << false << none;
        QTest::newRow("toggle spelled right") << "cv://toggle-bookmarks" << false << none;
        QTest::newRow("unknown path") << "cv://about" << false << none;
        // Only the exact schemes count; a scheme that merely begins with "cv" is refused.
        QTest::newRow("another scheme starting cv")
            << "cvs://open?app=com.apple.Safari&url=https://a.example/" << false << none;

        // With app first, url takes everything after "url=", including its own "?", "&" and "#".
        QTest::newRow("open whole target with query and fragment")
            << "cv://open?app=com.apple.Safari&url=https://x.example/a?b=1&c=2#frag" << true
            << QStringList{"open safari.desktop https://x.example/a?b=1&c=2#frag"};
        QTest::newRow("open long scheme")
            << "corvane://open?app=com.apple.Safari&url=https://x.example/" << true
            << QStringList{"open safari.desktop https://x.example/"};
        QTest::newRow("open app after url takes the decoded item")
            << "cv://open?url=https://x.example/a?b=1&app=com.apple.Safari" << true
            << QStringList{"open safari.desktop https://x.example/a?b=1"};
        QTest::newRow("open fully encoded target")
            << "cv://open?app=com.apple.Safari&url=https%3A%2F%2Fx.example%2Fa%3Fb%3D1" << true
            << QStringList{"open safari.desktop https://x.example/a?b=1"};
        // A plus in the target stays a plus and is never read as a space, whichever order the
        // items come in.
        QTest::newRow("open keeps plus")
            << "cv://open?app=com.apple.Safari&url=https://x.example/s?q=a+b" << true
            << QStringList{"open safari.desktop https://x.example/s?q=a+b"};
        QTest::newRow("open keeps plus of decoded item")
            << "cv://open?url=https://x.example/s?q=a+b&app=com.apple.Safari" << true
            << QStringList{"open safari.desktop https://x.example/s?q=a+b"};
        // A lone "%" is made valid as "%25", so .../100% opens as .../100%25.
        QTest::newRow("open invalid escape made valid")
            << "cv://open?app=com.apple.Safari&url=https://x.example/100%" << true
            << QStringList{"open safari.desktop https://x.example/100%25"};
        // Non-ASCII characters in the path are percent-encoded as UTF-8: é becomes %C3%A9.
        QTest::newRow("open page with unicode")
            << "cv://open?app=com.apple.Safari&url=https://x.example/é" << true
            << QStringList{"open safari.desktop https://x.example/%C3%A9"};
        QTest::newRow("open app by desktop id")
            << "cv://open?app=firefox-esr.desktop&url=https://x.example/" << true
            << QStringList{"open firefox-esr.desktop https://x.example/"};
        // An unknown or empty app still opens the page, through the default handler.
        QTest::newRow("open unknown app uses default")
            << "cv://open?app=com.example.none&url=https://x.example/" << true
            << QStringList{"open default https://x.example/"};
        QTest::newRow("open empty app uses default")
            << "cv://open?app=&url=https://x.example/" << true
            << QStringList{"open default https://x.example/"};
        // The app and url keys must both appear with "=". A bare key, or a missing one, refuses
        // the link.
        QTest::newRow("open app without value")
            << "cv://open?app&url=https://x.example/" << false << none;
        QTest::newRow("open without app") << "cv://open?url=https://x.example/" << false << none;
        QTest::newRow("open without url") << "cv://open?app=com.apple.Safari" << false << none;
        QTest::newRow("open url without value")
            << "cv://open?app=com.apple.Safari&url" << false << none;
        // Two app items refuse the link. Compare "install first type wins", where a repeated type
        // is accepted.
        QTest::newRow("open two app items")
            << "cv://open?app=com.apple.Safari&url=https://x.example/?q=1&app=org.mozilla.firefox"
            << false << none;
        // The target must be an absolute URL with a scheme; a bare host is refused.
        QTest::newRow("open target is no URL")
            << "cv://open?app=com.apple.Safari&url=example.com" << false << none;
        QTest::newRow("open file target")
            << "cv://open?app=com.apple.Safari&url=file:///etc/passwd" << false << none;
        QTest::newRow("open data target")
            << "cv://open?app=com.apple.Safari&url=data:text/html,<b>x</b>" << false << none;
        QTest::newRow("open script target")
            << "cv://open?app=com.apple.Safari&url=JavaScript:alert(1)" << false << none;
        // Links to the app's own schemes, in either spelling or case, are never passed on as
        // targets.
        QTest::newRow("open own short scheme target")
            << "cv://open?app=com.apple.Safari&url=cv://toogle-bookmarks" << false << none;
        QTest::newRow("open own long scheme target")
            << "cv://open?app=com.apple.Safari&url=CORVANE://settings" << false << none;
        // Only web pages: every other scheme, wrapped or plain, is refused.
        QTest::newRow("open mail target")
            << "cv://open?app=com.apple.Safari&url=mailto:a@b.example" << false << none;
        QTest::newRow("open source view of a file")
            << "cv://open?app=com.apple.Safari&url=view-source:file:///etc/passwd" << false << none;
        QTest::newRow("open file system wrapper")
            << "cv://open?app=com.apple.Safari&url=filesystem:file:///etc/passwd" << false << none;
        QTest::newRow("open network share")
            << "cv://open?app=com.apple.Safari&url=smb://attacker.example/share" << false << none;
        QTest::newRow("open ssh handler")
            << "cv://open?app=com.apple.Safari&url=ssh://root@attacker.example" << false << none;
        QTest::newRow("open editor handler")
            << "cv://open?app=com.apple.Safari&url=vscode://file/etc/passwd" << false << none;
        QTest::newRow("open ftp target")
            << "cv://open?app=com.apple.Safari&url=ftp://x.example/" << false << none;
        // A web scheme with no host is refused. A web scheme in capitals is accepted, and the URL
        // is opened exactly as written.
        QTest::newRow("open web target without host")
            << "cv://open?app=com.apple.Safari&url=https:///etc/passwd" << false << none;
        QTest::newRow("open web target in capitals")
            << "cv://open?app=com.apple.Safari&url=HTTPS://x.example/" << true
            << QStringList{"open safari.desktop HTTPS://x.example/"};

        // Only an application meant to open links gets one; otherwise the
        // desktop's default handler opens the page.
        QTest::newRow("open with a terminal uses default")
            << "cv://open?app=xterm.desktop&url=https://evil.example/" << true
            << QStringList{"open default https://evil.example/"};
        // An installed entry that does not open https links, named by desktop id or by identifier,
        // is ignored, and the default handler opens the page.
        QTest::newRow("open with a terminal by identifier uses default")
            << "cv://open?app=xterm&url=https://evil.example/" << true
            << QStringList{"open default https://evil.example/"};
        QTest::newRow("open with another scheme's handler uses default")
            << "cv://open?app=org.example.Mail&url=https://x.example/" << true
            << QStringList{"open default https://x.example/"};

        // The install type must be exactly "script" or "search" in lower case. The url must be
        // http or https with "//" and a host.
        QTest::newRow("install script")
            << "cv://install?type=script&url=https://x.example/c.json" << true
            << QStringList{"install script https://x.example/c.json"};
        QTest::newRow("install search long scheme")
            << "corvane://install?type=search&url=https://x.example/c.json" << true
            << QStringList{"install search https://x.example/c.json"};
        // Unlike app in open links, a repeated type is allowed and the first one is used.
        QTest::newRow("install first type wins")
            << "cv://install?type=search&type=script&url=http://x.example/c.json" << true
            << QStringList{"install search http://x.example/c.json"};
        QTest::newRow("install encoded url")
            << "cv://install?type=search&url=https%3A%2F%2Fx.example%2Fc.json%3Fv%3D2" << true
            << QStringList{"install search https://x.example/c.json?v=2"};
        QTest::newRow("install type in capitals")
            << "cv://install?type=Script&url=https://x.example/c.json" << false << none;
        QTest::newRow("install without url") << "cv://install?type=script" << false << none;
        QTest::newRow("install without type")
            << "cv://install?url=https://x.example/c.json" << false << none;
        QTest::newRow("install ftp link")
            << "cv://install?type=search&url=ftp://x.example/c.json" << false << none;
        QTest::newRow("install file link")
            << "cv://install?type=search&url=file:///tmp/c.json" << false << none;
        QTest::newRow("install link without host")
            << "cv://install?type=script&url=https:///c.json" << false << none;
        QTest::newRow("install link without slashes")
            << "cv://install?type=search&url=https:c.json" << false << none;
    }
    // The QVERIFY2 makes every row, refused ones included, parse through lenientURL. A refusal
    // therefore comes from the router, not from parsing.
    void templates() {
        QFETCH(QString, text);
        QFETCH(bool, handled);
        QFETCH(QStringList, expected);

        const std::optional<UrlComponents> url = lenientURL(text);
        QVERIFY2(url, "every row is a URL");
        // handled is compared before effects(), so a wrong return value is reported before any
        // missing side effect.
        QCOMPARE(router_->handleAppURL(text, *url), handled);
        QCOMPARE(effects(), expected);
    }

    // The desktop's road: URLs as delivered, lower-cased for matching only.
    // A web page can send them: the settings window and the tab search they
    // open never take the keyboard.
    void delivered_data() {
        // Several URLs may arrive in one delivery, as the "only the first URL" row shows.
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QStringList>("expected");

        // Scheme and command are lower-cased before matching, so capitals are accepted here. Every
        // delivered URL carries Origin::Link.
        QTest::newRow("capitals open the settings")
            << QStringList{"CORVANE://SETTINGS"} << QStringList{"settings from a link"};
        QTest::newRow("short settings link")
            << QStringList{"cv://settings"} << QStringList{"settings from a link"};
        // Only the first URL is acted on; the rest are ignored.
        QTest::newRow("only the first URL")
            << QStringList{"cv://tabs", "cv://settings"} << QStringList{"tabs from a link"};
        QTest::newRow("long tabs link in capitals")
            << QStringList{"CORVANE://TABS"} << QStringList{"tabs from a link"};
        // An empty delivery does nothing.
        QTest::newRow("nothing") << QStringList{} << QStringList{};
        // Only the matching is case-insensitive. The url value keeps its capitals X, A, B and F.
        QTest::newRow("target keeps its case")
            << QStringList{"CV://OPEN?app=com.apple.Safari&url=https://X.example/A?B=1#F"}
            << QStringList{"open safari.desktop https://X.example/A?B=1#F"};
        // A URL with any other scheme opens the settings window, while a scheme that merely starts
        // with "cv" does nothing.
        QTest::newRow("other scheme opens settings")
            << QStringList{"mailto:a@b.example"} << QStringList{"settings from a link"};
        QTest::newRow("scheme starting cv does nothing") << QStringList{"cvs://x"} << QStringList{};
        // On this path a lone "%" makes the URL invalid, and nothing happens. The templates path
        // instead opened it as "%25".
        QTest::newRow("invalid escape is no URL")
            << QStringList{"cv://open?app=com.apple.Safari&url=https://x.example/100%"}
            << QStringList{};
        // A space also makes the delivered URL invalid, so nothing happens.
        QTest::newRow("space is no URL") << QStringList{"cv://settings now"} << QStringList{};
        // An install link written as a person writes it reaches the download,
        // which says what it makes of the address, instead of doing nothing.
        QTest::newRow("install link with a raw host in other characters")
            << QStringList{"cv://install?type=search&url=https://\u4f8b.example/c.json"}
            << QStringList{"install search https://%E4%BE%8B.example/c.json"};
        // A bracketed IPv6 host and its port reach the install command unchanged.
        QTest::newRow("install link with an IPv6 host")
            << QStringList{"cv://install?type=script&url=https://[2001:db8::1]:8080/c.json"}
            << QStringList{"install script https://[2001:db8::1]:8080/c.json"};
        // A raw non-ASCII host is passed on, encoded, for install but refused for open.
        QTest::newRow("open link with a raw host still does nothing")
            << QStringList{"cv://open?app=com.apple.Safari&url=https://\u4f8b.example/"}
            << QStringList{};
    }
    // openURLs has no result to check, so only the side effects are compared.
    void delivered() {
        QFETCH(QStringList, urls);
        QFETCH(QStringList, expected);

        router_->openURLs(urls);
        QCOMPARE(effects(), expected);
    }

    // Starts from OnlyInBrowsers and toggles three times, giving Never, then Always, then Never.
    // Any value other than Never goes to Never, and Never goes to Always.
    void bookmarkToggleCycles() {
        Settings::bookmarksVisibility().write(BookmarksVisibility::OnlyInBrowsers);
        QStringList written;
        for (int i = 0; i < 3; ++i) {
            // Dereferences lenientURL without a check because the templates rows already show this
            // text parses.
            QVERIFY(router_->handleAppURL(QStringLiteral("cv://toogle-bookmarks"),
                                          *lenientURL(QStringLiteral("cv://toogle-bookmarks"))));
            // rawValue gives the stored name, so the cycle is compared as names.
            written.append(rawValue(Settings::bookmarksVisibility().read()));
        }
        QCOMPARE(written, (QStringList{"Never", "Always", "Never"}));
    }

    // Starts true, and each toggle through openURLs flips it, whichever scheme spelling is used.
    void menuItemToggleCycles() {
        QCOMPARE(Settings::showMenuItems().read(), true);
        router_->openURLs({QStringLiteral("cv://toogle-menu-items")});
        QCOMPARE(Settings::showMenuItems().read(), false);
        router_->openURLs({QStringLiteral("corvane://toogle-menu-items")});
        QCOMPARE(Settings::showMenuItems().read(), true);
    }

private:
    /// The recorded actions followed by the settings that changed and the URLs
    /// opened, each as one line.
    QStringList effects() {
        // Lines are ordered as recorded actions, then the bookmarks setting, then the menu-items
        // setting, then pages in the order the workspace opened them.
        QStringList lines = effects_;
        // Always counts as unchanged, so a row that leaves bookmarks at Always adds no line.
        if (Settings::bookmarksVisibility().read() != BookmarksVisibility::Always)
            lines.append(QStringLiteral("bookmarks ") +
                         rawValue(Settings::bookmarksVisibility().read()));
        if (!Settings::showMenuItems().read())
            lines.append(QStringLiteral("menu items false"));
        // An empty desktopId means the desktop's default handler opened the page, and it is
        // written as "default".
        for (const auto& opened : env_->workspace->opened())
            lines.append(
                QStringLiteral("open %1 %2")
                    .arg(opened.desktopId.isEmpty() ? QStringLiteral("default") : opened.desktopId,
                         opened.url));
        return lines;
    }

    // Held in optionals so init and cleanup control when each is built and destroyed, and in which
    // order.
    std::optional<TestEnvironment> env_;
    std::optional<AppURLRouter> router_;
    // Lines appended by the router's actions for the current row.
    QStringList effects_;
};

// Runs the tests without a GUI application object, which is enough because the router only records
// actions and writes settings.
QTEST_GUILESS_MAIN(AppURLRouterTest)
#include "tst_app_url_router.moc"
