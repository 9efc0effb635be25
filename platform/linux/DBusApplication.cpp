#include "platform/linux/DBusApplication.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QUrl>
#include <QVariantMap>

namespace corvane::platform::linux_impl {

namespace {

/// `org.freedesktop.Application` on the program's object.
class FreedesktopApplicationAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit FreedesktopApplicationAdaptor(DBusApplication* application)
        : QDBusAbstractAdaptor(application)
        , application_(application) {}

public slots:
    void Activate(const QVariantMap&) {
        if (application_->handlers().activate)
            application_->handlers().activate();
    }
    void Open(const QStringList& uris, const QVariantMap&) {
        if (application_->handlers().open)
            application_->handlers().open(uris);
    }
    void ActivateAction(const QString&, const QVariantList&, const QVariantMap&) {
        // The program declares no actions of its own; starting one activates it.
        Activate({});
    }

private:
    DBusApplication* application_;
};

/// The scripting commands.
class ScriptingAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.corvane.Corvane.Scripting")

public:
    explicit ScriptingAdaptor(DBusApplication* application)
        : QDBusAbstractAdaptor(application)
        , application_(application) {}

public slots:
    void Activate() { run(application_->handlers().scriptActivate); }
    void SearchTabs() { run(application_->handlers().scriptSearchTabs); }
    void CopyPageURL() { run(application_->handlers().scriptCopyPageURL); }

private:
    static void run(const std::function<void()>& handler) {
        if (handler)
            handler();
    }
    DBusApplication* application_;
};

} // namespace

DBusApplication::DBusApplication(Handlers handlers, QObject* parent)
    : QObject(parent)
    , handlers_(std::move(handlers)) {
    new FreedesktopApplicationAdaptor(this);
    new ScriptingAdaptor(this);
}

DBusApplication::~DBusApplication() {
    if (registered_) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(objectPath());
        bus.unregisterService(serviceName());
    }
}

bool DBusApplication::registerOnSessionBus(QString* error) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (error)
            *error = QStringLiteral("no D-Bus session bus: %1").arg(bus.lastError().message());
        return false;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(serviceName(), QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        if (error)
            *error = QStringLiteral("%1 is already taken on the session bus").arg(serviceName());
        return false;
    }
    if (!bus.registerObject(objectPath(), this, QDBusConnection::ExportAdaptors)) {
        bus.unregisterService(serviceName());
        if (error)
            *error = bus.lastError().message();
        return false;
    }
    registered_ = true;
    return true;
}

bool DBusApplication::handOverToRunningInstance(const QStringList& urls, QString* error) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage call =
        urls.isEmpty()
            ? QDBusMessage::createMethodCall(serviceName(), objectPath(),
                                             QStringLiteral("org.freedesktop.Application"),
                                             QStringLiteral("Activate"))
            : QDBusMessage::createMethodCall(serviceName(), objectPath(),
                                             QStringLiteral("org.freedesktop.Application"),
                                             QStringLiteral("Open"));
    if (urls.isEmpty())
        call << QVariantMap();
    else
        call << urls << QVariantMap();
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        if (error)
            *error = reply.errorMessage();
        return false;
    }
    return true;
}

} // namespace corvane::platform::linux_impl

#include "DBusApplication.moc"
