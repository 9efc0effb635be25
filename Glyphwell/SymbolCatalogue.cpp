/*
 * Reads the picker bundle. It holds one name list per category, chosen by an OS-generation prefix,
 * and one JSON keyword table. The table is loaded lazily through a shared once-only loader that
 * both callers and a thread-pool task reach. filter ranks names by where the folded query matches:
 * the name itself first, then the basic keywords, then the enhanced ones. searchable hands the
 * names and the loaded table to SearchableNames for repeated queries.
 */
#include "SymbolCatalogue.h"

#include "TextSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QThreadPool>
#include <mutex>
#include <optional>
#include <string_view>

namespace glyphwell {

using namespace textsearch;

namespace {

const QString kBundleName = QStringLiteral("Glyphwell_Glyphwell.bundle");

// Accepts only an object whose values are all strings; one non-string value rejects the whole map.
// Each stored value passes through wellFormed.
std::optional<QHash<QString, QString>> keywordMap(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    QHash<QString, QString> map;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        map.insert(it.key(), wellFormed(it.value().toString()));
    }
    return map;
}

// Both members are required; any fault leaves both maps empty.
Symbol::Keywords readKeywords(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A parse error, or a top-level array instead of an object, gives empty tables.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    auto basic = keywordMap(document.object().value(QStringLiteral("basic")));
    auto enhanced = keywordMap(document.object().value(QStringLiteral("enhanced")));
    if (!basic || !enhanced)
        return {};
    return {std::move(*basic), std::move(*enhanced)};
}

// Trims tabs and Unicode space separators, such as the no-break space. Newlines belong to another
// category and stay.
bool isTrimmed(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

// Shared by the catalogue and any preload task. call_once runs readKeywords exactly once, and a
// get that arrives while it runs blocks until it finishes. After that, keywords is only read.
struct SymbolCatalogue::KeywordLoad {
    QString path;
    std::once_flag once;
    Symbol::Keywords keywords;

    const Symbol::Keywords& get() {
        std::call_once(once, [this] { keywords = readKeywords(path); });
        return keywords;
    }
};

QString SymbolCatalogue::pickerBundle() {
    // Probed once per process. The application folder is tried first, and only when a
    // QCoreApplication exists; then the Qt resource root. The first folder that exists wins.
    static const QString found = [] {
        QStringList candidates;
        if (QCoreApplication::instance())
            candidates << QCoreApplication::applicationDirPath();
        candidates << QStringLiteral(":");
        for (const QString& folder : candidates) {
            const QString path = folder + u'/' + kBundleName;
            if (QDir(path).exists())
                return path;
        }
        // qFatal ends the process; the return only gives the lambda its type.
        qFatal("unable to find bundle named Glyphwell_Glyphwell");
        return QString();
    }();
    return found;
}

QVersionNumber SymbolCatalogue::listedOSVersion() {
    return QVersionNumber(27, 0);
}

// Picks the newest listed generation not above the version. For example, 26.4 fails 27 and passes
// 26, giving "macOS26-". Anything below 14, such as 13.6 or 12, falls back to "macOS13-".
QString SymbolCatalogue::listPrefix(const QVersionNumber& osVersion) {
    for (int generation : {27, 26, 15, 14}) {
        if (osVersion >= QVersionNumber(generation, 0))
            return QStringLiteral("macOS%1-").arg(generation);
    }
    return QStringLiteral("macOS13-");
}

QString SymbolCatalogue::foldedQuery(const QString& query) {
    qsizetype begin = 0;
    qsizetype end = query.size();
    // Trims by index from both ends. A query of only spaces ends with begin equal to end and
    // yields an empty string.
    while (begin < end && isTrimmed(query.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(query.at(end - 1)))
        --end;
    // Diacritics are the non-spacing marks of the decomposed text; composing
    // again keeps scripts such as Hangul whole.
    const QString decomposed =
        query.mid(begin, end - begin).normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            bare.append(c);
    }
    // Case folding runs after recomposition, so "ÜBER" ends as "uber".
    return bare.normalized(QString::NormalizationForm_C).toCaseFolded();
}

SymbolCatalogue::SymbolCatalogue(QString bundlePath, QVersionNumber osVersion)
    : bundlePath_(std::move(bundlePath))
    , osVersion_(std::move(osVersion))
    , keywordLoad_(std::make_shared<KeywordLoad>()) {
    // The path is fixed here, while the read happens later, possibly on a pool thread.
    keywordLoad_->path = bundlePath_ + QStringLiteral("/Keywords.json");
}

SymbolCatalogue::~SymbolCatalogue() = default;

QStringList SymbolCatalogue::symbolNames(Symbol::Category category) const {
    // For version 27 and Category::ObjectsTools, the path is the bundle path followed by
    // "/macOS27-Objects & Tools.txt".
    const QString path = bundlePath_ + u'/' + listPrefix(osVersion_) + Symbol::rawValue(category) +
                         QStringLiteral(".txt");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    // A byte-order mark chooses the encoding; otherwise UTF-8 is assumed. Any decoding error
    // yields an empty list rather than partial names.
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    // Only "\n" separates names: a carriage return stays part of its name.
    return text.split(u'\n', Qt::SkipEmptyParts);
}

const Symbol::Keywords& SymbolCatalogue::keywords() const {
    return keywordLoad_->get();
}

void SymbolCatalogue::preloadKeywords() const {
    // The task keeps the load alive even if the catalogue goes first.
    QThreadPool::globalInstance()->start([load = keywordLoad_] { load->get(); });
}

QStringList SymbolCatalogue::filter(const QString& query, const QStringList& names) const {
    const QString folded = foldedQuery(query);
    // A query that folds to nothing, such as only spaces, returns the input list without touching
    // the keyword table.
    if (folded.isEmpty())
        return names;
    // Compared as UTF-16 once well-formed: the same answers as the bytes.
    const QString wellFormedQuery = wellFormed(folded);
    const std::u16string_view pattern = view(wellFormedQuery);

    QStringList byName;
    QStringList byBasic;
    QStringList byEnhanced;
    // The table is fetched only once some name fails the name match. A query that every name
    // matches therefore never waits on the background load.
    const Symbol::Keywords* table = nullptr;
    for (const QString& name : names) {
        // Names with unpaired surrogates are made well-formed only for matching; the original
        // string is what gets appended.
        if (contains(view(name.isValidUtf16() ? name : wellFormed(name)), pattern)) {
            byName.append(name);
            continue;
        }
        if (!table)
            table = &keywords();
        // Each name lands in at most one group. A name match wins over basic, and the enhanced
        // text is checked only when the basic text is missing or lacks the keyword.
        if (const auto basic = table->basic.constFind(name);
            basic != table->basic.constEnd() && holdsKeyword(view(*basic), pattern)) {
            byBasic.append(name);
        } else if (const auto enhanced = table->enhanced.constFind(name);
                   enhanced != table->enhanced.constEnd() &&
                   holdsKeyword(view(*enhanced), pattern)) {
            byEnhanced.append(name);
        }
    }
    // Order within each group follows the input. With names [a, b, c], where c matches by name and
    // a by basic keyword, the result is [c, a].
    return byName + byBasic + byEnhanced;
}

// Blocks until the keyword table is loaded.
SearchableNames SymbolCatalogue::searchable(const QStringList& names) const {
    return SearchableNames(names, keywords());
}

} // namespace glyphwell
