// The fast paths that keep edits of long command lists cheap give exactly
// what the plain ones give: the stored text joined from each command's kept
// text equals the text of the whole list encoded at once, and the merge by
// identity through indexes equals the merge that searches the lists.

#include "model/AppleScriptCommand.h"
#include "model/SearchCommand.h"
#include "model/StoredListText.h"
#include "model/SyncStore.h"

#include <QRandomGenerator>
#include <QTest>

using namespace corvane;

namespace {

/// Texts that exercise the stored form: slashes (escaped), quotes and
/// backslashes, characters outside ASCII, a pair and a lone surrogate, and
/// control characters.
const QStringList kTexts = {
    QString(),
    QStringLiteral("plain"),
    QStringLiteral("https://example.com/search?q={query}&x=/a/b"),
    QStringLiteral("say \"hi\" \\ back\\slash"),
    QStringLiteral("café 検索 Ünïcödé"),
    QString::fromUtf16(u"emoji \U0001F600 pair"),
    QString(QChar(0xD800)) + QStringLiteral(" lone high, low ") + QChar(0xDC00),
    QStringLiteral("tab\tline\nreturn\r bell\x07"),
};

QString randomText(QRandomGenerator& random) {
    QString text = kTexts.at(random.bounded(kTexts.size()));
    if (random.bounded(3) == 0)
        text += QString(random.bounded(2000), QChar(u'a' + random.bounded(26)));
    return text;
}

SearchCommand randomSearch(QRandomGenerator& random) {
    SearchCommand command;
    command.name = randomText(random);
    command.templateText = randomText(random);
    command.keyword = randomText(random);
    command.acceptInput = random.bounded(2) == 0;
    command.assignNewIdentity();
    return command;
}

AppleScriptCommand randomScript(QRandomGenerator& random) {
    AppleScriptCommand command;
    command.name = randomText(random);
    command.script = randomText(random);
    command.description = randomText(random);
    command.assignNewIdentity();
    return command;
}

template <typename Item> void changeOne(Item& item, QRandomGenerator& random);
template <> void changeOne(SearchCommand& item, QRandomGenerator& random) {
    item.templateText = randomText(random);
}
template <> void changeOne(AppleScriptCommand& item, QRandomGenerator& random) {
    item.script = randomText(random);
}

/// One random edit of `list`, as a user or another device makes them: add,
/// remove, change one field, move, repeat an identifier with other content.
template <typename Item, typename Make>
void editRandomly(QList<Item>& list, QRandomGenerator& random, Make make) {
    const int kind = list.isEmpty() ? 0 : random.bounded(6);
    const qsizetype at = list.isEmpty() ? 0 : random.bounded(list.size());
    switch (kind) {
    case 0:
        list.insert(random.bounded(list.size() + 1), make(random));
        break;
    case 1:
        list.removeAt(at);
        break;
    case 2:
    case 3:
        changeOne(list[at], random);
        break;
    case 4:
        list.move(at, random.bounded(list.size()));
        break;
    case 5: {
        Item twin = make(random);
        twin.identifier = list.at(at).identifier; // same identifier, other content
        list.append(twin);
        break;
    }
    }
}

template <typename Item>
void compareWithTheWholeText(StoredListText<Item>& joined, const QList<Item>& list) {
    QString error;
    const std::optional<typename StoredListText<Item>::Text> fast = joined.of(list, &error);
    const std::optional<QString> whole = syncstore::storedText(encodeItemList(list));
    QVERIFY2(fast && whole, qPrintable(error));
    QCOMPARE(fast->text, *whole);
    QCOMPARE(fast->utf8Bytes, syncstore::utf8Length(*whole));
}

/// A list edited step by step, each step encoded beside the list it was
/// changed from (as a change is checked against the current list), through
/// one `StoredListText` that keeps and forgets texts as it goes.
template <typename Item, typename Make> void joinedTextEqualsTheWholeText(Make make) {
    QRandomGenerator random(20261214);
    StoredListText<Item> joined;
    QList<Item> list;
    for (int step = 0; step < 400; ++step) {
        const QList<Item> before = list;
        if (step == 300)
            list.clear();
        editRandomly(list, random, make);
        compareWithTheWholeText(joined, list);
        compareWithTheWholeText(joined, before);
        if (QTest::currentTestFailed())
            return;
    }
    compareWithTheWholeText(joined, QList<Item>());
}

/// The merge as written first: every look-up a search from the front.
template <typename Item>
QList<Item> searchedMerge(const QList<Item>& base, const QList<Item>& ours,
                          const QList<Item>& theirs) {
    auto find = [](const QList<Item>& list, const QString& identifier) -> const Item* {
        for (const Item& item : list)
            if (item.identifier == identifier)
                return &item;
        return nullptr;
    };
    QList<Item> merged = theirs;
    for (const Item& item : base) {
        if (find(ours, item.identifier))
            continue;
        for (qsizetype i = 0; i < merged.size(); ++i) {
            if (merged.at(i).identifier == item.identifier) {
                merged.removeAt(i);
                break;
            }
        }
    }
    for (const Item& item : ours) {
        const Item* before = find(base, item.identifier);
        if (before && *before == item)
            continue;
        bool replaced = false;
        for (Item& candidate : merged) {
            if (candidate.identifier == item.identifier) {
                candidate = item;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            merged.append(item);
    }
    return merged;
}

} // namespace

class LongListPathsTest : public QObject {
    Q_OBJECT
private slots:
    void joinedTextEqualsTheWholeTextForSearchCommands() {
        joinedTextEqualsTheWholeText<SearchCommand>(randomSearch);
    }
    void joinedTextEqualsTheWholeTextForScriptCommands() {
        joinedTextEqualsTheWholeText<AppleScriptCommand>(randomScript);
    }

    // Both sides edit one base list (repeated identifiers included); the
    // indexed merge gives what the searching merge gives, item for item.
    void indexedMergeEqualsTheSearchingMerge() {
        QRandomGenerator random(1214);
        for (int round = 0; round < 300; ++round) {
            QList<SearchCommand> base;
            const int size = random.bounded(12);
            for (int i = 0; i < size; ++i)
                base.append(randomSearch(random));
            QList<SearchCommand> ours = base;
            QList<SearchCommand> theirs = base;
            for (int i = random.bounded(5); i > 0; --i)
                editRandomly(ours, random, randomSearch);
            for (int i = random.bounded(5); i > 0; --i)
                editRandomly(theirs, random, randomSearch);
            if (random.bounded(4) == 0 && !base.isEmpty())
                base.append(base.at(random.bounded(base.size()))); // a repeat in the base too
            const QList<SearchCommand> indexed = mergeByIdentity(base, ours, theirs);
            const QList<SearchCommand> searched = searchedMerge(base, ours, theirs);
            QCOMPARE(indexed.size(), searched.size());
            for (qsizetype i = 0; i < indexed.size(); ++i)
                QVERIFY2(indexed.at(i) == searched.at(i),
                         qPrintable(QStringLiteral("round %1, item %2").arg(round).arg(i)));
        }
    }
};

QTEST_GUILESS_MAIN(LongListPathsTest)
#include "tst_long_list_paths.moc"
