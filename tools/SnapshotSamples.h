#pragma once

// Sample content the window snapshot programs show in their command lists.

#include "model/AppleScriptCommand.h"

namespace corvane::snapshots {

/// One script command with an icon and a keyword, as a user would have made it.
inline AppleScriptCommand sampleScriptCommand() {
    AppleScriptCommand script;
    script.name = QStringLiteral("Open in Editor");
    script.icon = QStringLiteral("applescript.fill");
    script.keyword = QStringLiteral("ED");
    script.script = QStringLiteral("on CorvaneScript(input, link, title)\n\nend CorvaneScript");
    script.assignNewIdentity();
    return script;
}

} // namespace corvane::snapshots
