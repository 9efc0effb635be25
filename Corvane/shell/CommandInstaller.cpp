/*
 * Turns install links into installed commands. `install` counts each download against the
 * confirmation's room, fetches the JSON and decodes it on the worker into a shared `Decoded`
 * record, which the main-thread completion hands to `installDownloaded`. `installScriptCommand`
 * and `installSearchCommand` decode on the main thread instead. Both paths end in `offerCommand`,
 * which asks the confirmation and, once accepted, appends a copy with a new identity to the store.
 * When the store writes its list off the main thread, the notice waits for `listWritten` or a save
 * failure, whichever comes first.
 */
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
#include <array>
#include <memory>
#include <type_traits>

namespace corvane {
namespace {

// What differs between the two kinds of command: how the user is asked, and
// what the notice of an installed command says.

void confirm(InstallConfirmation& confirmation, const AppleScriptCommand& command,
             const QString& sourceHost, std::function<void(bool)> decided) {
    // Overload resolution on the command's type picks the script or search prompt, so the
    // templates need no branch on the kind.
    confirmation.confirmScript(command, sourceHost, std::move(decided));
}

void confirm(InstallConfirmation& confirmation, const SearchCommand& command,
             const QString& sourceHost, std::function<void(bool)> decided) {
    confirmation.confirmSearch(command, sourceHost, std::move(decided));
}

QString installedTitle(const AppleScriptCommand&) {
    return Corvane::tr("Apple Script Command Installed");
}

QString installedTitle(const SearchCommand&) {
    return Corvane::tr("Search Command Installed");
}

// With name "Open Mail" and no description this gives "Open Mail"; with description "Opens inbox"
// it gives "Open Mail: Opens inbox".
QString installedMessage(const AppleScriptCommand& command) {
    return command.description.isEmpty()
               ? command.name
               : command.name + QStringLiteral(": ") + command.description;
}

QString installedMessage(const SearchCommand& command) {
    return command.name;
}

/// The command of kind `Item` that a downloaded `text` holds; none when it
/// holds none, with the reason in `*problem` (left empty for a text that has
/// no UTF-8 form, which no download gives). Safe on any thread.
template <typename Item>
std::optional<Item> decodeCommand(const QString& text, std::optional<QString>* problem) {
    // A text with no UTF-8 form leaves `*problem` as it was, so callers that start with it empty
    // show no alert.
    const std::optional<QByteArray> data = syncstore::utf8Data(text);
    if (!data)
        return std::nullopt;
    QString error;
    std::optional<Item> command = decodeItem<Item>(*data, &error);
    // `*problem` is written only on failure; callers read it only when no command came back.
    if (!command)
        *problem = error;
    return command;
}

} // namespace

/// A downloaded command as the worker decoded it: the command of the kind the
/// link names, or why the text holds none.
struct CommandInstaller::Decoded {
    // The worker sets at most one of `script` and `search`, chosen by the link's type. When both
    // are empty and `problem` is empty too, nothing is shown.
    std::optional<AppleScriptCommand> script;
    std::optional<SearchCommand> search;
    std::optional<QString> problem;
};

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
    // Every download under way may become an offer: past what the
    // confirmation can still take, a link would only be fetched and parsed to
    // be declined, so it is declined now.
    if (downloading_ >= confirmation_.room()) {
        confirmation_.declinedUnseen();
        return;
    }
    // The count drops when the completion runs, so it covers exactly the downloads whose offers
    // have not yet reached the confirmation.
    ++downloading_;
    QPointer<CommandInstaller> self(this);
    // The worker lambda fills this record and the completion reads it afterwards, so each needs
    // its own shared owner.
    auto decoded = std::make_shared<Decoded>();
    download_.downloadJSON(
        url,
        [self, decoded](const std::optional<QString>& text, const std::optional<QString>& error,
                        const QString& sourceHost) {
            // The installer may be destroyed while a download is under way; the completion then
            // does nothing, not even adjust the count.
            if (!self)
                return;
            --self->downloading_;
            // A text that decoded to nothing still goes to `installDownloaded`, which shows the
            // decode alert only when a reason was given.
            if (text)
                self->installDownloaded(*decoded, sourceHost);
            else if (error)
                self->showInstallError(*error);
        },
        // On the worker, before the completion runs on the main thread.
        [type, decoded](const QString& text) {
            if (type == InstallType::Script)
                decoded->script = decodeCommand<AppleScriptCommand>(text, &decoded->problem);
            else
                decoded->search = decodeCommand<SearchCommand>(text, &decoded->problem);
        });
}

void CommandInstaller::installScriptCommand(const std::optional<QString>& text,
                                            const std::optional<QString>& error,
                                            const QString& sourceHost) {
    platform::assertMainThread("CommandInstaller::installScriptCommand");
    installCommand(scriptCommands_, text, error, sourceHost);
}

