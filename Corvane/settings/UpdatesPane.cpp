#include "base/Localization.h"
#include "platform/Updater.h"
#include "settings/SettingsForm.h"
#include "settings/SettingsPanes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

QWidget* makeUpdatesPane(const SettingsServices& services, QWidget* parent) {
    auto* form = new SettingsForm(parent);
    form->setObjectName(QStringLiteral("UpdatesPane"));
    platform::Updater& updater = *services.updater;
    QVBoxLayout* section = form->addSection();

    auto* row = new QHBoxLayout;
    auto* version = new QLabel(services.versionText, form); // already localised: shown verbatim
    version->setObjectName(QStringLiteral("versionText"));
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(version);
    row->addStretch(1);
    auto* check = new QPushButton(Corvane::tr("Check for Updates"), form);
    check->setObjectName(QStringLiteral("checkForUpdates"));
    QObject::connect(check, &QPushButton::clicked, form, [&updater] { updater.checkForUpdates(); });
    row->addWidget(check);
    section->addLayout(row);

    // The updater keeps this setting itself; the toggle starts from it.
    auto* automatic = new QCheckBox(Corvane::tr("Automatically check for updates"), form);
    automatic->setObjectName(QStringLiteral("automaticallyCheckForUpdates"));
    automatic->setChecked(updater.automaticallyChecksForUpdates());
    QObject::connect(automatic, &QCheckBox::clicked, form,
                     [&updater](bool on) { updater.setAutomaticallyChecksForUpdates(on); });
    section->addWidget(automatic);
    return form;
}

} // namespace corvane
