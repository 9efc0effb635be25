#include "AtSpiAccessibility.h"

#include "AtSpiKeyBinding.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <algorithm>
#include <utility>
#include <variant>

namespace corvane::platform::linux_impl {
namespace {

QString accessibleInterface() {
    return QStringLiteral("org.a11y.atspi.Accessible");
}
QString actionInterface() {
    return QStringLiteral("org.a11y.atspi.Action");
}
QString propertiesInterface() {
    return QStringLiteral("org.freedesktop.DBus.Properties");
}

// The registry lists the applications; the bus daemon knows their processes.
AccessibilityElement registryRoot() {
    return {QStringLiteral("org.a11y.atspi.Registry"),
            QStringLiteral("/org/a11y/atspi/accessible/root")};
}
AccessibilityElement busDaemon() {
    return {QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus")};
}

// AT-SPI roles (AtspiRole) and states (AtspiStateType) used here.
constexpr uint kRoleDialog = 16;
constexpr uint kRoleFiller = 20;
constexpr uint kRoleFrame = 23;
constexpr uint kRoleGlassPane = 24;
constexpr uint kRoleInternalFrame = 28;
constexpr uint kRoleLayeredPane = 30;
constexpr uint kRoleMenuBar = 34;
constexpr uint kRolePanel = 39;
constexpr uint kRoleRootPane = 46;
constexpr uint kRoleSplitPane = 53;
constexpr uint kRoleWindow = 69;
constexpr int kStateActive = 1;
constexpr int kStateChecked = 4;
constexpr int kStateEnabled = 8;

// The menu bar sits a few levels below its window; the search looks no deeper
// and at no more elements than this.
constexpr int kMenuBarSearchDepth = 4;
constexpr int kMenuBarSearchElements = 256;

// The name of the error a request gets without being sent, while its
// application is held as unresponsive.
QString unresponsiveErrorName() {
    return QStringLiteral("org.corvane.Error.Unresponsive");
}

bool isContainerRole(uint role) {
    switch (role) {
    case kRoleDialog:
    case kRoleFiller:
    case kRoleFrame:
    case kRoleGlassPane:
    case kRoleInternalFrame:
    case kRoleLayeredPane:
    case kRolePanel:
    case kRoleRootPane:
    case kRoleSplitPane:
    case kRoleWindow:
        return true;
    default:
        return false;
    }
}

// What one element request needs from the application.
enum Fact : unsigned {
    ChildrenFact = 1u << 0,
    NameFact = 1u << 1,
    StatesFact = 1u << 2,
    AccessibleIdFact = 1u << 3,
    KeyBindingFact = 1u << 4,
    ChildCountFact = 1u << 5,
};

bool isShortcutAttribute(const QString& attribute) {
    return attribute == QLatin1String("AXMenuItemCmdChar") ||
           attribute == QLatin1String("AXMenuItemCmdModifiers") ||
           attribute == QLatin1String("AXMenuItemCmdVirtualKey");
}

unsigned factsFor(const QString& attribute) {
    if (attribute == QLatin1String("AXChildren"))
        return ChildrenFact;
    if (attribute == QLatin1String("AXTitle"))
        return NameFact;
    if (attribute == QLatin1String("AXEnabled") || attribute == QLatin1String("AXMenuItemMarkChar"))
        return StatesFact;
    if (attribute == QLatin1String("AXIdentifier"))
        return AccessibleIdFact;
    if (isShortcutAttribute(attribute))
        return KeyBindingFact | NameFact | ChildCountFact;
    return 0;
}

template <typename T> using Answer = std::variant<AccessibilityError, T>;

AccessibilityError errorOf(const QDBusMessage& reply) {
    const QDBusError error(reply);
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownObject:
        return {AccessibilityErrorKind::InvalidElement};
    case QDBusError::UnknownMethod:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownProperty:
    case QDBusError::InvalidArgs:
    case QDBusError::NotSupported:
        return {AccessibilityErrorKind::AttributeUnsupported};
    default:
        return {AccessibilityErrorKind::CannotComplete};
    }
}

bool isAnswerFromApplication(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    const AccessibilityErrorKind kind = errorOf(reply).kind;
    return kind != AccessibilityErrorKind::InvalidElement &&
           kind != AccessibilityErrorKind::CannotComplete;
}

// The first argument of a reply, unwrapped from a property's variant.
Answer<QVariant> firstArgument(const QDBusMessage& reply, bool isProperty) {
    if (reply.type() != QDBusMessage::ReplyMessage)
        return errorOf(reply);
    const QList<QVariant> arguments = reply.arguments();
    if (arguments.isEmpty())
        return AccessibilityError{AccessibilityErrorKind::CannotComplete};
    QVariant value = arguments.constFirst();
    if (isProperty) {
        if (value.metaType() != QMetaType::fromType<QDBusVariant>())
            return AccessibilityError{AccessibilityErrorKind::CannotComplete};
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

// A reply of exactly type T; anything else is no value.
template <typename T> Answer<T> typedAnswer(const QDBusMessage& reply, bool isProperty = false) {
    const Answer<QVariant> value = firstArgument(reply, isProperty);
    if (const auto* error = std::get_if<AccessibilityError>(&value))
        return *error;
    const QVariant& variant = std::get<QVariant>(value);
    if (variant.metaType() != QMetaType::fromType<T>())
        return AccessibilityError{AccessibilityErrorKind::NoValue};
    return variant.value<T>();
}

// The argument of a reply whose D-Bus signature must be `signature`.
Answer<QDBusArgument> structuredAnswer(const QDBusMessage& reply, const char* signature) {
    const Answer<QVariant> value = firstArgument(reply, false);
    if (const auto* error = std::get_if<AccessibilityError>(&value))
        return *error;
    const QVariant& variant = std::get<QVariant>(value);
    if (variant.metaType() != QMetaType::fromType<QDBusArgument>())
        return AccessibilityError{AccessibilityErrorKind::NoValue};
    QDBusArgument argument = variant.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String(signature))
        return AccessibilityError{AccessibilityErrorKind::NoValue};
    return argument;
}

// "a(so)": elements named by bus name and object path. Entries with the null
// path are left out; an empty bus name means the element's own.
Answer<QList<AccessibilityElement>> elementsAnswer(const QDBusMessage& reply,
                                                   const QString& defaultOwner) {
    const Answer<QDBusArgument> answer = structuredAnswer(reply, "a(so)");
    if (const auto* error = std::get_if<AccessibilityError>(&answer))
        return *error;
    const QDBusArgument& argument = std::get<QDBusArgument>(answer);
    QList<AccessibilityElement> elements;
    argument.beginArray();
    while (!argument.atEnd()) {
        QString owner;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> owner >> path;
        argument.endStructure();
        if (path.path().isEmpty() || path.path() == QLatin1String("/org/a11y/atspi/null"))
            continue;
        elements.append({owner.isEmpty() ? defaultOwner : owner, path.path()});
    }
    argument.endArray();
    return elements;
}

// "au": the state set as 32-bit words.
Answer<QList<uint>> statesAnswer(const QDBusMessage& reply) {
    const Answer<QDBusArgument> answer = structuredAnswer(reply, "au");
    if (const auto* error = std::get_if<AccessibilityError>(&answer))
        return *error;
    QList<uint> words;
    std::get<QDBusArgument>(answer) >> words;
    return words;
}

bool hasState(const QList<uint>& words, int state) {
    const qsizetype word = state / 32;
    return word < words.size() && (words.at(word) >> (state % 32)) & 1u;
}

QDBusMessage methodCall(const AccessibilityElement& element, const QString& interface,
                        const QString& method, const QList<QVariant>& arguments) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(element.owner(), element.path(), interface, method);
    message.setArguments(arguments);
    return message;
}

} // namespace

// ---- Facts ------------------------------------------------------------------

struct AtSpiAccessibility::Facts {
    Answer<QList<AccessibilityElement>> children = AccessibilityError{};
    Answer<QString> name = AccessibilityError{};
    Answer<QList<uint>> states = AccessibilityError{};
    Answer<QString> accessibleId = AccessibilityError{};
    Answer<QString> keyBinding = AccessibilityError{};
    Answer<int> childCount = AccessibilityError{};
    /// Requests were sent, and whether any of them was answered by the application.
    bool sent = false;
    bool answered = false;
};

// ---- Connection -------------------------------------------------------------

AtSpiAccessibility::AtSpiAccessibility()
    : busName_(QStringLiteral("corvane-atspi-%1").arg(reinterpret_cast<quintptr>(this), 0, 16)) {}

AtSpiAccessibility::AtSpiAccessibility(QDBusConnection sessionBus)
    : session_(std::move(sessionBus))
    , busName_(QStringLiteral("corvane-atspi-%1").arg(reinterpret_cast<quintptr>(this), 0, 16)) {}

AtSpiAccessibility::~AtSpiAccessibility() {
    if (busConnected_)
        QDBusConnection::disconnectFromBus(busName_);
}

QDBusConnection& AtSpiAccessibility::session() {
    if (!session_)
        session_ = QDBusConnection::sessionBus();
    return *session_;
}

std::optional<QDBusConnection> AtSpiAccessibility::accessibilityBus() {
    if (busConnected_) {
        QDBusConnection bus(busName_);
        if (bus.isConnected())
            return bus;
        // The bus went away (the desktop restarted it): start over.
        QDBusConnection::disconnectFromBus(busName_);
        busConnected_ = false;
        processOfOwner_.clear();
        unresponsive_.clear();
    }

    QString address = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
    if (address.isEmpty()) {
        if (!session().isConnected())
            return std::nullopt;
        const QDBusMessage reply =
            session().call(QDBusMessage::createMethodCall(
                               QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                               QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                           QDBus::Block, busTimeout);
        const Answer<QString> answer = typedAnswer<QString>(reply);
        if (!std::holds_alternative<QString>(answer))
            return std::nullopt;
        address = std::get<QString>(answer);
    }
    if (address.isEmpty())
        return std::nullopt;

    QDBusConnection bus = QDBusConnection::connectToBus(address, busName_);
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(busName_);
        return std::nullopt;
    }
    busConnected_ = true;
    return bus;
}

QDBusPendingCall AtSpiAccessibility::send(QDBusConnection& bus, const AccessibilityElement& element,
                                          const QString& interface, const QString& method,
                                          const QList<QVariant>& arguments) {
    if (isUnresponsive(element.owner()))
        return QDBusPendingCall::fromCompletedCall(QDBusMessage::createError(
            unresponsiveErrorName(), QStringLiteral("The application is not answering")));
    return bus.asyncCall(methodCall(element, interface, method, arguments), callTimeout);
}

QDBusMessage AtSpiAccessibility::await(QDBusPendingCall& call, const QString& owner) {
    call.waitForFinished();
    QDBusMessage reply = call.reply();
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QDBusError::ErrorType type = QDBusError(reply).type();
        if (type == QDBusError::NoReply || type == QDBusError::Timeout ||
            type == QDBusError::TimedOut)
            unresponsive_.insert(owner, QDeadlineTimer(unresponsiveHold));
    }
    return reply;
}

