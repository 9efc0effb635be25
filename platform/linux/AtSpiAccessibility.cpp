/*
 * Reads application menus through AT-SPI2 on the accessibility D-Bus and presses their items.
 * Every query starts from accessibilityBus(), which opens one named private connection and, when
 * it finds that connection closed, reconnects and drops all state cached per bus owner. Requests
 * go out through send(), which fails at once for owners held as unresponsive, and come back
 * through await(), which puts an owner on hold after a timeout. The helpers in the anonymous
 * namespace turn each reply into an Answer, holding either a Failure reason or a value of the
 * exact expected type. applicationElement maps a process to a registry child, findMenuBar walks
 * that application's windows breadth-first, and readFacts pipelines per-element requests through
 * sendFactRequests and collectFacts.
 */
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
constexpr uint kRoleApplication = 75;
constexpr uint kRoleCheckMenuItem = 8;
constexpr uint kRoleDialog = 16;
constexpr uint kRoleFiller = 20;
constexpr uint kRoleFrame = 23;
constexpr uint kRoleGlassPane = 24;
constexpr uint kRoleInternalFrame = 28;
constexpr uint kRoleLayeredPane = 30;
constexpr uint kRoleMenu = 33;
constexpr uint kRoleMenuBar = 34;
constexpr uint kRoleMenuItem = 35;
constexpr uint kRolePanel = 39;
constexpr uint kRoleRadioMenuItem = 45;
constexpr uint kRoleRootPane = 46;
constexpr uint kRoleSeparator = 50;
constexpr uint kRoleSplitPane = 53;
constexpr uint kRoleTearoffMenuItem = 59;
constexpr uint kRoleWindow = 69;
constexpr int kStateActive = 1;
constexpr int kStateChecked = 4;
constexpr int kStateEnabled = 8;
constexpr int kStateVisible = 30;

// The menu bar sits a few levels below its window; the search looks no deeper
// and at no more elements than this.
constexpr int kMenuBarSearchDepth = 4;
// The budget counts elements whose role is asked, and it is shared across all windows of one
// search, not reset for each window.
constexpr int kMenuBarSearchElements = 256;

// The name of the error a request gets without being sent, while its
// application is held as unresponsive.
QString unresponsiveErrorName() {
    return QStringLiteral("org.corvane.Error.Unresponsive");
}

// The roles whose children are searched for a menu bar; any other role, menus included, ends the
// descent at that element.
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

// Maps AT-SPI role numbers onto the platform-neutral roles: dialogs and frames count as windows,
// tear-off items as plain menu items, and any role not listed becomes Other.
AccessibilityRole roleOf(uint role) {
    switch (role) {
    case kRoleApplication:
        return AccessibilityRole::Application;
    case kRoleDialog:
    case kRoleFrame:
    case kRoleWindow:
        return AccessibilityRole::Window;
    case kRoleMenuBar:
        return AccessibilityRole::MenuBar;
    case kRoleMenu:
        return AccessibilityRole::Menu;
    case kRoleMenuItem:
    case kRoleTearoffMenuItem:
        return AccessibilityRole::MenuItem;
    case kRoleCheckMenuItem:
        return AccessibilityRole::CheckMenuItem;
    case kRoleRadioMenuItem:
        return AccessibilityRole::RadioMenuItem;
    case kRoleSeparator:
        return AccessibilityRole::Separator;
    default:
        return AccessibilityRole::Other;
    }
}

// Why a request gave no value.
enum class Failure {
    /// The answer came, but holds no usable value.
    NoValue,
    /// The element does not offer what was asked.
    Unsupported,
    /// The element or its application is gone.
    Gone,
    /// No answer in time, or the application is held as unresponsive.
    NoAnswer,
};

// Holds either the reason a request failed or its value; callers test it with get_if or
// holds_alternative before reading.
template <typename T> using Answer = std::variant<Failure, T>;

// Drops the failure reason, for callers that only need to know whether a value came.
template <typename T> std::optional<T> valueOf(const Answer<T>& answer) {
    if (const T* value = std::get_if<T>(&answer))
        return *value;
    return std::nullopt;
}

