#pragma once

#include <QWidget>

class QKeySequenceEdit;
class QLabel;

namespace corvane {

namespace platform {
class HotKeys;
}

/// The row that records a global hot key: its title, a flexible space and the
/// recorder. A recorded shortcut takes effect at once; one the desktop refuses
/// stays recorded and the row says why ("already taken by another program").
class ActivationKeyboardShortcut final : public QWidget {
    Q_OBJECT
public:
    /// The row of the activation hot key, "Activate Corvane".
    explicit ActivationKeyboardShortcut(platform::HotKeys& hotKeys, QWidget* parent = nullptr);
    /// The row of any hot key `name`, titled `title` (shown as given).
    ActivationKeyboardShortcut(platform::HotKeys& hotKeys, const QString& name,
                               const QString& title, QWidget* parent = nullptr);

    QKeySequenceEdit* recorder() const { return recorder_; }
    /// The reason the last recording was refused; empty when it was taken.
    QString failure() const;

private:
    void record();

    platform::HotKeys& hotKeys_;
    QString name_;
    QKeySequenceEdit* recorder_;
    QLabel* failure_;
};

} // namespace corvane
