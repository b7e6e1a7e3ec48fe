#pragma once
// A small RAII face over SQLite, shared by the registry hive and the source-control store.
//
// Connection owns a database handle; Statement a prepared statement bound by position from 1;
// Transaction a transaction that rolls back unless Commit() was called. Every SQLite failure goes to
// the connection's failure handler, which throws the caller's own error (RegistryError for the hive,
// vb::Error for the store); when it returns, sql::Error is thrown instead.
//
// Choices made here for both users:
// - A database file this wrapper creates is readable and writable by its owner only (0600); SQLite's
//   journal, WAL and shared-memory files follow the database file's permissions.
// - A connection waits up to kBusyTimeoutMs for another connection's lock before it reports
//   "database is locked" (SQLITE_BUSY).
// - Transaction(Write) begins IMMEDIATE, so a writer takes the write lock before it reads and never
//   fails half way; Transaction(Read) begins DEFERRED and only reads a snapshot. Inside another
//   transaction both are savepoints, so an operation can be part of a larger one.
// - Statements may be cached on the connection by their SQL text (Statement(..., Cached)); a cached
//   statement in use is never handed out twice: a nested use of the same SQL prepares a fresh one.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace win::sql {

inline constexpr int kBusyTimeoutMs = 5000;

// What the failure handler receives: SQLite's primary result code and a message that holds SQLite's
// own words ("database is locked", "database disk image is malformed").
struct Error : std::runtime_error {
    Error(int code, const std::string& message) : std::runtime_error(message), sqliteCode(code) {}
    int sqliteCode;
};

// Called with the failure; expected to throw.
using FailureHandler = std::function<void(const Error&)>;

class Connection {
public:
    enum class Mode { ReadWrite, Create };
    // Opens an existing database file (ReadWrite; a read-only file opens for reading) or creates it
    // (Create) with owner-only permissions.
    Connection(const std::filesystem::path& file, Mode mode, FailureHandler onFailure = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Execute(std::string_view sql);
    // Runs sql and ignores a failure (pragmas that are a wish, rollbacks in destructors).
    bool TryExecute(std::string_view sql) noexcept;
    std::int64_t LastInsertId() const;
    int Changes() const;
    bool InTransaction() const;
    const std::filesystem::path& File() const { return m_file; }
    sqlite3* Handle() const { return m_db; }

    // Raises the failure for SQLite's current error, with `what` before SQLite's message.
    [[noreturn]] void Fail(std::string_view what) const;
    [[noreturn]] void Fail(int code, const std::string& message) const;

private:
    friend class Statement;
    sqlite3_stmt* TakeCached(std::string_view sql);
    void ReturnCached(sqlite3_stmt* stmt);
    void Close() noexcept;

    std::filesystem::path m_file;
    sqlite3* m_db{nullptr};
    FailureHandler m_onFailure;
    // Idle cached statements by SQL text; a statement in use is taken out and put back.
    std::multimap<std::string, sqlite3_stmt*, std::less<>> m_idle;
    std::map<sqlite3_stmt*, std::string> m_cachedText;
};

class Statement {
public:
    struct Cached {};
    Statement(Connection& connection, std::string_view sql);
    // Uses (and returns at the end of scope) a statement cached on the connection.
    Statement(Connection& connection, std::string_view sql, Cached);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view text);
    // A zero-length blob is stored as a blob, never as NULL.
    Statement& BindBlob(int index, std::string_view bytes);
    Statement& BindBlob(int index, const std::uint8_t* data, std::size_t size);
    Statement& BindNull(int index);

    // Steps once: true while a row is available.
    bool Step();
    // Steps to the end, for statements without rows.
    void Run();
    // Makes the statement ready to run again with new bindings.
    void Reset();

    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    std::string Blob(int column) const;
    std::vector<std::uint8_t> Bytes(int column) const;
    bool IsNull(int column) const;

private:
    Connection& m_connection;
    sqlite3_stmt* m_stmt{nullptr};
    bool m_cached{false};
};

class Transaction {
public:
    enum class Kind { Write, Read };
    explicit Transaction(Connection& connection, Kind kind = Kind::Write);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Connection& m_connection;
    bool m_nested{false};
    bool m_done{false};
};

} // namespace win::sql
