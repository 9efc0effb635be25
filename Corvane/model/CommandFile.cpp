#include "CommandFile.h"

#include "base/Alert.h"
#include "base/Localization.h"
#include "model/SyncStore+Coding.h"
#include "model/TextHelpers.h"
#include "platform/Alerts.h"
#include "platform/FilePanels.h"
#include "platform/Queues.h"
#include "platform/Services.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

namespace corvane {

QString CommandFile::itemFileName(const QString& name) {
    QString base = name.toLower();
    base.replace(u' ', u'-');
    return sanitizedFileName(base) + QStringLiteral(".json");
}

QString CommandFile::listFileName(const QString& baseName, const QDateTime& time) {
    return baseName + u'-' + time.toString(QStringLiteral("yyyyMMdd-HHmm")) +
           QStringLiteral(".json");
}

void CommandFile::offerForSaving(const QString& text, const QString& suggestedFileName,
                                 QWidget* window) {
    platform::assertMainThread("CommandFile::offerForSaving");
    if (!window)
        return;
    platform::filePanels().beginSaveSheet({suggestedFileName}, window,
                                          [text](const std::optional<QString>& path) {
                                              platform::assertMainThread("CommandFile save panel");
                                              if (!path)
                                                  return;
                                              QString error;
                                              if (!writeText(*path, text, &error))
                                                  reportFailure(failedToSave(), error);
                                          });
}

void CommandFile::chooseFileToImport(Contents contents, QObject* receiver,
                                     std::function<void(const QString& text)> imported) {
    platform::assertMainThread("CommandFile::chooseFileToImport");
    const QString prompt =
        contents == Contents::List ? Corvane::tr("Import Commands") : Corvane::tr("Import Command");
    QPointer<QObject> guard(receiver);
    platform::filePanels().beginOpenPanel(
        {prompt}, [guard, imported = std::move(imported)](const std::optional<QString>& path) {
            platform::assertMainThread("CommandFile open panel");
            if (!guard || !path)
                return;
            QString error;
            const std::optional<QString> text = readText(*path, &error);
            if (!text) {
                reportFailure(failedToDecode(), error);
                return;
            }
            imported(*text);
        });
}

bool CommandFile::writeText(const QString& path, const QString& text, QString* error) {
    const QByteArray bytes = text.toUtf8();
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = fillFormat(Corvane::tr("The file “%@” couldn’t be saved: %@"),
                            {QFileInfo(path).fileName(), file.errorString()});
    file.cancelWriting();
    return false;
}

std::optional<QString> CommandFile::readText(const QString& path, QString* error) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("The file “%1” couldn’t be opened: %2")
                         .arg(name, file.errorString());
        return std::nullopt;
    }
    QString textProblem;
    std::optional<QString> text = syncstore::decodeText(bytes, &textProblem);
    if (!text && error)
        *error =
            QStringLiteral("The file “%1” couldn’t be read as text. %2").arg(name, textProblem);
    return text;
}

void CommandFile::reportFailure(const QString& title, const QString& detail) {
    Alert::show(platform::alerts(), title, detail);
}

} // namespace corvane
