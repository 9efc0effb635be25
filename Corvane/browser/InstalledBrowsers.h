#pragma once

#include "model/Browser.h"
#include "platform/WebHandlerApplications.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace corvane {

/// The known browsers found among the applications that open https links, with
/// the name each is shown under. Made from the platform's answer by `discover`;
/// `BrowserCatalogue` runs that once per process and keeps the result.
struct InstalledBrowsers {
    /// The browsers found, each once, sorted by display name.
    QList<Browser> browsers;
    /// Display name by bundle identifier, one entry per browser in `browsers`.
    QHash<QString, QString> displayNames;

    /// Walks `applications` in the order given and keeps each application that
    /// has a bundle identifier, is not on the skip list, names a known browser
    /// and is the first location of that browser. Its display name loses a
    /// trailing ".app". The list is then sorted ascending by display name with
    /// `precedesInPlainOrder` (stable, so equal names keep the order found).
    static InstalledBrowsers discover(const QList<platform::WebHandlerApplication>& applications);

    /// Identifiers of applications that register for web links without being
    /// browsers of the catalogue (link routers, browser pickers, a terminal), and
    /// Firefox, which is never offered as an installed browser.
    static const QStringList& skippedBundleIdentifiers();

    /// Plain ordered text comparison: both texts in canonical composed form,
    /// then compared by Unicode scalar values. No localisation, so upper case
    /// sorts before lower case.
    static bool precedesInPlainOrder(const QString& left, const QString& right);
};

} // namespace corvane
