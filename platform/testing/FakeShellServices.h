#pragma once

#include "platform/ActivationPolicy.h"
#include "platform/CrashReporter.h"
#include "platform/Updater.h"

#include <QStringList>
#include <optional>

namespace corvane::platform::testing {

/// The activation policy in memory, with every switch recorded.
class FakeActivation final : public ApplicationActivation {
public:
    void setPolicy(ActivationPolicy value) override {
        current = value;
        switches.append(value);
    }
    ActivationPolicy policy() const override { return current; }
    void activateIgnoringOtherApps() override { ++activations; }

    ActivationPolicy current = ActivationPolicy::Accessory;
    QList<ActivationPolicy> switches;
    int activations = 0;
};

/// An updater the test answers for.
class FakeUpdater final : public Updater {
public:
    void start(UpdaterDelegate value) override {
        delegate = std::move(value);
        ++starts;
        if (log)
            log->append(QStringLiteral("updater"));
    }
    void checkForUpdates() override { ++checks; }
    bool canCheckForUpdates() const override { return canCheck; }
    bool automaticallyChecksForUpdates() const override { return automatic; }
    void setAutomaticallyChecksForUpdates(bool value) override { automatic = value; }

    UpdaterDelegate delegate;
    int starts = 0;
    int checks = 0;
    bool canCheck = true;
    bool automatic = true;
    QStringList* log = nullptr;
};

/// A crash reporter that keeps the options it was started with.
class FakeCrashReporter final : public CrashReporter {
public:
    void start(const CrashReporterOptions& value) override {
        options = value;
        if (log)
            log->append(QStringLiteral("crashReporter"));
    }
    std::optional<CrashReporterOptions> options;
    QStringList* log = nullptr;
};

} // namespace corvane::platform::testing
