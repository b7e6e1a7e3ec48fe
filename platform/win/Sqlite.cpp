/*
 * Wraps SQLite handles so that each one is released by a destructor. Every failure ends in
 * Connection::Fail, which passes the error to the connection's handler and then throws sql::Error.
 * A Statement or Transaction holds a reference to its Connection, so it must not outlive it. A
 * cached statement sits in the connection's idle multimap while unused and leaves it while in use;
 * m_cachedText maps each one back to its SQL text so it can be re-filed on return. Transaction
 * asks the connection whether a transaction is already open to choose between BEGIN and a
 * savepoint.
 */
#include "platform/win/Sqlite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace win::sql {
namespace {

// Makes the file, when missing, with owner-only permissions before SQLite opens it; SQLite would
// create it readable by everyone (and the journal files copy the database file's permissions).
void CreateOwnerOnly(const std::filesystem::path& file) {
    // O_EXCL means the file is created only when missing; an existing file and its permissions are
    // left as they are. A failure here is ignored, and the open that follows reports it.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

} // namespace

Connection::Connection(const std::filesystem::path& file, Mode mode, FailureHandler onFailure)
    : m_file(file), m_onFailure(std::move(onFailure)) {
    if (mode == Mode::Create)
        CreateOwnerOnly(file);
    // The flags omit SQLITE_OPEN_CREATE, so a missing file fails to open. Create mode therefore
    // depends on CreateOwnerOnly having made the file first.
    const int rc = sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can leave the handle null when it cannot allocate one; in that case the message
        // comes from the result code alone.
        const std::string reason = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close(m_db);
        m_db = nullptr;
        // Fail always throws, so the settings below are applied only to a handle that opened.
        Fail(rc, "cannot open: " + reason);
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // Extended codes give finer messages; Fail reduces them back to the primary code.
    sqlite3_extended_result_codes(m_db, 1);
}

Connection::~Connection() {
    Close();
}

void Connection::Close() noexcept {
    for (auto& [sql, stmt] : m_idle)
        sqlite3_finalize(stmt);
    m_idle.clear();
    m_cachedText.clear();
    sqlite3_close(m_db);
    m_db = nullptr;
}

void Connection::Fail(int code, const std::string& message) const {
    // Masking keeps the primary code, e.g. SQLITE_BUSY_SNAPSHOT 517 & 0xFF = 5, SQLITE_BUSY.
    const Error error(code & 0xFF, message);
    if (m_onFailure)
        m_onFailure(error);
    // The handler is expected to throw its own error; this throw is reached only when it returns.
    throw error;
}

void Connection::Fail(std::string_view what) const {
    const int code = m_db ? sqlite3_errcode(m_db) : SQLITE_NOMEM;
    const std::string reason = m_db ? sqlite3_errmsg(m_db) : "out of memory";
    // An empty `what` leaves SQLite's message on its own, with no ": " before it.
    Fail(code, what.empty() ? reason : std::string(what) + ": " + reason);
}

void Connection::Execute(std::string_view sql) {
    const std::string text(sql);
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK)
        return;
    // The message from sqlite3_exec is copied before it is freed.
    const std::string reason = message ? message : sqlite3_errmsg(m_db);
    sqlite3_free(message);
    Fail(rc, reason);
}

