#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace corvane::platform::linux_impl {

/// Turns SIGTERM, SIGINT and SIGHUP (a session that ends, Ctrl+C, a closed
/// terminal) into a call on the main thread, so the program quits the way its
/// Quit command does (its stores finish their writes and say what they could
/// not write) instead of ending on the spot.
///
/// Made before the program takes its bus name or its lock, so that no signal
/// can cut it off while it holds them: a signal that comes while the program
/// starts is noted (`received`) and handed on once `deliverTo` has a place for
/// it and the event loop runs. A second such signal before the first was
/// handled ends the program at once, as before. One per process.
class QuitSignals final {
public:
    /// Catches the signals from now on.
    QuitSignals();
    /// Gives the signals their default action back.
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    /// Whether the signals are caught (false when the pipe could not be made:
    /// the signals then end the program as they did).
    bool isActive() const { return readEnd_ >= 0; }

    /// The first quit signal that came; 0 while none has.
    static int received();

    /// While `caught` is false the signals end the program at once, as they do
    /// in a program that catches nothing: for a start that holds nothing
    /// worth giving back. A signal noted before that ends the program now.
    void setCaught(bool caught);

    /// Calls `quit` on the main thread, from the event loop, for each quit
    /// signal, one that came before this call included. Delivery lasts as long
    /// as the object given back, which must go before the application object.
    std::unique_ptr<QObject> deliverTo(std::function<void()> quit);

private:
    int readEnd_ = -1;
};

} // namespace corvane::platform::linux_impl
