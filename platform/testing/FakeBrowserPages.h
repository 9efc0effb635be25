#pragma once

#include "../BrowserPages.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <algorithm>
#include <functional>
#include <memory>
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
        pagesNotKnown_.remove(bundleIdentifier);
    }
    /// The browser is in front, but its page cannot be told.
    void setPageNotKnown(const QString& bundleIdentifier) {
        std::lock_guard guard(lock_);
        pages_.insert(bundleIdentifier, std::nullopt);
        pagesNotKnown_.insert(bundleIdentifier);
    }
    /// Tells the watches of the browser's pages that it wrote them anew.
    void announcePagesWritten(const QString& bundleIdentifier) {
        QList<std::function<void()>> calls;
        {
            std::lock_guard guard(lock_);
            for (const auto& [browser, watch] : std::as_const(watches_)) {
                if (browser == bundleIdentifier)
                    calls.append(watch->changed);
            }
        }
        for (const std::function<void()>& changed : calls)
            changed();
    }
    /// How often any browser's tabs were asked for.
    int tabListings() const {
        std::lock_guard guard(lock_);
        return tabListings_;
    }
    /// How many watches of the browser's pages are kept.
    qsizetype watchCount(const QString& bundleIdentifier) const {
        std::lock_guard guard(lock_);
        return std::count_if(watches_.cbegin(), watches_.cend(),
                             [&](const auto& entry) { return entry.first == bundleIdentifier; });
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
    FrontPage frontPage(const QString& bundleIdentifier) override {
        std::lock_guard guard(lock_);
        return {pages_.value(bundleIdentifier), pagesNotKnown_.contains(bundleIdentifier)
                                                    ? FrontPage::Gap::PageNotKnown
                                                    : FrontPage::Gap::None};
    }
    std::unique_ptr<PagesWatch> watchPages(const QString& bundleIdentifier,
                                           std::function<void()> changed) override {
        auto watch = std::make_unique<Watch>(this, std::move(changed));
        std::lock_guard guard(lock_);
        watches_.append({bundleIdentifier, watch.get()});
        return watch;
    }
    FrontWindowTabs frontWindowTabs(const QString& bundleIdentifier) override {
        std::lock_guard guard(lock_);
        ++tabListings_;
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
    /// A watch the fake calls until it is destroyed.
    struct Watch final : PagesWatch {
        Watch(FakeBrowserPages* pages, std::function<void()> changed)
            : pages(pages)
            , changed(std::move(changed)) {}
        ~Watch() override {
            std::lock_guard guard(pages->lock_);
            pages->watches_.removeIf([this](const auto& entry) { return entry.second == this; });
        }
        FakeBrowserPages* pages;
        std::function<void()> changed;
    };

    mutable std::mutex lock_;
    QSet<QString> pagesNotKnown_;
    int tabListings_ = 0;
    QList<std::pair<QString, Watch*>> watches_;
    QHash<QString, std::optional<PageAnswer>> pages_;
    QHash<QString, FrontWindowTabs> tabs_;
    QList<std::pair<qint64, QString>> activations_;
    QList<TabIdentity> identities_;
    TabActivationOutcome outcome_ = TabActivationOutcome::Done;
};

} // namespace corvane::platform::testing
