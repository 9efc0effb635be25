#pragma once

#include "platform/Updater.h"

#include <QList>
#include <QStringList>

namespace corvane::platform::testing {

/// An updater the test answers for, recording what it is asked.
class FakeUpdater final : public Updater {
public:
    void start(UpdaterDelegate value) override {
        delegate = std::move(value);
        ++starts;
        if (log)
            log->append(QStringLiteral("updater"));
    }
    void checkForUpdates(UpdateCheckFinished finished = {}) override {
        ++checks;
        lastFinished = std::move(finished);
    }
    bool canCheckForUpdates() const override { return canCheck; }
    bool automaticallyChecksForUpdates() const override { return automatic; }
    void setAutomaticallyChecksForUpdates(bool value) override {
        automatic = value;
        automaticWrites.append(value);
    }

    UpdaterDelegate delegate;
    int starts = 0;
    int checks = 0;
    /// The outcome handler of the last check asked for (empty when none was given).
    UpdateCheckFinished lastFinished;
    bool canCheck = true;
    bool automatic = true;
    QList<bool> automaticWrites;
    QStringList* log = nullptr;
};

} // namespace corvane::platform::testing