bool AtSpiAccessibility::isUnresponsive(const QString& owner) {
    const auto found = unresponsive_.find(owner);
    if (found == unresponsive_.end())
        return false;
    if (found->hasExpired()) {
        unresponsive_.erase(found);
        return false;
    }
    return true;
}

// ---- Trust ------------------------------------------------------------------

bool AtSpiAccessibility::isProcessTrusted(bool /*prompt*/) {
    if (!session().isConnected())
        return false;
    auto statusCall = [this](const QString& property) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), propertiesInterface(),
            QStringLiteral("Get"));
        message.setArguments({QStringLiteral("org.a11y.Status"), property});
        return session().asyncCall(message, busTimeout);
    };
    QDBusPendingCall enabledCall = statusCall(QStringLiteral("IsEnabled"));
    QDBusPendingCall screenReaderCall = statusCall(QStringLiteral("ScreenReaderEnabled"));
    enabledCall.waitForFinished();
    screenReaderCall.waitForFinished();
    const auto isOn = [](const QDBusPendingCall& call) {
        const Answer<bool> answer = typedAnswer<bool>(call.reply(), true);
        return std::holds_alternative<bool>(answer) && std::get<bool>(answer);
    };
    if (!isOn(enabledCall) && !isOn(screenReaderCall))
        return false;
    return accessibilityBus().has_value();
}

