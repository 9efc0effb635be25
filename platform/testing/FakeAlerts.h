#pragma once

#include "../Alerts.h"

#include <QList>
#include <QStringList>

namespace corvane::platform::testing {

/// Alerts that are recorded instead of shown; each returns at once.
class FakeAlerts final : public Alerts {
public:
    struct Shown {
        WarningAlert alert;
        QWidget* window = nullptr;
    };

    void runWarning(const WarningAlert& alert, QWidget* window) override {
        shown.append({alert, window});
    }

    /// The titles of the alerts shown so far, in order.
    QStringList titles() const {
        QStringList result;
        for (const Shown& entry : shown)
            result.append(entry.alert.title);
        return result;
    }

    QList<Shown> shown;
};

} // namespace corvane::platform::testing
