#pragma once

#include "../Accessibility.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

class QDBusMessage;
class QDBusPendingCall;

namespace corvane::platform::linux_impl {

/// The accessibility service of a Linux desktop: AT-SPI2 over D-Bus.
///
/// The menu bars of Qt and GTK applications are read from the accessibility
/// bus, whose address the session bus's "org.a11y.Bus" gives (or the
/// AT_SPI_BUS_ADDRESS environment variable). An application is found by its
/// process identifier among the applications the AT-SPI registry lists; its
/// menu bar is the element of the menu-bar role in its windows, the active
/// window first. Facts map to AT-SPI as follows: role, name (title), the
/// ENABLED, VISIBLE and CHECKED states, children, the accessible id
/// (identifier), and the key binding of the default action (shortcut, see
/// `AtSpiKeyBinding`). Items that open a submenu have no shortcut of their
/// own, and no item names a primary item. Pressing runs the default action.
///
/// The process counts as trusted when the desktop has accessibility switched
/// on ("IsEnabled" or "ScreenReaderEnabled" of "org.a11y.Status") and the
/// accessibility bus can be reached. There is no per-process grant to ask for
/// on Linux, so the prompt flag changes nothing.
///
/// Every D-Bus request waits at most `callTimeout`; the requests for all the
/// elements of one reading are sent together and awaited together. An
/// application that lets a request time out is treated as unreachable for
/// `unresponsiveHold`, so a hung application cannot freeze the caller for
/// longer than one timeout per reading. Main thread only.
class AtSpiAccessibility final : public Accessibility {
public:
    /// The longest wait for one answer from an application.
    static constexpr int callTimeout = 250; // ms
    /// The longest wait for the session bus's accessibility status, which may
    /// have to start the accessibility bus first.
    static constexpr int busTimeout = 1000; // ms
    /// The most elements whose requests are in flight at once in `readFacts`.
    static constexpr qsizetype readAheadElements = 64;
    /// How long an application that did not answer in time is not asked again.
    static constexpr int unresponsiveHold = 5000; // ms

    /// Finds the accessibility bus through this process's session bus.
    AtSpiAccessibility();
    /// Finds the accessibility bus through `sessionBus` (a private session in tests).
    explicit AtSpiAccessibility(QDBusConnection sessionBus);
    ~AtSpiAccessibility() override;
    AtSpiAccessibility(const AtSpiAccessibility&) = delete;
    AtSpiAccessibility& operator=(const AtSpiAccessibility&) = delete;

    bool isProcessTrusted(bool prompt) override;
    AccessibilityElement applicationElement(qint64 processIdentifier) override;
    std::optional<AccessibilityElement> menuBar(const AccessibilityElement& application) override;
    using Accessibility::readFacts;
    QList<std::optional<AccessibilityFacts>> readFacts(const QList<AccessibilityElement>& elements,
                                                       AccessibilityFactSet wanted) override;
    bool press(const AccessibilityElement& element) override;

private:
    struct PendingFacts;

    /// The accessibility bus, connected on first use and again after it closed.
    std::optional<QDBusConnection> accessibilityBus();
    /// Sends a method call to `element` (or the error, without sending, when
    /// its application is held as unresponsive).
    QDBusPendingCall send(QDBusConnection& bus, const AccessibilityElement& element,
                          const QString& interface, const QString& method,
                          const QList<QVariant>& arguments = {});
    /// Waits for `call` and notes an application that did not answer in time.
    QDBusMessage await(QDBusPendingCall& call, const QString& owner);
    bool isUnresponsive(const QString& owner);
    /// Sends the requests behind the facts `wanted` of `element`, awaiting none.
    PendingFacts sendFactRequests(QDBusConnection& bus, const AccessibilityElement& element,
                                  AccessibilityFactSet wanted);
    /// Awaits the requests of `pending`; none when no request was answered by
    /// the application.
    std::optional<AccessibilityFacts> collectFacts(PendingFacts& pending,
                                                   AccessibilityFactSet wanted);
    /// The element of the menu-bar role in the windows of `application`.
    std::optional<AccessibilityElement> findMenuBar(QDBusConnection& bus,
                                                    const AccessibilityElement& application);

    /// The session bus, taken on first use (the process's own unless one was given).
    QDBusConnection& session();

    std::optional<QDBusConnection> session_;
    QString busName_;
    bool busConnected_ = false;
    QHash<QString, qint64> processOfOwner_;
    QHash<QString, QDeadlineTimer> unresponsive_;
    /// Applications (by bus name) that have no accessible id.
    QSet<QString> ownersWithoutAccessibleId_;
};

} // namespace corvane::platform::linux_impl
