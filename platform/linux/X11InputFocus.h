#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace corvane::platform::linux_impl {

/// Whether the X input focus is on `window` or on a window inside it: only
/// then do typed keys reach it. A window manager marks a window active before
/// it moves the focus there, so the active window alone does not tell. Asks
/// the server (one round trip, and one more per level of nesting); false
/// without a connection.
bool holdsInputFocus(xcb_connection_t* connection, std::uint32_t window);

} // namespace corvane::platform::linux_impl
