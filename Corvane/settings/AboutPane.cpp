/*
 * Builds the About settings pane: a form with one Links section. Its footer holds Quick Start and
 * Tips and Tricks buttons, and its body holds two rows of web links. Every click goes through a
 * callback copied from SettingsServices when the pane is built, and a missing callback makes the
 * click do nothing.
 */
#include "base/Localization.h"
#include "settings/SettingsForm.h"
#include "settings/SettingsPanes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace aboutLinks {
QUrl homePage() {
    return QUrl(QStringLiteral("https://corvane.app"));
}
QString handleOnX() {
    return QStringLiteral("corvaneapp");
}
QUrl profileOnX() {
    return QUrl(QStringLiteral("https://x.com/corvaneapp"));
}
QUrl urlSchemesPage() {
    return QUrl(QStringLiteral("https://corvane.app/corvane/url-schemes"));
}
QUrl scriptsPage() {
    return QUrl(QStringLiteral("https://corvane.app/corvane/scripts"));
}
} // namespace aboutLinks

namespace {

/// A link text that opens `url` through `open` (the default web browser).
QLabel* link(const QString& title, const QUrl& url, const SettingsServices& services,
             QWidget* parent) {
    // Both the encoded url and the title are HTML-escaped, so characters such as & or < cannot
    // break the anchor markup.
    auto* label = new QLabel(
        QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), title.toHtmlEscaped()),
        parent);
    label->setObjectName(title);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The callback is copied into the handler, so services need not outlive the label. The link
    // text passed by the signal is ignored, and the captured url is opened.
    auto open = services.openURL;
    QObject::connect(label, &QLabel::linkActivated, label, [open, url](const QString&) {
        if (open)
            open(url);
    });
    return label;
}

QHBoxLayout* spread(QWidget* leading, QWidget* trailing) {
    auto* row = new QHBoxLayout;
    row->addWidget(leading);
    // The stretch pushes the two widgets to opposite ends of the row.
    row->addStretch(1);
    row->addWidget(trailing);
    return row;
}

} // namespace

QWidget* makeAboutPane(const SettingsServices& services, QWidget* parent) {
    auto* form = new SettingsForm(parent);
    form->setObjectName(QStringLiteral("AboutPane"));

    auto* footer = new QWidget;
    auto* quickStart = new QPushButton(Corvane::tr("Quick Start"), footer);
    quickStart->setObjectName(QStringLiteral("quickStart"));
    auto* tips = new QPushButton(Corvane::tr("Tips and Tricks"), footer);
    tips->setObjectName(QStringLiteral("tipsAndTricks"));
    auto* footerRow = spread(quickStart, tips);
    footerRow->setContentsMargins(0, 0, 0, 0);
    footer->setLayout(footerRow);
    auto showQuickStart = services.showQuickStart;
    auto showTips = services.showTips;
    // form is the connection's context, so the handlers are dropped together with the form.
    QObject::connect(quickStart, &QPushButton::clicked, form, [showQuickStart] {
        if (showQuickStart)
            showQuickStart();
    });
    QObject::connect(tips, &QPushButton::clicked, form, [showTips] {
        if (showTips)
            showTips();
    });

    QVBoxLayout* links = form->addSection(Corvane::tr("Links"), footer);
    // Each row puts one link at the left edge and one at the right, through spread.
    links->addLayout(
        spread(link(Corvane::tr("More Apps by Us"), aboutLinks::homePage(), services, form),
               link(Corvane::tr("Follow us on X @") + aboutLinks::handleOnX(),
                    aboutLinks::profileOnX(), services, form)));
    links->addLayout(spread(
        link(Corvane::tr("URL Schemes"), aboutLinks::urlSchemesPage(), services, form),
        link(Corvane::tr("Apple Script Commands"), aboutLinks::scriptsPage(), services, form)));
    return form;
}

} // namespace corvane
