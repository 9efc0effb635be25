#include "Search.h"

#include "BundledText.h"
#include "ScriptContext.h"
#include "model/Command.h"
#include "model/JsonText.h"
#include "platform/OutputSink.h"
#include "platform/Services.h"

#include <JavaScriptCore/JavaScript.h>
#include <QStringEncoder>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace corvane {
namespace {

/// Our side of the JavaScript search: two global functions over the library's
/// global `Fuse`. Each call builds its own options and index; the options are
/// written in a fixed order and nothing else is set, so the library's defaults
/// (its sorting by relevance among them) apply to the rest.
constexpr char16_t glueScriptText[] = uR"JS(
function searchBookmarks(string, pattern) {
    const options = {
        isCaseSensitive: false,
        ignoreLocation: false,
        threshold: 0.5,
        distance: 160,
        ignoreFieldNorm: true,
        keys: ["name", "url"]
    };
    const list = JSON.parse(string);
    const fuse = new Fuse(list, options);
    const result = fuse.search(pattern).map(val => val.item);
    return JSON.stringify(result);
}

function searchMenuItems(string, pattern) {
    const options = {
        isCaseSensitive: false,
        ignoreLocation: false,
        threshold: 0.3,
        distance: 160,
        keys: ["name"]
    };
    const list = JSON.parse(string);
    const fuse = new Fuse(list, options);
    const result = fuse.search(pattern).map(val => val.item);
    return JSON.stringify(result);
}
)JS";

/// One JavaScript string, released when it goes out of scope.
class JSText final {
public:
    /// A JavaScript string of the UTF-16 code units of `text`.
    explicit JSText(const QString& text)
        : ref_(JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(text.utf16()),
                                            static_cast<size_t>(text.size()))) {}
    /// A JavaScript string of a UTF-8 C string (fixed names, and JSON texts,
    /// which hold no NUL character).
    explicit JSText(const char* utf8)
        : ref_(JSStringCreateWithUTF8CString(utf8)) {}
    /// Takes over a string the engine handed out with a "Copy" function.
    static JSText adopt(JSStringRef ref) { return JSText(ref); }

    JSText(JSText&& other) noexcept
        : ref_(other.ref_) {
        other.ref_ = nullptr;
    }
    JSText(const JSText&) = delete;
    JSText& operator=(const JSText&) = delete;
    JSText& operator=(JSText&&) = delete;
    ~JSText() {
        if (ref_)
            JSStringRelease(ref_);
    }

    JSStringRef get() const { return ref_; }
    /// The string's UTF-16 code units as they are (no validation), without a
    /// copy; valid while this string lives.
    QStringView view() const {
        if (!ref_)
            return {};
        return QStringView(reinterpret_cast<const QChar*>(JSStringGetCharactersPtr(ref_)),
                           static_cast<qsizetype>(JSStringGetLength(ref_)));
    }
    /// The string's UTF-16 code units as they are (no validation).
    QString toQString() const { return view().toString(); }

private:
    explicit JSText(JSStringRef ref)
        : ref_(ref) {}
    JSStringRef ref_;
};

[[noreturn]] void stop(const QString& message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    std::abort();
}

} // namespace

QString Search::glueScript() {
    return QString::fromUtf16(glueScriptText);
}

std::unique_ptr<Search> Search::bundled(const QString& resourceName) {
    const std::optional<QString> library = loadBundledText(resourceName, QStringLiteral("js"));
    if (!library)
        stop(QStringLiteral("Search: the bundled resource \"%1\" of type \"js\" is missing, "
                            "unreadable or not UTF-8")
                 .arg(resourceName));
    return std::make_unique<Search>(*library);
}

Search::Search(const QString& libraryText) {
    context = createScriptContext();
    if (!context)
        stop(QStringLiteral("Search: no JavaScript context could be created"));
    std::lock_guard guard(lock_);
    evaluate(libraryText, "fuse.js");
    evaluate(glueScript(), "search.js");
}

Search::~Search() {
    std::lock_guard guard(lock_);
    JSGlobalContextRelease(context);
}

void Search::evaluate(const QString& script, const char* sourceName) {
    const JSText source(script);
    const JSText sourceURL(sourceName);
    JSValueRef exception = nullptr;
    JSEvaluateScript(context, source.get(), nullptr, sourceURL.get(), 1, &exception);
    report(exception);
}

void Search::report(JSValueRef exception) const {
    if (!exception)
        return;
    // Converting may itself raise (a thrown object whose toString throws);
    // such a value has no string form and nothing is printed.
    JSValueRef conversionError = nullptr;
    JSStringRef text = JSValueToStringCopy(context, exception, &conversionError);
    if (!text || conversionError) {
        if (text)
            JSStringRelease(text);
        return;
    }
    platform::output().printLine(JSText::adopt(text).toQString());
}

std::optional<QByteArray> Search::callSearchFunction(const char* functionName,
                                                     const std::string& listJson,
                                                     const QString& pattern) {
    std::lock_guard guard(lock_);
    // Every JSValueRef below lives in a local of this frame while the engine
    // runs; the collector scans the native stack, so none needs protecting.
    JSValueRef exception = nullptr;
    const JSText name(functionName);
    const JSValueRef value =
        JSObjectGetProperty(context, JSContextGetGlobalObject(context), name.get(), &exception);
    if (exception) {
        report(exception);
        return std::nullopt;
    }
    if (!value || !JSValueIsObject(context, value))
        return std::nullopt;
    const JSObjectRef function = JSValueToObject(context, value, nullptr);
    if (!function || !JSObjectIsFunction(context, function))
        return std::nullopt;

    // The list and the pattern travel as string arguments, never as script text.
    const JSText listText(listJson.c_str());
    const JSText patternText(pattern);
    const JSValueRef arguments[] = {JSValueMakeString(context, listText.get()),
                                    JSValueMakeString(context, patternText.get())};
    const JSValueRef result =
        JSObjectCallAsFunction(context, function, nullptr, 2, arguments, &exception);
    if (exception) {
        report(exception);
        return std::nullopt;
    }
    if (!result)
        return std::nullopt;

    JSStringRef resultText = JSValueToStringCopy(context, result, &exception);
    if (exception || !resultText) {
        if (resultText)
            JSStringRelease(resultText);
        report(exception);
        return std::nullopt;
    }
    const JSText text = JSText::adopt(resultText);

    // A lone surrogate has no UTF-8 form: such a result is refused rather than
    // silently altered.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    QByteArray bytes = encoder.encode(text.view());
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

QList<Command> Search::jsSearchMenuItems(const QList<Command>& list, const QString& pattern) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const Command& command : list)
        array.push_back(command.toJson());
    const std::optional<nlohmann::ordered_json> matches =
        runSearch("searchMenuItems", array, pattern);
    return matches ? decodeAll<Command>(*matches) : QList<Command>{};
}

std::optional<nlohmann::ordered_json> Search::runSearch(const char* functionName,
                                                        const nlohmann::ordered_json& list,
                                                        const QString& pattern) {
    std::string listJson;
    try {
        listJson = list.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt; // text that is not valid UTF-8
    }
    const std::optional<QByteArray> answer = callSearchFunction(functionName, listJson, pattern);
    if (!answer)
        return std::nullopt;
    // Whole numbers read by their own text: this thread runs script, so the
    // engine's collector signals it, and the library alone could misread them.
    nlohmann::ordered_json parsed = parseJsonText(
        std::string_view(answer->constData(), size_t(answer->size())), /*allowExceptions=*/false);
    if (!parsed.is_array())
        return std::nullopt; // also a parse failure, which gives a discarded value
    return parsed;
}

} // namespace corvane
