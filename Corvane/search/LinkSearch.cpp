#include "search/LinkSearch.h"

#include "platform/OutputSink.h"
#include "platform/Queues.h"
#include "platform/Services.h"
#include "search/ScriptContext.h"

#include <JavaScriptCore/JavaScript.h>
#include <QStringEncoder>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <latch>
#include <mutex>
#include <nlohmann/json.hpp>

namespace corvane {
namespace {

/// Our side of the indexed search: one Fuse instance per list kind, made by
/// "indexList" and searched by "searchIndexed", which answers with each
/// match's position and score, in Fuse's order, as the pairs of one
/// Float64Array (read in place: no text to format or parse). The options are
/// those of `Search`'s own "searchBookmarks" and "searchMenuItems", member for
/// member, plus "includeScore", which only adds the score to each answer.
constexpr char16_t indexedGlueScript[] = uR"JS(
var indexedLists = Object.create(null);

function indexList(key, string, kind) {
    const options = kind === "menu" ? {
        isCaseSensitive: false,
        ignoreLocation: false,
        threshold: 0.3,
        distance: 160,
        keys: ["name"],
        includeScore: true
    } : {
        isCaseSensitive: false,
        ignoreLocation: false,
        threshold: 0.5,
        distance: 160,
        ignoreFieldNorm: true,
        keys: ["name", "url"],
        includeScore: true
    };
    delete indexedLists[key];
    indexedLists[key] = new Fuse(JSON.parse(string), options);
    return "ok";
}

function searchIndexed(key, pattern) {
    const found = indexedLists[key].search(pattern);
    const pairs = new Float64Array(found.length * 2);
    for (let i = 0; i < found.length; ++i) {
        pairs[2 * i] = found[i].refIndex;
        pairs[2 * i + 1] = found[i].score;
    }
    return pairs;
}
)JS";

/// One JavaScript string, released when it goes out of scope.
class ScriptText final {
public:
    explicit ScriptText(const QString& text)
        : ref_(JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(text.utf16()),
                                            static_cast<size_t>(text.size()))) {}
    explicit ScriptText(const char* utf8)
        : ref_(JSStringCreateWithUTF8CString(utf8)) {}
    ~ScriptText() { JSStringRelease(ref_); }
    ScriptText(const ScriptText&) = delete;
    ScriptText& operator=(const ScriptText&) = delete;
    JSStringRef get() const { return ref_; }

private:
    JSStringRef ref_;
};

/// Runs `work(part)` for every part: part 0 on this thread, the others on the
/// user-interactive pool when it has a free thread, else here too.
template <typename Work> void runParts(std::size_t count, const Work& work) {
    std::latch done(static_cast<std::ptrdiff_t>(count));
    for (std::size_t part = 1; part < count; ++part) {
        const auto job = [&work, &done, part] {
            work(part);
            done.count_down();
        };
        if (!platform::userInteractiveQueue().tryStart(job))
            job();
    }
    work(0);
    done.count_down();
    done.wait();
}

const char* keyOf(int kind) {
    static const char* const keys[] = {"bookmarks", "tabs", "menuItems"};
    return keys[kind];
}

} // namespace

/// One engine context holding the library and the indexed glue. Each context
/// is its own context group, so contexts run on different threads at once.
class FuseContext final {
public:
    explicit FuseContext(const QString& libraryText)
        : context_(createScriptContext()) {
        evaluate(libraryText, "fuse.js");
        evaluate(QString::fromUtf16(indexedGlueScript), "indexed-search.js");
    }
    ~FuseContext() { JSGlobalContextRelease(context_); }
    FuseContext(const FuseContext&) = delete;
    FuseContext& operator=(const FuseContext&) = delete;

    /// Parses `json` and makes the Fuse instance of `key`.
    bool index(const char* key, const std::string& json, const char* kind) {
        const ScriptText list(json.c_str());
        const ScriptText kindText(kind);
        const bool indexed = call("indexList", key, JSValueMakeString(context_, list.get()),
                                  JSValueMakeString(context_, kindText.get())) != nullptr;
        // The list's text and the replaced index are garbage now; hint the
        // collector so a kept index costs only itself.
        JSGarbageCollect(context_);
        return indexed;
    }

