#pragma once

#include "Glyphwell/GlyphwellDelegate.h"
#include "Glyphwell/PickerServices.h"
#include "Glyphwell/SymbolCatalogue.h"
#include "base/SymbolImages.h"

#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <QtTest>

namespace glyphwell::testing {

/// A picker bundle in a temporary folder: "All" holds 72 framed letters and
/// digits with "command.circle.fill" in the middle (so restoring it scrolls),
/// "Weather" three names, and a keyword file.
class PickerFixture {
public:
    PickerFixture() {
        for (const char* shape : {"circle", "square.fill"})
            for (char c : QByteArray("abcdefghijklmnopqrstuvwxyz0123456789"))
                allNames.append(QStringLiteral("%1.%2").arg(QChar(c)).arg(shape));
        allNames.insert(40, QStringLiteral("command.circle.fill"));
        write("macOS27-All.txt", allNames.join('\n').toUtf8() + '\n');
        write("macOS27-Weather.txt", "sun\ncloud\nmoon\n");
        write("Keywords.json", R"({"basic": {"a.circle": ",letter"}, "enhanced": {}})");
    }

    QStringList allNames;
    QTemporaryDir dir;
    corvane::SymbolImages images;
    SymbolCatalogue catalogue{dir.path()};
    PickerServices services{images, catalogue};

private:
    void write(const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
};

/// Records every pick reported to it.
class PickRecorder final : public GlyphwellDelegate {
public:
    struct Pick {
        QString name;
        std::optional<QColor> color;
    };
    QList<Pick> picks;
    void didSelect(const QString& name, const std::optional<QColor>& color) override {
        picks.append({name, color});
    }
};

/// Clicks (or double-clicks) the cell of `row` in `view`.
inline void clickRow(QListView* view, int row, Qt::KeyboardModifiers modifiers = {}) {
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                      view->visualRect(index).center());
}
inline void doubleClickRow(QListView* view, int row) {
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

} // namespace glyphwell::testing
