#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace corvane {

/// An SQLite failure: the result code and the connection's message.
struct SQLiteError {
    int code = 0;
    QString message;

    /// The message as a reader would want it ("unable to open database file").
    QString localizedDescription() const;
    /// The message with its result code ("unable to open database file (code: 14)").
    QString description() const;
};

/// One read-only connection to an SQLite database file. It never writes: the
/// file is opened with SQLITE_OPEN_READONLY | SQLITE_OPEN_URI |
/// SQLITE_OPEN_FULLMUTEX (0x10041), so it is neither created nor changed, and
/// the connection may be shared between threads. Closed when the last owner
/// lets go.
class SQLiteConnection final {
public:
    /// The flags every connection is opened with.
    static constexpr int openFlags = 0x10041;

    /// Opens the file at `path` (an absolute path; never a "file:" URI made from
    /// outside text). On failure `error` (when given) receives the reason.
    static std::shared_ptr<SQLiteConnection> openReadOnly(const QString& path,
                                                          SQLiteError* error = nullptr);

    ~SQLiteConnection();
    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;

    sqlite3* handle() const { return db_; }
    /// Runs `sql` (statements without results, such as a PRAGMA). False on failure.
    bool execute(const QString& sql);

private:
    explicit SQLiteConnection(sqlite3* db)
        : db_(db) {}
    sqlite3* db_;
};

/// One prepared statement on a connection, finalised when it goes away.
/// Parameters are bound, never spliced into the SQL text.
class SQLiteStatement final {
public:
    enum class Step { Row, Done, Error };

    /// Prepares `sql`; none when it cannot be prepared, with the reason in
    /// `error` (when given).
    static std::optional<SQLiteStatement> prepare(const SQLiteConnection& connection,
                                                  const QString& sql, SQLiteError* error = nullptr);

    SQLiteStatement(SQLiteStatement&& other) noexcept;
    SQLiteStatement& operator=(SQLiteStatement&& other) noexcept;
    ~SQLiteStatement();

    /// Binds `value` as text to the 1-based parameter `index`.
    bool bindText(int index, const QString& value);

    /// Steps to the next row.
    Step step();

    int columnCount() const;
    /// SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int columnType(int column) const;
    std::int64_t columnInt64(int column) const;
    double columnDouble(int column) const;
    /// The column as UTF-8 text.
    QString columnText(int column) const;
    /// The column's text bytes exactly as stored, without conversion; valid
    /// until the next step.
    std::string_view columnBytes(int column) const;

private:
    explicit SQLiteStatement(sqlite3_stmt* statement)
        : statement_(statement) {}
    sqlite3_stmt* statement_ = nullptr;
};

} // namespace corvane
