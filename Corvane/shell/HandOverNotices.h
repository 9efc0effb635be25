#pragma once

#include "Blinkpost/NotificationWindowController.h"

#include <memory>

namespace corvane {

class SymbolImages;

/// What a start that hands its request over shows on screen while the
/// running instance keeps it waiting: first that it does not answer, then,
/// should it never answer, that the request was withdrawn. Made without the
/// program's context, which a handing-over start never builds.
class HandOverNotices final {
public:
    HandOverNotices();
    ~HandOverNotices();

    /// The running instance has not answered for `quietMs` of `waitMs`.
    void notAnswering(int quietMs, int waitMs);
    /// The request was withdrawn after `waitMs`: says so and stays up its
    /// time before the start ends.
    void withdrawn(int waitMs);
    /// Takes down what is up (the running instance answered, or ended).
    void closeAll();

private:
    const blinkpost::Presenter& presenter();

    std::unique_ptr<SymbolImages> symbols_;
    std::shared_ptr<blinkpost::NoticeStack> stack_;
    blinkpost::Presenter presenter_;
};

} // namespace corvane
