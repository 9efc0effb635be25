#pragma once

#include "settings/PermissionRow.h"

class QPushButton;

namespace corvane {

class SafariFolderBookmark;

/// Whether the program may read Safari's data folder, following the shared
/// folder grant; while it may not, "Allow Access" starts the grant's folder
/// chooser.
class SafariFileBookmarkView final : public PermissionRow {
    Q_OBJECT
public:
    SafariFileBookmarkView(bool alwaysShowDescription, SafariFolderBookmark& folderBookmark,
                           QWidget* parent = nullptr);

    QPushButton* allowButton() const { return allow_; }

private:
    QPushButton* allow_;
};

} // namespace corvane
