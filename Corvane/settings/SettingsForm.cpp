/*
 * Builds settings pages as a vertical column of framed sections, kept above a closing stretch so
 * content stays top-aligned. It also binds check boxes and combo boxes two-way to user-defaults
 * keys. Each binding shows the stored value under a signal blocker and writes only from
 * user-driven signals (clicked, activated). It re-reads whenever the defaults report a change to
 * its key, so edits made elsewhere are followed without echoing back a write.
 */
#include "settings/SettingsForm.h"

#include "base/Localization.h"
#include "base/ProblemLine.h"
#include "platform/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

namespace corvane {

SettingsForm::SettingsForm(QWidget* parent)
    : QWidget(parent)
    , column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(20, 20, 20, 20);
    column_->setSpacing(14);
    // This stretch is always the last item; addSection inserts before it. On a fresh form count()
    // is 1, so the first section goes in at index 0 and the next at index 1.
    column_->addStretch(1);
}

QVBoxLayout* SettingsForm::addSection(const QString& header, QWidget* footer) {
    // Computed per call, so a save-problem line inserted at index 0 does not disturb later
    // sections' placement.
    const int at = column_->count() - 1; // before the closing stretch
    auto* block = new QVBoxLayout;
    block->setSpacing(4);
    if (!header.isEmpty()) {
        auto* title = new QLabel(header, this);
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
        title->setContentsMargins(8, 0, 0, 0);
        block->addWidget(title);
    }
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("settingsSection"));
    frame->setAutoFillBackground(true);
    frame->setBackgroundRole(QPalette::Base);
    frame->setFrameShape(QFrame::StyledPanel);
    // Fusion outlines a section and its check boxes with the window colour
    // darkened, which vanishes on a dark section: there the section lends its
    // children a lighter window colour to outline with.
    QPalette sectionPalette = frame->palette();
    const QColor base = sectionPalette.color(QPalette::Base);
    // Only dark bases are adjusted. For a base of lightness 30 the window colour becomes 130; the
    // largest result, 127 + 100 = 227, stays inside the 0 to 255 range.
    if (base.lightness() < 128) {
        sectionPalette.setColor(
            QPalette::Window,
            QColor::fromHsl(base.hslHue(), base.hslSaturation(), base.lightness() + 100));
        frame->setPalette(sectionPalette);
    }
    auto* rows = new QVBoxLayout(frame);
    rows->setContentsMargins(12, 10, 12, 10);
    rows->setSpacing(10);
    block->addWidget(frame);
    if (footer) {
        footer->setParent(this);
        block->addWidget(footer);
    }
    column_->insertLayout(at, block);
    return rows;
}

QLabel* SettingsForm::addSaveProblemLine(platform::UserDefaults& defaults) {
    auto* line = new ProblemLine(this);
    line->setObjectName(QStringLiteral("saveProblem"));
    // Maps an empty problem to an empty message; otherwise the reason is passed into the
    // translated format text.
    auto show = [line](const QString& problem) {
        line->showProblem(
            problem.isEmpty()
                ? QString()
                : fillFormat(Corvane::tr("Your change is not saved yet: %@"), {problem}));
    };
    // Shows any problem already present before this line existed, not only later failures.
    show(defaults.lastSaveProblem());
    // The line is the connection context, so the connections end when it is destroyed; `show` is
    // copied into each one.
    connect(&defaults, &platform::UserDefaults::saveFailed, line, show);
    connect(&defaults, &platform::UserDefaults::saveProblemCleared, line,
            [show] { show(QString()); });
    // Index 0 puts the line above every section, whenever it is added.
    column_->insertWidget(0, line);
    return line;
}

QLabel* makeDescriptionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    // Scales by 11/13, so a 13-point font becomes 11 points.
    font.setPointSizeF(11 * font.pointSizeF() / 13); // the small description size
    label->setFont(font);
    label->setWordWrap(true);
    label->setObjectName(QStringLiteral("description"));
    QPalette palette = label->palette();
    // A label on a Base background draws with Text, elsewhere with WindowText.
    const QColor colour = palette.color(QPalette::PlaceholderText);
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    label->setPalette(palette);
    return label;
}

QCheckBox* boundToggle(const QString& label, const QString& key, bool defaultValue,
                       platform::UserDefaults& defaults, QWidget* parent) {
    auto* toggle = new QCheckBox(label, parent);
    toggle->setObjectName(key);
    bindToggle(toggle, defaults, key, defaultValue);
    return toggle;
}

void bindToggle(QCheckBox* box, platform::UserDefaults& defaults, const QString& key,
                bool defaultValue) {
    auto show = [box, &defaults, key, defaultValue] {
        const QVariant stored = defaults.value(key);
        // Any stored value that is not a real Boolean, including a missing key, shows the default
        // instead.
        const bool on = stored.typeId() == QMetaType::Bool ? stored.toBool() : defaultValue;
        // Blocks the box's signals so showing a value cannot count as a user change.
        const QSignalBlocker block(box);
        box->setChecked(on);
    };
    show();
    QObject::connect(box, &QCheckBox::clicked, box,
                     [&defaults, key](bool checked) { defaults.setValue(key, checked); });
    QObject::connect(&defaults, &platform::UserDefaults::valueChanged, box,
                     [show, key](const QString& changed) {
                         // Every key change in the defaults reaches this lambda; only this key
                         // refreshes the box.
                         if (changed == key)
                             show();
                     });
}

void bindPicker(QComboBox* picker, platform::UserDefaults& defaults, const QString& key,
                const QVariant& defaultValue) {
    auto show = [picker, &defaults, key, defaultValue] {
        const QVariant stored = defaults.value(key);
        // findData compares item data with the stored value; a missing key is invalid and skips
        // straight to the fallback.
        int index = stored.isValid() ? picker->findData(stored) : -1;
        if (index < 0) {
            index = defaultValue.isValid() ? picker->findData(defaultValue) : -1;
            // Last resort: the first entry with invalid data and a non-empty label. If none
            // exists, index stays -1 and the picker shows no selection.
            if (index < 0) // "no value" is the entry with invalid data
                for (int i = 0; i < picker->count() && index < 0; ++i)
                    if (!picker->itemData(i).isValid() && !picker->itemText(i).isEmpty())
                        index = i;
        }
        const QSignalBlocker block(picker);
        picker->setCurrentIndex(index);
    };
    show();
    // activated is emitted only on user choice, so reshowing a value never writes. An entry with
    // invalid data removes the key instead of storing an invalid value.
    QObject::connect(picker, &QComboBox::activated, picker, [picker, &defaults, key](int index) {
        const QVariant data = picker->itemData(index);
        if (data.isValid())
            defaults.setValue(key, data);
        else
            defaults.removeValue(key);
    });
    QObject::connect(&defaults, &platform::UserDefaults::valueChanged, picker,
                     [show, key](const QString& changed) {
                         if (changed == key)
                             show();
                     });
}

} // namespace corvane