// ---- Applications -----------------------------------------------------------

AccessibilityElement AtSpiAccessibility::applicationElement(qint64 processIdentifier) {
    if (processIdentifier <= 0)
        return {};
    std::optional<QDBusConnection> bus = accessibilityBus();
    if (!bus)
        return {};

    const AccessibilityElement registry = registryRoot();
    QDBusPendingCall listCall =
        send(*bus, registry, accessibleInterface(), QStringLiteral("GetChildren"));
    const Answer<QList<AccessibilityElement>> applications =
        elementsAnswer(await(listCall, registry.owner()), registry.owner());
    if (!std::holds_alternative<QList<AccessibilityElement>>(applications))
        return {};
    const auto& list = std::get<QList<AccessibilityElement>>(applications);

    // Unique bus names are never reused while the bus runs, so their processes are kept.
    const AccessibilityElement daemon = busDaemon();
    QList<std::pair<QString, QDBusPendingCall>> lookups;
    for (const AccessibilityElement& application : list) {
        if (!processOfOwner_.contains(application.owner()))
            lookups.append(
                {application.owner(),
                 send(*bus, daemon, QStringLiteral("org.freedesktop.DBus"),
                      QStringLiteral("GetConnectionUnixProcessID"), {application.owner()})});
    }
    for (auto& [owner, call] : lookups) {
        const Answer<uint> process = typedAnswer<uint>(await(call, daemon.owner()));
        if (std::holds_alternative<uint>(process))
            processOfOwner_.insert(owner, std::get<uint>(process));
    }
    for (const AccessibilityElement& application : list) {
        if (processOfOwner_.value(application.owner(), -1) == processIdentifier)
            return application;
    }
    return {};
}