    /// The matches of `pattern` in the list of `key`: (position, score), in
    /// Fuse's order.
    std::optional<std::vector<std::pair<qsizetype, double>>> search(const char* key,
                                                                    const QString& pattern) {
        const ScriptText patternText(pattern);
        const JSValueRef answer =
            call("searchIndexed", key, JSValueMakeString(context_, patternText.get()), nullptr);
        if (!answer ||
            JSValueGetTypedArrayType(context_, answer, nullptr) != kJSTypedArrayTypeFloat64Array)
            return std::nullopt;
        const JSObjectRef array = JSValueToObject(context_, answer, nullptr);
        JSValueRef exception = nullptr;
        const auto* bytes =
            static_cast<const char*>(JSObjectGetTypedArrayBytesPtr(context_, array, &exception));
        const std::size_t offset = JSObjectGetTypedArrayByteOffset(context_, array, &exception);
        const std::size_t length = JSObjectGetTypedArrayLength(context_, array, &exception);
        if (exception || length % 2 != 0)
            return std::nullopt;
        std::vector<std::pair<qsizetype, double>> matches;
        if (length == 0)
            return matches; // no match; an empty array may have no storage at all
        if (!bytes)
            return std::nullopt;
        // Read in place, before any other call into the engine.
        std::vector<double> pairs(length);
        std::memcpy(pairs.data(), bytes + offset, length * sizeof(double));
        matches.reserve(length / 2);
        for (std::size_t i = 0; i < length; i += 2) {
            const double position = pairs[i];
            if (!(position >= 0 && position < 9.0e15) || position != std::floor(position))
                return std::nullopt;
            matches.emplace_back(static_cast<qsizetype>(position), pairs[i + 1]);
        }
        return matches;
    }

private:
    /// Calls the global `function` with the key and up to two more arguments;
    /// its result, or null when the call failed (an exception is printed).
    JSValueRef call(const char* function, const char* key, JSValueRef second, JSValueRef third) {
        JSValueRef exception = nullptr;
        const ScriptText name(function);
        const JSValueRef value = JSObjectGetProperty(context_, JSContextGetGlobalObject(context_),
                                                     name.get(), &exception);
        if (exception || !value || !JSValueIsObject(context_, value)) {
            report(exception);
            return nullptr;
        }
        const JSObjectRef object = JSValueToObject(context_, value, nullptr);
        if (!object || !JSObjectIsFunction(context_, object))
            return nullptr;
        const ScriptText keyText(key);
        const JSValueRef arguments[] = {JSValueMakeString(context_, keyText.get()), second, third};
        const JSValueRef result =
            JSObjectCallAsFunction(context_, object, nullptr, third ? 3 : 2, arguments, &exception);
        if (exception || !result) {
            report(exception);
            return nullptr;
        }
        return result;
    }

    void evaluate(const QString& script, const char* sourceName) {
        const ScriptText source(script);
        const ScriptText url(sourceName);
        JSValueRef exception = nullptr;
        JSEvaluateScript(context_, source.get(), nullptr, url.get(), 1, &exception);
        report(exception);
    }

    /// Prints an exception's string form as one line, as `Search` does.
    void report(JSValueRef exception) const {
        if (!exception)
            return;
        JSValueRef conversionError = nullptr;
        JSStringRef text = JSValueToStringCopy(context_, exception, &conversionError);
        if (!text || conversionError) {
            if (text)
                JSStringRelease(text);
            return;
        }
        const QString line(reinterpret_cast<const QChar*>(JSStringGetCharactersPtr(text)),
                           static_cast<qsizetype>(JSStringGetLength(text)));
        JSStringRelease(text);
        platform::output().printLine(line);
    }

    JSGlobalContextRef context_;
};

LinkSearch::LinkSearch(const QString& libraryText, int contextCount) {
    for (int i = 0; i < std::max(1, contextCount); ++i)
        contexts_.push_back(std::make_unique<FuseContext>(libraryText));
}

LinkSearch::~LinkSearch() = default;

