/*
 * Wraps the SQLite C API in owning objects. A Connection opens the file with a busy timeout and
 * extended error codes. Statements are prepared on a Connection, bound by position, and read
 * column values while Step reports a row. Transactions open and close on a Connection. Failures of
 * the checked calls go through Fail with err::Database and SQLite's message, while the rollback in
 * ~Transaction ignores its result. A Statement holds a reference to its Connection, so it must be
 * destroyed before that Connection.
 */
#include "platform/sourcesafe/Sqlite.h"

#include "platform/sourcesafe/Errors.h"

#include <sqlite3.h>

namespace sourcesafe::sql {
namespace {

// How long, in milliseconds, SQLite keeps retrying a locked database before the call reports the
// lock as an error.
constexpr int kBusyTimeoutMs = 10000;

[[noreturn]] void Throw(sqlite3* db, const std::string& what) {
    Fail(err::Database,
         "Source-control database error (" + what + "): " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

} // namespace

Connection::Connection(const std::filesystem::path& file, bool create) {
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(file.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, so its message is read before
        // the handle is closed. A null handle is reported as out of memory.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        Fail(err::Database, "Cannot open the source-control database " + file.string() + ": " + message);
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);
}

Connection::~Connection() {
    sqlite3_close(m_db);
}

void Connection::Execute(std::string_view sql) {
    const std::string text(sql);
    // sqlite3_exec runs every statement in the text, so several statements separated by semicolons
    // can be passed at once.
    if (sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        Throw(m_db, "execute");
}

std::int64_t Connection::LastInsertId() const {
    return sqlite3_last_insert_rowid(m_db);
}

Statement::Statement(Connection& connection, std::string_view sql) : m_connection(connection) {
    // The explicit byte count means sql need not be null-terminated.
    if (sqlite3_prepare_v2(connection.Handle(), sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr) !=
        SQLITE_OK)
        Throw(connection.Handle(), "prepare");
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

Statement& Statement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        Throw(m_connection.Handle(), "bind");
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end right after Bind.
    if (sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        Throw(m_connection.Handle(), "bind");
    return *this;
}

Statement& Statement::BindBlob(int index, std::string_view bytes) {
    // A zero-length blob is still a blob, never NULL.
    if (sqlite3_bind_blob64(m_stmt, index, bytes.empty() ? "" : bytes.data(), bytes.size(),
                            SQLITE_TRANSIENT) != SQLITE_OK)
        Throw(m_connection.Handle(), "bind");
    return *this;
}

Statement& Statement::BindNull(int index) {
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK)
        Throw(m_connection.Handle(), "bind");
    return *this;
}

bool Statement::Step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other code throws, including a lock still held when the busy timeout runs out.
    Throw(m_connection.Handle(), "step");
}

void Statement::Run() {
    while (Step()) {
    }
}

void Statement::Reset() {
    // sqlite3_reset keeps bindings, so they are cleared as well, and a parameter that is not bound
    // again reads as NULL on the next run.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

std::string Statement::Text(int column) const {
    const auto* text = sqlite3_column_text(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    // A NULL column yields an empty string, the same as empty text; IsNull tells the two apart.
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string();
}

std::string Statement::Blob(int column) const {
    const void* data = sqlite3_column_blob(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

Transaction::Transaction(Connection& connection)
    : m_connection(connection), m_nested(sqlite3_get_autocommit(connection.Handle()) == 0) {
    m_connection.Execute(m_nested ? "SAVEPOINT nested" : "BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (m_done)
        return;
    if (m_nested)
        sqlite3_exec(m_connection.Handle(), "ROLLBACK TO nested; RELEASE nested", nullptr, nullptr, nullptr);
    else
        sqlite3_exec(m_connection.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit() {
    // m_done is set only after the commit succeeds, so if Commit throws, the destructor still
    // rolls back.
    m_connection.Execute(m_nested ? "RELEASE nested" : "COMMIT");
    m_done = true;
}

} // namespace sourcesafe::sql
