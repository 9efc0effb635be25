#pragma once

#include "../BrowserPages.h"

#include <QHash>
#include <QList>
#include <mutex>
#include <utility>

namespace corvane::platform::testing {

/// Browser pages from a table the test fills, keyed by bundle identifier;
/// records every activation in order.
class FakeBrowserPages final : public BrowserPages {
public:
    void setCurrentPage(const QString& bundleIdentifier, std::optional<PageAnswer> page) {
        std::lock_guard guard(lock_);
        pages_.insert(bundleIdentifier, std::move(page));
    }
    void setTabs(const QString& bundleIdentifier, QList<TabAnswer> tabs,
                 FrontWindowTabs::Gap gap = FrontWindowTabs::Gap::None) {
        std::lock_guard guard(lock_);
        tabs_.insert(bundleIdentifier, FrontWindowTabs{std::move(tabs), gap});
    }

    std::optional<PageAnswer> currentPage(const QString& bundleIdentifier) override {
        std::lock_guard guard(lock_);
        return pages_.value(bundleIdentifier);
    }
    FrontWindowTabs frontWindowTabs(const QString& bundleIdentifier) override {
        std::lock_guard guard(lock_);
        return tabs_.value(bundleIdentifier);
    }
    /// Records the activation, then tells `done` the outcome `setActivationOutcome` set
    /// (`Done` unless set).
    void activateTab(const TabIdentity& tab, const QString& bundleIdentifier,
                     TabActivationDone done = {}) override {
        TabActivationOutcome outcome;
        {
            std::lock_guard guard(lock_);
            activations_.append({tab.position, bundleIdentifier});
            identities_.append(tab);
            outcome = outcome_;
        }
        if (done)
            done(outcome);
    }
    void setActivationOutcome(TabActivationOutcome outcome) {
        std::lock_guard guard(lock_);
        outcome_ = outcome;
    }

    /// Every activation: the position and the browser's bundle identifier.
    QList<std::pair<qint64, QString>> activations() const {
        std::lock_guard guard(lock_);
        return activations_;
    }
    /// Every activation's tab as it was asked for.
    QList<TabIdentity> activatedTabs() const {
        std::lock_guard guard(lock_);
        return identities_;
    }

private:
    mutable std::mutex lock_;
    QHash<QString, std::optional<PageAnswer>> pages_;
    QHash<QString, FrontWindowTabs> tabs_;
    QList<std::pair<qint64, QString>> activations_;
    QList<TabIdentity> identities_;
    TabActivationOutcome outcome_ = TabActivationOutcome::Done;
};

} // namespace corvane::platform::testing
