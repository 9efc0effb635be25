#pragma once

#include "../UserDefaults.h"

#include <memory>
#include <mutex>

namespace corvane::platform::testing {

/// A preferences store in memory whose saves fail while the test says so, the
/// way a full disk makes them fail. The test keeps a `Control` to steer and
/// read the store after handing the store itself to `UserDefaults`.
class FakeDefaultsStorage final : public DefaultsStorage {
public:
    struct Control {
        std::mutex lock;
        /// While not empty, every save fails with this reason.
        QString failure;
        /// What the last successful save stored.
        QVariantMap stored;

        void failWith(const QString& reason) {
            std::lock_guard guard(lock);
            failure = reason;
        }
        QVariantMap storedDomain() {
            std::lock_guard guard(lock);
            return stored;
        }
    };

    explicit FakeDefaultsStorage(std::shared_ptr<Control> control)
        : control_(std::move(control)) {}

    QVariantMap load() override {
        std::lock_guard guard(control_->lock);
        return control_->stored;
    }
    bool save(const QVariantMap& domain, QString& problem) override {
        std::lock_guard guard(control_->lock);
        if (!control_->failure.isEmpty()) {
            problem = control_->failure;
            return false;
        }
        control_->stored = domain;
        return true;
    }

private:
    std::shared_ptr<Control> control_;
};

} // namespace corvane::platform::testing
