// Renders the command editors to PNG files for a person to look at: both
// panes, a full table scrolled to its end and the table's own menu, both
// forms (new and update), the keyword editor open in a table, and
// the help popovers with the search command guide, in light and dark.
// Usage: editor_snapshots <output folder>   (QT_QPA_PLATFORM=offscreen works)
#include "Glyphwell/SymbolCatalogue.h"
#include "base/SymbolImages.h"
#include "editors/ApplicationChooser.h"
#include "editors/CommandPanes.h"
#include "editors/EditorServices.h"
#include "editors/FormParts.h"
#include "editors/FormSections.h"
#include "model/ScriptCommandStore.h"
#include "model/SearchCommandStore.h"
#include "model/SelectApp.h"
#include "platform/Paths.h"
#include "platform/Services.h"
#include "platform/linux/JsonFileKeyValueStore.h"
#include "platform/linux/LinuxServices.h"
#include "tools/SnapshotAppearance.h"
#include "tools/SnapshotSamples.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>

using namespace corvane;

namespace {

using corvane::snapshots::appearance;
using corvane::snapshots::settle;

// Each save renders the widget into an image of twice its size at device pixel ratio 2 and writes
// it into the output folder. A failed write ends the run.
class Snapshots {
public:
    explicit Snapshots(QString outDir)
        : outDir_(std::move(outDir)) {}

    // Pending events are handled first so the widget is laid out and painted before rendering. The
    // image starts transparent, so any area the widget leaves unpainted stays see-through.
    // Example: a 620 x 470 window with name "search-pane" and dark set gives a 1240 x 940 image at
    // "<out>/editors-search-pane-dark.png". The written path, or "could not write" and the path,
    // goes to standard output.
    bool save(QWidget* widget, const QString& name, bool dark) {
        settle();
        QImage image(widget->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        widget->render(&image);
        const QString file =
            QStringLiteral("%1/editors-%2-%3.png").arg(outDir_, name, dark ? "dark" : "light");
        QTextStream out(stdout);
        if (!image.save(file)) {
            out << "could not write " << file << Qt::endl;
            return false;
        }
        out << file << Qt::endl;
        return true;
    }

private:
    QString outDir_;
};

/// No application directory: the snapshots show no chosen application.
class NoApplications final : public platform::ApplicationDirectory {
public:
    // Every lookup finds nothing and the folder is empty, so the application chooser never has an
    // application to show.
    std::optional<Application> applicationAt(const QString&) const override { return std::nullopt; }
    std::optional<QString> nameOf(const QString&) const override { return std::nullopt; }
    QString applicationsFolder() const override { return QString(); }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString outDir = corvane::snapshots::begin(argc, argv);

    // The synced key-value store is a JSON file inside this temporary folder, so what the stores
    // write during the run stays out of the user's own data. The folder is removed when `home`
    // goes out of scope at the end of main.
    QTemporaryDir home;
    platform::Services services = platform::linux_impl::makeLinuxServices();
    services.syncedKeyValues = std::make_shared<platform::linux_impl::JsonFileKeyValueStore>(
        home.filePath(QStringLiteral("synced.json")), services.output);
    platform::ScopedServices installed(services);

    std::unique_ptr<SearchCommandStore> searches = SearchCommandStore::create();
    std::unique_ptr<ScriptCommandStore> scripts = ScriptCommandStore::create();
    // The script store holds a single sample command. The search store keeps whatever `create`
    // starts it with, and the full-table step below copies those items.
    scripts->setItems({snapshots::sampleScriptCommand()});

    SymbolImages images;
    glyphwell::SymbolCatalogue catalogue;
    SelectApp chosen;
    NoApplications applications;
    ApplicationChooser chooser(chosen, applications);
    EditorServices editors{
        *searches, *scripts,           chooser, *services.appleScript, *services.pasteboard,
        images,    {images, catalogue}};
    Snapshots shots(outDir);

