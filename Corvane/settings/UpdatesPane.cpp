#include "base/Localization.h"
#include "platform/Updater.h"
#include "settings/SettingsForm.h"
#include "settings/SettingsPanes.h"
#include "settings/UpdateCheckOutcomeText.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {
namespace {

/// Keeps the "Check for Updates" button enabled exactly when the updater can
/// check now (the rule of the menu item too): decided when the pane shows,
/// when its window becomes active, and when a check starts or ends.
class CheckButtonState final : public QObject {
public:
    CheckButtonState(QPushButton* button, platform::Updater& updater)
        : QObject(button)
        , button_(button)
        , updater_(updater) {
        refresh();
    }

    void refresh() { button_->setEnabled(updater_.canCheckForUpdates()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
            refresh();
        return QObject::eventFilter(watched, event);
    }

private:
    QPushButton* button_;
    platform::Updater& updater_;
};

} // namespace

QWidget* makeUpdatesPane(const SettingsServices& services, QWidget* parent) {
    auto* form = new SettingsForm(parent);
    form->setObjectName(QStringLiteral("UpdatesPane"));
    // The automatic-check switch is kept in the preferences.
    form->addSaveProblemLine(*services.defaults);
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
    row->addWidget(check);
    section->addLayout(row);

    // What the last check started here found, or why it failed.
    auto* outcome = new QLabel(form);
    outcome->setObjectName(QStringLiteral("checkOutcome"));
    outcome->setTextFormat(Qt::PlainText);
    outcome->setWordWrap(true);
    outcome->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outcome->hide();
    section->addWidget(outcome);

    auto* state = new CheckButtonState(check, updater);
    form->installEventFilter(state);
    QObject::connect(check, &QPushButton::clicked, form, [&updater, state, outcome] {
        if (!updater.canCheckForUpdates()) {
            state->refresh();
            return;
        }
        QPointer<QLabel> shown(outcome);
        outcome->setText(Corvane::tr("Checking for updates…"));
        outcome->show();
        updater.checkForUpdates([shown, state](const platform::UpdateCheckOutcome& result) {
            if (!shown)
                return;
            shown->setText(updateCheckOutcomeText(result));
            state->refresh();
        });
        state->refresh();
    });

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
