#include "oracle/ScriptContext.h"

#include <JavaScriptCore/JSContextRef.h>
#include <algorithm>
#include <jsc/jsc.h>
#include <mutex>
#include <unistd.h>

namespace corvane {
namespace {

/// The engine lets each heap gather garbage in proportion to the machine's
/// memory: on a machine of 16 GB or more some 14 MB between collections, on
/// a smaller one some 4.5 MB. A Fuse search over thousands of records makes
/// garbage by the megabyte, and the palette runs up to five heaps (one per
/// context group), so on a large machine they would hold tens of megabytes
/// of dead objects. Sizing the heaps as on a machine of at most 8 GB keeps
/// them small; results do not depend on it.
constexpr std::size_t heapSizingMemory = std::size_t(8) << 30;

void setEngineOptions() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    std::size_t memory = heapSizingMemory;
    if (pages > 0 && pageSize > 0)
        memory = std::min(memory, std::size_t(pages) * std::size_t(pageSize));
    jsc_options_set_size("forceRAMSize", memory);
    // The collector's marking helpers are one pool for the whole process, so
    // several heaps collecting at once (the palette searches its parts in
    // parallel) wait on each other's helpers; each heap marks faster on its
    // own thread. Measured: 4-part bookmark search 145-161 ms -> 62-97 ms.
    jsc_options_set_uint("numberOfGCMarkers", 1);
    jsc_options_set_boolean("useParallelMarkingConstraintSolver", FALSE);
}

} // namespace

JSGlobalContextRef createScriptContext() {
    static std::once_flag optionsSet;
    std::call_once(optionsSet, setEngineOptions);
    return JSGlobalContextCreate(nullptr);
}

} // namespace corvane
