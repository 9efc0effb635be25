#pragma once

#include "platform/ActivationPolicy.h"
#include "platform/CrashReporter.h"
#include "platform/testing/FakeUpdater.h"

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
