#pragma once

#include "model/SyncStore.h"

#include <QObject>
#include <optional>

namespace corvane {

/// Announces that a pane's selected command changed.
class SelectionNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void changed();
};

/// The command selected in a pane: the table writes it, the toolbar reads it.
/// A copy of the stored command as it was when selected; what acts on it
/// looks it up in the store by its `id`, since the store's version may have
/// been edited since.
template <SyncItem Item> class SelectedCommand final : public SelectionNotifier {
public:
    using SelectionNotifier::SelectionNotifier;
    const std::optional<Item>& get() const { return command_; }
    void set(std::optional<Item> command) {
        command_ = std::move(command);
        emit changed();
    }

private:
    std::optional<Item> command_;
};

} // namespace corvane
