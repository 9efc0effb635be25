// Renders the icon picker to PNG files for a person to look at: the "All"
// category with the current symbol selected, one other category, and a
// search, each in light and dark appearance at scale 1 and 2.
// Usage: glyphwell_snapshots <output folder>   (QT_QPA_PLATFORM=offscreen works)
#include "Glyphwell/FieldEditor.h"
#include "Glyphwell/SidebarViewController.h"
#include "Glyphwell/SymbolCatalogue.h"
#include "Glyphwell/WindowController.h"
#include "base/SymbolImages.h"
#include "tools/SnapshotAppearance.h"

#include <QApplication>
#include <QListView>
#include <QTextStream>
#include <QThreadPool>

using namespace glyphwell;

namespace {

using corvane::snapshots::appearance;
using corvane::snapshots::settle;

// The name becomes part of the file name. A category row of 0 leaves the sidebar as it opens, and
// an empty search leaves the field untouched.
struct Shot {
    QString name;
    int categoryRow; // row in the sidebar
    QString search;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString outDir = corvane::snapshots::begin(argc, argv);

    corvane::SymbolImages images;
    SymbolCatalogue catalogue;
    const PickerServices services{images, catalogue};
    const QList<Shot> shots = {
        {QStringLiteral("all"), 0, QString()},
        {QStringLiteral("weather"), int(Symbol::Category::Weather), QString()},
        {QStringLiteral("search-star"), 0, QStringLiteral("star")},
    };
    QTextStream out(stdout);
    for (bool dark : {false, true}) {
        QApplication::setPalette(appearance(dark));
        for (const Shot& shot : shots) {
            // A fresh picker is built for each shot, with "command.circle.fill" as the current
            // symbol. Its tint is read from the palette just set, so it follows light or dark.
            auto picker = makeGlyphwellWindowController(
                services, QStringLiteral("command.circle.fill"),
                QApplication::palette().color(QPalette::WindowText), nullptr, std::nullopt, true);
            PickerWindow* window = picker->window();
            window->resize(720, 460);
            window->show();
            settle();
            if (shot.categoryRow != 0) {
                QListView* sidebar = picker->sidebar()->outlineView();
                sidebar->selectionModel()->select(sidebar->model()->index(shot.categoryRow, 0),
                                                  QItemSelectionModel::ClearAndSelect);
            }
            if (!shot.search.isEmpty()) {
                // Work queued on the global thread pool finishes before the search text is set, so
                // the search runs over whatever that work produces.
                QThreadPool::globalInstance()->waitForDone();
                picker->searchField()->setText(shot.search);
            }
            settle();
            for (qreal scale : {1.0, 2.0}) {
                QImage image(window->size() * scale, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(scale);
                window->render(&image);
                const QString file = QStringLiteral("%1/glyphwell-%2-%3@%4x.png")
                                         .arg(outDir, shot.name, dark ? "dark" : "light")
                                         .arg(int(scale));
                if (!image.save(file)) {
                    out << "could not write " << file << Qt::endl;
                    return 1;
                }
                out << file << Qt::endl;
            }
            // The window is closed before the next shot builds its own picker.
            window->close();
        }
    }
    return 0;
}
