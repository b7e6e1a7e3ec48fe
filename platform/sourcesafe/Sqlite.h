#pragma once
// A small RAII face over SQLite for the source-control store (internal to this library).
//
// Connection owns a database handle; Statement a prepared statement bound by position from 1.
// Every SQLite failure throws vb::Error err::Database with SQLite's message. Transaction begins
// IMMEDIATE (so that a writer waits for the others up to the busy timeout instead of failing half
// way) and rolls back unless Commit() was called; inside another transaction it is a savepoint, so
// a store operation can be part of a larger one.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace sourcesafe::sql {

class Connection {
public:
    // Opens an existing database file (create = false) or creates it.
    Connection(const std::filesystem::path& file, bool create);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Execute(std::string_view sql);
    std::int64_t LastInsertId() const;
    sqlite3* Handle() const { return m_db; }

private:
    sqlite3* m_db{nullptr};
};

class Statement {
public:
    Statement(Connection& connection, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view text);
    Statement& BindBlob(int index, std::string_view bytes);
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
    bool IsNull(int column) const;

private:
    Connection& m_connection;
    sqlite3_stmt* m_stmt{nullptr};
};

class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Connection& m_connection;
    bool m_nested{false};
    bool m_done{false};
};

} // namespace sourcesafe::sql
