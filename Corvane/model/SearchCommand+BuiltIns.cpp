/*
 * Builds the shipped search commands through one helper that sets every field and gives a fresh
 * identity. Each is kept in a function-local static, so it is built on its first call and the same
 * object, identity included, is returned after that. Names are fixed text except the three passed
 * through Corvane::tr, whose translation is taken once, at that first call.
 */
#include "SearchCommand+BuiltIns.h"
#include "base/Localization.h"

namespace corvane {
namespace {

// Every built-in opens its filled template (OpenLink); the other fields come straight from the
// arguments, except the keyword.
SearchCommand make(const QString& name, const QString& templateText, const QString& icon,
                   CommandIconColor color, bool acceptInput, const QString& keyword,
                   bool isFallbackSearchEngine) {
    SearchCommand command;
    command.name = name;
    command.templateText = templateText;
    command.icon = icon;
    command.iconColor = color;
    command.acceptInput = acceptInput;
    // Stored upper-cased, so "gg" becomes "GG".
    command.keyword = keyword.toUpper();
    command.actionType = TemplateActionType::OpenLink;
    command.isFallbackSearchEngine = isFallbackSearchEngine;
    // Gives each built-in its own random id and identifier text; without it, every built-in would
    // keep the same default QUuid.
    command.assignNewIdentity();
    return command;
}

} // namespace

const SearchCommand& BuiltInSearchCommands::googleSearch() {
    // A function-local static is initialised once, on the first call, even when several threads
    // call at once; later calls return this same object.
    static const SearchCommand command = make(
        QStringLiteral("Google Search"), QStringLiteral("https://www.google.com/search?q={input}"),
        QStringLiteral("g.circle.fill"), CommandIconColor::Blue, true, QStringLiteral("gg"), true);
    return command;
}

const SearchCommand& BuiltInSearchCommands::baiduSearch() {
    static const SearchCommand command =
        make(QStringLiteral("百度搜索"), QStringLiteral("https://www.baidu.com/s?wd={input}"),
             QStringLiteral("pawprint.circle.fill"), CommandIconColor::Blue, true,
             QStringLiteral("bd"), true);
    return command;
}

const SearchCommand& BuiltInSearchCommands::googleSiteSearch() {
    // {url_host} is filled from the current page, so this command needs a page as well as the
    // typed input.
    static const SearchCommand command =
        make(QStringLiteral("Google Site Search"),
             QStringLiteral("https://www.google.com/search?q=site:{url_host}+{input}"),
             QStringLiteral("globe"), CommandIconColor::Indigo, true, QStringLiteral("gsi"), false);
    return command;
}

const SearchCommand& BuiltInSearchCommands::searchForTabs() {
    // Translated on the first call and then kept, so a later change of language does not rename it
    // within this process.
    static const SearchCommand command = make(
        Corvane::tr("Search for Tabs"), QStringLiteral("cv://tabs"), QStringLiteral("macwindow"),
        CommandIconColor::Blue, true, QStringLiteral("ttt"), false);
    return command;
}

const SearchCommand& BuiltInSearchCommands::merriamWebsterDictionary() {
    static const SearchCommand command =
        make(QStringLiteral("Merriam-Webster Dictionary"),
             QStringLiteral("https://www.merriam-webster.com/dictionary/{input}"),
             QStringLiteral("books.vertical.circle.fill"), CommandIconColor::Red, true,
             QStringLiteral("df"), false);
    return command;
}

const SearchCommand& BuiltInSearchCommands::duckDuckGo() {
    static const SearchCommand command =
        make(QStringLiteral("DuckDuckGo"), QStringLiteral("https://duckduckgo.com/?q={input}"),
             QStringLiteral("d.circle.fill"), CommandIconColor::Orange, true, QStringLiteral("ddg"),
             false);
    return command;
}

const SearchCommand& BuiltInSearchCommands::openLinkInSafari() {
    // Takes no input (false); {url} becomes the current page's URL exactly as given, with no
    // escaping.
    static const SearchCommand command = make(
        Corvane::tr("Open Link in Safari"),
        QStringLiteral("cv://open?app=com.apple.Safari&url={url}"), QStringLiteral("safari.fill"),
        CommandIconColor::Blue, false, QStringLiteral("saf"), false);
    return command;
}

const SearchCommand& BuiltInSearchCommands::openLinkInChrome() {
    static const SearchCommand command =
        make(Corvane::tr("Open Link in Chrome"),
             QStringLiteral("cv://open?app=com.google.Chrome&url={url}"),
             QStringLiteral("g.circle.fill"), CommandIconColor::Blue, false, QStringLiteral("chm"),
             false);
    return command;
}

} // namespace corvane
