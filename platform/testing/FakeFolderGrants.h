#pragma once

#include "../FolderGrantPath.h"
#include "../FolderGrants.h"
#include "../Queues.h"

#include <QList>
#include <QStringList>

namespace corvane::platform::testing {

/// Folder grants with a scripted folder dialog. Grant data is made and resolved
/// as on Linux (`FolderGrantPath`: the folder's canonical path), unless the test
/// makes it fail.
class FakeFolderGrants final : public FolderGrants {
public:
    /// What the next dialog answers.
    enum class Answer {
        Choose, ///< the user confirms `chosenFolder`
        Cancel, ///< the user cancels
        Hold,   ///< the dialog stays open until `answer` is called
    };

    Answer nextAnswer = Answer::Cancel;
    /// The folder confirmed by `Answer::Choose`.
    QString chosenFolder;
    /// `makeGrant` fails whatever the folder.
    bool failMakingGrants = false;

    /// The requests of every dialog shown, in order.
    QList<FolderRequest> requests;
    /// Folders of `beginAccess` and `endAccess` calls, in order.
    QStringList accessBegun;
    QStringList accessEnded;

    void chooseFolder(const FolderRequest& request, FolderChosen completion) override {
        requests.append(request);
        switch (nextAnswer) {
        case Answer::Choose:
            runOnMain([completion, folder = chosenFolder] { completion(folder); });
            break;
        case Answer::Cancel:
            runOnMain([completion] { completion(std::nullopt); });
            break;
        case Answer::Hold:
            held_ = std::move(completion);
            break;
        }
    }

    /// Answers a held dialog now (none: cancelled). False when none is held.
    bool answer(std::optional<QString> folder) {
        if (!held_)
            return false;
        FolderChosen call = std::move(held_);
        held_ = nullptr;
        call(std::move(folder));
        return true;
    }

    std::optional<QByteArray> makeGrant(const QString& folder) override {
        if (failMakingGrants)
            return std::nullopt;
        return FolderGrantPath::make(folder);
    }

    std::optional<ResolvedGrant> resolveGrant(const QByteArray& grant) override {
        return FolderGrantPath::resolve(grant);
    }

    bool beginAccess(const QString& folder) override {
        accessBegun.append(folder);
        return true;
    }
    void endAccess(const QString& folder) override { accessEnded.append(folder); }

private:
    FolderChosen held_;
};

} // namespace corvane::platform::testing
