#pragma once

#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <QStringList>

/// Translation of the application's user-visible texts.
///
/// Convention: every user-visible English text is written in the code as
/// `Corvane::tr("Copy Page URL")`. The English text is its own key, all texts
/// share the one context "Corvane", and lupdate collects them from these calls
/// into Corvane/resources/corvane_<locale>.ts. A text without translation
/// shows unchanged. Texts only known at run time (an enumeration's raw value, a
/// filled format used as a key) go through `Corvane::translate`; their English
/// forms are listed for lupdate with `QT_TRANSLATE_NOOP("Corvane", "...")`.
///
/// Formats hold "%@" where an argument goes and are filled with `fillFormat`,
/// never with chained QString::arg (which would expand "%1" inside arguments).
namespace corvane {

/// The translation context of the application's texts.
struct Corvane {
    Q_DECLARE_TR_FUNCTIONS(Corvane)

public:
    /// The translation of `englishText` (its own key), or the text unchanged.
    static QString translate(const QString& englishText);
};

/// Fills `format` in one left-to-right pass: each "%@" takes the next argument
/// in order; "%N$@" (N from 1) takes argument N without moving that order, so
/// translations can reorder arguments; "%%" gives "%". Arguments are copied as
/// they are: a "%@" or "%1" inside an argument is never expanded. A "%@" or
/// "%N$@" without an argument stays in the text as written, which makes the
/// mistake visible; arguments left over are ignored. Any other "%" is kept.
QString fillFormat(const QString& format, const QStringList& arguments);

/// Loads the application's translation for the user's locale (and Qt's own,
/// for standard dialogs, when installed) into `app`. The .qm files are the
/// resources ":/i18n/corvane_<locale>.qm". A Simplified-Chinese locale
/// without a file of its own (zh_SG) uses the zh_CN translation. True when an
/// application translation was installed; English needs none.
bool installTranslations(QCoreApplication& app);
/// As above for `locale` instead of the user's.
bool installTranslations(QCoreApplication& app, const QLocale& locale);

/// The identifier of the user's current locale (QLocale's default) in the
/// form of the desktop's locale identifiers: language, for Chinese also "-"
/// and the script, then "_" and the territory ("en_US", "zh-Hans_CN",
/// "zh-Hant_TW").
QString currentLocaleIdentifier();
/// The identifier of `locale` in the same form.
QString localeIdentifier(const QLocale& locale);

/// True when `identifier` contains "zh_CN", "zh-CN" or "zh-Hans" (a
/// case-sensitive substring test): a Simplified-Chinese locale.
bool isSimplifiedChineseLocale(const QString& identifier);

/// True when `identifier` contains any of "zh_CN", "zh-CN", "zh-Hans",
/// "zh-Hant", "zh_TW", "zh-TW", "zh-HK", "zh_HK" (case-sensitive): any Chinese
/// locale.
bool isChineseLocale(const QString& identifier);

} // namespace corvane
