// The program's own URLs from web pages, other programs and search templates:
// the router with recorded effects on a fake desktop, and the installer an
// install link leads to. Input: a URL as the desktop delivers it, then (after
// a NUL byte) a filled template as the search-command runner offers it, then
// (after another) the body of a downloaded command file.

#include "FuzzInput.h"
#include "model/ScriptCommandStore.h"
#include "model/SearchCommandStore.h"
#include "model/SettingsKeys.h"
#include "model/URLHelpers.h"
#include "model/UrlComponents.h"
#include "platform/testing/TestEnvironment.h"
#include "shell/AppURLRouter.h"
#include "shell/CommandInstaller.h"
#include "shell/InstallConfirmation.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <memory>

using namespace corvane;

namespace {

/// What the router asked for during one request.
struct Effects {
    int settings = 0;
    int tabs = 0;
    QList<UrlComponents> installs;
};

/// A target the router hands on: a web page address (http or https, with a
/// host) and nothing else, in a form the desktop can take as one argument.
void expectOpenable(const QString& address) {
    const std::optional<UrlComponents> url = UrlComponents::parse(address);
    fuzz::expect(url.has_value() && url->hasScheme());
    const QString scheme = url->scheme().value_or(QString()).toLower();
    fuzz::expect(scheme == QLatin1String("https") || scheme == QLatin1String("http"));
    fuzz::expect(!url->host().value_or(QString()).isEmpty());
    fuzz::expect(!address.contains(QLatin1Char('\n')) && !address.contains(QChar(0)));
}

/// Answers every confirmation with `answer`, counting them.
class CountingConfirmation final : public InstallConfirmation {
public:
    void confirmScript(const AppleScriptCommand&, const QString&,
                       std::function<void(bool)> decided) override {
        ++asked;
        decided(answer);
    }
    void confirmSearch(const SearchCommand&, const QString&,
                       std::function<void(bool)> decided) override {
        ++asked;
        decided(answer);
    }
    bool answer = false;
    int asked = 0;
};

/// A downloaded body reaches a store only through a confirmation the user
/// accepted: declined, nothing is stored; accepted, exactly one command.
void expectStoredOnlyWhenConfirmed(const QString& body) {
    static QNetworkAccessManager network;
    const std::unique_ptr<SearchCommandStore> searches = SearchCommandStore::create();
    const std::unique_ptr<ScriptCommandStore> scripts = ScriptCommandStore::create();
    CountingConfirmation confirmation;
    CommandInstaller installer(network, *searches, *scripts, confirmation,
                               [](const blinkpost::NotificationConfiguration&) {});
    for (const bool accept : {false, true}) {
        confirmation.answer = accept;
        const qsizetype searchCount = searches->items().size();
        const qsizetype scriptCount = scripts->items().size();

        int asked = confirmation.asked;
        installer.installSearchCommand(body, std::nullopt, QStringLiteral("x.example"));
        const qsizetype addedSearches = searches->items().size() - searchCount;
        fuzz::expect(addedSearches == (accept && confirmation.asked > asked ? 1 : 0));

        asked = confirmation.asked;
        installer.installScriptCommand(body, std::nullopt, QStringLiteral("x.example"));
        const qsizetype addedScripts = scripts->items().size() - scriptCount;
        fuzz::expect(addedScripts == (accept && confirmation.asked > asked ? 1 : 0));
    }
    // The stores outlive the input: what they hold goes again (from copies,
    // since each removal replaces the store's list).
    const QList<SearchCommand> heldSearches = searches->items();
    for (const SearchCommand& held : heldSearches)
        searches->removeItem(held.identifier);
    const QList<AppleScriptCommand> heldScripts = scripts->items();
    for (const AppleScriptCommand& held : heldScripts)
        scripts->removeItem(held.identifier);
}

/// Each handled request did one thing; one not handled did nothing. Every
/// opened target and every install link is one the router may hand on.
void expectOutcome(bool handled, const Effects& effects,
                   const QList<platform::testing::FakeWorkspace::OpenedURL>& opened) {
    const qsizetype count =
        effects.settings + effects.tabs + effects.installs.size() + opened.size();
    fuzz::expect(count <= 1);
    if (!handled)
        fuzz::expect(count == 0);
    for (const UrlComponents& link : effects.installs) {
        const QString scheme = link.scheme().value_or(QString()).toLower();
        fuzz::expect(scheme == QLatin1String("https") || scheme == QLatin1String("http"));
    }
    for (const auto& target : opened)
        expectOpenable(target.url);
}

/// The installer's notices take the accent colour of the palette: a GUI
/// application, without a screen.
void ensureGuiApplication() {
    static int argc = 1;
    static char name[] = "corvane-fuzz";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The two switches write the user defaults of a (throw-away) home.
    ensureGuiApplication();
    static const auto environment = [] {
        auto made = std::make_unique<platform::testing::TestEnvironment>();
        made->workspace->install(QStringLiteral("safari.desktop"),
                                 QStringLiteral("com.apple.Safari"));
        return made;
    }();
    const QList<QString> parts = fuzz::textParts(data, size, 3);

    Effects effects;
    AppURLRouter::Actions actions;
    actions.showSettingsWindow = [&effects](AppURLRouter::Origin) { ++effects.settings; };
    actions.showTabSearch = [&effects](AppURLRouter::Origin) { ++effects.tabs; };
    actions.installCommand = [&effects](InstallType, const UrlComponents& url) {
        effects.installs.append(url);
    };
    AppURLRouter router(std::move(actions), *environment->workspace);

    // The desktop's road: openURLs reports nothing, so "handled" is whether
    // anything happened at all.
    environment->workspace->clearOpened();
    router.openURLs({parts[0]});
    expectOutcome(true, effects, environment->workspace->opened());

    // The search-command runner's road.
    effects = Effects();
    environment->workspace->clearOpened();
    if (const std::optional<UrlComponents> url = lenientURL(parts[1])) {
        const auto bookmarks = Settings::bookmarksVisibility().read();
        const bool menuItems = Settings::showMenuItems().read();
        const bool handled = router.handleAppURL(parts[1], *url);
        expectOutcome(handled, effects, environment->workspace->opened());
        if (!handled) {
            fuzz::expect(Settings::bookmarksVisibility().read() == bookmarks);
            fuzz::expect(Settings::showMenuItems().read() == menuItems);
        }
        AppURLRouter::openTargetURL(*url);
    }

    // A target the router opened, pasted again last into a request, arrives
    // unchanged: what the router hands on is already in its final form.
    const QList<platform::testing::FakeWorkspace::OpenedURL> opened =
        environment->workspace->opened();
    if (!opened.isEmpty()) {
        const QString again = QStringLiteral("cv://open?app=com.apple.Safari&url=") + opened[0].url;
        environment->workspace->clearOpened();
        if (const std::optional<UrlComponents> url = lenientURL(again);
            url && router.handleAppURL(again, *url)) {
            fuzz::expect(environment->workspace->opened().size() == 1);
            fuzz::expect(environment->workspace->opened()[0].url == opened[0].url);
        }
    }

    expectStoredOnlyWhenConfirmed(parts[2]);
    environment->alerts->shown.clear();
    return 0;
}
