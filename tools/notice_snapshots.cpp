// Renders every transient notice the program shows (copy failed for want of a
// browser or of a page that can be told, page URL and Markdown link copied,
// script and search command installed, installation failed, too many install
// links (a dialog waiting, downloads under way), a tab not switched to, script
// not run, commands exported, browser quit at once), one with a long title, one
// with a four-line message, one whose message runs past four lines, one that
// came 300 times, one with an unbreakable URL and one mixing Chinese and Latin
// text (taller lines from the fallback font), to PNG files in light and dark
// appearance, through the program's own notice presenter.
// Usage: notice_snapshots [output folder]   (QT_QPA_PLATFORM=offscreen)
#include "Blinkpost/NotificationWindowController.h"
#include "base/Localization.h"
#include "base/SymbolImages.h"
#include "shell/CommandInstallDialog.h"
#include "shell/NoticePresenter.h"
#include "tools/SnapshotAppearance.h"

#include <QApplication>
#include <cstdio>

using namespace corvane;
using blinkpost::NotificationIcon;

namespace {

struct Sample {
    const char* file;
    QString title;
    QString message;
    NotificationIcon icon;
    int times = 1; ///< how often it comes while it is up
};

/// The notice of a crowd of install links declined for `crowd`.
Sample tooMany(const char* file, DialogInstallConfirmation::Crowd crowd) {
    const blinkpost::NotificationConfiguration notice =
        DialogInstallConfirmation::tooManyNotice(crowd);
    return {file, notice.title, notice.message, notice.icon};
}

QList<Sample> samples() {
    const QString longText = QStringLiteral(
        "Opens the page in the browser in front, fills the template with the selected text "
        "and the page's address, then copies the result as a link.");
    return {
        {"copy_failed", Corvane::tr("Failed to Copy"),
         Corvane::tr("No supported browser is running."), NotificationIcon::error()},
        {"copy_failed_page_not_known", Corvane::tr("Failed to Copy"),
         fillFormat(Corvane::tr("Can't tell which page is in front in %@."),
                    {QStringLiteral("Chromium")}),
         NotificationIcon::error()},
        {"page_url_copied", Corvane::tr("Copied Page URL"),
         QStringLiteral("https://www.example.com/articles/2026/12/13/notices-with-whole-texts"),
         NotificationIcon::copied()},
        {"markdown_copied", Corvane::tr("Copied Page As Markdown"),
         QStringLiteral("[Notices with whole texts](https://www.example.com/articles/notices)"),
         NotificationIcon::copied()},
        {"script_installed", Corvane::tr("Apple Script Command Installed"),
         QStringLiteral("Toggle Dark Mode: switches the desktop between light and dark"),
         NotificationIcon::installed()},
        {"search_installed", Corvane::tr("Search Command Installed"), QStringLiteral("Wikipedia"),
         NotificationIcon::installed()},
        {"install_failed", Corvane::tr("Installed Error"),
         QStringLiteral("The command file could not be read: it is not valid JSON."),
         NotificationIcon::error()},
        {"install_not_saved", Corvane::tr("Command Not Saved"),
         QStringLiteral("Wikipedia: No space left on device"), NotificationIcon::error()},
        tooMany("too_many_installs", DialogInstallConfirmation::Crowd::DialogOpen),
        tooMany("too_many_downloads", DialogInstallConfirmation::Crowd::DownloadsUnderWay),
        {"tab_not_switched", Corvane::tr("Failed to Switch Tabs"),
         Corvane::tr("The browser has not recorded its latest changes yet, so where the tab is "
                     "now is not known for sure. Try again in a moment."),
         NotificationIcon::error()},
        {"script_not_run", Corvane::tr("Script Not Run"),
         fillFormat(Corvane::tr("“%@” was not run: script commands need AppleScript, which this "
                                "system does not have."),
                    {QStringLiteral("Toggle Dark Mode")}),
         NotificationIcon::error()},
        {"commands_exported", Corvane::tr("Commands Exported"),
         fillFormat(Corvane::tr("Saved to “%@”."),
                    {QStringLiteral("/home/user/Downloads/search-commands-20261213-2219.json")}),
         NotificationIcon::success()},
        {"browser_quit", Corvane::tr("Failed to Open"),
         fillFormat(Corvane::tr("%@ quit as soon as it started: %@"),
                    {QStringLiteral("Chromium"),
                     QStringLiteral("Running as root without --no-sandbox is not supported. See "
                                    "https://crbug.com/638180.")}),
         NotificationIcon::error()},
        {"long_title",
         QStringLiteral("A title far too long for any notice panel to hold on one line"),
         QStringLiteral("Short message"), NotificationIcon::info()},
        {"four_lines", QStringLiteral("Four lines"), longText, NotificationIcon::success()},
        {"past_four_lines", QStringLiteral("More than four lines"),
         longText + QLatin1Char(' ') + longText, NotificationIcon::warning()},
        {"install_failed_repeated", Corvane::tr("Installed Error"),
         QStringLiteral("Error transferring https://commands.example/missing-299.json - server "
                        "replied: Not Found"),
         NotificationIcon::error(), 300},
        {"mixed_scripts", QStringLiteral("Running 正在运行 gjpqy"),
         QStringLiteral("Running 正在运行 typing quickly: 中文与 English 混排 gjpqy\nSecond line "
                        "第二行 going"),
         NotificationIcon::info()},
        {"no_mail_program", Corvane::tr("No Mail Program"),
         fillFormat(Corvane::tr("No mail program is set up on this computer. Write to us at %@."),
                    {QStringLiteral("support@corvane.io")}),
         NotificationIcon::warning()},
        {"unbreakable_url", Corvane::tr("Copied Page URL"),
         QStringLiteral("https://www.example.com/a/very/long/path/that/has/no/spaces/at/all/and/"
                        "goes/on?query=one&other=two&third=three#fragment-at-the-end"),
         NotificationIcon::copied()},
    };
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = snapshots::begin(argc, argv);
    const SymbolImages symbols;
    bool ok = true;
    for (const bool dark : {false, true}) {
        QApplication::setPalette(snapshots::appearance(dark));
        for (const Sample& sample : samples()) {
            const auto stack = std::make_shared<blinkpost::NoticeStack>();
            blinkpost::NotificationConfiguration configuration;
            configuration.title = sample.title;
            configuration.message = sample.message;
            configuration.icon = sample.icon;
            const blinkpost::Presenter present = makeNoticePresenter(
                symbols, {}, [](double, std::function<void()>) {}, stack);
            for (int time = 0; time < sample.times; ++time)
                blinkpost::showNotification(present, configuration);
            snapshots::settle();
            const QString fileName =
                QStringLiteral("notice_%1_%2.png")
                    .arg(QLatin1String(sample.file),
                         dark ? QStringLiteral("dark") : QStringLiteral("light"));
            ok = snapshots::savePicture(stack->live().constFirst()->panel()->grab(), folder,
                                        fileName) &&
                 ok;
        }
    }
    return ok ? 0 : 1;
}
