#pragma once

#include "../LinkMetadata.h"
#include "../Queues.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace corvane::platform::testing {

/// Site icons the test scripts by address. An address without a script has no
/// icon. Answers come on a later turn of the main loop, or when the test
/// releases them (`holdAnswers`).
class FakeLinkMetadata final : public LinkMetadata {
public:
    /// The icon `fetchIcon` answers for `url`.
    void setIcon(const QString& url, QByteArray data, QString contentType = QString()) {
        icons_.insert(url, LinkIcon{std::move(data), url, std::move(contentType)});
    }

    /// Keeps answers back until `releaseAnswers`.
    bool holdAnswers = false;

    /// Every address asked for, in order.
    QStringList requested;

    void fetchIcon(const QString& url, IconFetched completion) override {
        requested.append(url);
        std::optional<LinkIcon> icon;
        if (const auto found = icons_.constFind(url); found != icons_.constEnd())
            icon = *found;
        if (holdAnswers) {
            held_.append([completion, icon] { completion(icon); });
            return;
        }
        runOnMain([completion, icon] { completion(icon); });
    }

    /// Gives every held answer now, in the order asked. The number given.
    int releaseAnswers() {
        const QList<std::function<void()>> answers = std::move(held_);
        held_.clear();
        for (const auto& answer : answers)
            answer();
        return int(answers.size());
    }

private:
    QHash<QString, LinkIcon> icons_;
    QList<std::function<void()>> held_;
};

} // namespace corvane::platform::testing
