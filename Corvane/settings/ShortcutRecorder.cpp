/*
 * Decides which key chords may become global hot keys and provides the widget that records them. A
 * click or Space starts listening: the hot-key service is paused, the keyboard grabbed and every
 * shortcut override claimed, so each key reaches keyPressEvent. There judgeShortcut sorts the
 * chord into Ignore, Refuse or Accept. An accepted chord ends listening and goes to record, which
 * puts the previous shortcut back if the desktop refuses the new one. refresh and showMessage keep
 * the button text, the clear button and the refusal line in step with the stored shortcut and the
 * listening flag.
 */
#include "settings/ShortcutRecorder.h"

#include "base/Localization.h"
#include "platform/HotKeys.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

namespace shortcutNames {

QStringList all() {
    return {activateCorvane(), copyPageURL(), copyPageAsMarkdown(), activateSearchForTabs()};
}

// Maps a known name to its translated label, which the clash message uses. Any other name, an
// empty one included, comes back unchanged.
QString label(const QString& name) {
    if (name == activateCorvane())
        return Corvane::tr("Activate Corvane");
    if (name == copyPageURL())
        return Corvane::tr("Copy Page URL");
    if (name == copyPageAsMarkdown())
        return Corvane::tr("Copy Page As Markdown");
    if (name == activateSearchForTabs())
        return Corvane::tr("Search for Tabs");
    return name;
}

} // namespace shortcutNames

namespace {

// Relies on F1 to F35 being consecutive values of Qt::Key, so one range test covers all
// thirty-five.
bool isFunctionKey(Qt::Key key) {
    return key >= Qt::Key_F1 && key <= Qt::Key_F35;
}

} // namespace

// Examples: Shift alone is Ignore, and Shift+A is refused for lack of a chord modifier. F5 alone
// or Ctrl+Shift+K is accepted unless another listed name holds the same chord. The name being
// recorded is skipped, so pressing its current chord again is accepted.
ShortcutVerdict judgeShortcut(QKeyCombination combination, const QString& name,
                              const platform::HotKeys& hotKeys, const QStringList& names) {
    const Qt::Key key = combination.key();
    if (platform::isModifierKey(key))
        return {ShortcutVerdict::Kind::Ignore, {}};
    // The keypad flag says where the key sits, not which chord it is.
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers() & ~Qt::KeypadModifier;
    const bool hasChordModifier =
        modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!hasChordModifier && !isFunctionKey(key))
        return {ShortcutVerdict::Kind::Refuse,
                Corvane::tr("A shortcut needs Ctrl, Alt or Super, except for function keys.")};
    // Rebuilt without the keypad flag, so the clash test compares like with like against stored
    // shortcuts, which record also stores without it.
    const QKeySequence chord(QKeyCombination(modifiers, key));
    for (const QString& other : names) {
        if (other != name && hotKeys.shortcut(other) == chord)
            return {ShortcutVerdict::Kind::Refuse,
                    fillFormat(Corvane::tr("This shortcut is already used by “%@”."),
                               {shortcutNames::label(other)})};
    }
    return {ShortcutVerdict::Kind::Accept, {}};
}

ShortcutRecorder::ShortcutRecorder(platform::HotKeys& hotKeys, QString name, QWidget* parent)
    : QWidget(parent)
    , hotKeys_(hotKeys)
    , name_(std::move(name))
    , button_(new QPushButton(this))
    , clear_(new QToolButton(this))
    , message_(new QLabel(this)) {
    // The recorder itself takes focus so Space can reach keyPressEvent. The two inner buttons
    // refuse focus so they never take it away.
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("shortcutRecorder_") + name_);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setMinimumWidth(150);
    clear_->setText(QStringLiteral("×"));
    clear_->setToolTip(Corvane::tr("Remove Shortcut"));
    clear_->setFocusPolicy(Qt::NoFocus);
    clear_->setAutoRaise(true);
    message_->setWordWrap(true);
    message_->setVisible(false);
    QPalette palette = message_->palette();
    // A label on a Base background draws with Text, elsewhere with WindowText.
    const QColor colour = QColor(0xd7, 0x3a, 0x2f);
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    message_->setPalette(palette);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(button_);
    row->addWidget(clear_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addLayout(row);
    column->addWidget(message_, 0, Qt::AlignRight);

    connect(button_, &QPushButton::clicked, this, [this] {
        if (recording_)
            cancelRecording();
        else
            startRecording();
    });
    // Storing an empty sequence removes the shortcut, and refresh then hides this button again.
    connect(clear_, &QToolButton::clicked, this, [this] { record({}); });
    refresh();
}

QString ShortcutRecorder::message() const {
    return message_->isHidden() ? QString() : message_->text();
}

// Resumes the hot keys paused by a recording that was still running when the widget went away.
ShortcutRecorder::~ShortcutRecorder() {
    if (recording_)
        hotKeys_.setPaused(false);
}

