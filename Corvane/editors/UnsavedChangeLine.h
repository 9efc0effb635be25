#pragma once

#include "base/ProblemLine.h"
#include "model/SyncStoreBase.h"

namespace corvane {

/// The line of a command pane that says, while a change made there is not
/// stored, why, and whether it is kept for the next save; hidden while every
/// change is stored. It follows the store, so a change from a form, the
/// keyword column, a delete or an import is told where the user made it.
class UnsavedChangeLine final : public ProblemLine {
    Q_OBJECT
public:
    explicit UnsavedChangeLine(const SyncStoreBase& store, QWidget* parent = nullptr);

    /// "Not saved yet: No space left on device. ..." or "Not saved: ...".
    static QString textFor(const SyncStoreBase::SaveFailure& failure);

private:
    void follow(const std::optional<SyncStoreBase::SaveFailure>& failure);
};

} // namespace corvane
