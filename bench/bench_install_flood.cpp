// A page that makes the browser open a thousand install links at once, each to
// a slow server with a file as large as a download may be (1 MB): a script of
// half a million empty lines. Measured from the first link to the fourth
// offer shown (each offer answered in turn, which brings up the next), and
// reported as counters:
//   longest_block_ms  the longest a call posted to the main thread from
//                     another thread (as the bus's calls are) waited there
//   rss_before_MB, peak_rss_MB  resident memory before, and its peak during
//   connections       downloads the servers saw
//
//   cmake --preset release && cmake --build --preset release --target bench_install_flood
//   build/release/bench/bench_install_flood
//
// Target: the main thread answers within 100 ms, and memory stays near where
// it started (tens of megabytes, not one file per link).

#include "OffscreenBenchmarks.h"
#include "fixtures/OpenInstallDialog.h"
#include "fixtures/TricklingHttpServer.h"
#include "model/ScriptCommandStore.h"
#include "model/SearchCommandStore.h"
#include "model/URLHelpers.h"
#include "platform/testing/TestEnvironment.h"
#include "shell/CommandInstallDialog.h"
#include "shell/CommandInstaller.h"

#include <QApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPointer>
#include <QSemaphore>
#include <QStringList>
#include <QThread>
#include <QWindow>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace corvane;
using namespace std::chrono_literals;
using corvane::testing::TricklingHttpServer;

using corvane::fixtures::openInstallDialog;
namespace {

constexpr int kLinks = 1000;
constexpr int kServers = 10;

/// A "kB" figure of /proc/self/status, in megabytes.
double statusMegabytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

/// Starts the resident-memory peak anew from what is resident now.
void resetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

/// The offered file: a script command whose script is empty lines, just
/// under the download's limit.
QByteArray largeScriptFile() {
    const QByteArray head = "{\"name\":\"Lines\",\"script\":\"";
    const QByteArray tail = "\"}";
    const qsizetype room = Download::kMaximumBytes - head.size() - tail.size();
    QByteArray lines;
    for (qsizetype i = 0; i + 2 <= room; i += 2)
        lines += "\\n";
    return head + lines + tail;
}

/// Calls the main thread every few milliseconds from another thread and keeps
/// the longest wait for an answer.
class MainThreadWatch {
public:
    MainThreadWatch()
        : caller_([this] { run(); }) {}
    ~MainThreadWatch() {
        done_ = true;
        caller_.join();
    }
    std::chrono::microseconds longest() const { return std::chrono::microseconds(longest_); }

private:
    void run() {
        while (!done_) {
            auto answered = std::make_shared<QSemaphore>();
            const auto start = std::chrono::steady_clock::now();
            QMetaObject::invokeMethod(
                &receiver_, [answered] { answered->release(); }, Qt::QueuedConnection);
            while (!answered->tryAcquire(1, 20))
                if (done_)
                    return;
            const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - start);
            longest_ = std::max<long long>(longest_, waited.count());
            std::this_thread::sleep_for(5ms);
        }
    }

    QObject receiver_;
    std::atomic<bool> done_ = false;
    std::atomic<long long> longest_ = 0;
    std::thread caller_;
};

void BM_InstallLinkFlood(benchmark::State& state) {
    platform::testing::TestEnvironment environment;
    const std::unique_ptr<SearchCommandStore> searches = SearchCommandStore::create();
    const std::unique_ptr<ScriptCommandStore> scripts = ScriptCommandStore::create();
    const QByteArray file = largeScriptFile();
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);

    // The servers run on a thread of their own, so that their work is not
    // counted as the program's.
    QThread serverThread;
    serverThread.start();
    QObject onServerThread;
    onServerThread.moveToThread(&serverThread);
    const auto onServers = [&onServerThread](const std::function<void()>& work) {
        QMetaObject::invokeMethod(&onServerThread, work, Qt::BlockingQueuedConnection);
    };

    for (auto _ : state) {
        std::vector<std::unique_ptr<TricklingHttpServer>> servers;
        onServers([&servers, &file] {
            for (int i = 0; i < kServers; ++i)
                servers.push_back(std::make_unique<TricklingHttpServer>(file, 64 * 1024, 10ms));
        });
        int told = 0;
        DialogInstallConfirmation dialogs([&told](DialogInstallConfirmation::Crowd) { ++told; });
        CommandInstaller installer(network, *searches, *scripts, dialogs,
                                   [](const blinkpost::NotificationConfiguration&) {});
        QApplication::processEvents();
        const double before = statusMegabytes("VmRSS:");
        resetPeakMemory();
        int shown = 0;
        std::chrono::microseconds longest{};
        {
            MainThreadWatch watch;
            // The links arrive one by one, each as a call of its own (as the
            // bus delivers them), as fast as the main thread takes them.
            QStringList links;
            onServers([&servers, &links] {
                for (int link = 0; link < kLinks; ++link)
                    links.append(servers.at(std::size_t(link % kServers))
                                     ->url(QStringLiteral("/c%1.json").arg(link)));
            });
            QObject receiver;
            std::function<void(int)> deliver = [&](int link) {
                if (link >= kLinks)
                    return;
                installer.install(InstallType::Script, *lenientURL(links.at(link)));
                QMetaObject::invokeMethod(
                    &receiver, [&deliver, link] { deliver(link + 1); }, Qt::QueuedConnection);
            };
            deliver(0);
            // Each offer is shown and painted, then answered (a user's click,
            // an event of its own), which brings up the next.
            const auto deadline = std::chrono::steady_clock::now() + 120s;
            QPointer<CommandInstallDialog> painted;
            while (shown < 1 + DialogInstallConfirmation::kMostWaiting &&
                   std::chrono::steady_clock::now() < deadline) {
                QApplication::processEvents(QEventLoop::AllEvents, 5);
                if (painted) {
                    painted->reject();
                    painted = nullptr;
                    continue;
                }
                CommandInstallDialog* dialog = openInstallDialog();
                if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
                    continue;
                dialog->repaint();
                ++shown;
                painted = dialog;
            }
            if (painted)
                painted->reject();
            QApplication::processEvents();
            longest = watch.longest();
        }
        int connections = 0;
        onServers([&servers, &connections] {
            for (const auto& server : servers)
                connections += server->connections();
            servers.clear();
        });
        state.counters["longest_block_ms"] = double(longest.count()) / 1000.0;
        state.counters["rss_before_MB"] = before;
        state.counters["peak_rss_MB"] = statusMegabytes("VmHWM:");
        state.counters["connections"] = connections;
        state.counters["offers_shown"] = shown;
        state.counters["told"] = told;
        if (shown < 1 + DialogInstallConfirmation::kMostWaiting)
            state.SkipWithError("the offers did not all come up");
    }
    serverThread.quit();
    serverThread.wait();
}
BENCHMARK(BM_InstallLinkFlood)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return corvane::bench::runOffscreenBenchmarks(argc, argv);
}
