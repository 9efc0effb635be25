#pragma once

#include <QString>
#include <QVariantMap>

namespace corvane {

/// The program's information dictionary: facts about the build under the keys
/// of an application bundle ("CFBundleShortVersionString" for the version,
/// "CFBundleVersion" for the build number). The application installs it once
/// at start-up; it is empty until then.
QVariantMap mainBundleInfo();
/// Replaces the information dictionary.
void setMainBundleInfo(const QVariantMap& info);

/// The text under `key` in `info`; the warning sign "⚠️" (U+26A0 U+FE0F) when
/// there is no such entry or it is no text.
QString infoString(const QString& key, const QVariantMap& info);
/// `infoString(key, mainBundleInfo())`.
QString infoString(const QString& key);

} // namespace corvane
