// The synced-values file that a sync tool shares between machines: loaded at
// start-up (an unreadable one is moved aside), read and written back.

#include "FuzzInput.h"
#include "platform/OutputSink.h"
#include "platform/linux/JsonFileKeyValueStore.h"

#include <QDir>
#include <memory>

using namespace corvane;

namespace {

class DiscardedOutput final : public platform::OutputSink {
public:
    void printLine(const QString&) override {}
    void printErrorLine(const QString&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    static const QString folder = [] {
        const QString path = fuzz::scratchFolder().filePath(QStringLiteral("synced"));
        QDir().mkpath(path);
        return path;
    }();
    // Each run starts from an empty folder: moved-aside copies pile up otherwise.
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
    const QString path = dir.filePath(QStringLiteral("synced-values.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(fuzz::bytesOf(data, size)) != qint64(size))
        std::abort();
    file.close();

    platform::linux_impl::JsonFileKeyValueStore store(path, std::make_shared<DiscardedOutput>());
    for (const QString& key : {QStringLiteral("searchCommands"), QStringLiteral("scriptCommands")})
        store.string(key);
    (void)store.setString(QStringLiteral("searchCommands"), QStringLiteral("[]"));
    fuzz::expect(store.string(QStringLiteral("searchCommands")) == QStringLiteral("[]"));
    return 0;
}
