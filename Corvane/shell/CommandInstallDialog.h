#pragma once

#include "Blinkpost/Blinkpost.h"
#include "shell/InstallConfirmation.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <chrono>
#include <deque>
#include <optional>

class QFormLayout;
class QVBoxLayout;
class QWidget;

namespace corvane {
namespace platform {
class Clock;
}

/// The dialog that shows a downloaded command before it is installed: the
/// host the file came from and every field that changes what the command
/// does. A script command shows its name, description, keyword, whether it
/// takes input, its availability and the whole script; a search command its
/// name, keyword, template, action, whether it takes input and whether it
/// becomes a fallback search engine. Downloaded texts are plain text with
/// every invisible or reordering character written out; the host is named
/// by its ASCII form first, so that a look-alike name cannot pass for
/// another.
///
/// The host is followed by its owner, the registrable domain (the public
/// suffix list), on a row of its own that is always whole, and the
/// introduction names that owner; a search command whose template sends to
/// another host than the file came from has a "Sends to:" row naming that
/// host's owner first.
///
/// The dialog always fits the screen it opens on: long texts wrap inside
/// words and scroll within bounded fields, and the host, the introduction
/// (which names the kind of command) and both buttons stay in view; on a
/// screen too small for the rows, the rows scroll and the buttons stay. A
/// downloaded field lays out only its beginning, followed by "…N more
/// characters" and a "Show All" button that opens the whole text in a view
/// that lays out what is in sight; so no offer keeps the main thread long.
///
/// "Cancel" is the default button; only "Install" accepts, and it can be
/// pressed only once the dialog has held the focus for about a second
/// (`FocusArmedButton`). Shown through `DialogInstallConfirmation`, the dialog
/// never takes the focus: it asks for attention instead.
class CommandInstallDialog final : public QDialog {
    Q_OBJECT
public:
    CommandInstallDialog(const AppleScriptCommand& command, const QString& sourceHost,
                         QWidget* parent = nullptr);
    CommandInstallDialog(const SearchCommand& command, const QString& sourceHost,
                         QWidget* parent = nullptr);

    /// "Install Script Command?"
    static QString titleText();
    /// "Install Search Command?"
    static QString searchTitleText();
    /// How the dialog names `host`: its ASCII form; when the host is written
    /// in other characters, that form follows in parentheses. A host that has
    /// no ASCII form shows with its hidden characters written out.
    static QString shownHost(const QString& host);
    /// How the dialog names the owner of `host`: its registrable domain as
    /// `shownHost` names a host; empty when it has none (an address, a single
    /// label, a public suffix).
    static QString shownSite(const QString& host);

private:
    /// The title, the introduction and the "From:" row; the caller adds its
    /// own rows to the form and then calls `addButtons`.
    QFormLayout* addHeader(const QString& title, const QString& intro, const QString& sourceHost);
    /// A row whose value is downloaded text, at most `lines` lines high: its
    /// beginning, and when there is more, how much and a way to see it all.
    void addTextRow(QFormLayout* form, const QString& label, const QString& text,
                    const QString& objectName, int lines);
    /// A row whose value is the dialog's own short text.
    void addFixedRow(QFormLayout* form, const QString& label, const QString& text,
                     const QString& objectName);
    void addButtons();
    /// Opens `text` whole, written out, in a window of its own.
    void showWholeText(const QString& label, const QString& text);
    /// Bounds the dialog by the screen it will show on and sizes it to its
    /// contents within that, and to at least `leastHeight` (a script's room).
    void fitScreen(int leastHeight = 0);

    /// The rows and the script, inside the part that scrolls.
    QVBoxLayout* content_ = nullptr;
};

/// Confirmation through `CommandInstallDialog`: one dialog at a time, shown
/// without a nested event loop and blocking no other window, deleted once
/// answered. Requests that arrive while one is open wait their turn; past
/// `kMostWaiting` waiting, a request is declined at once, so a page that
/// sends many links cannot bury the desktop in dialogs. Links the installer
/// declines before fetching them, for want of room, are declined here too
/// (`declinedUnseen`).
///
/// The user is told once per crowd of declined links (`tooManyWaiting`),
/// with what took their place: the dialog waiting for an answer, or
/// downloads still under way. A crowd ends when no link has been declined
/// for `kCrowdPause`, when a dialog comes up, or when what took the places
/// changes; the next link declined is told of again.
class DialogInstallConfirmation final : public InstallConfirmation {
public:
    /// How many requests may wait behind the open dialog.
    static constexpr int kMostWaiting = 3;
    /// How long no link is declined before a crowd is over.
    static constexpr std::chrono::seconds kCrowdPause{10};

    /// What the places of a declined link were taken by.
    enum class Crowd {
        /// An install dialog is open, waiting for the user's answer.
        DialogOpen,
        /// No dialog is open: the downloads under way take every place.
        DownloadsUnderWay,
    };

    /// The notice that tells of a crowd: "Too Many Commands to Install" and
    /// what took the places.
    static blinkpost::NotificationConfiguration tooManyNotice(Crowd crowd);

    /// `tooManyWaiting` tells the user that links were declined unseen;
    /// `clock` (none: the system's) times the pauses between crowds.
    explicit DialogInstallConfirmation(std::function<void(Crowd)> tooManyWaiting = {},
                                       const platform::Clock* clock = nullptr);
    ~DialogInstallConfirmation() override;

    void confirmScript(const AppleScriptCommand& command, const QString& sourceHost,
                       std::function<void(bool accepted)> decided) override;
    void confirmSearch(const SearchCommand& command, const QString& sourceHost,
                       std::function<void(bool accepted)> decided) override;

    /// How many requests wait behind the open dialog.
    int waiting() const { return int(waiting_.size()); }

    /// Places left: the open dialog's, when none is open, and those to wait in.
    int room() const override;
    void declinedUnseen() override;

private:
    struct Request {
        std::function<QDialog*()> makeDialog;
        std::function<void(bool accepted)> decided;
    };
    void enqueue(Request request);
    void showNext();
    void tellTooMany();

    std::function<void(Crowd)> tooManyWaiting_;
    const platform::Clock* clock_;
    std::deque<Request> waiting_;
    QPointer<QDialog> open_;
    /// What the current crowd was told of; none: the next decline is told.
    std::optional<Crowd> told_;
    QDateTime lastDeclined_; ///< when a link was last declined; invalid: never
};

} // namespace corvane