// Sorts an error reply by its D-Bus error type; anything not listed, including timeouts, NoReply
// and the non-standard error that send() makes for a held owner, counts as no answer.
Failure failureOf(const QDBusMessage& reply) {
    switch (QDBusError(reply).type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownObject:
        return Failure::Gone;
    case QDBusError::UnknownMethod:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownProperty:
    case QDBusError::InvalidArgs:
    case QDBusError::NotSupported:
        return Failure::Unsupported;
    default:
        return Failure::NoAnswer;
    }
}

// True when the application itself replied, even with an error: an Unsupported error still shows
// the element and its application are alive, which lets collectFacts tell a live element without
// facts from one that is gone.
bool isAnswerFromApplication(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    const Failure failure = failureOf(reply);
    return failure != Failure::Gone && failure != Failure::NoAnswer;
}

// The first argument of a reply, unwrapped from a property's variant.
Answer<QVariant> firstArgument(const QDBusMessage& reply, bool isProperty) {
    // An error reply has no argument worth reading, so it turns straight into its Failure.
    if (reply.type() != QDBusMessage::ReplyMessage)
        return failureOf(reply);
    const QList<QVariant> arguments = reply.arguments();
    if (arguments.isEmpty())
        return Failure::NoValue;
    QVariant value = arguments.constFirst();
    // Properties.Get wraps its value in a D-Bus variant; a first argument without that wrapper is
    // not a property value.
    if (isProperty) {
        if (value.metaType() != QMetaType::fromType<QDBusVariant>())
            return Failure::NoValue;
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

// A reply of exactly type T; anything else is no value.
template <typename T> Answer<T> typedAnswer(const QDBusMessage& reply, bool isProperty = false) {
    const Answer<QVariant> value = firstArgument(reply, isProperty);
    if (const auto* failure = std::get_if<Failure>(&value))
        return *failure;
    const QVariant& variant = std::get<QVariant>(value);
    if (variant.metaType() != QMetaType::fromType<T>())
        return Failure::NoValue;
    return variant.value<T>();
}

// The argument of a reply whose D-Bus signature must be `signature`.
Answer<QDBusArgument> structuredAnswer(const QDBusMessage& reply, const char* signature) {
    const Answer<QVariant> value = firstArgument(reply, false);
    if (const auto* failure = std::get_if<Failure>(&value))
        return *failure;
    const QVariant& variant = std::get<QVariant>(value);
    if (variant.metaType() != QMetaType::fromType<QDBusArgument>())
        return Failure::NoValue;
    QDBusArgument argument = variant.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String(signature))
        return Failure::NoValue;
    return argument;
}

// "a(so)": elements named by bus name and object path. Entries with the null
// path are left out; an empty bus name means the element's own.
Answer<QList<AccessibilityElement>> elementsAnswer(const QDBusMessage& reply,
                                                   const QString& defaultOwner) {
    const Answer<QDBusArgument> answer = structuredAnswer(reply, "a(so)");
    if (const auto* failure = std::get_if<Failure>(&answer))
        return *failure;
    const QDBusArgument& argument = std::get<QDBusArgument>(answer);
    QList<AccessibilityElement> elements;
    // Each entry's beginStructure and endStructure both run before the null-path check, so
    // skipping an entry with continue leaves the argument positioned at the next one.
    argument.beginArray();
    while (!argument.atEnd()) {
        QString owner;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> owner >> path;
        argument.endStructure();
        if (path.path().isEmpty() || path.path() == QLatin1String("/org/a11y/atspi/null"))
            continue;
        // For example, ("", "/a/1") in a reply from owner ":1.42" becomes the element (":1.42",
        // "/a/1").
        elements.append({owner.isEmpty() ? defaultOwner : owner, path.path()});
    }
    argument.endArray();
    return elements;
}

// "au": the state set as 32-bit words.
Answer<QList<uint>> statesAnswer(const QDBusMessage& reply) {
    const Answer<QDBusArgument> answer = structuredAnswer(reply, "au");
    if (const auto* failure = std::get_if<Failure>(&answer))
        return *failure;
    QList<uint> words;
    std::get<QDBusArgument>(answer) >> words;
    return words;
}

// The state set is a bit field over consecutive 32-bit words: state 40 would be bit 8 of word 1,
// and a state past the last word counts as unset.
bool hasState(const QList<uint>& words, int state) {
    const qsizetype word = state / 32;
    return word < words.size() && (words.at(word) >> (state % 32)) & 1u;
}

// The message is addressed to the element's bus name and object path; nothing is sent here.
QDBusMessage methodCall(const AccessibilityElement& element, const QString& interface,
                        const QString& method, const QList<QVariant>& arguments) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(element.owner(), element.path(), interface, method);
    message.setArguments(arguments);
    return message;
}

} // namespace

