#pragma once

#include "../FilePanels.h"

#include <QList>
#include <optional>

namespace corvane::platform::testing {

/// File panels that record each request and wait for the test to answer it.
/// An answer runs the request's completion at once, on the calling thread.
class FakeFilePanels final : public FilePanels {
public:
    struct SaveRequest {
        SavePanelOptions options;
        QWidget* window = nullptr;
        Completion done;
    };
    struct OpenRequest {
        OpenPanelOptions options;
        Completion done;
    };

    void beginSaveSheet(const SavePanelOptions& options, QWidget* window,
                        Completion done) override {
        saveRequests.append({options, window, std::move(done)});
        ++pendingSaves_;
    }

    void beginOpenPanel(const OpenPanelOptions& options, Completion done) override {
        openRequests.append({options, std::move(done)});
        ++pendingOpens_;
    }

    /// Ends the oldest unanswered save panel with `path` (none: cancelled).
    /// False when no save panel waits.
    bool answerSave(const std::optional<QString>& path) {
        if (pendingSaves_ == 0)
            return false;
        const Completion done = saveRequests.at(saveRequests.size() - pendingSaves_--).done;
        done(path);
        return true;
    }

    /// Ends the oldest unanswered open panel with `path` (none: cancelled).
    /// False when no open panel waits.
    bool answerOpen(const std::optional<QString>& path) {
        if (pendingOpens_ == 0)
            return false;
        const Completion done = openRequests.at(openRequests.size() - pendingOpens_--).done;
        done(path);
        return true;
    }

    /// Every request in the order made, answered or not.
    QList<SaveRequest> saveRequests;
    QList<OpenRequest> openRequests;

private:
    qsizetype pendingSaves_ = 0;
    qsizetype pendingOpens_ = 0;
};

} // namespace corvane::platform::testing
