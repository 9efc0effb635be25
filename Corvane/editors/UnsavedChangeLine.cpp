/*
 * Shows the store's save failure as a problem line, once when built and again on each
 * saveFailureChanged. A Refused reason is shown as given. Other reasons lose one trailing period
 * before the sentence saying the change is kept.
 */
#include "editors/UnsavedChangeLine.h"

#include "base/Localization.h"

namespace corvane {

UnsavedChangeLine::UnsavedChangeLine(const SyncStoreBase& store, QWidget* parent)
    : ProblemLine(parent) {
    setObjectName(QStringLiteral("unsavedChange"));
    connect(&store, &SyncStoreBase::saveFailureChanged, this,
            [this, &store] { follow(store.saveFailure()); });
    follow(store.saveFailure());
}

QString UnsavedChangeLine::textFor(const SyncStoreBase::SaveFailure& failure) {
    QString reason = failure.reason;
    if (failure.kind == SyncStoreBase::SaveFailure::Kind::Refused)
        return fillFormat(Corvane::tr("Not saved: %@"), {reason});
    // For example, "Disk full." becomes "Not saved yet: Disk full. Your change…", with no doubled
    // period.
    if (reason.endsWith(u'.'))
        reason.chop(1);
    return fillFormat(Corvane::tr("Not saved yet: %@. Your change is kept and saved with the next "
                                  "change that can be written."),
                      {reason});
}

void UnsavedChangeLine::follow(const std::optional<SyncStoreBase::SaveFailure>& failure) {
    // With no failure, an empty text is passed.
    showProblem(failure ? textFor(*failure) : QString());
}

} // namespace corvane
