#pragma once

#include "model/SearchCommand.h"

namespace corvane {

/// The eight search commands the program ships with. Each is made once per
/// process, on first use, with a new random identity that then stays the same
/// for the life of the process. The default list of the search command store
/// is picked from them.
struct BuiltInSearchCommands final {
    /// "Google Search", keyword GG, a fallback engine.
    static const SearchCommand& googleSearch();
    /// "百度搜索", keyword BD, a fallback engine.
    static const SearchCommand& baiduSearch();
    /// "Google Site Search" within the current page's host, keyword GSI.
    static const SearchCommand& googleSiteSearch();
    /// "Search for Tabs" (localised): the program's own tab-search URL, keyword TTT.
    static const SearchCommand& searchForTabs();
    /// "Merriam-Webster Dictionary", keyword DF.
    static const SearchCommand& merriamWebsterDictionary();
    /// "DuckDuckGo", keyword DDG.
    static const SearchCommand& duckDuckGo();
    /// "Open Link in Safari" (localised): the current page through the router's
    /// "open" request, keyword SAF.
    static const SearchCommand& openLinkInSafari();
    /// "Open Link in Chrome" (localised), keyword CHM.
    static const SearchCommand& openLinkInChrome();

    BuiltInSearchCommands() = delete;
};

} // namespace corvane
