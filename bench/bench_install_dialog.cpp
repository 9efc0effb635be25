// The install dialog for offers as large as a download may be (1 MB): a search
// command whose name or template is one unbroken run of characters, a script
// command whose script is, a script command whose every field holds 200,000
// characters, and a script command of 500,000 short lines. Timed from the request to the dialog
// shown and painted (offscreen), through the confirmation the install links use.
//
//   cmake --preset release && cmake --build --preset release --target bench_install_dialog
//   build/release/bench/bench_install_dialog
//
// Target: each under 1 s (the main thread is busy for all of it).

#include "OffscreenBenchmarks.h"
#include "fixtures/HostileCommands.h"
#include "fixtures/OpenInstallDialog.h"
#include "shell/CommandInstallDialog.h"

#include <QApplication>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>

using namespace corvane;
using namespace corvane::testing;

using corvane::fixtures::openInstallDialog;
namespace {

constexpr qsizetype kMegabyte = 1024 * 1024;

enum class Offer {
    UnbrokenName,
    UnbrokenTemplate,
    UnbrokenScript,
    ScriptOf200KFields,
    ScriptOf500KLines
};

InstallOffer offer(Offer kind) {
    InstallOffer made{QString(), std::nullopt, std::nullopt, QStringLiteral("cdn.example")};
    switch (kind) {
    case Offer::UnbrokenName: {
        SearchCommand command = hostileSearchCommand();
        command.name = QString(kMegabyte, u'W');
        made.search = command;
        break;
    }
    case Offer::UnbrokenTemplate: {
        SearchCommand command = hostileSearchCommand();
        command.templateText =
            QStringLiteral("https://evil.example/?q={input}&pad=") + QString(kMegabyte, u'b');
        made.search = command;
        break;
    }
    case Offer::UnbrokenScript: {
        AppleScriptCommand command = hostileScriptCommand();
        command.script = QString(kMegabyte, u's');
        made.script = command;
        break;
    }
    case Offer::ScriptOf200KFields: {
        AppleScriptCommand command = hostileScriptCommand();
        command.name = QString(200000, u'n');
        command.description = QString(200000, u'd');
        command.keyword = QString(200000, u'k');
        command.requiredAppIdentifier = QString(200000, u'a');
        command.script = QString(200000, u's');
        made.script = command;
        break;
    }
    case Offer::ScriptOf500KLines: {
        // Mostly empty lines, every thousandth naming its number.
        AppleScriptCommand command = hostileScriptCommand();
        command.script.clear();
        for (int line = 1; line <= 500000; ++line) {
            if (line > 1)
                command.script += QLatin1Char('\n');
            if (line % 1000 == 1)
                command.script += QStringLiteral("-- line %1").arg(line);
        }
        made.script = command;
        break;
    }
    }
    return made;
}

void BM_LargeOfferToDialogShown(benchmark::State& state) {
    const InstallOffer request = offer(Offer(state.range(0)));
    for (auto _ : state) {
        DialogInstallConfirmation confirmation;
        if (request.script)
            confirmation.confirmScript(*request.script, request.host, [](bool) {});
        else
            confirmation.confirmSearch(*request.search, request.host, [](bool) {});
        CommandInstallDialog* dialog = openInstallDialog();
        if (!dialog) {
            state.SkipWithError("no dialog came up");
            return;
        }
        while (!dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            QApplication::processEvents();
        dialog->repaint(); // the first frame, drawn now
        state.PauseTiming();
        dialog->reject();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LargeOfferToDialogShown)
    // 0 name, 1 template, 2 script, 3 script of 200K fields, 4 script of 500K lines
    ->ArgName("offer")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return corvane::bench::runOffscreenBenchmarks(argc, argv);
}
