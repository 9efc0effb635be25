#pragma once

#include "model/ScriptCommandStore.h"
#include "model/SearchCommandStore.h"
#include "platform/Services.h"
#include "platform/linux/JsonFileKeyValueStore.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <memory>
#include <optional>

namespace corvane::testing {

/// The fakes of one test, except the synced key-value store: the real
/// file-backed one, in the test's temporary home, so every save lands in a
/// file that a fresh store reads back.
class EditorFixture {
public:
    EditorFixture() { installFileStore(); }

    QString storeFile() const { return QDir(env.home()).filePath(QStringLiteral("synced.json")); }

    /// Drops the key-value store and both command stores, then makes them
    /// again from the file, as a restart would.
    void restart() {
        searchStore.reset();
        scriptStore.reset();
        installFileStore();
    }

    SearchCommandStore& searches() {
        if (!searchStore)
            searchStore = SearchCommandStore::create();
        return *searchStore;
    }
    ScriptCommandStore& scripts() {
        if (!scriptStore)
            scriptStore = ScriptCommandStore::create();
        return *scriptStore;
    }

    platform::testing::TestEnvironment env;
    std::shared_ptr<platform::linux_impl::JsonFileKeyValueStore> fileStore;
    std::unique_ptr<SearchCommandStore> searchStore;
    std::unique_ptr<ScriptCommandStore> scriptStore;

private:
    void installFileStore() {
        fileStore.reset();
        fileStore =
            std::make_shared<platform::linux_impl::JsonFileKeyValueStore>(storeFile(), env.output);
        platform::Services services = platform::currentServices();
        services.syncedKeyValues = fileStore;
        platform::installServices(services);
    }
};

inline SearchCommand searchCommand(const QString& name, const QString& keyword = {}) {
    SearchCommand command;
    command.name = name;
    command.icon = QStringLiteral("magnifyingglass");
    command.templateText = QStringLiteral("https://example.com/?q={input}");
    command.keyword = keyword;
    command.acceptInput = true;
    command.assignNewIdentity();
    return command;
}

inline AppleScriptCommand scriptCommand(const QString& name, const QString& requiredApp = {}) {
    AppleScriptCommand command;
    command.name = name;
    command.icon = QStringLiteral("applescript.fill");
    command.script = QStringLiteral("on CorvaneScript(input, link, title)\nend CorvaneScript");
    command.requiredAppIdentifier = requiredApp;
    if (!requiredApp.isEmpty())
        command.availablity = ScriptAvailability::App;
    command.assignNewIdentity();
    return command;
}

} // namespace corvane::testing
