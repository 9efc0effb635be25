#pragma once

// The main of a benchmark that shows windows: Qt's offscreen platform, with
// the line it prints at every show (it cannot raise a window) kept out of
// the figures.

#include <QApplication>
#include <QMessageLogContext>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>

namespace corvane::bench {

/// Runs the benchmarks given on the command line in an `Application` (a
/// QApplication or one derived from it); `afterRun` lets go of what they
/// share before the application ends.
template <class Application = QApplication>
int runOffscreenBenchmarks(int argc, char** argv, const std::function<void()>& afterRun = {}) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtWarningMsg || !message.contains(QLatin1String("does not support")))
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (afterRun)
        afterRun();
    return 0;
}

} // namespace corvane::bench