// ---- Connection -------------------------------------------------------------

AtSpiAccessibility::AtSpiAccessibility()
    : busName_(QStringLiteral("corvane-atspi-%1").arg(reinterpret_cast<quintptr>(this), 0, 16)) {}

// busName_ embeds this object's address in hex, so two instances in one process get separate named
// connections to the accessibility bus.
AtSpiAccessibility::AtSpiAccessibility(QDBusConnection sessionBus)
    : session_(std::move(sessionBus))
    , busName_(QStringLiteral("corvane-atspi-%1").arg(reinterpret_cast<quintptr>(this), 0, 16)) {}

// The named connection is closed only when accessibilityBus() left one open.
AtSpiAccessibility::~AtSpiAccessibility() {
    if (busConnected_)
        QDBusConnection::disconnectFromBus(busName_);
}

// Taken on first use, so the default constructor does not touch the session bus until a query
// needs it.
QDBusConnection& AtSpiAccessibility::session() {
    if (!session_)
        session_ = QDBusConnection::sessionBus();
    return *session_;
}

// The connection is looked up by name on each call; a closed one is caught here before any request
// is built on it.
std::optional<QDBusConnection> AtSpiAccessibility::accessibilityBus() {
    if (busConnected_) {
        QDBusConnection bus(busName_);
        if (bus.isConnected())
            return bus;
        // The bus went away (the desktop restarted it): start over.
        QDBusConnection::disconnectFromBus(busName_);
        busConnected_ = false;
        // All three caches are keyed by unique bus names of the old bus, so none of their entries
        // can be carried over to the new one.
        processOfOwner_.clear();
        unresponsive_.clear();
        ownersWithoutAccessibleId_.clear();
    }

    // When this variable is set, the session bus is never asked for the address.
    QString address = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
    if (address.isEmpty()) {
        if (!session().isConnected())
            return std::nullopt;
        // Blocks up to busTimeout; a failed or non-string reply leaves the process without an
        // accessibility bus for this call only.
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

    // A failed connection is still registered under busName_, so it is removed at once;
    // busConnected_ stays false and the next call tries again.
    QDBusConnection bus = QDBusConnection::connectToBus(address, busName_);
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(busName_);
        return std::nullopt;
    }
    busConnected_ = true;
    return bus;
}

// The fabricated error comes back as an already completed call, so callers await it like any
// other; its error name is not a standard one, so failureOf classes it as NoAnswer.
QDBusPendingCall AtSpiAccessibility::send(QDBusConnection& bus, const AccessibilityElement& element,
                                          const QString& interface, const QString& method,
                                          const QList<QVariant>& arguments) {
    if (isUnresponsive(element.owner()))
        return QDBusPendingCall::fromCompletedCall(QDBusMessage::createError(
            unresponsiveErrorName(), QStringLiteral("The application is not answering")));
    return bus.asyncCall(methodCall(element, interface, method, arguments), callTimeout);
}

// Only NoReply and timeouts put the owner on hold; other errors come from a working application.
// With unresponsiveHold at 5000 ms, an owner that times out at time t is refused by send() until t
// + 5 s, and a later timeout replaces the entry and extends the hold.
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

// Expired holds are removed here; apart from a bus reconnect, this is the only place entries leave
// unresponsive_.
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
    // Both status properties are requested before either is awaited, so the two round trips
    // overlap instead of adding up.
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
    // A property that failed, is missing or is not a boolean counts as off.
    const auto isOn = [](const QDBusPendingCall& call) {
        const Answer<bool> answer = typedAnswer<bool>(call.reply(), true);
        return std::holds_alternative<bool>(answer) && std::get<bool>(answer);
    };
    // Either switch is enough; the bus must then also be reachable, and reaching it connects it as
    // a side effect.
    if (!isOn(enabledCall) && !isOn(screenReaderCall))
        return false;
    return accessibilityBus().has_value();
}