void CommandInstaller::installSearchCommand(const std::optional<QString>& text,
                                            const std::optional<QString>& error,
                                            const QString& sourceHost) {
    platform::assertMainThread("CommandInstaller::installSearchCommand");
    installCommand(searchCommands_, text, error, sourceHost);
}

template <typename Store>
void CommandInstaller::installCommand(Store& store, const std::optional<QString>& text,
                                      const std::optional<QString>& error,
                                      const QString& sourceHost) {
    using Item = std::remove_cvref_t<decltype(store.items().front())>;
    // Neither text nor error means nothing is shown.
    if (!text) {
        if (error)
            showInstallError(*error);
        return;
    }
    std::optional<QString> problem;
    // Unlike `install`, these entry points decode on the calling main thread.
    if (const std::optional<Item> command = decodeCommand<Item>(*text, &problem))
        offerCommand(store, *command, sourceHost);
    else if (problem)
        CommandFile::reportFailure(CommandFile::failedToDecode(), *problem);
}

template <typename Store, typename Item>
void CommandInstaller::offerCommand(Store& store, const Item& command, const QString& sourceHost) {
    QPointer<CommandInstaller> self(this);
    // `command` is captured by value so it survives until the user answers; `store` is captured by
    // reference and must outlive the installer, as the constructor requires.
    confirm(confirmation_, command, sourceHost, [self, &store, command](bool accepted) {
        if (!self || !accepted)
            return;
        // A fresh identity means an accepted command is always added beside the user's own
        // commands, never in place of one.
        Item installed = command;
        installed.assignNewIdentity();
        // A failed append shows "Command Not Saved" with the store's current failure instead of
        // the installed notice.
        if (!store.appendItem(installed)) {
            self->showNotSaved(installed.name, store.saveFailure());
            return;
        }
        const auto showInstalled = [self, installed] {
            if (self)
                self->notify(installedTitle(installed),
                             revealingHiddenCharacters(installedMessage(installed)),
                             blinkpost::NotificationIcon::installed());
        };
        // Without a write in progress the append is complete, so the notice goes out at once.
        if (!store.isWritingList()) {
            showInstalled();
            return;
        }
        // The list is written off the main thread: the notice tells how that
        // went, once it is known.
        auto outcome = std::make_shared<std::array<QMetaObject::Connection, 2>>();
        const auto done = [outcome] {
            QObject::disconnect((*outcome)[0]);
            QObject::disconnect((*outcome)[1]);
        };
        (*outcome)[0] =
            QObject::connect(&store, &SyncStoreBase::listWritten, self, [done, showInstalled] {
                done();
                showInstalled();
            });
        (*outcome)[1] = QObject::connect(
            &store, &SyncStoreBase::saveFailureChanged, self, [done, self, &store, installed] {
                // A change that clears the failure is ignored, so the wait for `listWritten` goes
                // on.
                if (!store.saveFailure())
                    return;
                done();
                self->showNotSaved(installed.name, store.saveFailure());
            });
    });
}

void CommandInstaller::installDownloaded(const Decoded& decoded, const QString& sourceHost) {
    platform::assertMainThread("CommandInstaller::installDownloaded");
    // The worker fills only one field, so at most one offer is made.
    if (decoded.script)
        offerCommand(scriptCommands_, *decoded.script, sourceHost);
    else if (decoded.search)
        offerCommand(searchCommands_, *decoded.search, sourceHost);
    else if (decoded.problem)
        CommandFile::reportFailure(CommandFile::failedToDecode(), *decoded.problem);
}

void CommandInstaller::showNotSaved(const QString& name,
                                    const std::optional<SyncStoreBase::SaveFailure>& failure) {
    // The store has printed the failure on the error stream already.
    const QString reason =
        failure ? failure->reason : Corvane::tr("The command list was not saved.");
    notify(Corvane::tr("Command Not Saved"),
           revealingHiddenCharacters(name + QStringLiteral(": ") + reason),
           blinkpost::NotificationIcon::error());
}

void CommandInstaller::showInstallError(const QString& description) {
    notify(Corvane::tr("Installed Error"), revealingHiddenCharacters(description),
           blinkpost::NotificationIcon::error());
}

void CommandInstaller::notify(const QString& title, const QString& message,
                              const blinkpost::NotificationIcon& icon) {
    blinkpost::NotificationConfiguration notice;
    notice.title = title;
    notice.message = message;
    notice.icon = icon;
    // Every notice from the installer uses this same timeout.
    notice.timeout = 4.0;
    blinkpost::showNotification(notices_, notice);
}

} // namespace corvane
