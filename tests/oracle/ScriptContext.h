#pragma once

#include <JavaScriptCore/JSBase.h>

namespace corvane {

/// A new JavaScriptCore context in its own context group (so contexts run on
/// different threads at once), or null when none can be made. Every context
/// of the process is made here: the first call sets the engine's
/// process-wide options, which can be set only before the first context.
JSGlobalContextRef createScriptContext();

} // namespace corvane