// ---- Applications -----------------------------------------------------------

AccessibilityElement AtSpiAccessibility::applicationElement(qint64 processIdentifier) {
    // A process identifier that is zero or negative never matches, so no bus traffic is made for
    // it.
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
    // All process-id lookups go out before any is awaited, so the uncached owners cost overlapping
    // round trips rather than one wait each.
    QList<std::pair<QString, QDBusPendingCall>> lookups;
    for (const AccessibilityElement& application : list) {
        if (!processOfOwner_.contains(application.owner()))
            lookups.append(
                {application.owner(),
                 send(*bus, daemon, QStringLiteral("org.freedesktop.DBus"),
                      QStringLiteral("GetConnectionUnixProcessID"), {application.owner()})});
    }
    for (auto& [owner, call] : lookups) {
        // A failed lookup is not cached, so that owner is asked again on the next call.
        const Answer<uint> process = typedAnswer<uint>(await(call, daemon.owner()));
        if (std::holds_alternative<uint>(process))
            processOfOwner_.insert(owner, std::get<uint>(process));
    }
    for (const AccessibilityElement& application : list) {
        // The default of -1 never equals a positive identifier, so owners with no known process
        // are skipped; the first registry child running in the process wins.
        if (processOfOwner_.value(application.owner(), -1) == processIdentifier)
            return application;
    }
    return {};
}

// ---- Facts ------------------------------------------------------------------

// The requests in flight for one element; each is sent only when a wanted fact needs it.
struct AtSpiAccessibility::PendingFacts {
    // Kept so collectFacts knows which owner a timeout is held against, and which owner stands in
    // for children with an empty bus name.
    AccessibilityElement element;
    // An empty optional means the request was not sent, because the fact was not wanted or the
    // owner is known to lack it; it does not mean the request failed.
    std::optional<QDBusPendingCall> role, name, states, accessibleId, keyBinding, children,
        childCount;
};

// Sends at most one request per call slot, none awaited. For example, wanted =
// Title|Enabled|Visible sends Name and a single GetState, while Shortcut alone sends Name,
// GetKeyBinding and ChildCount.
AtSpiAccessibility::PendingFacts
AtSpiAccessibility::sendFactRequests(QDBusConnection& bus, const AccessibilityElement& element,
                                     AccessibilityFactSet wanted) {
    // Properties are asked for one by one: Qt 6.4 applications crash on a
    // GetAll of their accessible root.
    auto property = [&](const QString& name) {
        return send(bus, element, propertiesInterface(), QStringLiteral("Get"),
                    {accessibleInterface(), name});
    };
    // An item that opens a submenu reports its mnemonic as key binding: the
    // shortcut needs the name (for Qt's mnemonics) and the number of children.
    const bool shortcut = wanted.testFlag(AccessibilityFact::Shortcut);
    PendingFacts pending{element, {}, {}, {}, {}, {}, {}, {}};
    if (wanted.testFlag(AccessibilityFact::Role))
        pending.role = send(bus, element, accessibleInterface(), QStringLiteral("GetRole"));
    if (wanted.testFlag(AccessibilityFact::Title) || shortcut)
        pending.name = property(QStringLiteral("Name"));
    if (wanted &
        (AccessibilityFact::Enabled | AccessibilityFact::Visible | AccessibilityFact::Checked))
        pending.states = send(bus, element, accessibleInterface(), QStringLiteral("GetState"));
    // Qt 6.4 has no accessible id: once an application said so, it is not asked again.
    if (wanted.testFlag(AccessibilityFact::Identifier) &&
        !ownersWithoutAccessibleId_.contains(element.owner()))
        pending.accessibleId = property(QStringLiteral("AccessibleId"));
    if (shortcut)
        pending.keyBinding =
            send(bus, element, actionInterface(), QStringLiteral("GetKeyBinding"), {0});
    // A children list already gives the count, so ChildCount is asked for only when children are
    // not wanted.
    if (wanted.testFlag(AccessibilityFact::Children))
        pending.children = send(bus, element, accessibleInterface(), QStringLiteral("GetChildren"));
    else if (shortcut)
        pending.childCount = property(QStringLiteral("ChildCount"));
    return pending;
}

