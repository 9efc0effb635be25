#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace corvane::platform::linux_impl {

/// Turns SIGTERM, SIGINT and SIGHUP (a session that ends, Ctrl+C, a closed
/// terminal) into a call on the main thread, so the program quits the way its
/// Quit command does (its stores finish their writes and say what they could
/// not write) instead of ending on the spot. A second such signal while the
/// first is handled ends the program at once, as before. One per process.
class QuitSignals final : public QObject {
public:
    explicit QuitSignals(std::function<void()> quit);
    ~QuitSignals() override;

    /// Whether the signals are taken (false when the pipe could not be made:
    /// the signals then end the program as they did).
    bool isActive() const { return notifier_ != nullptr; }

private:
    std::function<void()> quit_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace corvane::platform::linux_impl
