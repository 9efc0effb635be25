#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace corvane::platform::linux_impl {

/// The keys of one group of a desktop key file (desktop entries,
/// "mimeapps.list"), each with its raw value: escapes unresolved, white space
/// around key and value trimmed. The first occurrence of a key counts.
/// Localised keys stay as written ("Name[de]").
using KeyFileGroup = QHash<QString, QString>;

/// Reads the group headed "[`groupName`]" from the key file at `path`; lines of
/// every such group count, comments ("#") and lines without a key are passed
/// over. None when the file cannot be read, is far too large for a key file,
/// or has no such group.
std::optional<KeyFileGroup> readKeyFileGroup(const QString& path, const QString& groupName);

/// The groups named `groupNames` of the key file at `path`, read in one pass,
/// each as `readKeyFileGroup` gives it; a group the file lacks is absent. None
/// when the file cannot be read.
std::optional<QHash<QString, KeyFileGroup>> readKeyFileGroups(const QString& path,
                                                              const QStringList& groupNames);

} // namespace corvane::platform::linux_impl
