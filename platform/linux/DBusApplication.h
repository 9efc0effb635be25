#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

namespace corvane::platform::linux_impl {

/// The program on the D-Bus session bus: one well-known name per user session,
/// so only one instance runs. The object answers the desktop's
/// `org.freedesktop.Application` (`Activate`, `Open` of URLs, `ActivateAction`)
/// and the program's scripting interface (`Activate`, `SearchTabs`,
/// `CopyPageURL`: no arguments, no reply value). Every call is handed to the
/// matching handler on the main thread.
class DBusApplication final : public QObject {
    Q_OBJECT
public:
    /// The bus name, which is also the desktop entry's name.
    static QString serviceName() { return QStringLiteral("io.corvane.Corvane"); }
    static QString objectPath() { return QStringLiteral("/io/corvane/Corvane"); }
    static QString scriptingInterface() { return QStringLiteral("io.corvane.Corvane.Scripting"); }

    struct Handlers {
        /// `org.freedesktop.Application.Activate`: the program was started again.
        std::function<void()> activate;
        /// `org.freedesktop.Application.Open`: URLs to route.
        std::function<void(const QStringList& urls)> open;
        /// The three scripting commands.
        std::function<void()> scriptActivate;
        std::function<void()> scriptSearchTabs;
        std::function<void()> scriptCopyPageURL;
    };

    explicit DBusApplication(Handlers handlers, QObject* parent = nullptr);
    ~DBusApplication() override;

    enum class Registration {
        Registered, ///< this process holds the name and answers on it
        NameTaken,  ///< another process holds the name
        NoBus,      ///< there is no session bus to ask
        Failed,     ///< the bus would not say; `error` says why
    };
    /// Takes the bus name and publishes the object; `error` says why not.
    Registration registerOnSessionBus(QString* error = nullptr);

    enum class HandOver {
        Delivered, ///< the running instance took the request
        NoOwner,   ///< nobody holds the name any more (its owner may have ended unanswered)
        NoAnswer,  ///< the owner did not answer in time
        Refused,   ///< the owner answered with an error; `error` says which
    };
    /// Hands `urls` (or, without any, a plain activation) to the instance that
    /// holds the name, waiting at most `timeoutMs` for its answer. The request
    /// carries the time by which it must be taken up (`answerByKey`, a little
    /// before `timeoutMs` runs out): a request the caller has given up on is
    /// refused by the running instance instead of being carried out later.
    /// When the answer has not come after `slowAfterMs`, `slow` is called
    /// once (from an event loop that runs while this waits, so that it can
    /// show a window).
    static HandOver handOverToRunningInstance(const QStringList& urls, int timeoutMs,
                                              QString* error = nullptr,
                                              const std::function<void()>& slow = {},
                                              int slowAfterMs = 0);

    /// The platform-data entry of `Activate` and `Open` that holds the latest
    /// time (milliseconds since the epoch, a 64-bit integer) at which the
    /// request may still be carried out. Requests without it have no limit.
    static QString answerByKey() { return QStringLiteral("io.corvane.Corvane.answer-by"); }
    /// The error a request past its time is refused with.
    static QString tooLateError() { return QStringLiteral("io.corvane.Corvane.Error.TooLate"); }

    const Handlers& handlers() const { return handlers_; }

private:
    Handlers handlers_;
    bool registered_ = false;
};

} // namespace corvane::platform::linux_impl