// ---- Attributes -------------------------------------------------------------

AtSpiAccessibility::Facts AtSpiAccessibility::fetch(QDBusConnection& bus,
                                                    const AccessibilityElement& element,
                                                    const QStringList& attributes) {
    unsigned needed = 0;
    for (const QString& attribute : attributes)
        needed |= factsFor(attribute);
    if (needed & ChildrenFact)
        needed &= ~ChildCountFact; // the children tell the count

    // Properties are asked for one by one: Qt 6.4 applications crash on a
    // GetAll of their accessible root.
    auto property = [&](const QString& name) {
        return send(bus, element, propertiesInterface(), QStringLiteral("Get"),
                    {accessibleInterface(), name});
    };
    // All requests go out before the first answer is awaited.
    std::optional<QDBusPendingCall> children, name, states, accessibleId, keyBinding, childCount;
    if (needed & ChildrenFact)
        children = send(bus, element, accessibleInterface(), QStringLiteral("GetChildren"));
    if (needed & NameFact)
        name = property(QStringLiteral("Name"));
    if (needed & StatesFact)
        states = send(bus, element, accessibleInterface(), QStringLiteral("GetState"));
    if (needed & AccessibleIdFact)
        accessibleId = property(QStringLiteral("AccessibleId"));
    if (needed & KeyBindingFact)
        keyBinding = send(bus, element, actionInterface(), QStringLiteral("GetKeyBinding"), {0});
    if (needed & ChildCountFact)
        childCount = property(QStringLiteral("ChildCount"));

    Facts facts;
    facts.sent = needed != 0;
    auto collect = [&](std::optional<QDBusPendingCall>& call, auto&& read) {
        if (!call)
            return;
        const QDBusMessage reply = await(*call, element.owner());
        facts.answered = facts.answered || isAnswerFromApplication(reply);
        read(reply);
    };
    collect(children, [&](const QDBusMessage& reply) {
        facts.children = elementsAnswer(reply, element.owner());
    });
    collect(name,
            [&](const QDBusMessage& reply) { facts.name = typedAnswer<QString>(reply, true); });
    collect(states, [&](const QDBusMessage& reply) { facts.states = statesAnswer(reply); });
    collect(accessibleId, [&](const QDBusMessage& reply) {
        facts.accessibleId = typedAnswer<QString>(reply, true);
    });
    collect(keyBinding,
            [&](const QDBusMessage& reply) { facts.keyBinding = typedAnswer<QString>(reply); });
    collect(childCount,
            [&](const QDBusMessage& reply) { facts.childCount = typedAnswer<int>(reply, true); });
    return facts;
}

