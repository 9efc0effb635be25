/*
 * Handles the file side of importing and exporting commands: suggested file names, save and open
 * panels, whole-file writes, size-bounded reads and warning alerts. The panels call back later, on
 * the main thread. `offerForSaving` writes through `writeText` and reports its own failures.
 * `chooseFileToImport` only passes the chosen path on, leaving the caller to call `readText` and
 * report its error.
 */
#include "CommandFile.h"

#include "base/Alert.h"
#include "base/Localization.h"
#include "model/SyncStore+Coding.h"
#include "model/TextHelpers.h"
#include "platform/Alerts.h"
#include "platform/AtomicFile.h"
#include "platform/FilePanels.h"
#include "platform/OutputSink.h"
#include "platform/Queues.h"
#include "platform/RegularFile.h"
#include "platform/Services.h"

#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace corvane {

QString CommandFile::itemFileName(const QString& name) {
    // Lowering comes before the space replacement, so `sanitizedFileName` sees the lower-case,
    // hyphenated text.
    QString base = name.toLower();
    base.replace(u' ', u'-');
    return sanitizedFileName(base) + QStringLiteral(".json");
}

QString CommandFile::listFileName(const QString& baseName, const QDateTime& time) {
    // Every date field is zero-padded, so the name is always `baseName` plus 19 characters: "-",
    // 13 for the time, and ".json".
    return baseName + u'-' + time.toString(QStringLiteral("yyyyMMdd-HHmm")) +
           QStringLiteral(".json");
}

void CommandFile::offerForSaving(const QString& text, const QString& suggestedFileName,
                                 QWidget* window, std::function<void(const QString& path)> saved) {
    platform::assertMainThread("CommandFile::offerForSaving");
    // Without a window no panel opens and `saved` is never called.
    if (!window)
        return;
    platform::filePanels().beginSaveSheet(
        {suggestedFileName}, window,
        [text, saved = std::move(saved),
         origin = QPointer<QWidget>(window)](const std::optional<QString>& path) {
            platform::assertMainThread("CommandFile save panel");
            // A cancelled panel gives no path and ends silently.
            if (!path)
                return;
            QString error;
            if (!writeText(*path, text, &error)) {
                reportFailure(failedToSave(), error, origin);
                return;
            }
            // `saved` may be empty; it runs only after a successful write.
            if (saved)
                saved(*path);
        });
}

void CommandFile::chooseFileToImport(Contents contents, QObject* receiver,
                                     std::function<void(const QString& path)> chosen) {
    platform::assertMainThread("CommandFile::chooseFileToImport");
    const QString prompt =
        contents == Contents::List ? Corvane::tr("Import Commands") : Corvane::tr("Import Command");
    // The guard turns null when `receiver` is destroyed, so a panel result that arrives after that
    // never reaches `chosen`.
    QPointer<QObject> guard(receiver);
    platform::filePanels().beginOpenPanel(
        {prompt}, [guard, chosen = std::move(chosen)](const std::optional<QString>& path) {
            platform::assertMainThread("CommandFile open panel");
            if (!guard || !path)
                return;
            chosen(*path);
        });
}

bool CommandFile::writeText(const QString& path, const QString& text, QString* error) {
    QString problem;
    if (platform::AtomicFile::replace(path, text.toUtf8(), platform::AtomicFile::Access::Shared,
                                      &problem))
        return true;
    platform::output().printLine(QStringLiteral("exportItems() %1: %2").arg(path, problem));
    if (error)
        *error = fillFormat(Corvane::tr("The file “%@” couldn’t be saved: %@"),
                            {QFileInfo(path).fileName(), problem});
    return false;
}

std::optional<QString> CommandFile::readText(const QString& path, Contents contents,
                                             QString* error) {
    const QString name = QFileInfo(path).fileName();
    // The bound comes from `contents`: 1,048,576 bytes for one command, twice the longest stored
    // list text for a list.
    const qint64 largest = largestFile(contents);
    const platform::RegularFile::Contents file = platform::RegularFile::read(path, largest);
    using Outcome = platform::RegularFile::Contents::Outcome;
    if (!file.isRead()) {
        if (error) {
            // A refused path that is a regular file is taken to exceed the bound; any other
            // refusal means it is no regular file. For the item bound, `largest / (1024 * 1024)`
            // shows as "1" MB.
            if (file.outcome == Outcome::Refused && QFileInfo(path).isFile())
                *error = fillFormat(
                    Corvane::tr("The file “%@” is larger than %@ MB, more than any command "
                                "file holds."),
                    {name, QString::number(largest / (1024 * 1024))});
            else if (file.outcome == Outcome::Refused)
                *error = fillFormat(Corvane::tr("“%@” is not a regular file."), {name});
            else
                *error = fillFormat(Corvane::tr("The file “%@” couldn’t be opened: %@"),
                                    {name, file.problem});
        }
        return std::nullopt;
    }
    QString textProblem;
    std::optional<QString> text = syncstore::decodeText(file.bytes, &textProblem);
    // The text is returned whether or not `error` was given; `*error` is written only when
    // decoding fails.
    if (!text && error)
        *error = fillFormat(Corvane::tr("The file “%@” couldn’t be read as text. %@"),
                            {name, textProblem});
    return text;
}

void CommandFile::reportFailure(const QString& title, const QString& detail, QWidget* window) {
    Alert::show(platform::alerts(), title, detail, window);
}

void CommandFile::reportFailure(const QString& title, const QString& detail) {
    Alert::show(platform::alerts(), title, detail);
}

} // namespace corvane