// Awaits the requests in a fixed order and fills only the facts that were wanted and came back; a
// fact whose request failed stays unset. sent and answered track whether any request went out and
// whether the application itself replied to any. An element whose replies were all Gone or
// NoAnswer yields nullopt, while one that only answered Unsupported still yields empty facts.
std::optional<AccessibilityFacts> AtSpiAccessibility::collectFacts(PendingFacts& pending,
                                                                   AccessibilityFactSet wanted) {
    const AccessibilityElement& element = pending.element;
    bool sent = false;
    bool answered = false;
    // The lambda has the member's name, so the member is reached through this-> inside it.
    auto await = [&](std::optional<QDBusPendingCall>& call) -> std::optional<QDBusMessage> {
        if (!call)
            return std::nullopt;
        sent = true;
        QDBusMessage reply = this->await(*call, element.owner());
        answered = answered || isAnswerFromApplication(reply);
        return reply;
    };

    AccessibilityFacts facts;
    // Starts as NoValue, so the shortcut step below sees no title when Name was not requested or
    // failed.
    Answer<QString> name = Failure::NoValue;
    if (const auto reply = await(pending.role)) {
        if (const auto role = valueOf(typedAnswer<uint>(*reply)))
            facts.role = roleOf(*role);
    }
    if (const auto reply = await(pending.name))
        name = typedAnswer<QString>(*reply, true);
    // Name may have been fetched only for the shortcut; it becomes the title only when Title was
    // wanted.
    if (wanted.testFlag(AccessibilityFact::Title))
        facts.title = valueOf(name);
    if (const auto reply = await(pending.states)) {
        if (const auto states = valueOf(statesAnswer(*reply))) {
            if (wanted.testFlag(AccessibilityFact::Enabled))
                facts.enabled = hasState(*states, kStateEnabled);
            if (wanted.testFlag(AccessibilityFact::Visible))
                facts.visible = hasState(*states, kStateVisible);
            if (wanted.testFlag(AccessibilityFact::Checked))
                facts.checked = hasState(*states, kStateChecked);
        }
    }
    if (const auto reply = await(pending.accessibleId)) {
        const Answer<QString> identifier = typedAnswer<QString>(*reply, true);
        // An empty id is treated as none. Only an Unsupported error marks the owner as having no
        // id, so a timeout or a Gone reply does not stop later requests for it.
        if (const auto* text = std::get_if<QString>(&identifier); text && !text->isEmpty())
            facts.identifier = *text;
        else if (const auto* failure = std::get_if<Failure>(&identifier);
                 failure && *failure == Failure::Unsupported)
            ownersWithoutAccessibleId_.insert(element.owner());
    }
    std::optional<QString> keyBinding;
    if (const auto reply = await(pending.keyBinding))
        keyBinding = valueOf(typedAnswer<QString>(*reply));
    std::optional<qsizetype> childCount;
    if (const auto reply = await(pending.children)) {
        facts.children = valueOf(elementsAnswer(*reply, element.owner()));
        if (facts.children)
            childCount = facts.children->size();
    }
    if (const auto reply = await(pending.childCount)) {
        if (const auto count = valueOf(typedAnswer<int>(*reply, true)))
            childCount = *count;
    }
    // What a toolkit reports for an item that opens a submenu is its mnemonic.
    if (keyBinding && childCount.value_or(0) == 0) {
        const std::optional<QString> title = valueOf(name);
        facts.shortcut = AtSpiKeyBinding::parse(*keyBinding, title.value_or(QString()));
    }
    if (sent && !answered)
        return std::nullopt; // the element is gone or its application does not answer
    return facts;
}

