#include "MessageBoxAlerts.h"

#include "../Queues.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <algorithm>

namespace corvane::platform::linux_impl {

QMessageBox* MessageBoxAlerts::makeMessageBox(const WarningAlert& alert, QWidget* window) {
    auto* box = new QMessageBox(window);
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setText(alert.title);
    box->setInformativeText(alert.detail);
    // The informative label does not follow the text format in every Qt
    // version; outside text must never be read as markup.
    for (QLabel* label : box->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    // The title is the alert's bold message text; the style draws it plain.
    if (auto* title = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
    }
    QPushButton* ok = box->addButton(alert.buttonTitle, QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    keepTitleWhole(box, alert.title);
    return box;
}

int MessageBoxAlerts::titleWidth(const QString& title, const QFont& font) {
    // The window manager's title bar holds an icon and up to three buttons
    // beside the title; a bar narrower than that shortens the title ("Faile…
    // save").
    constexpr int decoration = 160;
    QFont bold = font;
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) + decoration;
}

void MessageBoxAlerts::keepTitleWhole(QMessageBox* box, const QString& title) {
    // A message box sizes itself to its texts; a spacer across the bottom of
    // its grid makes it at least as wide as the title bar needs.
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    if (!grid)
        return;
    int width = titleWidth(title, box->font());
    if (const QScreen* screen = box->screen())
        width = std::min(width, screen->availableGeometry().width() * 3 / 4);
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

void MessageBoxAlerts::runWarning(const WarningAlert& alert, QWidget* window) {
    assertMainThread("MessageBoxAlerts::runWarning");
    if (window) {
        QMessageBox* box = makeMessageBox(alert, window);
        box->setWindowModality(Qt::WindowModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    // Not modal: whatever raised it (a link, perhaps many), the palette and
    // every other window keep taking keys; the box closes by its own.
    Open& open = open_[alert.title];
    if (open.box) {
        ++open.times;
        QString detail = alert.detail;
        if (alert.repeatNote)
            detail += QStringLiteral("\n\n") + alert.repeatNote(open.times);
        open.box->setInformativeText(detail);
        for (QLabel* label : open.box->findChildren<QLabel*>())
            label->setTextFormat(Qt::PlainText);
        open.box->raise();
        QApplication::alert(open.box);
        return;
    }
    QMessageBox* box = makeMessageBox(alert, nullptr);
    box->setWindowTitle(alert.title);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Raised by a link, not by the user's last key: it comes up without the
    // keyboard, which stays with whatever the user types in, and asks for
    // attention instead; a click gives it the keyboard.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    open = {box, 1};
    box->show();
    box->raise();
    QApplication::alert(box);
}

} // namespace corvane::platform::linux_impl
