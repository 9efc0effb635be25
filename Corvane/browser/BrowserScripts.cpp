/*
 * Builds the AppleScript texts that read the current page, list the front window's tabs and switch
 * tabs, choosing a text by browser. Safari, Orion and NetNewsWire get fixed texts. Every
 * Chromium-like browser shares a template whose tell line names the browser by its raw value. Each
 * text is joined from its lines with line feeds. A browser that no case covers gets none.
 */
#include "BrowserScripts.h"

#include <QStringList>

namespace corvane {
namespace {

/// The lines joined with a single line feed, without one at the end.
QString lines(std::initializer_list<QString> parts) {
    // Puts separators only between parts: {"a", "b"} gives "a\nb", and a single part comes back
    // unchanged.
    return QStringList(parts).join(u'\n');
}

// The tell line of the shared templates: the given indent, then the browser's raw value quoted as
// the application id.
QString tellApplication(const QString& indent, Browser browser) {
    return indent + QStringLiteral("tell application id \"") + rawValue(browser) +
           QStringLiteral("\"");
}

} // namespace

std::optional<QString> currentTabScript(Browser browser) {
    switch (browser) {
    case Browser::Safari:
        return lines({
            QStringLiteral("  tell application id \"com.apple.Safari\""),
            QStringLiteral("    tell window 1"),
            QStringLiteral("      tell current tab"),
            QStringLiteral("        return name & \"--CV--\" & URL"),
            QStringLiteral("      end tell"),
            QStringLiteral("    end tell"),
            QStringLiteral("  end tell"),
        });
    case Browser::Orion:
        return lines({
            QStringLiteral("tell application id \"com.kagi.kagimacOS\""),
            QStringLiteral("  tell current tab of front window"),
            QStringLiteral("    return name & \"--CV--\" & URL"),
            QStringLiteral("  end tell"),
            QStringLiteral("end tell"),
        });
    case Browser::NetNewsWire:
        return lines({
            QStringLiteral("          tell application id \"com.ranchero.NetNewsWire-Evergreen\""),
            QStringLiteral("            tell current article"),
            QStringLiteral("              return title & \"--CV--\" & url"),
            QStringLiteral("            end tell"),
            QStringLiteral("            return url of current article"),
            QStringLiteral("          end tell"),
        });
    // Browsers with their own texts have already returned; every other browser falls through to
    // the family checks.
    default:
        break;
    }
    if (!isChromiumLike(browser))
        return std::nullopt;
    // One text serves every Chromium-like browser. Only the tell line differs, naming the browser
    // by its raw value.
    return lines({
        tellApplication(QStringLiteral("          "), browser),
        QStringLiteral("            tell active tab of front window"),
        QStringLiteral("              return title & \"--CV--\" & URL"),
        QStringLiteral("            end tell"),
        QStringLiteral("          end tell"),
    });
}

std::optional<QString> tabListScript(Browser browser) {
    if (isSafariLike(browser)) {
        // The accumulating line ends in an opening quote, and the next part is a lone closing
        // quote. Joined with a line feed, they form an AppleScript string holding a line feed, so
        // each tab's title and address end their own answer line, as splitTabListAnswer expects.
        return lines({
            tellApplication(QString(), browser),
            QStringLiteral("  global finalResult"),
            QStringLiteral("  set finalResult to \"\""),
            QStringLiteral("  "),
            QStringLiteral("  set tabcount to number of tabs in front window"),
            QStringLiteral("  repeat with y from 1 to tabcount"),
            QStringLiteral("    set tabTitle to name of tab y of front window"),
            QStringLiteral("    set tabURL to URL of tab y of front window"),
            QStringLiteral(
                "    set finalResult to finalResult & tabTitle & \"--CV--\" & tabURL & \""),
            QStringLiteral("\""),
            QStringLiteral("  end repeat"),
            QStringLiteral("  return finalResult"),
            QStringLiteral("end tell"),
        });
    }
    if (!isChromiumLike(browser))
        return std::nullopt;
    return lines({
        tellApplication(QString(), browser),
        QStringLiteral("  tell front window"),
        QStringLiteral("    global finalResult"),
        QStringLiteral("    set finalResult to \"\""),
        QStringLiteral("    repeat with aTab in tabs"),
        QStringLiteral("      set tabTitle to (title of aTab)"),
        QStringLiteral("      set tabURL to (URL of aTab)"),
        QStringLiteral(
            "      set finalResult to finalResult & tabTitle & \"--CV--\" & tabURL & \""),
        QStringLiteral("\""),
        QStringLiteral("    end repeat"),
        QStringLiteral("    return finalResult"),
        QStringLiteral("  end tell"),
        QStringLiteral("end tell"),
    });
}

std::optional<QString> activateTabScript(qint64 index, Browser browser) {
    // Formatted once and spliced into whichever text applies. Safari-like browsers set the current
    // tab of window 1; Chromium-like ones set the active tab index of the front window.
    const QString number = QString::number(index);
    if (isSafariLike(browser)) {
        return lines({
            tellApplication(QString(), browser),
            QStringLiteral("    tell window 1"),
            QStringLiteral("        set current tab to tab ") + number,
            QStringLiteral("    end tell"),
            QStringLiteral("end tell"),
        });
    }
    if (!isChromiumLike(browser))
        return std::nullopt;
    return lines({
        tellApplication(QString(), browser),
        QStringLiteral("  tell front window"),
        QStringLiteral("    set active tab index to ") + number,
        QStringLiteral("  end tell"),
        QStringLiteral("end tell"),
    });
}

} // namespace corvane
