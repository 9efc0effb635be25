#pragma once

#include "platform/HotKeys.h"

#include <QHash>
#include <QStringList>

namespace corvane::platform::testing {

/// Hot keys in memory: the test records shortcuts and fires key-ups.
class FakeHotKeys final : public HotKeys {
public:
    void onKeyUp(const QString& name, std::function<void()> action) override {
        registered.append(name);
        if (log)
            log->append(QStringLiteral("hotKey ") + name);
        actions.insert(name, std::move(action));
    }
    bool hasShortcut(const QString& name) const override { return shortcuts.contains(name); }
    QKeySequence shortcut(const QString& name) const override { return shortcuts.value(name); }
    std::optional<ShortcutRefusal> setShortcut(const QString& name,
                                               const QKeySequence& shortcut) override {
        if (shortcut.isEmpty())
            shortcuts.remove(name);
        else
            shortcuts.insert(name, shortcut);
        return refusal;
    }
    void setPaused(bool isPaused) override { paused = isPaused; }
    /// Runs the action of `name` as a release of its shortcut would, when a
    /// shortcut is recorded and the keys are not paused; false when nothing ran.
    bool fireKeyUp(const QString& name) {
        if (paused || !shortcuts.contains(name) || !actions.contains(name))
            return false;
        actions.value(name)();
        return true;
    }

    QStringList registered;
    QHash<QString, std::function<void()>> actions;
    QHash<QString, QKeySequence> shortcuts;
    std::optional<ShortcutRefusal> refusal;
    bool paused = false;
    /// When set, each registration is appended here ("hotKey <name>").
    QStringList* log = nullptr;
};

} // namespace corvane::platform::testing