QList<std::optional<AccessibilityFacts>>
AtSpiAccessibility::readFacts(const QList<AccessibilityElement>& elements,
                              AccessibilityFactSet wanted) {
    // One slot per element in input order; null elements, and every element when there is no bus,
    // stay nullopt.
    QList<std::optional<AccessibilityFacts>> answers(elements.size());
    std::optional<QDBusConnection> bus = accessibilityBus();
    if (!bus)
        return answers;
    // The requests go out ahead of the answers, so the application answers
    // one after the other without waiting for us in between. At most
    // `readAheadElements` elements are in flight: each request's timeout runs
    // from its sending, and a long queue at a busy application must not
    // outlast it.
    QList<std::optional<PendingFacts>> pending(elements.size());
    qsizetype collected = 0;
    // collected is the index of the oldest element not yet collected, so answers are gathered
    // strictly in input order; resetting the slot releases the finished calls.
    const auto collectNext = [&] {
        if (pending.at(collected))
            answers[collected] = collectFacts(*pending[collected], wanted);
        pending[collected].reset();
        ++collected;
    };
    for (qsizetype index = 0; index < elements.size(); ++index) {
        // For example, with readAheadElements at 64, sending element 64 first collects element 0,
        // so elements 1 to 64 are in flight.
        while (index - collected >= readAheadElements)
            collectNext();
        if (!elements.at(index).isNull())
            pending[index] = sendFactRequests(*bus, elements.at(index), wanted);
    }
    // Drains the requests still in flight once every element has been sent.
    while (collected < elements.size())
        collectNext();
    return answers;
}

// ---- Menu bar ---------------------------------------------------------------

std::optional<AccessibilityElement>
AtSpiAccessibility::menuBar(const AccessibilityElement& application) {
    if (application.isNull())
        return std::nullopt;
    std::optional<QDBusConnection> bus = accessibilityBus();
    if (!bus)
        return std::nullopt;
    return findMenuBar(*bus, application);
}

std::optional<AccessibilityElement>
AtSpiAccessibility::findMenuBar(QDBusConnection& bus, const AccessibilityElement& application) {
    QDBusPendingCall windowsCall =
        send(bus, application, accessibleInterface(), QStringLiteral("GetChildren"));
    const Answer<QList<AccessibilityElement>> windowsAnswer =
        elementsAnswer(await(windowsCall, application.owner()), application.owner());
    // A failed window list ends the search; an empty list falls through and finds nothing.
    if (std::holds_alternative<Failure>(windowsAnswer))
        return std::nullopt;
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
    // Active windows keep their order from the reply, ahead of the inactive ones.
    ordered.append(inactive);

    int budget = kMenuBarSearchElements;
    for (const AccessibilityElement& window : ordered) {
        QList<AccessibilityElement> level{window};
        // Breadth-first: each pass asks the roles of one level together, then the children of that
        // level's containers together.
        for (int depth = 0; depth <= kMenuBarSearchDepth && !level.isEmpty() && budget > 0;
             ++depth) {
            // For example, a window (1 element) with 10 children leaves 256 - 1 - 10 = 245 after
            // two levels.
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
                // The first menu bar found in level order wins; the role replies of the later
                // elements in that level are not awaited.
                if (std::get<uint>(role) == kRoleMenuBar)
                    return level[index];
                if (isContainerRole(std::get<uint>(role)))
                    containers.append(level[index]);
            }
            // At the deepest level roles are still checked, but no children are fetched.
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
            // Children beyond the remaining budget are dropped, and the first ones are kept;
            // std::max keeps a negative budget from asking for a negative size.
            if (next.size() > budget)
                next.resize(std::max(budget, 0));
            level = next;
        }
    }
    return std::nullopt;
}

// ---- Actions ----------------------------------------------------------------

bool AtSpiAccessibility::press(const AccessibilityElement& element) {
    if (element.isNull())
        return false;
    std::optional<QDBusConnection> bus = accessibilityBus();
    // A held owner is refused here as well, because bus->send bypasses send(); the returned value
    // only tells whether the message was queued on the bus.
    if (!bus || isUnresponsive(element.owner()))
        return false;
    // The default action is the first; the answer is not awaited, since an item
    // that opens a dialog may answer only once the dialog has closed.
    return bus->send(methodCall(element, actionInterface(), QStringLiteral("DoAction"), {0}));
}

} // namespace corvane::platform::linux_impl