AccessibilityValue AtSpiAccessibility::valueOf(const QString& attribute, const Facts& facts) {
    const AccessibilityError noValue{AccessibilityErrorKind::NoValue};
    if (attribute == QLatin1String("AXChildren")) {
        if (const auto* children = std::get_if<QList<AccessibilityElement>>(&facts.children))
            return *children;
        return std::get<AccessibilityError>(facts.children);
    }
    if (attribute == QLatin1String("AXTitle")) {
        if (const auto* name = std::get_if<QString>(&facts.name))
            return *name;
        return std::get<AccessibilityError>(facts.name);
    }
    if (attribute == QLatin1String("AXEnabled") ||
        attribute == QLatin1String("AXMenuItemMarkChar")) {
        const auto* states = std::get_if<QList<uint>>(&facts.states);
        if (!states)
            return std::get<AccessibilityError>(facts.states);
        if (attribute == QLatin1String("AXEnabled"))
            return hasState(*states, kStateEnabled);
        if (hasState(*states, kStateChecked))
            return QStringLiteral("\u2713"); // ✓
        return noValue;
    }
    if (attribute == QLatin1String("AXIdentifier")) {
        const auto* identifier = std::get_if<QString>(&facts.accessibleId);
        if (!identifier)
            return std::get<AccessibilityError>(facts.accessibleId);
        if (identifier->isEmpty())
            return noValue;
        return *identifier;
    }
    if (isShortcutAttribute(attribute)) {
        const auto* text = std::get_if<QString>(&facts.keyBinding);
        if (!text)
            return std::get<AccessibilityError>(facts.keyBinding);
        // What a toolkit reports for an item that opens a submenu is its mnemonic.
        qsizetype childCount = 0;
        if (const auto* children = std::get_if<QList<AccessibilityElement>>(&facts.children))
            childCount = children->size();
        else if (const auto* count = std::get_if<int>(&facts.childCount))
            childCount = *count;
        if (childCount > 0)
            return noValue;
        const auto* title = std::get_if<QString>(&facts.name);
        const std::optional<AtSpiKeyBinding> binding =
            AtSpiKeyBinding::parse(*text, title ? *title : QString());
        if (!binding)
            return noValue;
        if (attribute == QLatin1String("AXMenuItemCmdChar")) {
            if (binding->character)
                return *binding->character;
            return noValue;
        }
        if (attribute == QLatin1String("AXMenuItemCmdModifiers"))
            return binding->modifiers;
        if (binding->virtualKey)
            return *binding->virtualKey;
        return noValue;
    }
    return AccessibilityError{AccessibilityErrorKind::AttributeUnsupported};
}

