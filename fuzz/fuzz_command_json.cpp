// The command lists kept in the synced store and imported from exchange files:
// bytes read as text (UTF-8, or UTF-16/32 with a byte-order mark), then as a
// list of search commands, a list of script commands, or one of each. A list
// that decodes is written out in both forms and must decode again; its stored
// text made command by command is the text of the whole list. A small input's
// JSON tree is the JSON library's own.

#include "FuzzInput.h"
#include "model/AppleScriptCommand.h"
#include "model/JsonText.h"
#include "model/SearchCommand.h"
#include "model/SyncStore.h"
#include "tests/fixtures/JsonTrees.h"

using namespace corvane;

namespace {

using Json = nlohmann::ordered_json;

/// Inputs up to this long are also parsed by the library's own tree builder,
/// whose time grows with the square of an object's members.
constexpr size_t kLongestComparedInput = 4 * 1024;

template <typename Item> void readAndWriteBack(const QByteArray& data) {
    decodeItem<Item>(data);
    const std::optional<QList<Item>> items = decodeItemList<Item>(data);
    if (!items)
        return;
    const nlohmann::ordered_json json = encodeItemList(*items);
    // The stored text joined from each item's own text (as the stores and
    // the import worker make it) is the whole list's text.
    const std::optional<QString> stored = syncstore::storedText(json);
    const auto joined = StoredListText<Item>().of(*items);
    fuzz::expect(joined.has_value() == stored.has_value());
    if (joined && stored)
        fuzz::expect(joined->text == *stored &&
                     joined->utf8Bytes == syncstore::utf8Length(*stored));
    for (const std::optional<QString>& text : {stored, syncstore::fileText(json)}) {
        if (!text)
            continue;
        const std::optional<QByteArray> utf8 = syncstore::utf8Data(*text);
        fuzz::expect(utf8.has_value());
        const std::optional<QList<Item>> again = decodeItemList<Item>(*utf8);
        fuzz::expect(again && again->size() == items->size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size <= kLongestComparedInput) {
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        fuzz::expect(corvane::testing::sameJsonTree(parseJsonText(text, false),
                                                    Json::parse(text, nullptr, false)));
    }
    const std::optional<QString> text = syncstore::decodeText(fuzz::bytesOf(data, size));
    if (!text)
        return 0;
    const std::optional<QByteArray> utf8 = syncstore::utf8Data(*text);
    if (!utf8)
        return 0;
    readAndWriteBack<SearchCommand>(*utf8);
    readAndWriteBack<AppleScriptCommand>(*utf8);
    return 0;
}
