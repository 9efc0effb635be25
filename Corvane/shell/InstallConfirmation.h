#pragma once

#include "model/AppleScriptCommand.h"
#include "model/SearchCommand.h"

#include <QString>
#include <functional>
#include <limits>

namespace corvane {

/// Asks the user whether a command downloaded from the web may be installed.
/// A script runs with the user's rights; a search command decides where typed
/// text is sent (a fallback engine receives everything that matches nothing)
/// and its template may name any of the program's own links. So nothing
/// installs a downloaded command that the user has not read and accepted.
class InstallConfirmation {
public:
    virtual ~InstallConfirmation() = default;

    /// Shows `command` (its name, keyword, availability and whole script) and
    /// `sourceHost` (where the file came from), returns at once, and later
    /// calls `decided` once on the main thread: true when the user accepted.
    virtual void confirmScript(const AppleScriptCommand& command, const QString& sourceHost,
                               std::function<void(bool accepted)> decided) = 0;

    /// The same for a search command: its name, keyword, template and whether
    /// it becomes a fallback search engine.
    virtual void confirmSearch(const SearchCommand& command, const QString& sourceHost,
                               std::function<void(bool accepted)> decided) = 0;

    /// How many more commands it would take now before declining them unseen.
    /// The installer keeps no more downloads going than that, so what a page
    /// floods it with is declined before anything is fetched.
    virtual int room() const { return std::numeric_limits<int>::max(); }

    /// Tells the user that a command was declined before it was fetched, for
    /// want of `room`, as one declined unseen here is told of.
    virtual void declinedUnseen() {}
};

} // namespace corvane
