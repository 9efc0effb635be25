#include "X11InputFocus.h"

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace corvane::platform::linux_impl {

bool holdsInputFocus(xcb_connection_t* connection, std::uint32_t window) {
    if (!connection)
        return false;
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr),
        &std::free);
    if (!focus)
        return false;
    xcb_window_t current = focus->focus;
    while (current != XCB_NONE && current != XCB_INPUT_FOCUS_POINTER_ROOT) {
        if (current == window)
            return true;
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, current), nullptr),
            &std::free);
        if (!tree || tree->parent == tree->root || tree->parent == XCB_NONE)
            return false;
        current = tree->parent;
    }
    return false;
}

} // namespace corvane::platform::linux_impl
