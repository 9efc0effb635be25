/*
 * Implements translation lookup, format filling, translator installation and locale identifiers on
 * top of Qt's translators and QLocale. installTranslations first removes the translators it tagged
 * earlier. It then loads Qt's own catalogue and the application's, passing each to install, which
 * tags and installs a loaded one and deletes one that failed. The locale tests work on the string
 * that localeIdentifier builds.
 */
#include "base/Localization.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace corvane {
namespace {

constexpr char applicationCatalogue[] = "corvane";
constexpr char translationsResource[] = ":/i18n";
// Marks the translators installed here, so a later call replaces them.
constexpr char translatorTag[] = "corvane.translation";

bool containsAny(const QString& text, std::initializer_list<const char16_t*> parts) {
    for (const char16_t* part : parts) {
        if (text.contains(QStringView(part), Qt::CaseSensitive))
            return true;
    }
    return false;
}

void removeEarlierTranslators(QCoreApplication& app) {
    // Only the application's direct children that carry the tag are removed, so translators
    // installed elsewhere stay; both translators made below are children of app, which is how a
    // later call finds them.
    const auto translators = app.findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly);
    for (QTranslator* translator : translators) {
        if (translator->objectName() == QLatin1String(translatorTag)) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
}

bool install(QCoreApplication& app, QTranslator* translator, bool loaded) {
    if (!loaded) {
        // A translator that failed to load is deleted here, so the caller must not use its pointer
        // afterwards.
        delete translator;
        return false;
    }
    translator->setObjectName(QLatin1String(translatorTag));
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace

QString Corvane::translate(const QString& englishText) {
    const QByteArray key = englishText.toUtf8();
    // The source text is passed as UTF-8 bytes under the context "Corvane", the same context that
    // the tr calls use.
    return QCoreApplication::translate("Corvane", key.constData());
}

QString fillFormat(const QString& format, const QStringList& arguments) {
    QString result;
    result.reserve(format.size());
    qsizetype nextArgument = 0;
    const qsizetype size = format.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = format.at(i);
        if (c != u'%' || i + 1 == size) {
            result += c;
            ++i;
            continue;
        }
        const QChar d = format.at(i + 1);
        if (d == u'@') {
            // An argument missing from a sequential "%@" leaves it in the text: "%@ of %@" with
            // ("3") gives "3 of %@".
            result += nextArgument < arguments.size() ? arguments.at(nextArgument++)
                                                      : QStringLiteral("%@");
            i += 2;
            continue;
        }
        if (d == u'%') {
            result += u'%';
            i += 2;
            continue;
        }
        // "%N$@": a positional argument, N from 1 (at most four digits).
        qsizetype j = i + 1;
        qsizetype index = 0;
        // Reads up to four digits after "%": "%2$@" gives index 2 with j on "$", while "%0$@" or
        // "%x" fall through and copy the "%" alone.
        while (j < size && j - i <= 4 && format.at(j) >= u'0' && format.at(j) <= u'9')
            index = index * 10 + (format.at(j++).unicode() - u'0');
        if (j > i + 1 && index > 0 && j + 1 < size && format.at(j) == u'$' &&
            format.at(j + 1) == u'@') {
            // An index past the arguments keeps the whole "%N$@" text, so "%3$@" with two
            // arguments stays "%3$@"; the sequential counter never moves here.
            result +=
                index <= arguments.size() ? arguments.at(index - 1) : format.mid(i, j + 2 - i);
            i = j + 2;
            continue;
        }
        result += c;
        ++i;
    }
    return result;
}

bool installTranslations(QCoreApplication& app) {
    return installTranslations(app, QLocale());
}

bool installTranslations(QCoreApplication& app, const QLocale& locale) {
    removeEarlierTranslators(app);

    // Qt's own texts (standard dialogs and buttons), when the system has them.
    auto* qtTranslator = new QTranslator(&app);
    install(app, qtTranslator,
            qtTranslator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)));

    auto* translator = new QTranslator(&app);
    const QString folder = QLatin1String(translationsResource);
    bool loaded =
        translator->load(locale, QLatin1String(applicationCatalogue), QStringLiteral("_"), folder);
    // The zh_CN fallback runs only when no file matched the locale itself, as for a
    // Simplified-Chinese Singapore locale.
    if (!loaded && locale.language() == QLocale::Chinese &&
        locale.script() == QLocale::SimplifiedHanScript)
        loaded = translator->load(QLatin1String(applicationCatalogue) + QStringLiteral("_zh_CN"),
                                  folder);
    return install(app, translator, loaded);
}

QString currentLocaleIdentifier() {
    return localeIdentifier(QLocale());
}

QString localeIdentifier(const QLocale& locale) {
    if (locale.language() != QLocale::Chinese)
        return locale.name();
    // Chinese identifiers are built by hand so the script appears: Simplified Han in China gives
    // "zh-Hans_CN", which the substring tests below look for.
    QString identifier = QLocale::languageToCode(locale.language());
    const QLocale::Script script = locale.script();
    if (script == QLocale::SimplifiedHanScript || script == QLocale::TraditionalHanScript)
        identifier += u'-' + QLocale::scriptToCode(script);
    if (locale.territory() != QLocale::AnyTerritory)
        identifier += u'_' + QLocale::territoryToCode(locale.territory());
    return identifier;
}

bool isSimplifiedChineseLocale(const QString& identifier) {
    return containsAny(identifier, {u"zh_CN", u"zh-CN", u"zh-Hans"});
}

bool isChineseLocale(const QString& identifier) {
    return containsAny(identifier, {u"zh_CN", u"zh-CN", u"zh-Hans", u"zh-Hant", u"zh_TW", u"zh-TW",
                                    u"zh-HK", u"zh_HK"});
}

} // namespace corvane