bool Connection::TryExecute(std::string_view sql) noexcept {
    const std::string text(sql);
    // No error message is requested, so there is nothing to free.
    return sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::int64_t Connection::LastInsertId() const {
    return sqlite3_last_insert_rowid(m_db);
}

int Connection::Changes() const {
    return sqlite3_changes(m_db);
}

bool Connection::InTransaction() const {
    // Autocommit is off exactly while a BEGIN is open.
    return sqlite3_get_autocommit(m_db) == 0;
}

sqlite3_stmt* Connection::TakeCached(std::string_view sql) {
    // The transparent std::less<> lets a string_view be looked up without building a string.
    // Erasing the entry means that, while this statement is in use, the same SQL gets a freshly
    // prepared statement.
    if (auto it = m_idle.find(sql); it != m_idle.end()) {
        sqlite3_stmt* stmt = it->second;
        m_idle.erase(it);
        return stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK)
        Fail("");
    m_cachedText.emplace(stmt, std::string(sql));
    return stmt;
}

void Connection::ReturnCached(sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // Reset and cleared bindings give the next user a clean statement. The multimap can hold
    // several idle copies of the same SQL after nested uses.
    m_idle.emplace(m_cachedText.at(stmt), stmt);
}

// ---- Statement ----------------------------------------------------------------------------------

Statement::Statement(Connection& connection, std::string_view sql) : m_connection(connection) {
    if (sqlite3_prepare_v2(connection.Handle(), sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr) !=
        SQLITE_OK)
        connection.Fail("");
}

Statement::Statement(Connection& connection, std::string_view sql, Cached)
    : m_connection(connection), m_stmt(connection.TakeCached(sql)), m_cached(true) {}

Statement::~Statement() {
    // A cached statement goes back to the connection instead of being finalized.
    if (m_cached)
        m_connection.ReturnCached(m_stmt);
    else
        sqlite3_finalize(m_stmt);
}

Statement& Statement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        m_connection.Fail("");
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    // An empty view may have no data pointer, which SQLite would store as NULL.
    if (sqlite3_bind_text64(m_stmt, index, text.empty() ? "" : text.data(), text.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8) != SQLITE_OK)
        m_connection.Fail("");
    return *this;
}

Statement& Statement::BindBlob(int index, std::string_view bytes) {
    return BindBlob(index, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

Statement& Statement::BindBlob(int index, const std::uint8_t* data, std::size_t size) {
    static const std::uint8_t none = 0;
    // A null data pointer would bind as NULL, so a zero-length blob is given the address of `none`
    // with size 0.
    if (sqlite3_bind_blob64(m_stmt, index, size ? data : &none, size, SQLITE_TRANSIENT) != SQLITE_OK)
        m_connection.Fail("");
    return *this;
}

Statement& Statement::BindNull(int index) {
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK)
        m_connection.Fail("");
    return *this;
}

bool Statement::Step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other result, such as SQLITE_BUSY after the busy timeout, raises the failure.
    m_connection.Fail("");
}

void Statement::Run() {
    // Any rows produced are discarded.
    while (Step()) {
    }
}

void Statement::Reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

std::string Statement::Text(int column) const {
    const auto* text = sqlite3_column_text(m_stmt, column);
    // The size is read after the text, once SQLite has converted the value to text. A NULL column
    // reads as "", the same as an empty text, so IsNull is needed to tell them apart.
    const int size = sqlite3_column_bytes(m_stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string();
}

std::string Statement::Blob(int column) const {
    const void* data = sqlite3_column_blob(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
}

std::vector<std::uint8_t> Statement::Bytes(int column) const {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_stmt, column));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column));
    return data ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>();
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

// ---- Transaction --------------------------------------------------------------------------------

Transaction::Transaction(Connection& connection, Kind kind)
    : m_connection(connection), m_nested(connection.InTransaction()) {
    // For example, Transaction(Read) inside an open write transaction runs "SAVEPOINT nested".
    // Repeated savepoint names are allowed, and RELEASE or ROLLBACK TO acts on the most recent
    // one.
    m_connection.Execute(m_nested ? "SAVEPOINT nested" : kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
    if (m_done)
        return;
    // ROLLBACK TO leaves the savepoint open, so RELEASE follows it. TryExecute is used because a
    // destructor must not throw.
    m_connection.TryExecute(m_nested ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK");
}

void Transaction::Commit() {
    m_connection.Execute(m_nested ? "RELEASE nested" : "COMMIT");
    // m_done is set only after the commit succeeds; if Commit throws, the destructor still rolls
    // back.
    m_done = true;
}

} // namespace win::sql
