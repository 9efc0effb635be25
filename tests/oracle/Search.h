#pragma once

#include "model/URLCommand.h"

#include <JavaScriptCore/JSBase.h>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace corvane {

struct Command;

/// Fuzzy search of bookmark, tab and menu-item lists by the published Fuse.js,
/// run in one JavaScriptCore context: the oracle that the native search
/// (`FuzzyRecordSearch`) is proven identical to.
///
/// The context holds the bundled library (resource "fuse" of type "js") and a
/// glue script of ours that defines two global functions, "searchBookmarks"
/// and "searchMenuItems". Both take the list as a JSON text and the pattern,
/// build a fresh Fuse index with their own fixed options and return the matched
/// input objects, best match first, as a JSON text. Nothing is cached between
/// calls.
///
/// Failures never reach the user: every search that goes wrong returns the
/// empty list. A JavaScript exception (while the library or the glue script is
/// evaluated, or inside a search function) is printed through the platform's
/// output sink as one line, its JavaScript string form; other failures are
/// silent.
///
/// Threading: the context is guarded by a lock, so JavaScript runs on one
/// thread at a time whoever calls.
class Search final {
public:
    /// A context over the bundled library, the resource `resourceName` of type
    /// "js" ("fuse"); when that resource is missing, unreadable or not UTF-8,
    /// or no context can be created, the process stops (a missing resource of
    /// the application is a programming error).
    static std::unique_ptr<Search> bundled(const QString& resourceName = QStringLiteral("fuse"));

    /// A context that evaluates `libraryText` and then the glue script; a
    /// library other than the bundled one can be exercised this way. Evaluation errors are printed
    /// and the context is kept as far as it got.
    explicit Search(const QString& libraryText);
    ~Search();
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    /// The script that defines the two global search functions over the
    /// library's global `Fuse`, evaluated after the library.
    static QString glueScript();

    /// The records of `list` that "searchBookmarks" matches with `pattern`
    /// (name and url are searched), best match first. `Record` is a link record
    /// with a JSON form: bookmarks, and open tabs, which are searched with the
    /// bookmark options. A record comes back with every member it was sent
    /// with, so extra keys such as a tab's "identifier" trace it to its source.
    template <URLCommand Record>
    QList<Record> jsSearch(const QList<Record>& list, const QString& pattern) {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const Record& record : list)
            array.push_back(record.toJson());
        const std::optional<nlohmann::ordered_json> matches =
            runSearch("searchBookmarks", array, pattern);
        return matches ? decodeAll<Record>(*matches) : QList<Record>{};
    }

    /// The menu-item rows of `list` whose names "searchMenuItems" matches with
    /// `pattern`, best match first, decoded from their JSON form ("name",
    /// "description", "identifier"): rows of type `MenuItem` with every other
    /// field at its default. Callers trace them to their source by identifier.
    QList<Command> jsSearchMenuItems(const QList<Command>& list, const QString& pattern);

private:
    /// Sends `list` (a JSON array) and `pattern` to the global function
    /// `functionName` and parses the JSON text it returns. None when the list
    /// does not encode, the call fails or the answer is no JSON array.
    std::optional<nlohmann::ordered_json>
    runSearch(const char* functionName, const nlohmann::ordered_json& list, const QString& pattern);

    /// Every element of `array` read with `Record::fromJson`, or the empty list
    /// as soon as one does not read.
    template <typename Record> static QList<Record> decodeAll(const nlohmann::ordered_json& array) {
        QList<Record> records;
        records.reserve(static_cast<qsizetype>(array.size()));
        for (const nlohmann::ordered_json& element : array) {
            std::optional<Record> record = Record::fromJson(element);
            if (!record)
                return {};
            records.append(std::move(*record));
        }
        return records;
    }

    /// Calls the global function `functionName` with the JSON text `listJson`
    /// (UTF-8, handed to the engine as it is) and `pattern` and gives the
    /// result's string form as strict UTF-8. None when the global is no
    /// function, the call raised (printed) or the result has no string form or
    /// is not well-formed text.
    std::optional<QByteArray> callSearchFunction(const char* functionName,
                                                 const std::string& listJson,
                                                 const QString& pattern);

    /// Evaluates `script`; an exception is printed and otherwise ignored.
    void evaluate(const QString& script, const char* sourceName);

    /// Prints `exception`'s JavaScript string form as one line; prints nothing
    /// for a null value or one without a string form.
    void report(JSValueRef exception) const;

    JSGlobalContextRef context = nullptr;
    std::mutex lock_;
};

} // namespace corvane
