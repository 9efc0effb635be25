// The synced-values file that a sync tool shares between machines: loaded at
// start-up (an unreadable one is moved aside), read and written back. What was
// saved must read back whole: a second store on the same file sees every value
// the first one holds.

#include "FuzzInput.h"
#include "platform/linux/JsonFileKeyValueStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    const QString path = fuzz::freshStoreFile(
        QStringLiteral("synced"), QStringLiteral("synced-values.json"), fuzz::bytesOf(data, size));

    // No other writer is at work here: an unreadable input is not waited for.
    using Store = platform::linux_impl::JsonFileKeyValueStore;
    const Store::Limits limits{Store::kLargestFile, false};
    const auto output = std::make_shared<fuzz::DiscardedOutput>();
    Store store(path, output, limits);
    for (const QString& key : {QStringLiteral("searchCommands"), QStringLiteral("scriptCommands")})
        store.string(key);
    const bool saved = store.setString(QStringLiteral("searchCommands"), QStringLiteral("[]"));
    fuzz::expect(store.string(QStringLiteral("searchCommands")) == QStringLiteral("[]"));
    if (!saved)
        return 0;

    Store again(path, output, limits);
    for (const QString& key :
         {QStringLiteral("searchCommands"), QStringLiteral("scriptCommands"), QStringLiteral("")})
        fuzz::expect(again.valueAsJson(key) == store.valueAsJson(key));
    // Every key the input held, not only the program's own; the stamps
    // beside the values are none.
    QFile written(path);
    fuzz::expect(written.open(QIODevice::ReadOnly));
    const QJsonObject values = QJsonDocument::fromJson(written.readAll()).object();
    for (auto it = values.begin(); it != values.end(); ++it)
        if (it.key() != platform::linux_impl::ValueStamp::kMember)
            fuzz::expect(again.valueAsJson(it.key()) == store.valueAsJson(it.key()) &&
                         store.valueAsJson(it.key()).has_value());
    return 0;
}
