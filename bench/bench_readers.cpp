// Readers of large outside files: Safari's bookmarks as a binary property list
// (long arrays), an XML property list of long marked-up text, and a
// "mimeapps.list" line that lists very many desktop ids.
//
//   build/release/bench/bench_readers

#include "browser/SafariBookmarks.h"
#include "platform/PropertyList.h"
#include "platform/linux/MimeAppsDefaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>
#include <benchmark/benchmark.h>

using namespace corvane;
using corvane::platform::PropertyList;
using corvane::platform::linux_impl::MimeAppsDefaults;

namespace {

/// A Safari "Bookmarks.plist" whose one folder holds `count` bookmarks.
QVariantMap safariBookmarks(int count) {
    QVariantList children;
    children.reserve(count);
    for (int i = 0; i < count; ++i) {
        children.append(QVariantMap{
            {"WebBookmarkType", QStringLiteral("WebBookmarkTypeLeaf")},
            {"URLString", QStringLiteral("https://example.com/page/%1").arg(i)},
            {"URIDictionary", QVariantMap{{"title", QStringLiteral("Page %1").arg(i)}}},
        });
    }
    return QVariantMap{
        {"WebBookmarkType", QStringLiteral("WebBookmarkTypeList")},
        {"Children", QVariantList{QVariantMap{
                         {"WebBookmarkType", QStringLiteral("WebBookmarkTypeList")},
                         {"Title", QStringLiteral("BookmarksBar")},
                         {"Children", children},
                     }}},
    };
}

void BM_SafariBookmarksBinary(benchmark::State& state) {
    const QByteArray bytes = *PropertyList::toBinary(safariBookmarks(int(state.range(0))));
    for (auto _ : state) {
        auto root = BookmarksPlistBookmark::decode(bytes);
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(BM_SafariBookmarksBinary)->Arg(5000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_SafariBookmarksXml(benchmark::State& state) {
    const QByteArray bytes = *PropertyList::toXml(safariBookmarks(int(state.range(0))));
    for (auto _ : state) {
        auto root = BookmarksPlistBookmark::decode(bytes);
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(BM_SafariBookmarksXml)->Arg(40000)->Unit(benchmark::kMillisecond);

/// An XML property list whose one string is `count` pieces of text, each
/// with an entity, a character reference, a comment and a processing
/// instruction: the time per piece stays the same as the text grows.
void BM_PropertyListXmlLongMarkedText(benchmark::State& state) {
    const QByteArray bytes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><string>" +
        QByteArray("a&amp;b&#x0041;<!-- c --><?pi d?>").repeated(state.range(0)) +
        "</string></plist>\n";
    for (auto _ : state) {
        auto value = PropertyList::parse(bytes);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PropertyListXmlLongMarkedText)
    ->Arg(1 << 12)
    ->Arg(1 << 16)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);

/// One "mimeapps.list" whose https line lists `count` different ids.
void BM_MimeAppsManyIds(benchmark::State& state) {
    QTemporaryDir config;
    QByteArray line = "[Default Applications]\nx-scheme-handler/https=";
    for (int i = 0; i < state.range(0); ++i)
        line += QByteArray::number(i, 36) + ';';
    QFile file(config.filePath("mimeapps.list"));
    if (!file.open(QIODevice::WriteOnly) || file.write(line + '\n') < 0) {
        state.SkipWithError("cannot write the list");
        return;
    }
    file.close();
    const MimeAppsDefaults defaults({config.path()}, {}, {});
    for (auto _ : state) {
        auto ids = defaults.candidates(QStringLiteral("x-scheme-handler/https"));
        benchmark::DoNotOptimize(ids);
    }
}
BENCHMARK(BM_MimeAppsManyIds)->Arg(10000)->Arg(150000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
