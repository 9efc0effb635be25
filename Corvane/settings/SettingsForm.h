#pragma once

#include <QFrame>
#include <QString>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace corvane {

namespace platform {
class UserDefaults;
}

/// A settings pane's page: grouped sections on the window background, top
/// aligned, in a scroll area when taller than the window.
class SettingsForm : public QWidget {
    Q_OBJECT
public:
    explicit SettingsForm(QWidget* parent = nullptr);
    /// Adds a section with an optional header and footer; returns its layout
    /// for the rows.
    QVBoxLayout* addSection(const QString& header = {}, QWidget* footer = nullptr);

    /// Adds, above the sections, the line "Your change is not saved yet:" and
    /// the reason, shown while `defaults` cannot save (the change lives in
    /// memory only) and hidden once a save succeeds. Named "saveProblem".
    QLabel* addSaveProblemLine(platform::UserDefaults& defaults);

private:
    QVBoxLayout* column_;
};

/// The explanatory text under a control: 11 points, secondary colour, wrapping
/// to its full height.
QLabel* makeDescriptionLabel(const QString& text, QWidget* parent = nullptr);

/// Makes `box` show the Boolean under `key` (or `defaultValue`) and follow its
/// changes; only a click by the user writes the key, so showing a pane writes
/// nothing.
void bindToggle(QCheckBox* box, platform::UserDefaults& defaults, const QString& key,
                bool defaultValue);

/// A check box titled `label`, named after `key` and bound to it as `bindToggle` does.
QCheckBox* boundToggle(const QString& label, const QString& key, bool defaultValue,
                       platform::UserDefaults& defaults, QWidget* parent);

/// Makes `picker` show the entry whose item data equals the value under `key`
/// (an invalid data stands for "no value"), falling back to `defaultValue`,
/// and follow its changes. Choosing an entry writes its data, or removes the
/// key for an invalid data. A stored value without an entry shows the
/// fallback and is kept until the user picks.
void bindPicker(QComboBox* picker, platform::UserDefaults& defaults, const QString& key,
                const QVariant& defaultValue);

} // namespace corvane
