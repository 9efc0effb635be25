#include "base/Localization.h"
#include "platform/LoginItem.h"
#include "platform/OutputSink.h"
#include "platform/Services.h"
#include "settings/AccessibilitySettingView.h"
#include "settings/SettingsForm.h"
#include "settings/SettingsPanes.h"
#include "settings/ShortcutRecorder.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

namespace {

/// A label, a flexible space and the recorder of one hot key.
QWidget* shortcutRow(const QString& label, const QString& name, platform::HotKeys& hotKeys,
                     QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(label, row));
    layout->addStretch(1);
    layout->addWidget(new ShortcutRecorder(hotKeys, name, row));
    return row;
}

/// The launch-at-login switch: shows whether the entry exists, and on a
/// refused change goes back to what the login item says, prints the reason
/// and shows it under the switch until a change succeeds.
QWidget* launchAtLoginToggle(platform::LoginItem& loginItem, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* toggle = new QCheckBox(Corvane::tr("Launch at login"), row);
    toggle->setObjectName(QStringLiteral("launchAtLogin"));
    toggle->setChecked(loginItem.isEnabled());
    auto* problem = makeDescriptionLabel(QString(), row);
    problem->setObjectName(QStringLiteral("launchAtLoginProblem"));
    problem->setTextFormat(Qt::PlainText);
    problem->hide();
    layout->addWidget(toggle);
    layout->addWidget(problem);
    QObject::connect(toggle, &QCheckBox::clicked, toggle, [toggle, problem, &loginItem](bool on) {
        const std::optional<QString> failure = loginItem.setEnabled(on);
        problem->setVisible(failure.has_value());
        if (!failure) {
            toggle->setToolTip(QString());
            return;
        }
        platform::output().printLine(QStringLiteral("setLaunchAtLogin() ") + *failure);
        const QSignalBlocker block(toggle);
        toggle->setChecked(loginItem.isEnabled());
        toggle->setToolTip(*failure);
        problem->setText(*failure);
    });
    return row;
}

} // namespace

QWidget* makeShortcutRow(const QString& label, const QString& name, platform::HotKeys& hotKeys,
                         QWidget* parent) {
    return shortcutRow(label, name, hotKeys, parent);
}

QWidget* makeGeneralPane(const SettingsServices& services, QWidget* parent) {
    auto* form = new SettingsForm(parent);
    form->setObjectName(QStringLiteral("GeneralPane"));
    platform::UserDefaults& defaults = *services.defaults;
    form->addSaveProblemLine(defaults);

    QVBoxLayout* first = form->addSection();
    first->addWidget(shortcutRow(Corvane::tr("Activate Corvane"), shortcutNames::activateCorvane(),
                                 *services.hotKeys, form));
    first->addWidget(launchAtLoginToggle(*services.loginItem, form));

    form->addSection()->addWidget(boundToggle(
        Corvane::tr("Show bottom bar"), QStringLiteral("showBottomToolbar"), true, defaults, form));

    // The auto-action setting is its own group with its explanation.
    QVBoxLayout* autoAction = form->addSection();
    autoAction->addWidget(boundToggle(Corvane::tr("Auto-action with matched keyword"),
                                      QStringLiteral("autoActionWithKeyword"), false, defaults,
                                      form));
    autoAction->addWidget(makeDescriptionLabel(
        Corvane::tr("Enable to omit typing the last space for custom commands with keywords."),
        form));
    form->addSection()->addWidget(boundToggle(Corvane::tr("Remove tracking parameters from URL"),
                                              QStringLiteral("removeTrackingParameters"), true,
                                              defaults, form));

    // Safari has no Linux version: there is no folder of it to grant, so the
    // pane leaves that row out, as the quick start does.
    form->addSection()->addWidget(new AccessibilitySettingView(
        false, *services.accessibility, *services.accessibilitySwitch, form));
    return form;
}

} // namespace corvane
