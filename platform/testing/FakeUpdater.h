#pragma once

#include "platform/Updater.h"

#include <QList>

namespace corvane::platform::testing {

/// An updater that records what it is asked.
class FakeUpdater final : public Updater {
public:
    void start(UpdaterDelegate) override { ++starts; }
    void checkForUpdates() override { ++checks; }
    bool canCheckForUpdates() const override { return true; }
    bool automaticallyChecksForUpdates() const override { return automatic; }
    void setAutomaticallyChecksForUpdates(bool value) override {
        automatic = value;
        automaticWrites.append(value);
    }
    int starts = 0;
    int checks = 0;
    bool automatic = true;
    QList<bool> automaticWrites;
};

} // namespace corvane::platform::testing