template <typename Encode>
std::optional<QList<qsizetype>> LinkSearch::positions(Kind kind, bool sameList, qsizetype size,
                                                      const QString& pattern,
                                                      const Encode& encode) {
    const int k = static_cast<int>(kind);
    Indexed& indexed = indexed_[k];
    if (!sameList || indexed.generation == 0) {
        indexed = Indexed{nextGeneration_++, false, {}};
        const qsizetype parts =
            size > splitThreshold ? static_cast<qsizetype>(contexts_.size()) : 1;
        for (qsizetype part = 0; part < parts; ++part)
            indexed.partStarts.push_back(size * part / parts);
        std::vector<char> ok(static_cast<std::size_t>(parts), 0);
        runParts(static_cast<std::size_t>(parts), [&](std::size_t part) {
            const qsizetype from = indexed.partStarts[part];
            const qsizetype to =
                part + 1 < indexed.partStarts.size() ? indexed.partStarts[part + 1] : size;
            const std::optional<std::string> json = encode(from, to);
            ok[part] = json && contexts_[part]->index(keyOf(k), *json,
                                                      kind == Kind::MenuItems ? "menu" : "links");
        });
        indexed.failed = std::find(ok.begin(), ok.end(), 0) != ok.end();
        ++indexBuilds_;
    }
    if (indexed.failed)
        return std::nullopt;

    const std::size_t parts = indexed.partStarts.size();
    std::vector<std::optional<std::vector<std::pair<qsizetype, double>>>> answers(parts);
    runParts(parts,
             [&](std::size_t part) { answers[part] = contexts_[part]->search(keyOf(k), pattern); });
    // Fuse sorts by score, then by position; positions are made global first.
    std::vector<std::pair<double, qsizetype>> merged;
    for (std::size_t part = 0; part < parts; ++part) {
        if (!answers[part])
            return std::nullopt;
        for (const auto& [position, score] : *answers[part]) {
            const qsizetype global = indexed.partStarts[part] + position;
            if (position < 0 || global >= size)
                return std::nullopt;
            merged.emplace_back(score, global);
        }
    }
    std::sort(merged.begin(), merged.end());
    QList<qsizetype> result;
    result.reserve(static_cast<qsizetype>(merged.size()));
    for (const auto& [score, position] : merged)
        result.append(position);
    return result;
}

namespace {

/// The JSON array text of `list`'s records [from, to); none when a record
/// does not encode (text that is not valid UTF-8).
template <typename Record>
std::optional<std::string> encodeRange(const QList<Record>& list, qsizetype from, qsizetype to) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (qsizetype i = from; i < to; ++i)
        array.push_back(list[i].toJson());
    try {
        return array.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

/// Same list as the one indexed: the very same shared data (held by us, so it
/// cannot have been freed and reused), or equal record by record.
template <typename Record, typename Equal>
bool sameList(const QList<Record>& kept, const QList<Record>& list, const Equal& equal) {
    if (kept.size() != list.size())
        return false;
    if (kept.constData() == list.constData())
        return true;
    return std::equal(kept.cbegin(), kept.cend(), list.cbegin(), equal);
}

/// The records as the literal search gives them back: a text that is not
/// valid UTF-16 (a lone surrogate) comes back from the engine with U+FFFD in
/// its place, so such a record is kept in its round-tripped form.
template <typename Record> void keepEngineForm(QList<Record>& records) {
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Record& record = records.at(i);
        if (record.name.isValidUtf16() && record.url.isValidUtf16())
            continue;
        if (std::optional<Record> roundTripped = Record::fromJson(record.toJson()))
            records[i] = std::move(*roundTripped);
    }
}

} // namespace

QList<BookmarkCommand> LinkSearch::searchBookmarks(const QList<BookmarkCommand>& list,
                                                   const QString& pattern) {
    std::lock_guard guard(lock_);
    const bool same = sameList(bookmarks_, list, std::equal_to<>());
    if (!same) {
        bookmarks_ = list;
        keepEngineForm(bookmarks_);
    }
    const auto found =
        positions(Kind::Bookmarks, same, list.size(), pattern,
                  [&](qsizetype from, qsizetype to) { return encodeRange(bookmarks_, from, to); });
    QList<BookmarkCommand> records;
    if (found)
        for (qsizetype position : *found)
            records.append(bookmarks_[position]);
    return records;
}

QList<TabCommand> LinkSearch::searchTabs(const QList<TabCommand>& list, const QString& pattern) {
    std::lock_guard guard(lock_);
    const bool same = sameList(tabs_, list, std::equal_to<>());
    if (!same) {
        tabs_ = list;
        keepEngineForm(tabs_);
    }
    const auto found =
        positions(Kind::Tabs, same, list.size(), pattern,
                  [&](qsizetype from, qsizetype to) { return encodeRange(tabs_, from, to); });
    QList<TabCommand> records;
    if (found)
        for (qsizetype position : *found)
            records.append(tabs_[position]);
    return records;
}

QStringList LinkSearch::searchMenuItems(const QList<Command>& list, const QString& pattern) {
    std::lock_guard guard(lock_);
    // A row is sent as its JSON form, so only those three members matter.
    const bool same = sameList(menuItems_, list, [](const Command& a, const Command& b) {
        return a.name == b.name && a.description == b.description && a.identifier == b.identifier;
    });
    if (!same)
        menuItems_ = list;
    const auto found =
        positions(Kind::MenuItems, same, list.size(), pattern,
                  [&](qsizetype from, qsizetype to) { return encodeRange(menuItems_, from, to); });
    QStringList identifiers;
    if (found)
        for (qsizetype position : *found)
            identifiers.append(menuItems_[position].identifier);
    return identifiers;
}

} // namespace corvane