AccessibilityValue AtSpiAccessibility::findMenuBar(QDBusConnection& bus,
                                                   const AccessibilityElement& application) {
    QDBusPendingCall windowsCall =
        send(bus, application, accessibleInterface(), QStringLiteral("GetChildren"));
    const Answer<QList<AccessibilityElement>> windowsAnswer =
        elementsAnswer(await(windowsCall, application.owner()), application.owner());
    if (const auto* error = std::get_if<AccessibilityError>(&windowsAnswer))
        return *error;
    const auto& windows = std::get<QList<AccessibilityElement>>(windowsAnswer);

    // The active window's menu bar comes first.
    QList<QDBusPendingCall> stateCalls;
    for (const AccessibilityElement& window : windows)
        stateCalls.append(send(bus, window, accessibleInterface(), QStringLiteral("GetState")));
    QList<AccessibilityElement> ordered;
    QList<AccessibilityElement> inactive;
    for (qsizetype index = 0; index < windows.size(); ++index) {
        const Answer<QList<uint>> states =
            statesAnswer(await(stateCalls[index], windows[index].owner()));
        const auto* words = std::get_if<QList<uint>>(&states);
        (words && hasState(*words, kStateActive) ? ordered : inactive).append(windows[index]);
    }
    ordered.append(inactive);

    int budget = kMenuBarSearchElements;
    for (const AccessibilityElement& window : ordered) {
        QList<AccessibilityElement> level{window};
        for (int depth = 0; depth <= kMenuBarSearchDepth && !level.isEmpty() && budget > 0;
             ++depth) {
            budget -= int(level.size());
            QList<QDBusPendingCall> roleCalls;
            for (const AccessibilityElement& element : level)
                roleCalls.append(
                    send(bus, element, accessibleInterface(), QStringLiteral("GetRole")));
            QList<AccessibilityElement> containers;
            for (qsizetype index = 0; index < level.size(); ++index) {
                const Answer<uint> role =
                    typedAnswer<uint>(await(roleCalls[index], level[index].owner()));
                if (!std::holds_alternative<uint>(role))
                    continue;
                if (std::get<uint>(role) == kRoleMenuBar)
                    return level[index];
                if (isContainerRole(std::get<uint>(role)))
                    containers.append(level[index]);
            }
            if (depth == kMenuBarSearchDepth)
                break;
            QList<QDBusPendingCall> childCalls;
            for (const AccessibilityElement& element : containers)
                childCalls.append(
                    send(bus, element, accessibleInterface(), QStringLiteral("GetChildren")));
            QList<AccessibilityElement> next;
            for (qsizetype index = 0; index < containers.size(); ++index) {
                const Answer<QList<AccessibilityElement>> children = elementsAnswer(
                    await(childCalls[index], containers[index].owner()), containers[index].owner());
                if (const auto* list = std::get_if<QList<AccessibilityElement>>(&children))
                    next.append(*list);
            }
            if (next.size() > budget)
                next.resize(std::max(budget, 0));
            level = next;
        }
    }
    return AccessibilityError{AccessibilityErrorKind::NoValue};
}

AccessibilityValue AtSpiAccessibility::copyAttributeValue(const AccessibilityElement& element,
                                                          const QString& attribute) {
    if (element.isNull())
        return AccessibilityError{AccessibilityErrorKind::InvalidElement};
    std::optional<QDBusConnection> bus = accessibilityBus();
    if (!bus)
        return AccessibilityError{AccessibilityErrorKind::CannotComplete};
    if (attribute == QLatin1String("AXMenuBar"))
        return findMenuBar(*bus, element);
    if (factsFor(attribute) == 0)
        return AccessibilityError{AccessibilityErrorKind::AttributeUnsupported};
    return valueOf(attribute, fetch(*bus, element, {attribute}));
}

std::optional<QList<AccessibilityValue>>
AtSpiAccessibility::copyMultipleAttributeValues(const AccessibilityElement& element,
                                                const QStringList& attributes) {
    if (element.isNull())
        return std::nullopt;
    std::optional<QDBusConnection> bus = accessibilityBus();
    if (!bus)
        return std::nullopt;
    const Facts facts = fetch(*bus, element, attributes);
    if (facts.sent && !facts.answered)
        return std::nullopt; // the element is gone or its application does not answer
    QList<AccessibilityValue> values;
    values.reserve(attributes.size());
    for (const QString& attribute : attributes) {
        if (attribute == QLatin1String("AXMenuBar"))
            values.append(findMenuBar(*bus, element));
        else
            values.append(valueOf(attribute, facts));
    }
    return values;
}

// ---- Actions ----------------------------------------------------------------

bool AtSpiAccessibility::performAction(const AccessibilityElement& element, const QString& action) {
    if (element.isNull() || action != QLatin1String("AXPress"))
        return false;
    std::optional<QDBusConnection> bus = accessibilityBus();
    if (!bus || isUnresponsive(element.owner()))
        return false;
    // The default action is the first; the answer is not awaited, since an item
    // that opens a dialog may answer only once the dialog has closed.
    return bus->send(methodCall(element, actionInterface(), QStringLiteral("DoAction"), {0}));
}

} // namespace corvane::platform::linux_impl
