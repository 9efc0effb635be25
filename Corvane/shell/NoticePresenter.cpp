/*
 * Builds the program's notice presenter on Blinkpost's panels. noticeSymbol draws each symbol from
 * SymbolImages, and the repeat note is formatted through the program's translations. When
 * keepClear is given, a NoticesMakeWay event filter is created; it places the live notices again
 * whenever a program window is shown. openInstallConfirmations supplies the usual keepClear
 * frames. The presenter and the filter share one NoticeStack: the presenter holds it strongly, the
 * filter weakly.
 */
#include "shell/NoticePresenter.h"

#include "base/Localization.h"
#include "base/SymbolImages.h"
#include "shell/CommandInstallDialog.h"

#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace corvane {

namespace {

/// Moves the notices on screen out of the way of a window that comes up
/// after them (an install confirmation under an always-on-top notice): on
/// each window of the program shown, once it has its place, the live
/// notices are placed again clear of `keepClear`.
class NoticesMakeWay final : public QObject {
public:
    // Parented to the application object, so it lives until the application ends unless it deletes
    // itself. Filtering on the application object lets it see the Show event of every window.
    NoticesMakeWay(std::weak_ptr<blinkpost::NoticeStack> stack,
                   std::function<QList<QRect>()> keepClear)
        : QObject(QCoreApplication::instance())
        , stack_(std::move(stack))
        , keepClear_(std::move(keepClear)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    // Always returns false: the event still reaches the window, and the filter only watches.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType() ||
            !static_cast<QWidget*>(watched)->isWindow())
            return false;
        const std::shared_ptr<blinkpost::NoticeStack> stack = stack_.lock();
        // Once the stack is gone there is nothing left to move, so the filter schedules its own
        // deletion. deleteLater avoids destroying it inside its own event handler.
        if (!stack) {
            deleteLater();
            return false;
        }
        if (stack->live().isEmpty())
            return false;
        // Restacking waits one turn of the event loop so the new window has its place. The stack
        // and the primary screen are checked again because either may be gone by then.
        QTimer::singleShot(0, this, [this] {
            const std::shared_ptr<blinkpost::NoticeStack> live = stack_.lock();
            QScreen* primary = QGuiApplication::primaryScreen();
            if (live && primary && !live->live().isEmpty())
                live->restack(primary->availableGeometry(), keepClear_());
        });
        return false;
    }

private:
    std::weak_ptr<blinkpost::NoticeStack> stack_;
    std::function<QList<QRect>()> keepClear_;
};

} // namespace

QIcon noticeSymbol(const SymbolImages& symbols, const blinkpost::NotificationIcon& icon,
                   blinkpost::NoticeSymbolWeight weight) {
    // The glyphs have one layer: hierarchical shading has nothing to shade,
    // so every symbol is drawn in its one tint.
    const SymbolConfiguration configuration{22, weight == blinkpost::NoticeSymbolWeight::Medium
                                                    ? SymbolWeight::Medium
                                                    : SymbolWeight::Light};
    QIcon image;
    // Both scales must draw. If either one fails, the whole icon is null, so a name drawn at 1.0
    // but not at 2.0 still counts as unknown.
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage drawn = symbols.image(icon.name, icon.color, configuration, ratio);
        if (drawn.isNull())
            return {};
        image.addPixmap(QPixmap::fromImage(drawn));
    }
    return image;
}

blinkpost::Presenter makeNoticePresenter(const SymbolImages& symbols,
                                         std::function<QList<QRect>()> keepClear,
                                         blinkpost::RunAfter runAfter,
                                         std::shared_ptr<blinkpost::NoticeStack> stack) {
    blinkpost::NoticeRules rules;
    rules.repeatNote = [](int times) {
        return fillFormat(Corvane::tr("This happened %@ times."), {QString::number(times)});
    };
    // The filter needs the same stack the presenter uses, so one is created here when the caller
    // passed none.
    if (keepClear) {
        if (!stack)
            stack = std::make_shared<blinkpost::NoticeStack>();
        // Not kept in a variable: the application object owns the filter.
        new NoticesMakeWay(stack, keepClear);
    }
    rules.keepClear = std::move(keepClear);
    return blinkpost::panelPresenter(
        std::move(runAfter),
        [&symbols](const blinkpost::NotificationIcon& icon, blinkpost::NoticeSymbolWeight weight) {
            return noticeSymbol(symbols, icon, weight);
        },
        std::move(stack), std::move(rules));
}

QList<QRect> openInstallConfirmations() {
    QList<QRect> frames;
    // frameGeometry includes the window frame, so notices also keep clear of the title bar.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<CommandInstallDialog*>(window) && window->isVisible())
            frames.append(window->frameGeometry());
    }
    return frames;
}

} // namespace corvane
