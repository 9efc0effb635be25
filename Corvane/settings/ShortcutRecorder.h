#pragma once

#include <QKeyCombination>
#include <QKeySequence>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace corvane {

namespace platform {
class HotKeys;
enum class ShortcutRefusal;
} // namespace platform

/// The global hot-key names the settings record, with the label each is
/// shown under.
namespace shortcutNames {
inline QString activateCorvane() {
    return QStringLiteral("activateCorvane");
}
inline QString copyPageURL() {
    return QStringLiteral("copyPageURL");
}
inline QString copyPageAsMarkdown() {
    return QStringLiteral("copyPageAsMarkdown");
}
inline QString activateSearchForTabs() {
    return QStringLiteral("activateSearchForTabs");
}
/// All four, in the order the settings show them.
QStringList all();
/// The localised label of a name ("Copy Page URL"), or the name itself.
QString label(const QString& name);
} // namespace shortcutNames

/// What recording a key combination for a hot key decides.
struct ShortcutVerdict {
    enum class Kind { Accept, Ignore, Refuse };
    Kind kind = Kind::Ignore;
    QString reason; ///< why it was refused, for the user
};

/// Whether `combination` may become the shortcut of `name`: a modifier key
/// alone is ignored (the user is still pressing the chord); a key needs Ctrl,
/// Alt or Meta, except the function keys F1-F35, which may stand alone; a
/// chord that another of `names` already holds is refused.
ShortcutVerdict judgeShortcut(QKeyCombination combination, const QString& name,
                              const platform::HotKeys& hotKeys, const QStringList& names);

/// The recorder control of one hot-key name: shows the recorded shortcut
/// ("Record Shortcut" when none); clicked, or Space pressed while it has the
/// focus, it listens for one chord and records it through the hot-key
/// service. Return never starts it: Return is the window's (a page's "Done").
/// Escape, a second click or the focus leaving stops listening and takes away
/// a refusal shown while it listened; Backspace or Delete while listening, or
/// the clear button, removes the shortcut. A chord the rules refuse, or that
/// the desktop refuses because another program holds it, leaves the previous
/// shortcut in place and says why, naming the refused chord; the next
/// recording starts without that line.
/// Recording only stores: the chord being recorded never runs its action.
class ShortcutRecorder final : public QWidget {
    Q_OBJECT
public:
    ShortcutRecorder(platform::HotKeys& hotKeys, QString name, QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    const QString& name() const { return name_; }
    bool isRecording() const { return recording_; }
    /// The last refusal shown under the control; empty when none.
    QString message() const;

    /// Starts listening, as a click does. While it listens the hot keys are
    /// paused and every key, menu shortcuts included, comes to the recorder.
    void startRecording();

    /// The line shown when the desktop refuses `shortcut`.
    static QString refusalText(platform::ShortcutRefusal refusal, const QKeySequence& shortcut);

signals:
    /// A shortcut was recorded or cleared.
    void shortcutChanged(const QKeySequence& shortcut);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void record(const QKeySequence& shortcut);
    void stopRecording();
    /// Stops listening without recording, and takes away the refusal line.
    void cancelRecording();
    void refresh();
    void showMessage(const QString& text);

    platform::HotKeys& hotKeys_;
    QString name_;
    bool recording_ = false;
    QPushButton* button_;
    QToolButton* clear_;
    QLabel* message_;
};

} // namespace corvane
