#include "X11WindowFocus.h"

#include "X11Windows.h"

#include <QCoreApplication>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace corvane::platform::linux_impl {
namespace {

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t internAtom(xcb_connection_t* connection, const QByteArray& name) {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.constData()),
        nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_screen_t* defaultScreen(xcb_connection_t* connection) {
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return screens.rem > 0 ? screens.data : nullptr;
}

} // namespace

void X11WindowFocus::rememberActiveWindow() {
    remembered_ = 0;
    center_.reset();
    xcb_connection_t* connection = X11Windows::connection();
    xcb_screen_t* screen = connection ? defaultScreen(connection) : nullptr;
    const std::optional<X11WindowFacts> active = X11Windows::activeWindow();
    if (!screen || !active || active->window == XCB_WINDOW_NONE ||
        active->processIdentifier == QCoreApplication::applicationPid())
        return;
    remembered_ = active->window;
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, remembered_), nullptr));
    const Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, remembered_, screen->root, 0, 0),
        nullptr));
    if (geometry && origin)
        center_ = QPoint(origin->dst_x + geometry->width / 2, origin->dst_y + geometry->height / 2);
}

void X11WindowFocus::restoreRememberedWindow() {
    const std::uint32_t window = remembered_;
    remembered_ = 0;
    center_.reset();
    xcb_connection_t* connection = X11Windows::connection();
    xcb_screen_t* screen = connection ? defaultScreen(connection) : nullptr;
    if (!window || !screen)
        return;
    // A pager's request (source 2): window managers grant it without the
    // focus-stealing checks they apply to applications.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = internAtom(connection, QByteArrayLiteral("_NET_ACTIVE_WINDOW"));
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

std::optional<QPoint> X11WindowFocus::rememberedWindowCenter() const {
    return center_;
}

bool X11WindowFocus::hasCompositingManager() {
    xcb_connection_t* connection = X11Windows::connection();
    if (!connection)
        return false;
    const xcb_atom_t selection = internAtom(connection, QByteArrayLiteral("_NET_WM_CM_S0"));
    if (selection == XCB_ATOM_NONE)
        return false;
    const Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace corvane::platform::linux_impl
