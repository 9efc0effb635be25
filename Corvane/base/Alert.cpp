#include "base/Alert.h"

#include "base/Localization.h"
#include "platform/Alerts.h"
#include "platform/Queues.h"

#include <QPointer>
#include <QWidget>

namespace corvane {

void Alert::show(platform::Alerts& alerts, const QString& title, const QString& detail,
                 QWidget* window) {
    const platform::WarningAlert alert{title, detail, Corvane::tr("OK")};
    platform::runOnMain(
        [&alerts, alert, window = QPointer<QWidget>(window), hadWindow = window != nullptr] {
            platform::assertMainThread("Alert::show");
            // A window that went away meanwhile gets no sheet: the alert is modal.
            alerts.runWarning(alert, hadWindow ? window.data() : nullptr);
        });
}

} // namespace corvane
