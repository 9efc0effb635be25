#include "shell/NoticePresenter.h"

#include "Blinkpost/NotificationWindowController.h"

#include <QHash>

namespace corvane {

blinkpost::Presenter makeNoticePresenter() {
    return blinkpost::panelPresenter({}, [](const blinkpost::NotificationIcon& icon) {
        // The notice symbols and the theme icons that draw them.
        static const QHash<QString, QString> themeNames{
            {QStringLiteral("info.circle"), QStringLiteral("dialog-information")},
            {QStringLiteral("exclamationmark.circle"), QStringLiteral("dialog-warning")},
            {QStringLiteral("xmark.circle"), QStringLiteral("dialog-error")},
            {QStringLiteral("checkmark.circle"), QStringLiteral("emblem-ok")},
            {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy")},
            {QStringLiteral("square.and.arrow.down"), QStringLiteral("document-save")},
        };
        return QIcon::fromTheme(themeNames.value(icon.name));
    });
}

} // namespace corvane
