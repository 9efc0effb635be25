#pragma once

namespace corvane {

/// The kind of a command bar row, in the order the kinds are listed.
enum class CommandType { BuiltIn, Utility, MenuItem, History, Bookmark, Tab, Search, AppleScript };

} // namespace corvane
