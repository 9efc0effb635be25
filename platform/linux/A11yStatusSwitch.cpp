/*
 * Turns on the accessibility bus's IsEnabled status with one blocking D-Bus property call;
 * session() supplies the connection, taking the process's session bus on first use unless one was
 * passed in.
 */
#include "platform/linux/A11yStatusSwitch.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace corvane::platform::linux_impl {

namespace {
// The bus launcher answers at once; a missing one fails well within this.
constexpr int statusTimeoutMs = 3000;
} // namespace

A11yStatusSwitch::A11yStatusSwitch(QDBusConnection sessionBus)
    : session_(std::move(sessionBus)) {}

// Fills session_ on first use when the default constructor left it empty; a connection given to
// the constructor is kept as it is.
QDBusConnection& A11yStatusSwitch::session() {
    if (!session_)
        session_ = QDBusConnection::sessionBus();
    return *session_;
}

bool A11yStatusSwitch::enable() {
    if (!session().isConnected())
        return false;
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    // Properties.Set takes the interface, the property name and the value wrapped in a D-Bus
    // variant.
    message.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"),
                          QVariant::fromValue(QDBusVariant(true))});
    const QDBusMessage reply = session().call(message, QDBus::Block, statusTimeoutMs);
    // An error reply, or no reply within statusTimeoutMs, gives false.
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace corvane::platform::linux_impl
