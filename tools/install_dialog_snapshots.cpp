// Renders the dialogs that confirm a command offered by an install link, in
// light and dark appearance, to PNG files: a script command and a search
// command that would become a fallback engine, then the hostile offers the
// dialog tests use (a 3,000-character and a 100 kB template, a 5,000-character
// name, a name of 60 lines, a long script line, zero-width characters, a
// look-alike host, a 215-character host, a template with user information
// before its host, a run of 5,000 blanks, 20,000 combining marks), each on a
// 1280 x 800 screen or whatever screen there is.
// Usage: install_dialog_snapshots [output folder]   (QT_QPA_PLATFORM=offscreen)
#include "fixtures/HostileCommands.h"
#include "shell/CommandInstallDialog.h"
#include "tools/SnapshotAppearance.h"

#include <QApplication>
#include <memory>

using namespace corvane;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = snapshots::begin(argc, argv);

    QList<testing::InstallOffer> offers{
        {QStringLiteral("script"), testing::hostileScriptCommand(), std::nullopt,
         QStringLiteral("files.example")},
        {QStringLiteral("search"), std::nullopt, testing::hostileSearchCommand(),
         QStringLiteral("cdn.example")},
    };
    offers.append(testing::unrulyInstallOffers());

    bool saved = true;
    for (const bool dark : {false, true}) {
        QApplication::setPalette(snapshots::appearance(dark));
        const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        for (const testing::InstallOffer& offer : offers) {
            const auto dialog =
                offer.script ? std::make_unique<CommandInstallDialog>(*offer.script, offer.host)
                             : std::make_unique<CommandInstallDialog>(*offer.search, offer.host);
            saved = snapshots::save(*dialog, folder,
                                    QStringLiteral("install-") + offer.name + suffix) &&
                    saved;
        }
    }
    return saved ? 0 : 1;
}
