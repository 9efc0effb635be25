#pragma once

#include "base/Localization.h"
#include "model/SyncStore+Coding.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace corvane {

/// Command exchange files: the JSON files in which user-made commands travel
/// between machines and users, one command (a JSON object) or a list (a JSON
/// array). This is the file side of the stores' import and export: suggested
/// names, the save and open panels, reading and writing, and the warning
/// alerts that report failures. The JSON itself is the store's business.
class CommandFile final {
public:
    /// What an open panel is for; it sets the panel's confirm button.
    enum class Contents {
        List, ///< "Import Commands"
        Item, ///< "Import Command"
    };

    /// The largest file of one command an import reads. An exported command
    /// takes under a kilobyte; a script may be long, but never a megabyte.
    static constexpr qint64 kLargestItemFile = 1024 * 1024;

    /// The largest list file an import reads: twice the longest stored list
    /// (`syncstore::kLargestListText`). An exported list is its stored text
    /// with slashes unescaped and some 60 bytes of indentation and line breaks
    /// per command, so the export of any list the store can hold (at most
    /// `syncstore::kLargestList` commands) fits with room to spare, also when
    /// re-indented by hand. What the file holds is then bounded again, before
    /// it is built, by its number of commands, and its stored text by the
    /// store's own bound.
    static constexpr qint64 kLargestListFile = 2 * syncstore::kLargestListText;

    /// The largest file `contents` may come from.
    static constexpr qint64 largestFile(Contents contents) {
        return contents == Contents::List ? kLargestListFile : kLargestItemFile;
    }

    /// The alert titles, in the user's language.
    static QString failedToExport() { return Corvane::tr("Failed to Export"); }
    static QString failedToSave() { return Corvane::tr("Failed to save"); }
    static QString failedToDecode() { return Corvane::tr("Failed to Decode"); }

    /// The suggested file name of one command: its name in lower case with
    /// every space replaced by "-", made safe with `sanitizedFileName`, then
    /// ".json" ("Search: Docs/API" gives "search_-docs_api.json").
    static QString itemFileName(const QString& name);

    /// The suggested file name of a whole list: `baseName`, "-", `time` as
    /// "yyyyMMdd-HHmm" (24-hour clock, in `time`'s own time zone), ".json"
    /// ("search-commands-20240305-0907.json").
    static QString listFileName(const QString& baseName,
                                const QDateTime& time = QDateTime::currentDateTime());

    /// Offers `text` for saving: a save panel named `suggestedFileName` runs as
    /// a sheet on `sheetWindow`, the settings window (nothing happens when there
    /// is none).
    /// When the user confirms, the text is written to the chosen file,
    /// atomically, as UTF-8, and `saved` gets the file's path; a failed write
    /// shows "Failed to save" with the system's description. Cancelling ends
    /// silently. Main thread only.
    static void offerForSaving(const QString& text, const QString& suggestedFileName,
                               QWidget* sheetWindow,
                               std::function<void(const QString& path)> saved = {});

    /// Lets the user choose a JSON file to import and returns at once. When the
    /// panel ends with a file and `receiver` still exists, `chosen` gets the
    /// file's path on the main thread; the caller reads it (`readText`), off
    /// the main thread. A cancelled panel, or a `receiver` destroyed
    /// meanwhile, ends silently.
    static void chooseFileToImport(Contents contents, QObject* receiver,
                                   std::function<void(const QString& path)> chosen);

    /// Writes `text` as UTF-8 to `path`, replacing the file whole or leaving it
    /// as it was. False, with the system's description in `*error`, on failure
    /// (also printed as one line).
    static bool writeText(const QString& path, const QString& text, QString* error = nullptr);

    /// The whole file at `path` as text: UTF-8, or UTF-16/UTF-32 when it begins
    /// with that encoding's byte-order mark. None, with a description in
    /// `*error`, when it cannot be read or is no valid text, is no regular file
    /// or is larger than `largestFile(contents)`. Touches nothing but the
    /// file, so it runs on any thread.
    static std::optional<QString> readText(const QString& path, Contents contents,
                                           QString* error = nullptr);

    /// Shows a warning alert with `title`, `detail` and one "OK" button that
    /// Return presses, on a later turn of the main queue, for a failure of an
    /// act of the user's in `window` (an import or export started in the
    /// settings window): modal to that window, with the keyboard, so that
    /// Return closes it and nothing else starts under it. A window that is
    /// gone by then leaves the alert a window of its own.
    static void reportFailure(const QString& title, const QString& detail, QWidget* window);

    /// The same alert for a failure that no act of the user's started (a
    /// command file a link sent): a window of its own that comes up without
    /// taking the keyboard from what the user is typing in.
    static void reportFailure(const QString& title, const QString& detail);

    CommandFile() = delete;
};

} // namespace corvane
