#include "X11Windows.h"

#include <QGuiApplication>
#include <QHash>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <xcb/xcb.h>

namespace corvane::platform::linux_impl {
namespace {

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

/// The atom named `name`, asked for once per connection and kept.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    static std::mutex lock;
    static xcb_connection_t* cachedFor = nullptr;
    static QHash<QByteArray, xcb_atom_t> cache;
    std::lock_guard guard(lock);
    if (cachedFor != connection) {
        cache.clear();
        cachedFor = connection;
    }
    const QByteArray key(name);
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr));
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    if (value != XCB_ATOM_NONE)
        cache.insert(key, value);
    return value;
}

xcb_window_t rootWindow(xcb_connection_t* connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (!setup)
        return XCB_WINDOW_NONE;
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

/// The property's value; empty when it is missing or of another type.
QByteArray property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                    xcb_atom_t type, uint32_t maxLongs = 1024) {
    if (name == XCB_ATOM_NONE)
        return {};
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, maxLongs), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE ||
        (type != XCB_GET_PROPERTY_TYPE_ANY && reply->type != type))
        return {};
    const int length = xcb_get_property_value_length(reply.get());
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

std::optional<uint32_t> cardinal(const QByteArray& value) {
    if (value.size() < static_cast<qsizetype>(sizeof(uint32_t)))
        return std::nullopt;
    uint32_t number = 0;
    std::memcpy(&number, value.constData(), sizeof number);
    return number;
}

X11WindowFacts factsOf(xcb_connection_t* connection, xcb_window_t window) {
    X11WindowFacts facts;
    facts.window = window;
    if (auto pid = cardinal(
            property(connection, window, atom(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL)))
        facts.processIdentifier = *pid;
    const QByteArray wmClass = property(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    const QList<QByteArray> parts = wmClass.split('\0');
    if (!parts.isEmpty())
        facts.wmInstance = QString::fromLocal8Bit(parts.value(0));
    if (parts.size() > 1)
        facts.wmClass = QString::fromLocal8Bit(parts.value(1));
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    facts.gtkApplicationId = QString::fromUtf8(
        property(connection, window, atom(connection, "_GTK_APPLICATION_ID"), utf8));
    facts.kdeDesktopFile =
        QString::fromUtf8(property(connection, window, atom(connection, "_KDE_NET_WM_DESKTOP_FILE"),
                                   XCB_GET_PROPERTY_TYPE_ANY));
    return facts;
}

} // namespace

xcb_connection_t* X11Windows::connection() {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        return nullptr;
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

std::optional<X11WindowFacts> X11Windows::activeWindow() {
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    const auto window =
        cardinal(property(c, rootWindow(c), atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW));
    if (!window || *window == XCB_WINDOW_NONE)
        return std::nullopt;
    return factsOf(c, *window);
}

namespace {

QList<X11WindowFacts> windowList(const char* listName) {
    xcb_connection_t* c = X11Windows::connection();
    if (!c)
        return {};
    const QByteArray list = property(c, rootWindow(c), atom(c, listName), XCB_ATOM_WINDOW, 65536);
    QList<X11WindowFacts> windows;
    const qsizetype count = list.size() / static_cast<qsizetype>(sizeof(uint32_t));
    for (qsizetype i = 0; i < count; ++i) {
        uint32_t window = 0;
        std::memcpy(&window, list.constData() + i * sizeof(uint32_t), sizeof window);
        windows.append(factsOf(c, window));
    }
    return windows;
}

} // namespace

QList<X11WindowFacts> X11Windows::clientWindows() {
    return windowList("_NET_CLIENT_LIST");
}

QList<X11WindowFacts> X11Windows::stackedClientWindows() {
    return windowList("_NET_CLIENT_LIST_STACKING");
}

QString X11Windows::title(std::uint32_t window) {
    xcb_connection_t* c = connection();
    if (!c || window == XCB_WINDOW_NONE)
        return {};
    const QByteArray name =
        property(c, window, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), 4096);
    if (!name.isEmpty())
        return QString::fromUtf8(name);
    return QString::fromLatin1(property(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 4096));
}

std::optional<X11WindowPlacement> X11Windows::placement(std::uint32_t window) {
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!geometry)
        return std::nullopt;
    const Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, rootWindow(c), 0, 0), nullptr));
    if (!origin)
        return std::nullopt;
    X11WindowPlacement placed;
    placed.x = origin->dst_x;
    placed.y = origin->dst_y;
    placed.width = geometry->width;
    placed.height = geometry->height;
    const QByteArray extents =
        property(c, window, atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4);
    if (extents.size() >= 16) {
        std::uint32_t sides[4] = {};
        std::memcpy(sides, extents.constData(), sizeof sides);
        placed.frameLeft = std::int32_t(sides[0]);
        placed.frameRight = std::int32_t(sides[1]);
        placed.frameTop = std::int32_t(sides[2]);
        placed.frameBottom = std::int32_t(sides[3]);
    }
    const QByteArray states = property(c, window, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 64);
    const xcb_atom_t vertical = atom(c, "_NET_WM_STATE_MAXIMIZED_VERT");
    const xcb_atom_t horizontal = atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ");
    bool maximizedVertically = false;
    bool maximizedHorizontally = false;
    for (qsizetype at = 0; at + 4 <= states.size(); at += 4) {
        xcb_atom_t state = XCB_ATOM_NONE;
        std::memcpy(&state, states.constData() + at, sizeof state);
        maximizedVertically = maximizedVertically || state == vertical;
        maximizedHorizontally = maximizedHorizontally || state == horizontal;
        placed.fullscreen = placed.fullscreen || state == atom(c, "_NET_WM_STATE_FULLSCREEN");
        placed.hidden = placed.hidden || state == atom(c, "_NET_WM_STATE_HIDDEN");
    }
    placed.maximized = maximizedVertically && maximizedHorizontally;
    return placed;
}

void X11Windows::requestActivation(std::uint32_t window) {
    xcb_connection_t* c = connection();
    if (!c || window == XCB_WINDOW_NONE)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(c, "_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2; // source indication: a pager, acting for the user
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, rootWindow(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

} // namespace corvane::platform::linux_impl