    // The palette is set before any widget of the pass is built, so every pane, form and popover
    // of a pass is made under the same appearance. One pass is light and one is dark.
    for (bool dark : {false, true}) {
        QApplication::setPalette(appearance(dark));
        QWidget window;
        window.resize(620, 470);
        auto* searchPane = makeSearchCommandsPane(editors, &window);
        searchPane->resize(window.size());
        window.show();
        // Selecting the second row puts a selection highlight in the snapshot. A table with fewer
        // than two rows simply shows none.
        searchPane->table->view()->selectRow(1);
        if (!shots.save(&window, QStringLiteral("search-pane"), dark))
            return 1;

        // The keyword editor open in place.
        QTableView* view = searchPane->table->view();
        // This opens the in-place editor for row 2, column 1. After the settle, the line edit is
        // looked up by its object name and given sample text. If no such child is found, the
        // snapshot is saved without the text.
        view->edit(view->model()->index(2, 1));
        settle();
        if (auto* editor = view->findChild<QLineEdit*>(QStringLiteral("keywordEditor")))
            editor->setText(QStringLiteral("TABS"));
        if (!shots.save(&window, QStringLiteral("search-pane-keyword-editing"), dark))
            return 1;
        // The first pane is deleted before the full one is built, since both would otherwise share
        // the same window.
        delete searchPane;

        // A list that fills the table, scrolled to its end: the empty band
        // below the last row, where the table's own menu is, and that menu.
        {
            // The current items are kept so they can be put back once the full-table shots are
            // done.
            const QList<SearchCommand> samples = searches->items();
            QList<SearchCommand> many;
            for (int i = 0; i < 2000; ++i) {
                // Commands cycle through the samples. With n samples, copy i repeats sample i % n
                // and gets " 1" to " 2000" added to its name. A new identity makes each copy
                // distinct from the sample it was made from.
                SearchCommand command = samples.value(i % samples.size());
                command.name += QStringLiteral(" %1").arg(i + 1);
                command.assignNewIdentity();
                many.append(command);
            }
            searches->setItems(many);
            auto* fullPane = makeSearchCommandsPane(editors, &window);
            fullPane->resize(window.size());
            fullPane->show();
            settle();
            QScrollBar* bar = fullPane->table->view()->verticalScrollBar();
            // Scrolling to the maximum shows the end of the list and the band below the last row.
            bar->setValue(bar->maximum());
            if (!shots.save(&window, QStringLiteral("search-pane-full-end"), dark))
                return 1;
            // The menu is rendered without being shown. `adjustSize` gives it its natural size
            // first.
            QMenu* menu = fullPane->table->makeMenu(-1);
            menu->adjustSize();
            if (!shots.save(menu, QStringLiteral("table-menu"), dark))
                return 1;
            delete fullPane;
            // The original items are restored, so the later forms and the next pass see the short
            // list again.
            searches->setItems(samples);
        }

        auto* scriptPane = makeScriptCommandsPane(editors, &window);
        scriptPane->resize(window.size());
        scriptPane->show();
        if (!shots.save(&window, QStringLiteral("script-pane"), dark))
            return 1;
        delete scriptPane;

        {
            SearchCommandForm form(editors, Corvane::tr("New Search Command"), &window);
            form.show();
            if (!shots.save(&form, QStringLiteral("search-form-new"), dark))
                return 1;
        }
        {
            // The editing item is set to the first command before the form is built. The form's
            // title names that same command.
            searches->setEditingItemWithContextMenu(searches->items().value(0));
            SearchCommandForm form(editors,
                                   fillFormat(Corvane::tr("Update Search Command: %@"),
                                              {searches->items().value(0).name}),
                                   &window);
            form.show();
            if (!shots.save(&form, QStringLiteral("search-form-update"), dark))
                return 1;
            // Clicking the template section's copy button makes the third shot differ from the
            // update shot only by what that click changes.
            form.templateSection()->copy->click();
            if (!shots.save(&form, QStringLiteral("search-form-copy"), dark))
                return 1;
            form.reject();
        }
        {
            ScriptCommandForm form(editors, Corvane::tr("New Apple Script Command"), &window);
            form.show();
            if (!shots.save(&form, QStringLiteral("script-form-new"), dark))
                return 1;
            // The input is a name, a script that opens the handler but never closes it, and App
            // availability with no application able to be chosen. The save click then puts the
            // form into the state captured as "script-form-error".
            form.basicInfo()->name->setText(QStringLiteral("Broken"));
            form.scriptEditor()->setPlainText(
                QStringLiteral("on CorvaneScript(input, link, title)\n"));
            form.availability()->button(static_cast<int>(ScriptAvailability::App))->click();
            form.saveButton()->click();
            if (!shots.save(&form, QStringLiteral("script-form-error"), dark))
                return 1;
            form.reject();
        }

        // The popovers are top-level widgets held by unique_ptr and freed at the end of each pass.
        // `adjustSize` fits each one to its text before it is shown and rendered.
        std::unique_ptr<QWidget> keywordHelp(makePopoverText(KeywordSection::guideText()));
        keywordHelp->adjustSize();
        keywordHelp->show();
        if (!shots.save(keywordHelp.get(), QStringLiteral("popover-keyword"), dark))
            return 1;
        std::unique_ptr<QWidget> fallbackHelp(makePopoverText(QStringLiteral(
            "When no result is found in Corvane, you can continue to search the web with "
            "fallback search engine.")));
        fallbackHelp->adjustSize();
        fallbackHelp->show();
        if (!shots.save(fallbackHelp.get(), QStringLiteral("popover-fallback"), dark))
            return 1;
        std::unique_ptr<QWidget> guide(makeSearchCommandGuide());
        guide->adjustSize();
        guide->show();
        if (!shots.save(guide.get(), QStringLiteral("popover-guide"), dark))
            return 1;
    }
    return 0;
}
