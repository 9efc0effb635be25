#include "shell/CommandInstaller.h"

#include "base/Localization.h"
#include "model/CommandFile.h"
#include "model/ScriptCommandStore.h"
#include "model/SearchCommandStore.h"
#include "model/SyncStore+Coding.h"
#include "platform/Queues.h"
#include "shell/InstallConfirmation.h"
#include "shell/RevealedText.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPointer>

namespace corvane {

CommandInstaller::CommandInstaller(QNetworkAccessManager& network,
                                   SearchCommandStore& searchCommands,
                                   ScriptCommandStore& scriptCommands,
                                   InstallConfirmation& confirmation, blinkpost::Presenter notices,
                                   std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent)
    , download_(network, timeout)
    , searchCommands_(searchCommands)
    , scriptCommands_(scriptCommands)
    , confirmation_(confirmation)
    , notices_(std::move(notices)) {}

void CommandInstaller::install(InstallType type, const UrlComponents& url) {
    platform::assertMainThread("CommandInstaller::install");
    QPointer<CommandInstaller> self(this);
    download_.downloadJSON(url, [self, type](const std::optional<QString>& text,
                                             const std::optional<QString>& error,
                                             const QString& sourceHost) {
        if (!self)
            return;
        if (type == InstallType::Script)
            self->installScriptCommand(text, error, sourceHost);
        else
            self->installSearchCommand(text, error, sourceHost);
    });
}

void CommandInstaller::installScriptCommand(const std::optional<QString>& text,
                                            const std::optional<QString>& error,
                                            const QString& sourceHost) {
    platform::assertMainThread("CommandInstaller::installScriptCommand");
    if (!text) {
        if (error)
            showInstallError(*error);
        return;
    }
    const std::optional<QByteArray> data = syncstore::utf8Data(*text);
    if (!data)
        return;
    QString problem;
    const std::optional<AppleScriptCommand> command =
        decodeItem<AppleScriptCommand>(*data, &problem);
    if (!command) {
        CommandFile::reportFailure(CommandFile::failedToDecode(), problem);
        return;
    }
    QPointer<CommandInstaller> self(this);
    confirmation_.confirmScript(*command, sourceHost, [self, command = *command](bool accepted) {
        if (!self || !accepted)
            return;
        AppleScriptCommand installed = command;
        installed.assignNewIdentity();
        self->scriptCommands_.appendItem(installed);
        const QString message = installed.description.isEmpty()
                                    ? installed.name
                                    : installed.name + QStringLiteral(": ") + installed.description;
        self->notify(Corvane::tr("Apple Script Command Installed"), revealingBidiControls(message),
                     blinkpost::NotificationIcon::installed());
    });
}

void CommandInstaller::installSearchCommand(const std::optional<QString>& text,
                                            const std::optional<QString>& error,
                                            const QString& sourceHost) {
    platform::assertMainThread("CommandInstaller::installSearchCommand");
    if (!text) {
        if (error)
            showInstallError(*error);
        return;
    }
    const std::optional<QByteArray> data = syncstore::utf8Data(*text);
    if (!data)
        return;
    QString problem;
    const std::optional<SearchCommand> command = decodeItem<SearchCommand>(*data, &problem);
    if (!command) {
        CommandFile::reportFailure(CommandFile::failedToDecode(), problem);
        return;
    }
    QPointer<CommandInstaller> self(this);
    confirmation_.confirmSearch(*command, sourceHost, [self, command = *command](bool accepted) {
        if (!self || !accepted)
            return;
        SearchCommand installed = command;
        installed.assignNewIdentity();
        self->searchCommands_.appendItem(installed);
        self->notify(Corvane::tr("Search Command Installed"), revealingBidiControls(installed.name),
                     blinkpost::NotificationIcon::installed());
    });
}

void CommandInstaller::showInstallError(const QString& description) {
    notify(Corvane::tr("Installed Error"), revealingBidiControls(description),
           blinkpost::NotificationIcon::error());
}

void CommandInstaller::notify(const QString& title, const QString& message,
                              const blinkpost::NotificationIcon& icon) {
    blinkpost::NotificationConfiguration notice;
    notice.title = title;
    notice.message = message;
    notice.icon = icon;
    notice.timeout = 4.0;
    blinkpost::showNotification(notices_, notice);
}

} // namespace corvane
