#include "platform/linux/DBusApplication.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDateTime>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

namespace corvane::platform::linux_impl {

namespace {

/// Whether a request with `platformData` came too late to be carried out:
/// the one who sent it has stopped waiting. Then it is answered with an
/// error, so that nothing happens long after the user was told it would not.
bool refusedAsTooLate(const QVariantMap& platformData, const QDBusMessage& message) {
    bool isNumber = false;
    const qint64 answerBy =
        platformData.value(DBusApplication::answerByKey()).toLongLong(&isNumber);
    if (!isNumber || QDateTime::currentMSecsSinceEpoch() <= answerBy)
        return false;
    message.setDelayedReply(true);
    QDBusConnection::sessionBus().send(message.createErrorReply(
        DBusApplication::tooLateError(),
        QStringLiteral("the request came after its sender stopped waiting for it")));
    return true;
}

/// `org.freedesktop.Application` on the program's object.
class FreedesktopApplicationAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit FreedesktopApplicationAdaptor(DBusApplication* application)
        : QDBusAbstractAdaptor(application)
        , application_(application) {}

public slots:
    void Activate(const QVariantMap& platformData, const QDBusMessage& message) {
        if (refusedAsTooLate(platformData, message))
            return;
        if (application_->handlers().activate)
            application_->handlers().activate();
    }
    void Open(const QStringList& uris, const QVariantMap& platformData,
              const QDBusMessage& message) {
        if (refusedAsTooLate(platformData, message))
            return;
        if (application_->handlers().open)
            application_->handlers().open(uris);
    }
    void ActivateAction(const QString&, const QVariantList&, const QVariantMap& platformData,
                        const QDBusMessage& message) {
        // The program declares no actions of its own; starting one activates it.
        Activate(platformData, message);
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

DBusApplication::Registration DBusApplication::registerOnSessionBus(QString* error) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        if (error)
            *error = QStringLiteral("no D-Bus session bus: %1").arg(bus.lastError().message());
        return Registration::NoBus;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(serviceName(), QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        if (error)
            *error = reply.error().message();
        return Registration::Failed;
    }
    if (reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        if (error)
            *error = QStringLiteral("%1 is already taken on the session bus").arg(serviceName());
        return Registration::NameTaken;
    }
    if (!bus.registerObject(objectPath(), this, QDBusConnection::ExportAdaptors)) {
        bus.unregisterService(serviceName());
        if (error)
            *error = bus.lastError().message();
        return Registration::Failed;
    }
    registered_ = true;
    return Registration::Registered;
}

DBusApplication::HandOver
DBusApplication::handOverToRunningInstance(const QStringList& urls, int timeoutMs, QString* error,
                                           const std::function<void()>& slow, int slowAfterMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The call goes to the owner of this moment by its unique name: should
    // that program end before it answers, the call fails at once instead of
    // reaching a later owner, and the name is seen free.
    const QDBusReply<QString> owner = bus.interface()->serviceOwner(serviceName());
    if (!owner.isValid()) {
        if (error)
            *error = owner.error().message();
        return HandOver::NoOwner;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        owner.value(), objectPath(), QStringLiteral("org.freedesktop.Application"),
        urls.isEmpty() ? QStringLiteral("Activate") : QStringLiteral("Open"));
    // Taken up a little before this side stops waiting, so that an answer
    // sent just in time still arrives; after that, the running instance
    // refuses it.
    const int margin = qMin(1000, timeoutMs / 5);
    QVariantMap platformData;
    platformData.insert(answerByKey(),
                        QDateTime::currentMSecsSinceEpoch() + qMax(0, timeoutMs - margin));
    if (urls.isEmpty())
        call << platformData;
    else
        call << urls << platformData;
    // Not auto-started: a name without an owner is a program that just ended.
    call.setAutoStartService(false);
    // With a step for a slow answer, an event loop runs while this waits
    // (without user input), so that its timer fires and a window can show.
    QTimer slowAnswer;
    slowAnswer.setSingleShot(true);
    if (slow) {
        QObject::connect(&slowAnswer, &QTimer::timeout, slow);
        slowAnswer.start(slowAfterMs);
    }
    const QDBusMessage reply = bus.call(call, slow ? QDBus::BlockWithGui : QDBus::Block, timeoutMs);
    slowAnswer.stop();
    if (reply.type() != QDBusMessage::ErrorMessage)
        return HandOver::Delivered;
    if (error)
        *error = reply.errorMessage();
    const QString name = reply.errorName();
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return HandOver::NoOwner;
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
        name == QLatin1String("org.freedesktop.DBus.Error.TimedOut")) {
        // The owner that left the bus without answering has ended: its
        // request was never carried out, and the name is there to take.
        const QDBusReply<QString> now = bus.interface()->serviceOwner(serviceName());
        if (!now.isValid() || now.value() != owner.value())
            return HandOver::NoOwner;
        return HandOver::NoAnswer;
    }
    return HandOver::Refused;
}

} // namespace corvane::platform::linux_impl

#include "DBusApplication.moc"
