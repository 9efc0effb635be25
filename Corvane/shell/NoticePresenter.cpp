#include "shell/NoticePresenter.h"

#include "base/Localization.h"
#include "base/SymbolImages.h"
#include "shell/CommandInstallDialog.h"

#include <QApplication>
#include <QPixmap>

namespace corvane {

QIcon noticeSymbol(const SymbolImages& symbols, const blinkpost::NotificationIcon& icon,
                   blinkpost::NoticeSymbolWeight weight) {
    // The glyphs have one layer: hierarchical shading has nothing to shade,
    // so every symbol is drawn in its one tint.
    const SymbolConfiguration configuration{22, weight == blinkpost::NoticeSymbolWeight::Medium
                                                    ? SymbolWeight::Medium
                                                    : SymbolWeight::Light};
    QIcon image;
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
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<CommandInstallDialog*>(window) && window->isVisible())
            frames.append(window->frameGeometry());
    }
    return frames;
}

} // namespace corvane
