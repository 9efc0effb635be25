// Measures what two writers of the synced-values file lose: this program's
// store saves its own keys while a second process (this program again, in a
// child mode) adds keys of its own, by atomic replace or by rewriting the file
// in place; with the swap, and as on a file system that refuses it.
//
//   build/release/tools/synced_values_contention [rounds]
//
// Prints, per kind of other writer, the keys of each side missing from the
// file at the end, the saves not made at once and the longest one.

#include "fixtures/OutsideWriter.h"
#include "platform/AtomicFile.h"
#include "platform/OutputSink.h"
#include "platform/linux/JsonFileKeyValueStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <optional>
#include <unistd.h>

using corvane::fixtures::bytesAt;
using corvane::fixtures::objectOf;
using corvane::fixtures::readLineFrom;
using corvane::fixtures::runOutsideWriter;
using corvane::fixtures::stopOutsideWriter;
using corvane::platform::AtomicFile;
using corvane::platform::linux_impl::JsonFileKeyValueStore;

namespace {

/// Keeps the store's lines out of the figures.
class QuietOutput final : public corvane::platform::OutputSink {
public:
    void printLine(const QString& line) override {
        if (qEnvironmentVariableIsSet("CONTENTION_LINES"))
            std::fprintf(stderr, "%s\n", qPrintable(line));
    }
    void printErrorLine(const QString& line) override { printLine(line); }
};

void measure(const QString& self, const QString& mode, bool swaps, int rounds) {
    AtomicFile::setExchangeRefused(!swaps);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("synced-values.json"));
    JsonFileKeyValueStore store(path, std::make_shared<QuietOutput>());
    (void)store.setString(QStringLiteral("mine.0"), QStringLiteral("mine.0"));
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(self, {QStringLiteral("--outside-writer"), mode, path});
    if (!writer.waitForStarted() || readLineFrom(writer) != "started")
        qFatal("the other writer did not start");
    int failed = 0;
    qint64 longestSave = 0;
    QElapsedTimer save;
    for (int round = 1; round <= rounds; ++round) {
        const QString key = QStringLiteral("mine.%1").arg(round);
        save.start();
        failed += !store.setString(key, key);
        longestSave = std::max(longestSave, save.elapsed());
        QCoreApplication::processEvents();
    }
    const int theirs = std::max(stopOutsideWriter(writer), 0);
    (void)store.setString(QStringLiteral("last"), QStringLiteral("last"));
    const QJsonObject final = objectOf(bytesAt(path));
    int theirsLost = 0;
    for (int n = 1; n <= theirs; ++n)
        theirsLost += !final.contains(QStringLiteral("theirs.%1").arg(n));
    int oursLost = 0;
    for (int n = 1; n <= rounds; ++n)
        oursLost += !final.contains(QStringLiteral("mine.%1").arg(n));
    std::printf("%-9s %-7s own keys lost %4d of %4d   other keys lost %4d of %5d (%.2f %%)   "
                "saves not made at once %d   longest save %lld ms\n",
                qPrintable(mode), swaps ? "swap" : "no swap", oursLost, rounds, theirsLost, theirs,
                theirs ? 100.0 * theirsLost / theirs : 0.0, failed, qlonglong(longestSave));
    std::fflush(stdout);
    AtomicFile::setExchangeRefused(false);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--outside-writer") == 0)
        return runOutsideWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const QStringList modes =
        argc > 2 ? QStringList{QString::fromLocal8Bit(argv[2])}
                 : QStringList{QStringLiteral("replace"), QStringLiteral("in-place")};
    for (const bool swaps : {true, false})
        for (const QString& mode : modes)
            measure(QCoreApplication::applicationFilePath(), mode, swaps, rounds);
    return 0;
}
