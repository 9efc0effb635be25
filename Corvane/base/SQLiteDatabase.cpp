/*
 * Thin owning wrappers over the SQLite C API for reading a database file. openReadOnly yields a
 * shared connection that closes its handle when the last owner releases it. prepare turns SQL into
 * a move-only statement that finalises its handle on destruction; callers then bind text, step
 * through rows and read columns. Failures from opening and preparing are reported through
 * SQLiteError, built from the connection's message when a handle exists.
 */
#include "base/SQLiteDatabase.h"

#include <sqlite3.h>
#include <utility>

namespace corvane {
namespace {

// Keeps the header's numeric flag constant in step with the named SQLite flags, so the header can
// state it without including sqlite3.h.
static_assert(SQLiteConnection::openFlags ==
              (SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX));

SQLiteError errorOf(sqlite3* db, int code) {
    SQLiteError error;
    error.code = code;
    // Without a handle there is no connection message, so the generic text for the result code is
    // used; that text also fills in when sqlite3_errmsg gives nothing.
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    error.message = QString::fromUtf8(message ? message : sqlite3_errstr(code));
    return error;
}

} // namespace

QString SQLiteError::localizedDescription() const {
    return message;
}

QString SQLiteError::description() const {
    return message + QStringLiteral(" (code: ") + QString::number(code) + QLatin1Char(')');
}

std::shared_ptr<SQLiteConnection> SQLiteConnection::openReadOnly(const QString& path,
                                                                 SQLiteError* error) {
    sqlite3* db = nullptr;
    const QByteArray name = path.toUtf8();
    const int code = sqlite3_open_v2(name.constData(), &db, openFlags, nullptr);
    if (code != SQLITE_OK) {
        if (error)
            *error = errorOf(db, code);
        sqlite3_close_v2(db); // a failed open may still hand back a handle
        return nullptr;
    }
    return std::shared_ptr<SQLiteConnection>(new SQLiteConnection(db));
}

SQLiteConnection::~SQLiteConnection() {
    sqlite3_close_v2(db_);
}

bool SQLiteConnection::execute(const QString& sql) {
    return sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::optional<SQLiteStatement> SQLiteStatement::prepare(const SQLiteConnection& connection,
                                                        const QString& sql, SQLiteError* error) {
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    const int code = sqlite3_prepare_v2(connection.handle(), text.constData(),
                                        static_cast<int>(text.size()), &statement, nullptr);
    if (code != SQLITE_OK || !statement) {
        if (error)
            *error = errorOf(connection.handle(), code == SQLITE_OK ? SQLITE_MISUSE : code);
        sqlite3_finalize(statement);
        return std::nullopt;
    }
    return SQLiteStatement(statement);
}

// Leaves the source holding null, so its destructor's finalise does nothing.
SQLiteStatement::SQLiteStatement(SQLiteStatement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)) {}

SQLiteStatement& SQLiteStatement::operator=(SQLiteStatement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(statement_);
        statement_ = std::exchange(other.statement_, nullptr);
    }
    return *this;
}

SQLiteStatement::~SQLiteStatement() {
    sqlite3_finalize(statement_);
}

bool SQLiteStatement::bindText(int index, const QString& value) {
    const QByteArray bytes = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `bytes` is destroyed
    // when this returns.
    return sqlite3_bind_text(statement_, index, bytes.constData(), static_cast<int>(bytes.size()),
                             SQLITE_TRANSIENT) == SQLITE_OK;
}

SQLiteStatement::Step SQLiteStatement::step() {
    switch (sqlite3_step(statement_)) {
    case SQLITE_ROW:
        return Step::Row;
    case SQLITE_DONE:
        return Step::Done;
    default:
        // Busy, misuse and every other failure collapse into Error; no message is kept.
        return Step::Error;
    }
}

int SQLiteStatement::columnCount() const {
    return sqlite3_column_count(statement_);
}

int SQLiteStatement::columnType(int column) const {
    return sqlite3_column_type(statement_, column);
}

std::int64_t SQLiteStatement::columnInt64(int column) const {
    return sqlite3_column_int64(statement_, column);
}

double SQLiteStatement::columnDouble(int column) const {
    return sqlite3_column_double(statement_, column);
}

QString SQLiteStatement::columnText(int column) const {
    // The text is fetched before the byte count so the count measures the UTF-8 form; a NULL
    // column gives a null pointer and zero size, hence an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    return QString::fromUtf8(text, size);
}

std::string_view SQLiteStatement::columnBytes(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    return text ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
}

} // namespace corvane
