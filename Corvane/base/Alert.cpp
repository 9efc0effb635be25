#include "base/Alert.h"

#include "base/Localization.h"
#include "platform/Alerts.h"
#include "platform/Queues.h"

#include <QPointer>
#include <QWidget>

namespace corvane {

void Alert::show(platform::Alerts& alerts, const QString& title, const QString& detail,
                 QWidget* window) {
    const platform::WarningAlert alert{title, detail, Corvane::tr("OK"), [](int times) {
                                           return fillFormat(Corvane::tr("This happened %@ times."),
                                                             {QString::number(times)});
                                       }};
    platform::runOnMain(
        [&alerts, alert, window = QPointer<QWidget>(window), hadWindow = window != nullptr] {
            platform::assertMainThread("Alert::show");
            // A window that went away meanwhile gets no sheet: the alert is a
            // window of its own.
            alerts.runWarning(alert, hadWindow ? window.data() : nullptr);
        });
}

} // namespace corvane
