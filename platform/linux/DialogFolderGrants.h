#pragma once

#include "../FolderGrants.h"

namespace corvane::platform::linux_impl {

/// Folder grants on a Linux desktop: the folder is chosen in a `QFileDialog`
/// and the grant is its canonical path (`FolderGrantPath`). Access needs no
/// step of its own here; `beginAccess` only checks that the folder is still
/// there.
class DialogFolderGrants final : public FolderGrants {
public:
    void chooseFolder(const FolderRequest& request, FolderChosen completion) override;
    std::optional<QByteArray> makeGrant(const QString& folder) override;
    std::optional<ResolvedGrant> resolveGrant(const QByteArray& grant) override;
    bool beginAccess(const QString& folder) override;
    void endAccess(const QString& folder) override;
};

} // namespace corvane::platform::linux_impl
