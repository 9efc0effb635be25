/*
 * Shows the notices of a start that waits on a running instance that does not answer. The
 * presenter, its symbol images and its notice stack are made together on the first notice.
 * closeAll removes whatever that stack still holds, and does nothing before any notice was shown.
 * withdrawn blocks in a local event loop, so the notice is up before the start ends.
 */
#include "HandOverNotices.h"

#include "NoticePresenter.h"
#include "base/Localization.h"
#include "base/SymbolImages.h"

#include <QEventLoop>
#include <QTimer>
#include <cstdio>

namespace corvane {

HandOverNotices::HandOverNotices() = default;
HandOverNotices::~HandOverNotices() = default;

void HandOverNotices::notAnswering(int quietMs, int waitMs) {
    // The same news goes to stderr in whole seconds, with any remainder dropped: 4500 ms prints 4.
    std::fprintf(stderr,
                 "corvane: Corvane is already running but has not answered for %d s; "
                 "waiting up to %d s for it\n",
                 quietMs / 1000, waitMs / 1000);
    blinkpost::NotificationConfiguration notice;
    notice.title = Corvane::tr("Corvane Is Not Responding");
    notice.message =
        fillFormat(Corvane::tr("The running Corvane has not answered for %@ seconds. It is "
                               "given %@ seconds more; if it stays frozen, end it and start "
                               "Corvane again."),
                   {QString::number(quietMs / 1000), QString::number((waitMs - quietMs) / 1000)});
    notice.icon = blinkpost::NotificationIcon::warning();
    // Up until the request is carried out or withdrawn.
    notice.timeout = (waitMs - quietMs) / 1000.0 + 1;
    blinkpost::showNotification(presenter(), notice);
}

void HandOverNotices::withdrawn(int waitMs) {
    // The earlier not-answering notice is taken down first, so only the withdrawal stays on
    // screen.
    closeAll();
    blinkpost::NotificationConfiguration notice;
    notice.title = Corvane::tr("Corvane Did Not Answer");
    notice.message =
        fillFormat(Corvane::tr("The running Corvane did not answer within %@ seconds: your "
                               "request was withdrawn and will not be carried out. End the "
                               "frozen Corvane and start it again."),
                   {QString::number(waitMs / 1000)});
    notice.icon = blinkpost::NotificationIcon::error();
    blinkpost::showNotification(presenter(), notice);
    // A local event loop runs for the notice's own timeout, so it is shown and stays up before
    // withdrawn returns; this timeout is not set here, so its length is the configuration's own.
    QEventLoop shown;
    QTimer::singleShot(int(notice.timeout * 1000), &shown, &QEventLoop::quit);
    shown.exec();
}

void HandOverNotices::closeAll() {
    if (!stack_)
        return;
    // A copy of the live notices is walked, so removing each one from the stack does not disturb
    // the loop.
    const auto live = stack_->live();
    for (const auto& notice : live)
        stack_->remove(notice.get());
}

const blinkpost::Presenter& HandOverNotices::presenter() {
    // Built once on first use; later notices and closeAll share the same presenter and stack.
    if (!presenter_) {
        symbols_ = std::make_unique<SymbolImages>();
        stack_ = std::make_shared<blinkpost::NoticeStack>();
        presenter_ = makeNoticePresenter(*symbols_, {}, {}, stack_);
    }
    return presenter_;
}

} // namespace corvane
