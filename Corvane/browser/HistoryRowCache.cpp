#include "browser/HistoryRowCache.h"

#include "browser/HistoryConnections.h"
#include "browser/HistoryQueries.h"
#include "browser/HistorySnapshot.h"
#include "model/SettingsKeys.h"
#include "platform/Queues.h"
#include "search/QueryWords.h"

#include <QFileInfo>
#include <QHash>
#include <QThreadPool>
#include <cstring>
#include <functional>
#include <sqlite3.h>
#include <string_view>
#include <unordered_set>

namespace corvane {
namespace {

/// The titled rows in the statement's order, with the visit time it sorts by.
/// Unlike the statement this neither groups nor limits: duplicates are found
/// by the reader.
QString cacheStatement(Browser browser) {
    if (isFirefoxFamily(browser)) {
        return QStringLiteral(
            "SELECT DISTINCT moz_historyvisits.place_id AS id, moz_places.title AS title, "
            "moz_places.url AS url, moz_places.last_visit_date AS visit FROM moz_historyvisits "
            "JOIN moz_places on moz_historyvisits.place_id = moz_places.id WHERE "
            "moz_places.title IS NOT NULL AND moz_places.title != '' ORDER BY "
            "moz_places.last_visit_date DESC");
    }
    const QString table =
        browser == Browser::Orion ? QStringLiteral("history_items") : QStringLiteral("urls");
    return QStringLiteral("SELECT id, title, url, last_visit_time AS visit FROM ") + table +
           QStringLiteral(" WHERE title IS NOT NULL AND title != '' ORDER BY last_visit_time DESC");
}

/// The number of rows and the bytes of their texts, so the reader allocates
/// once instead of growing (growth would leave freed blocks resident).
QString sizeStatement(Browser browser) {
    return QStringLiteral("SELECT count(*), total(length(CAST(title AS BLOB)) + "
                          "length(CAST(url AS BLOB))) FROM (") +
           cacheStatement(browser) + QLatin1Char(')');
}

/// Printable ASCII without LIKE wildcards: such a word matches exactly where
/// its lower-cased bytes occur in a field's ASCII-lower-cased bytes.
bool isPlainAsciiWord(const std::string& word) {
    for (unsigned char c : word)
        if (c < 0x20 || c > 0x7E || c == '%' || c == '_')
            return false;
    return !word.empty();
}

std::string asciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

/// The modification times of an in-place database and its log.
QList<QDateTime> fileTimes(BrowserCatalogue& catalogue, Browser browser) {
    if (needsHistorySnapshot(catalogue, browser))
        return {};
    const std::optional<QString> path = historySnapshotURL(catalogue, browser);
    if (!path)
        return {};
    return {QFileInfo(*path).lastModified(),
            QFileInfo(*path + QStringLiteral("-wal")).lastModified()};
}

} // namespace

std::shared_ptr<const HistoryRowCache> HistoryRowCache::build(const SQLiteConnection& connection,
                                                              Browser browser) {
    // Safari's statement groups visits and takes a title and a time from one
    // of them; which one depends on SQLite's plan, so it is always run as SQL.
    if (browser == Browser::Safari || browser == Browser::NetNewsWire)
        return nullptr;
    std::optional<SQLiteStatement> statement =
        SQLiteStatement::prepare(connection, cacheStatement(browser));
    if (!statement)
        return nullptr;
    auto cache = std::shared_ptr<HistoryRowCache>(new HistoryRowCache());
    if (std::optional<SQLiteStatement> sizes =
            SQLiteStatement::prepare(connection, sizeStatement(browser));
        sizes && sizes->step() == SQLiteStatement::Step::Row) {
        const auto rows = static_cast<std::size_t>(sizes->columnInt64(0));
        const auto bytes = static_cast<std::size_t>(sizes->columnDouble(1)) + 2 * rows;
        cache->rows_.reserve(rows);
        cache->text_.reserve(bytes);
        cache->folded_.reserve(bytes);
    }
    cache->likePatternLimit_ =
        sqlite3_limit(connection.handle(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
    const bool groupsByUrl = !isFirefoxFamily(browser);
    // Urls seen so far, as offsets into the kept text.
    const auto urlAt = [&cache](std::uint32_t offset) {
        return std::string_view(cache->text_.data() + offset);
    };
    std::unordered_set<std::uint32_t, std::function<std::size_t(std::uint32_t)>,
                       std::function<bool(std::uint32_t, std::uint32_t)>>
        urls(
            1024,
            [&](std::uint32_t offset) { return std::hash<std::string_view>()(urlAt(offset)); },
            [&](std::uint32_t a, std::uint32_t b) { return urlAt(a) == urlAt(b); });
    SQLiteStatement::Step step;
    while ((step = statement->step()) == SQLiteStatement::Step::Row) {
        // The statement keeps only rows of an integer, a text and a text; a
        // row of other types, or one a NUL would cut short, is not reproduced.
        if (statement->columnType(0) != SQLITE_INTEGER || statement->columnType(1) != SQLITE_TEXT ||
            statement->columnType(2) != SQLITE_TEXT)
            return nullptr;
        const int keyType = statement->columnType(3);
        if (keyType != SQLITE_INTEGER && keyType != SQLITE_FLOAT && keyType != SQLITE_NULL)
            return nullptr;
        // The bytes as stored: LIKE compares those, not a converted copy.
        const std::string_view title = statement->columnBytes(1);
        const std::string_view url = statement->columnBytes(2);
        if (title.find('\0') != std::string_view::npos || url.find('\0') != std::string_view::npos)
            return nullptr;
        Row row{};
        row.id = statement->columnInt64(0);
        row.keyType = static_cast<std::uint8_t>(keyType);
        row.intKey = statement->columnInt64(3);
        row.realKey = statement->columnDouble(3);
        row.title = static_cast<std::uint32_t>(cache->text_.size());
        cache->text_.append(title);
        cache->text_.push_back('\0');
        row.url = static_cast<std::uint32_t>(cache->text_.size());
        cache->text_.append(url);
        cache->text_.push_back('\0');
        if (groupsByUrl && !urls.insert(row.url).second)
            return nullptr; // GROUP BY url would pick one of the two rows
        row.folded = static_cast<std::uint32_t>(cache->folded_.size());
        cache->folded_.append(asciiLower(std::string(title)));
        cache->folded_.push_back('\n');
        cache->folded_.append(asciiLower(std::string(url)));
        cache->folded_.push_back('\n');
        if (cache->text_.size() > 0xF0000000u || cache->folded_.size() > 0xF0000000u)
            return nullptr;
        cache->rows_.push_back(row);
    }
    if (step == SQLiteStatement::Step::Error)
        return nullptr;
    cache->rows_.shrink_to_fit();
    cache->text_.shrink_to_fit();
    cache->folded_.shrink_to_fit();
    return cache;
}

bool HistoryRowCache::sameVisitTime(const Row& a, const Row& b) const {
    if (a.keyType == SQLITE_NULL || b.keyType == SQLITE_NULL)
        return a.keyType == b.keyType;
    if (a.keyType == SQLITE_INTEGER && b.keyType == SQLITE_INTEGER)
        return a.intKey == b.intKey;
    const double x = a.keyType == SQLITE_INTEGER ? static_cast<double>(a.intKey) : a.realKey;
    const double y = b.keyType == SQLITE_INTEGER ? static_cast<double>(b.intKey) : b.realKey;
    return x == y;
}

bool HistoryRowCache::matches(const Row& row, const std::vector<std::string>& patterns) const {
    const char* title = text_.data() + row.title;
    const char* url = text_.data() + row.url;
    for (const std::string& pattern : patterns) {
        if (sqlite3_strlike(pattern.c_str(), title, 0) != 0 &&
            sqlite3_strlike(pattern.c_str(), url, 0) != 0)
            return false;
    }
    return true;
}

std::optional<QList<HistoryCommand>> HistoryRowCache::search(const QStringList& words,
                                                             const QSet<qint64>& excludedIds,
                                                             qint64 limit) const {
    std::vector<std::string> patterns;
    std::string probe; // the longest plain word, lower-cased
    for (const QString& word : words) {
        // Bound as "%word%" in UTF-8, exactly as the statement binds it.
        const QByteArray pattern = (QLatin1Char('%') + word + QLatin1Char('%')).toUtf8();
        if (pattern.size() > likePatternLimit_ || pattern.contains('\0'))
            return std::nullopt; // SQLite refuses the pattern; the statement says how
        patterns.emplace_back(pattern.constData(), static_cast<std::size_t>(pattern.size()));
        const std::string bytes = word.toUtf8().toStdString();
        if (isPlainAsciiWord(bytes) && bytes.size() > probe.size())
            probe = asciiLower(bytes);
    }

    QList<HistoryCommand> found;
    const Row* last = nullptr;
    const auto consider = [&](const Row& row) -> std::optional<bool> {
        if (excludedIds.contains(row.id) || !matches(row, patterns))
            return false;
        // Two matching rows with one visit time: SQLite may give them either
        // way round, so only the statement can tell the order.
        if (last && sameVisitTime(*last, row))
            return std::nullopt;
        if (limit >= 0 && found.size() >= limit)
            return true; // the first row past the limit; no tie at the cut
        found.append(HistoryCommand{row.id, QString::fromUtf8(text_.data() + row.title),
                                    QString::fromUtf8(text_.data() + row.url)});
        last = &row;
        return false;
    };

    if (limit == 0)
        return found;
    if (!probe.empty()) {
        // Jump from occurrence to occurrence of the probe; rows in between
        // cannot match.
        std::size_t from = 0;
        std::size_t index = 0;
        while (from < folded_.size()) {
            const void* hit =
                memmem(folded_.data() + from, folded_.size() - from, probe.data(), probe.size());
            if (!hit)
                break;
            const std::size_t offset = static_cast<const char*>(hit) - folded_.data();
            // The row holding `offset`: rows are in ascending `folded` order.
            auto it = std::upper_bound(
                rows_.begin() + static_cast<std::ptrdiff_t>(index), rows_.end(), offset,
                [](std::size_t value, const Row& row) { return value < row.folded; });
            index = static_cast<std::size_t>(it - rows_.begin()) - 1;
            const std::optional<bool> done = consider(rows_[index]);
            if (!done)
                return std::nullopt;
            if (*done)
                return found;
            ++index;
            if (index >= rows_.size())
                break;
            from = rows_[index].folded;
        }
        return found;
    }
    for (const Row& row : rows_) {
        const std::optional<bool> done = consider(row);
        if (!done)
            return std::nullopt;
        if (*done)
            break;
    }
    return found;
}

std::size_t HistoryRowCache::memoryBytes() const {
    return rows_.capacity() * sizeof(Row) + text_.capacity() + folded_.capacity() + sizeof(*this);
}

HistoryRowCaches::HistoryRowCaches(HistoryConnections& connections)
    : connections_(connections) {}

HistoryRowCaches::~HistoryRowCaches() {
    waitForBuilds();
}

std::shared_ptr<const HistoryRowCache>
HistoryRowCaches::readyCache(Browser browser, const std::shared_ptr<SQLiteConnection>& connection) {
    const QList<QDateTime> times = fileTimes(connections_.catalogue(), browser);
    std::lock_guard guard(lock_);
    Slot& slot = slots_[static_cast<std::size_t>(browser)];
    const bool sameConnection = !slot.connection.owner_before(connection) &&
                                !connection.owner_before(slot.connection) &&
                                !slot.connection.expired();
    if (sameConnection && slot.fileTimes == times) {
        if (slot.cache || slot.building || slot.unusable)
            return slot.cache;
    }
    if (slot.building)
        return nullptr; // a build for an older state finishes first
    slot = Slot{connection, nullptr, true, false, times};
    ++pendingBuilds_;
    std::weak_ptr<SQLiteConnection> weak = connection;
    platform::backgroundQueue().start([this, browser, weak, times] {
        std::shared_ptr<const HistoryRowCache> cache;
        if (const std::shared_ptr<SQLiteConnection> strong = weak.lock())
            cache = HistoryRowCache::build(*strong, browser);
        std::lock_guard guard(lock_);
        Slot& slot = slots_[static_cast<std::size_t>(browser)];
        slot.building = false;
        slot.cache = cache;
        slot.unusable = !cache;
        --pendingBuilds_;
        buildsDone_.notify_all();
    });
    return nullptr;
}

QList<HistoryCommand> HistoryRowCaches::searchHistory(const QString& keyword, qint64 limit,
                                                      Browser browser) {
    const std::shared_ptr<SQLiteConnection> connection = connections_.historyConnection(browser);
    if (!connection)
        return {};
    if (const std::shared_ptr<const HistoryRowCache> cache = readyCache(browser, connection)) {
        QSet<qint64> excluded;
        if (keyword.isEmpty()) {
            const QMap<QString, QList<qint64>> visited = Settings::visitedHistory().read();
            for (qint64 id : visited.value(rawValue(browser)))
                excluded.insert(id);
        }
        if (std::optional<QList<HistoryCommand>> rows =
                cache->search(queryWords(keyword), excluded, limit))
            return *rows;
    }
    return corvane::searchHistory(connections_, keyword, limit, browser);
}

void HistoryRowCaches::waitForBuilds() {
    std::unique_lock guard(lock_);
    buildsDone_.wait(guard, [this] { return pendingBuilds_ == 0; });
}

std::size_t HistoryRowCaches::memoryBytes() const {
    std::lock_guard guard(lock_);
    std::size_t bytes = 0;
    for (const Slot& slot : slots_)
        if (slot.cache)
            bytes += slot.cache->memoryBytes();
    return bytes;
}

} // namespace corvane
