#pragma once

#include "model/Browser.h"

#include <QString>
#include <optional>

namespace corvane {

/// The AppleScript texts sent to browsers. Every answer line holds a title,
/// the separator `tabSeparator` and an address. The only texts put into a
/// script are the catalogue's own bundle identifier and a tab index in decimal
/// digits, so no outside text can change what a script does.

/// The six-character separator between title and address: "--CV--".
inline const QString tabSeparator = QStringLiteral("--CV--");

/// The script that answers the current page's title and address. Safari, Orion
/// and NetNewsWire have their own; every Chromium-like browser shares one that
/// addresses it by bundle identifier. None for the Firefox family.
std::optional<QString> currentTabScript(Browser browser);

/// The script that answers one line per tab of the front window. One text for
/// Safari and Orion, one for the Chromium-like browsers. None for the Firefox
/// family and NetNewsWire.
std::optional<QString> tabListScript(Browser browser);

/// The script that brings the tab at 1-based `index` of the front window to the
/// front. None for the Firefox family and NetNewsWire.
std::optional<QString> activateTabScript(qint64 index, Browser browser);

} // namespace corvane