// Can be called while already listening: the pause happens only on the first call, and the refusal
// line is cleared each time.
void ShortcutRecorder::startRecording() {
    if (!recording_)
        hotKeys_.setPaused(true); // the chord being recorded must not run its action
    recording_ = true;
    showMessage({});
    setFocus(Qt::OtherFocusReason);
    // Until releaseKeyboard in stopRecording, every key press comes to this widget, whatever holds
    // the focus.
    grabKeyboard();
    refresh();
}

void ShortcutRecorder::stopRecording() {
    if (!recording_)
        return;
    recording_ = false;
    releaseKeyboard();
    hotKeys_.setPaused(false);
    refresh();
}

bool ShortcutRecorder::event(QEvent* event) {
    // While listening every key is the recorder's: no menu or window shortcut
    // (Ctrl+Q, Ctrl+, or a window's Return) may take it first. Not listening,
    // Space is the key that starts listening; Return stays the window's, so
    // it presses the window's default button wherever the focus is.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool startKey = modifiers == Qt::NoModifier && key->key() == Qt::Key_Space;
        // Accepting the override makes Qt deliver the key as an ordinary key press to this widget
        // instead of firing a shortcut.
        if (recording_ || startKey) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void ShortcutRecorder::keyPressEvent(QKeyEvent* event) {
    if (!recording_) {
        // Space with any modifier, or any other key, goes on to the base class, so Return still
        // reaches the window.
        if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
            startRecording();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    // The keypad flag is dropped so that Escape, Backspace and Delete match however they were
    // typed.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        cancelRecording();
        return;
    }
    if (modifiers == Qt::NoModifier &&
        (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
        // Listening stops first, so that the refresh inside record shows the cleared state rather
        // than the listening text.
        stopRecording();
        record({});
        return;
    }
    const QKeyCombination combination(event->modifiers(), Qt::Key(event->key()));
    const ShortcutVerdict verdict =
        judgeShortcut(combination, name_, hotKeys_, shortcutNames::all());
    switch (verdict.kind) {
    case ShortcutVerdict::Kind::Ignore:
        return; // still pressing the modifiers
    case ShortcutVerdict::Kind::Refuse:
        showMessage(verdict.reason);
        return; // keep listening for a better chord
    case ShortcutVerdict::Kind::Accept:
        stopRecording();
        record(QKeySequence(QKeyCombination(modifiers, combination.key())));
        return;
    }
}

void ShortcutRecorder::cancelRecording() {
    // Given up: a refusal of a chord pressed while listening is no longer news.
    if (!recording_)
        return;
    stopRecording();
    showMessage({});
}

void ShortcutRecorder::focusOutEvent(QFocusEvent* event) {
    // Losing focus ends listening without recording and removes any refusal shown in the meantime.
    cancelRecording();
    QWidget::focusOutEvent(event);
}

void ShortcutRecorder::record(const QKeySequence& shortcut) {
    // The previous shortcut is read first so that a desktop refusal can put it back.
    // shortcutChanged is emitted only when the new one is kept.
    const QKeySequence previous = hotKeys_.shortcut(name_);
    if (const std::optional<platform::ShortcutRefusal> refusal =
            hotKeys_.setShortcut(name_, shortcut)) {
        // The desktop will not take the chord: keep what was recorded before,
        // and name the refused chord so the line does not read as if the one
        // shown above it were taken.
        hotKeys_.setShortcut(name_, previous);
        showMessage(refusalText(*refusal, shortcut));
        refresh();
        return;
    }
    showMessage({});
    refresh();
    emit shortcutChanged(shortcut);
}

void ShortcutRecorder::refresh() {
    // The button shows "Press Shortcut" while listening, "Record Shortcut" with nothing stored,
    // and otherwise the stored chord as native text.
    const QKeySequence shortcut = hotKeys_.shortcut(name_);
    if (recording_)
        button_->setText(Corvane::tr("Press Shortcut"));
    else if (shortcut.isEmpty())
        button_->setText(Corvane::tr("Record Shortcut"));
    else
        button_->setText(shortcut.toString(QKeySequence::NativeText));
    button_->setDown(recording_);
    clear_->setVisible(!shortcut.isEmpty() && !recording_);
}

QString ShortcutRecorder::refusalText(platform::ShortcutRefusal refusal,
                                      const QKeySequence& shortcut) {
    // Unavailable names no chord. It breaks out to the general line below, as would any value
    // outside the listed cases.
    const QString chord = shortcut.toString(QKeySequence::NativeText);
    switch (refusal) {
    case platform::ShortcutRefusal::TakenByAnotherProgram:
        return fillFormat(Corvane::tr("%@ is already taken by another program."), {chord});
    case platform::ShortcutRefusal::NotOnKeyboard:
        return fillFormat(Corvane::tr("%@ is not on this keyboard."), {chord});
    case platform::ShortcutRefusal::Unavailable:
        break;
    }
    return Corvane::tr("Global shortcuts are not available in this session.");
}

void ShortcutRecorder::showMessage(const QString& text) {
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
}

} // namespace corvane
