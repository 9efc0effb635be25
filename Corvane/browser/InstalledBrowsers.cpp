/*
 * Turns the platform's list of applications that open web links into the catalogue browsers found,
 * each once, each with its display name, sorted by those names. `discover` drops entries without
 * an identifier, entries on the skip list, unknown identifiers and repeated browsers. It records a
 * name per identifier, then sorts with `precedesInPlainOrder`, which puts both names in composed
 * form before comparing scalar values.
 */
#include "InstalledBrowsers.h"

#include <algorithm>

namespace corvane {
namespace {

/// The Unicode scalar values of `text` in canonical composed form.
QList<uint> scalarsOf(const QString& text) {
    // Composed form makes "é" written as "e" plus a combining accent equal to the single
    // precomposed character, so one name spelt two ways sorts to the same place.
    return text.normalized(QString::NormalizationForm_C).toUcs4();
}

QString withoutAppExtension(const QString& name) {
    static const QString extension = QStringLiteral(".app");
    return name.endsWith(extension) ? name.chopped(extension.size()) : name;
}

} // namespace

const QStringList& InstalledBrowsers::skippedBundleIdentifiers() {
    static const QStringList identifiers{
        QStringLiteral("com.googlecode.iterm2"), QStringLiteral("com.choosyosx.Choosy"),
        QStringLiteral("app.loshadki.OpenIn"),   QStringLiteral("com.browserosaurus"),
        QStringLiteral("org.mozilla.firefox"),   QStringLiteral("com.sindresorhus.Velja"),
    };
    return identifiers;
}

bool InstalledBrowsers::precedesInPlainOrder(const QString& left, const QString& right) {
    const QList<uint> a = scalarsOf(left);
    const QList<uint> b = scalarsOf(right);
    // By code point, "Zen" precedes "arc" because 'Z' (0x5A) is below 'a' (0x61), and a name that
    // is a prefix of another precedes it.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

InstalledBrowsers
InstalledBrowsers::discover(const QList<platform::WebHandlerApplication>& applications) {
    InstalledBrowsers found;
    for (const platform::WebHandlerApplication& application : applications) {
        if (!application.bundleIdentifier)
            continue;
        const QString& identifier = *application.bundleIdentifier;
        if (skippedBundleIdentifiers().contains(identifier))
            continue;
        const std::optional<Browser> browser = fromRawValue<Browser>(identifier);
        // When a browser is reported at two locations, only the first is kept and the later one's
        // name is never inserted, so the sort uses the first location's name.
        if (!browser || found.browsers.contains(*browser))
            continue;
        found.browsers.append(*browser);
        found.displayNames.insert(identifier, withoutAppExtension(application.displayName));
    }

    // At most one entry per catalogue browser, so comparing the names afresh
    // on each step costs nothing worth keeping keys for.
    std::stable_sort(found.browsers.begin(), found.browsers.end(), [&found](Browser a, Browser b) {
        // Names are looked up by the browser's raw value; a missing entry gives an empty name,
        // which sorts before every other name.
        return precedesInPlainOrder(found.displayNames.value(rawValue(a)),
                                    found.displayNames.value(rawValue(b)));
    });
    return found;
}

} // namespace corvane
