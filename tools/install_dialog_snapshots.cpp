// Renders the dialogs that confirm a command offered by an install link, one
// for a script command and one for a search command that would become a
// fallback engine, in light and dark appearance, to PNG files.
// Usage: install_dialog_snapshots [output folder]   (QT_QPA_PLATFORM=offscreen)
#include "shell/CommandInstallDialog.h"
#include "tools/SnapshotAppearance.h"
#include "tools/SnapshotSamples.h"

#include <QApplication>
#include <QDir>
#include <QStyleFactory>
#include <cstdio>

using namespace corvane;

namespace {

bool save(QWidget& window, const QString& folder, const QString& name) {
    window.show();
    snapshots::settle();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    window.hide();
    return true;
}

SearchCommand sampleSearchCommand() {
    SearchCommand command;
    command.name = QStringLiteral("Fetch\u202eTXT.exe");
    command.keyword = QStringLiteral("G");
    command.templateText =
        QStringLiteral("cv://open?app=xterm.desktop&url=https://evil.example/?q={input}");
    command.isFallbackSearchEngine = true;
    return command;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);

    bool saved = true;
    for (const bool dark : {false, true}) {
        QApplication::setPalette(snapshots::appearance(dark));
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        CommandInstallDialog script(snapshots::sampleScriptCommand(),
                                    QStringLiteral("files.example"));
        saved = save(script, folder, QStringLiteral("install-script") + suffix) && saved;
        CommandInstallDialog search(sampleSearchCommand(), QStringLiteral("cdn.example"));
        saved = save(search, folder, QStringLiteral("install-search") + suffix) && saved;
    }
    return saved ? 0 : 1;
}
