#pragma once

#include "Blinkpost/Blinkpost.h"
#include "model/SyncStoreBase.h"
#include "model/UrlComponents.h"
#include "shell/Download.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace corvane {

class ScriptCommandStore;
class InstallConfirmation;
class SearchCommandStore;

/// The kind of command an install link offers: its "type" item.
enum class InstallType { Script, Search };

/// Installs a shared command from a JSON file on the web: downloads the file,
/// decodes one command of the kind the link names, appends it to that kind's
/// store with a fresh identity (the user's own commands are never replaced)
/// and tells the user with a notice. Nothing is appended before the user has
/// read and accepted the command (`InstallConfirmation`), which names the host
/// the file finally came from.
///
/// No more downloads run than the confirmation has room for (`room`); a link
/// past that is declined before anything is fetched, and the confirmation
/// tells the user (`declinedUnseen`). The command is decoded on the worker
/// that reads the download, so the main thread gets it ready to show.
///
/// Failures: a download that fails shows the "Installed Error" notice with
/// its reason; a file that is JSON but no command of the kind shows the
/// store's "Failed to Decode" alert. Either way the stores are unchanged. An
/// accepted command that the store could not save shows the "Command Not
/// Saved" notice with the reason instead of the installed notice (a failed
/// write keeps the command in the list and writes it with the next save that
/// succeeds). Main thread only.
class CommandInstaller final : public QObject {
    Q_OBJECT
public:
    /// Everything used is handed in and must outlive the installer; `notices`
    /// shows the notices (the application's notice panel); `timeout` bounds
    /// each download.
    CommandInstaller(QNetworkAccessManager& network, SearchCommandStore& searchCommands,
                     ScriptCommandStore& scriptCommands, InstallConfirmation& confirmation,
                     blinkpost::Presenter notices,
                     std::chrono::milliseconds timeout = Download::kDefaultTimeout,
                     QObject* parent = nullptr);

    /// Starts downloading `url` and returns at once; the command is installed
    /// (or the failure shown) when the download completes. Declined at once,
    /// unfetched, while the downloads under way fill the confirmation's room.
    void install(InstallType type, const UrlComponents& url);

    /// How many downloads are under way.
    int downloading() const { return downloading_; }

    /// What a finished download of a script command gives: with `text`, decodes
    /// it and asks for confirmation, then appends it and shows "Apple Script
    /// Command Installed" with its name (and ": " and its description when
    /// there is one), or "Command Not Saved" with its name and the reason; with
    /// only `error`, `showInstallError`. Invisible and format characters of
    /// the downloaded texts are shown written out.
    void installScriptCommand(const std::optional<QString>& text,
                              const std::optional<QString>& error, const QString& sourceHost);

    /// The same for a search command: "Search Command Installed" with its name.
    void installSearchCommand(const std::optional<QString>& text,
                              const std::optional<QString>& error, const QString& sourceHost);

    /// The "Installed Error" notice with `description` as its message.
    void showInstallError(const QString& description);

private:
    struct Decoded;

    /// The steps both kinds share, for the store of the kind: decodes `text`
    /// here and offers the command.
    template <typename Store>
    void installCommand(Store& store, const std::optional<QString>& text,
                        const std::optional<QString>& error, const QString& sourceHost);
    /// Asks for confirmation of a decoded command, then appends it to `store`
    /// and tells the user how that went.
    template <typename Store, typename Item>
    void offerCommand(Store& store, const Item& command, const QString& sourceHost);
    /// What a download's text held, decoded on the worker: the command offered,
    /// or the "Failed to Decode" alert.
    void installDownloaded(const Decoded& decoded, const QString& sourceHost);
    void showNotSaved(const QString& name,
                      const std::optional<SyncStoreBase::SaveFailure>& failure);
    void notify(const QString& title, const QString& message,
                const blinkpost::NotificationIcon& icon);

    Download download_;
    SearchCommandStore& searchCommands_;
    ScriptCommandStore& scriptCommands_;
    InstallConfirmation& confirmation_;
    blinkpost::Presenter notices_;
    int downloading_ = 0;
};

} // namespace corvane
