/*
 * Builds the command-bar settings pane as a SettingsForm. It has toggles for built-in commands and
 * menu items, pickers for history and bookmark visibility, and a bookmarks section with a source
 * picker and a fuzzy-search toggle. Every picker is bound to the user-defaults key given by its
 * object name, together with its default value. Each picker's item data is the raw value that gets
 * stored; the source picker's "Default" entry stores a null value.
 */
#include "base/Localization.h"
#include "model/BookmarksVisibility.h"
#include "model/HistoryVisibility.h"
#include "settings/SettingsForm.h"
#include "settings/SettingsPanes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

namespace {

/// A label, a flexible space and a menu picker named after its key.
QComboBox* pickerRow(QVBoxLayout* section, const QString& label, const QString& key,
                     QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(label, parent));
    row->addStretch(1);
    auto* picker = new QComboBox(parent);
    picker->setObjectName(key);
    row->addWidget(picker);
    section->addLayout(row);
    return picker;
}

/// One entry per visibility case, labelled with its localised raw value and
/// valued with the raw value the key stores.
template <typename Visibility> void addVisibilityCases(QComboBox* picker) {
    // The three cases always appear in this order. The item data is the raw value, which is what
    // the bound key holds.
    for (Visibility value : {Visibility::Always, Visibility::OnlyInBrowsers, Visibility::Never})
        picker->addItem(Corvane::translate(rawValue(value)), rawValue(value));
}

} // namespace

QWidget* makeCommandBarPane(const SettingsServices& services, QWidget* parent) {
    auto* form = new SettingsForm(parent);
    form->setObjectName(QStringLiteral("CommandBarPane"));
    // services.defaults must not be null; every binding below writes through this reference.
    platform::UserDefaults& defaults = *services.defaults;
    form->addSaveProblemLine(defaults);

    form->addSection()->addWidget(boundToggle(Corvane::tr("Show built-in commands"),
                                              QStringLiteral("showBuildInComands"), true, defaults,
                                              form));
    form->addSection()->addWidget(boundToggle(
        Corvane::tr("Show menu items"), QStringLiteral("showMenuItems"), true, defaults, form));

    QComboBox* history = pickerRow(form->addSection(), Corvane::tr("Show history"),
                                   QStringLiteral("historyVisibility"), form);
    addVisibilityCases<HistoryVisibility>(history);
    // The key comes from the object name pickerRow gave, so renaming the picker renames the stored
    // setting.
    bindPicker(history, defaults, history->objectName(),
               rawValue(HistoryVisibility::OnlyInBrowsers));

    QComboBox* bookmarks = pickerRow(form->addSection(), Corvane::tr("Show bookmarks"),
                                     QStringLiteral("bookmarksVisibility"), form);
    addVisibilityCases<BookmarksVisibility>(bookmarks);
    // Unlike history, which defaults to OnlyInBrowsers, bookmarks default to Always.
    bindPicker(bookmarks, defaults, bookmarks->objectName(), rawValue(BookmarksVisibility::Always));

    QVBoxLayout* bookmarkSection = form->addSection(Corvane::tr("Bookmarks"));
    QComboBox* source = pickerRow(bookmarkSection, Corvane::tr("Source of bookmarks"),
                                  QStringLiteral("bookmarksSource"), form);
    source->addItem(Corvane::tr("Default"), QVariant()); // no browser: the active or default one
    // The separator takes index 1, so installed browsers start at index 2.
    source->insertSeparator(1);
    for (const BrowserChoice& choice : services.installedBrowsers)
        source->addItem(choice.displayName, rawValue(choice.browser)); // names are not localised
    // The null default matches the data of the "Default" entry at index 0.
    bindPicker(source, defaults, source->objectName(), QVariant());
    bookmarkSection->addWidget(makeDescriptionLabel(
        Corvane::tr(
            "By default, Corvane obtains bookmarks from active browser or default browser."),
        form));
    bookmarkSection->addWidget(boundToggle(
        Corvane::tr("Fuzzy search"), QStringLiteral("fuzzySearchBookmarks"), true, defaults, form));
    return form;
}

} // namespace corvane
