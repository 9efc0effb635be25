// The menu walk over AT-SPI as the command bar makes it when it is shown: the
// benchmark starts Xvfb and a private D-Bus session with a real Qt window of
// its own (this program, started with --menu-window) whose menu bar holds 300
// items, and reads that menu bar again and again.

#include "fixtures/AtSpiDesktop.h"
#include "menureader/Menuloom.h"
#include "platform/Services.h"
#include "platform/linux/AtSpiAccessibility.h"
#include "platform/testing/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSocketNotifier>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kMenus = 10;
constexpr int kItemsPerMenu = 25;
constexpr int kItemsPerSubmenu = 5;
constexpr int kLeaves = kMenus * (kItemsPerMenu + kItemsPerSubmenu); // 300

const QString kBundle = QStringLiteral("org.example.menuwindow");

// The window: ten menus of 25 items and a submenu of 5, some with shortcuts,
// some checkable, a few disabled (listed only with includeDisabled).
int runMenuWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    for (int menuIndex = 0; menuIndex < kMenus; ++menuIndex) {
        QMenu* menu = window.menuBar()->addMenu(QStringLiteral("Menu %1").arg(menuIndex));
        for (int itemIndex = 0; itemIndex < kItemsPerMenu; ++itemIndex) {
            QAction* action =
                menu->addAction(QStringLiteral("Item %1.%2").arg(menuIndex).arg(itemIndex));
            if (itemIndex < 10)
                action->setShortcut(QKeySequence(
                    QStringLiteral("Ctrl+Shift+%1").arg(QChar(u'A' + menuIndex + itemIndex))));
            if (itemIndex % 7 == 3) {
                action->setCheckable(true);
                action->setChecked(itemIndex % 2 == 1);
            }
            if (itemIndex == kItemsPerMenu - 1)
                action->setEnabled(false);
        }
        QMenu* submenu = menu->addMenu(QStringLiteral("More %1").arg(menuIndex));
        for (int itemIndex = 0; itemIndex < kItemsPerSubmenu; ++itemIndex)
            submenu->addAction(QStringLiteral("Extra %1.%2").arg(menuIndex).arg(itemIndex));
    }
    window.show();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    std::printf("READY %s %lld\n", qgetenv("DBUS_SESSION_BUS_ADDRESS").constData(),
                static_cast<long long>(::getpid()));
    std::fflush(stdout);
    return app.exec();
}

struct Desktop {
    corvane::testing::AtSpiDesktop desktop;
    std::shared_ptr<corvane::platform::linux_impl::AtSpiAccessibility> accessibility;
    QString error;
};

Desktop* desktop = nullptr;

// CPU time (user and system) the process `pid` has used so far, in ms.
double processCpuMs(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The fields after the command name, which is in parentheses: utime and
    // stime are the 12th and 13th of them.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) * 1000.0 /
           double(::sysconf(_SC_CLK_TCK));
}

QString startDesktop(Desktop& into) {
    if (QString error = into.desktop.start(QCoreApplication::applicationFilePath(),
                                           {QStringLiteral("--menu-window")});
        !error.isEmpty())
        return error;
    if (!into.desktop.enableAccessibility())
        return QStringLiteral("The accessibility switch could not be set");
    into.accessibility =
        std::make_shared<corvane::platform::linux_impl::AtSpiAccessibility>(into.desktop.session());
    // The window registers with the accessibility bus once that bus is up.
    QDeadlineTimer deadline(15000);
    while (into.accessibility->applicationElement(into.desktop.windowPid()).isNull()) {
        if (deadline.hasExpired())
            return QStringLiteral("The window did not appear on the accessibility bus");
        QThread::msleep(100);
    }
    return {};
}

void BM_MenuWalk300(benchmark::State& state) {
    if (!desktop->error.isEmpty()) {
        state.SkipWithError(qPrintable(desktop->error));
        return;
    }
    corvane::platform::testing::TestEnvironment environment;
    corvane::platform::Services services = corvane::platform::currentServices();
    services.accessibility = desktop->accessibility;
    corvane::platform::ScopedServices scope(services);
    const menuloom::RunningApplication application(desktop->desktop.windowPid(), kBundle);

    // A walk fails when the window lets a request time out (on a badly
    // overloaded machine); failed walks are counted and shown, not hidden.
    qsizetype listed = 0;
    int failed = 0;
    const double windowCpuBefore = processCpuMs(desktop->desktop.windowPid());
    for (auto _ : state) {
        const auto loom = menuloom::Menuloom::create(application, {false, true});
        const auto commands = loom ? loom->menuCommands() : std::nullopt;
        if (!commands) {
            ++failed;
            continue;
        }
        listed = commands->size();
        benchmark::DoNotOptimize(listed);
    }
    // Disabled items (one per menu) are not listed.
    if (listed != kLeaves - kMenus)
        state.SkipWithError(qPrintable(QStringLiteral("the walk listed %1 items").arg(listed)));
    state.counters["items"] = double(listed);
    state.counters["failed"] = double(failed);
    // What answering costs the window, per walk.
    state.counters["window_cpu_ms"] =
        benchmark::Counter(processCpuMs(desktop->desktop.windowPid()) - windowCpuBefore,
                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MenuWalk300)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--menu-window") == 0)
        return runMenuWindow(argc, argv);
    QCoreApplication app(argc, argv);
    Desktop started;
    started.error = startDesktop(started);
    desktop = &started;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return started.error.isEmpty() ? 0 : 1;
}
