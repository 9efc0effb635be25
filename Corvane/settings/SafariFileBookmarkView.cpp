/*
 * Shows whether Safari's data folder may be read, by forwarding a folder-bookmark object's
 * selection state into the permission row. It also turns a click on "Allow Access" into that
 * object's access request, anchored to this row's window.
 */
#include "settings/SafariFileBookmarkView.h"

#include "base/Localization.h"
#include "browser/SafariFolderBookmark.h"

#include <QPushButton>

namespace corvane {

namespace {
QPushButton* makeAllowButton() {
    // Created without a parent; the base constructor reparents it, which is what lets findChild
    // locate it afterwards.
    auto* allow = new QPushButton(Corvane::tr("Allow Access"));
    allow->setObjectName(QStringLiteral("allowButton"));
    return allow;
}
} // namespace

SafariFileBookmarkView::SafariFileBookmarkView(bool alwaysShowDescription,
                                               SafariFolderBookmark& folderBookmark,
                                               QWidget* parent)
    : PermissionRow(Corvane::tr("Safari history and bookmarks"),
                    Corvane::tr("For Corvane to search Safari history and bookmarks, you need to "
                                "allow access to the related folder of Safari."),
                    alwaysShowDescription, makeAllowButton(), parent)
    , allow_(findChild<QPushButton*>(QStringLiteral("allowButton"))) {
    setObjectName(QStringLiteral("safariFileBookmarkView"));
    showGranted(folderBookmark.isFolderSelected());
    connect(&folderBookmark, &SafariFolderBookmark::isFolderSelectedChanged, this,
            [this](bool selected) { showGranted(selected); });
    connect(allow_, &QPushButton::clicked, &folderBookmark,
            [this, &folderBookmark] { folderBookmark.requestAccess(window()); });
}

} // namespace corvane
