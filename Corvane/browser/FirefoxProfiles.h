#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

/// The profiles a Firefox-family browser itself names as its default, read
/// from the "installs.ini" and "profiles.ini" in the folder that holds its
/// profiles, in the order the browser gives them weight:
/// 1. the "Default" of each section of "installs.ini" (one per installation);
/// 2. the "Default" of each "Install..." section of "profiles.ini";
/// 3. the "Path" of each "Profile..." section of "profiles.ini" with
///    "Default=1".
/// Paths are absolute: a relative one (every "installs.ini" default, and a
/// profile with "IsRelative=1") lies in `profilesFolder`. Empty when neither
/// file names a profile. Duplicates are listed once, at their first place.
QStringList iniDefaultProfiles(const QString& profilesFolder);

} // namespace corvane
