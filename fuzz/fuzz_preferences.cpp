// The preferences file: loaded at start-up (an unreadable one, or one that
// stands for far more than its size, is moved aside; an entry that cannot be
// read or written back is kept in a copy), read through the typed
// settings keys, and saved again. What a save writes reads back whole, and the
// last-run times hold only finite numbers, which the recent-first order needs.

#include "FuzzInput.h"
#include "model/SettingsKeys.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "platform/linux/PlistDefaultsStorage.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <memory>

using namespace corvane;

namespace {

std::unique_ptr<platform::DefaultsStorage> storageAt(const QString& path) {
    return std::make_unique<platform::linux_impl::PlistDefaultsStorage>(
        path, std::make_shared<fuzz::DiscardedOutput>());
}

/// `value` with every date taken to the whole second it falls in, as the
/// XML form keeps it.
QVariant inWholeSeconds(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const qint64 ms = value.toDateTime().toMSecsSinceEpoch();
        const qint64 floored = ms - ((ms % 1000) + 1000) % 1000;
        return QDateTime::fromMSecsSinceEpoch(floored, Qt::UTC);
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& item : value.toList())
            list.append(inWholeSeconds(item));
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it)
            map.insert(it.key(), inWholeSeconds(it.value()));
        return map;
    }
    default:
        return value;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    const QString path = fuzz::freshStoreFile(
        QStringLiteral("preferences"), QStringLiteral("defaults.plist"), fuzz::bytesOf(data, size));

    platform::testing::TestEnvironment environment;
    environment.userDefaults = std::make_shared<platform::UserDefaults>(storageAt(path));
    environment.reinstall();
    platform::UserDefaults& defaults = *environment.userDefaults;

    for (const auto& [key, time] : Settings::commandsLastRunDates().read().asKeyValueRange()) {
        (void)key;
        fuzz::expect(std::isfinite(time));
    }
    Settings::visitedHistory().read();
    Settings::historyVisibility().read();
    Settings::bookmarksSource().read();
    Settings::lastStartupTime().read();

    // Every entry of a readable file is kept: loaded, or (when it cannot be
    // written back) in a copy beside the file. A file with entries that do not
    // read is copied, and its other entries are kept so too.
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const bool copied = !QDir(QFileInfo(path).absolutePath())
                             .entryList({QStringLiteral("defaults.unkept-*.plist")})
                             .isEmpty();
    const QVariantMap loaded = defaults.persistentDomain();
    if (const auto stored = platform::PropertyList::parseDictionary(bytes)) {
        for (auto it = stored->cbegin(); it != stored->cend(); ++it)
            fuzz::expect(loaded.contains(it.key()) || copied);
    } else if (const auto entries = platform::PropertyList::parseDictionaryEntries(bytes)) {
        fuzz::expect(copied);
        for (auto it = entries->read.cbegin(); it != entries->read.cend(); ++it)
            fuzz::expect(loaded.contains(it.key()) ||
                         !platform::PropertyList::normalized(QVariantMap{{it.key(), it.value()}}));
    }

    // A change saves the whole domain; what was saved loads again whole.
    defaults.setValue(QStringLiteral("isFirstLaunch"), false);
    const QVariantMap domain = defaults.persistentDomain();
    if (defaults.lastSaveProblem().isEmpty()) {
        platform::UserDefaults reloaded(storageAt(path));
        fuzz::expect(fuzz::sameValue(reloaded.persistentDomain(), inWholeSeconds(domain)));
    }
    return 0;
}
