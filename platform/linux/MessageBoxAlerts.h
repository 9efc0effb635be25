#pragma once

#include "../Alerts.h"

class QMessageBox;

namespace corvane::platform::linux_impl {

/// Warning alerts made of `QMessageBox`: the title as the bold text, the detail
/// as its informative text, both plain text; one button, the default, so
/// Return presses it.
class MessageBoxAlerts final : public Alerts {
public:
    void runWarning(const WarningAlert& alert, QWidget* window) override;

    /// The message box `runWarning` shows, made but not shown (for inspection).
    static QMessageBox* makeMessageBox(const WarningAlert& alert, QWidget* window);
};

} // namespace corvane::platform::linux_impl
