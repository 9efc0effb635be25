#include "LaunchWatch.h"

#include "../Queues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>
#include <memory>
#include <unistd.h>

namespace corvane::platform::linux_impl {
namespace {

int watchCount = 0;

/// The most the reason of a failure quotes from the program's error stream.
constexpr qint64 kReasonBytes = 4096;

/// The last line the program wrote on its error stream, from the end of the
/// file at `path` (at most `kReasonBytes` of it).
QString lastErrorLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    if (size > kReasonBytes)
        file.seek(size - kReasonBytes);
    const QList<QByteArray> lines = file.read(kReasonBytes).split('\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QString text = QString::fromUtf8(*line).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

/// An empty private file for the program's error stream; empty when none can
/// be made (the program's errors then go nowhere).
QString makeErrorFile() {
    QTemporaryFile file(
        QFileInfo(QDir::tempPath(), QStringLiteral("corvane-launch-XXXXXX")).absoluteFilePath());
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    return file.fileName(); // made 0600 by QTemporaryFile
}

void reportLater(const LaunchWatch::Failed& failed, LaunchFailure failure) {
    runOnMain([failed, failure] { failed(failure); });
}

} // namespace

bool LaunchWatch::start(const QStringList& argv, const QString& application, Failed failed,
                        std::chrono::milliseconds watchTime) {
    assertMainThread("LaunchWatch::start");
    const QString name = application.isEmpty() ? argv.value(0) : application;
    const QString first = argv.value(0);
    QString executable;
    if (first.contains(u'/')) {
        const QFileInfo file(first);
        if (file.isFile() && file.isExecutable())
            executable = file.absoluteFilePath();
    } else if (!first.isEmpty()) {
        executable = QStandardPaths::findExecutable(first);
    }
    if (executable.isEmpty()) {
        reportLater(failed, {LaunchFailure::Kind::NotStarted, name,
                             QStringLiteral("%1 was not found.").arg(argv.value(0))});
        return false;
    }

    // The object lives until the program ends, however long that is: deleting
    // a QProcess would kill the program.
    auto* process = new QProcess;
    process->setProgram(executable);
    process->setArguments(argv.mid(1));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    const QString errorFile = makeErrorFile();
    process->setStandardErrorFile(errorFile.isEmpty() ? QProcess::nullDevice() : errorFile);
    // A session of its own: a signal to this program's process group (Ctrl+C
    // in its terminal) does not reach the browser.
    process->setChildProcessModifier([] { ::setsid(); });

    struct Watch {
        bool ended = false;
        QString errorFile;
    };
    auto watch = std::make_shared<Watch>();
    watch->errorFile = errorFile;
    ++watchCount;
    const auto endWatch = [watch] {
        if (watch->ended)
            return;
        watch->ended = true;
        --watchCount;
        if (!watch->errorFile.isEmpty())
            QFile::remove(watch->errorFile); // the program keeps writing to it unlinked
    };

    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, watch, endWatch, failed, name](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         if (!watch->ended)
                             reportLater(failed, {LaunchFailure::Kind::NotStarted, name,
                                                  process->errorString()});
                         endWatch();
                         process->deleteLater();
                     });
    QObject::connect(
        process, &QProcess::finished, process,
        [process, watch, endWatch, failed, name](int exitCode, QProcess::ExitStatus status) {
            if (!watch->ended && (status != QProcess::NormalExit || exitCode != 0)) {
                const QString reason =
                    watch->errorFile.isEmpty() ? QString() : lastErrorLine(watch->errorFile);
                reportLater(failed, {LaunchFailure::Kind::QuitAtOnce, name, reason});
            }
            endWatch();
            process->deleteLater();
        });
    QTimer::singleShot(watchTime, process, endWatch);
    process->start();
    return true;
}

int LaunchWatch::watching() {
    return watchCount;
}

} // namespace corvane::platform::linux_impl
