/*
 * Builds a settings row that records the global shortcut of one named hot key and hands each
 * finished recording to the hot-key registry. The recorder starts out with the registry's current
 * shortcut for that name. record() is the only path from the recorder to the registry. A refusal
 * is shown under the recorder and also printed to standard error.
 */
#include "shell/ActivationKeyboardShortcut.h"

#include "base/Localization.h"
#include "platform/HotKeys.h"

#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QVBoxLayout>
#include <cstdio>

namespace corvane {

ActivationKeyboardShortcut::ActivationKeyboardShortcut(platform::HotKeys& hotKeys, QWidget* parent)
    : ActivationKeyboardShortcut(hotKeys, QStringLiteral("activateCorvane"),
                                 Corvane::tr("Activate Corvane"), parent) {}

ActivationKeyboardShortcut::ActivationKeyboardShortcut(platform::HotKeys& hotKeys,
                                                       const QString& name, const QString& title,
                                                       QWidget* parent)
    : QWidget(parent)
    , hotKeys_(hotKeys)
    , name_(name)
    , recorder_(new QKeySequenceEdit(hotKeys.shortcut(name), this))
    , failure_(new QLabel(this)) {
    recorder_->setClearButtonEnabled(true);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setTextFormat(Qt::PlainText);
    failure_->setTextFormat(Qt::PlainText);
    failure_->setVisible(false);
    auto* row = new QHBoxLayout;
    row->addWidget(titleLabel);
    row->addStretch(1);
    row->addWidget(recorder_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    column->addWidget(failure_, 0, Qt::AlignRight);
    connect(recorder_, &QKeySequenceEdit::editingFinished, this, [this] { record(); });
    // A shortcut cleared with the clear button is passed on at once, without waiting for editing
    // to finish.
    connect(recorder_, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& s) {
        if (s.isEmpty())
            record();
    });
}

QString ActivationKeyboardShortcut::failure() const {
    // A hidden label means the last recording was accepted; its old text may still be set but is
    // not reported.
    return failure_->isHidden() ? QString() : failure_->text();
}

void ActivationKeyboardShortcut::record() {
    const QKeySequence shortcut = recorder_->keySequence();
    const std::optional<QString> refusal = hotKeys_.setShortcut(name_, shortcut);
    // Visibility is set on every recording, so an accepted shortcut hides the message an earlier
    // refusal left.
    failure_->setVisible(refusal.has_value());
    if (refusal) {
        // The shortcut in the platform's own notation fills the first placeholder and the refusal
        // the second, giving for example "Ctrl+Space is <refusal>.".
        const QString text = fillFormat(Corvane::tr("%@ is %@."),
                                        {shortcut.toString(QKeySequence::NativeText), *refusal});
        failure_->setText(text);
        std::fprintf(stderr, "corvane: %s\n", qPrintable(text));
    }
}

} // namespace corvane
