#include "platform/win/Hive.h"

#include <fmt/format.h>

#include "platform/win/Machine.h"
#include "platform/win/Paths.h"

namespace win::detail {
namespace {

constexpr const char* FormatMarker = "tamsik-registry 1";

constexpr const char* RootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                     "HKEY_USERS", "HKEY_PERFORMANCE_DATA"};

} // namespace

// A cached statement in use: binds, steps, and resets itself when the scope ends.
class Hive::Statement {
public:
    Statement(Hive& hive, const char* sql) : m_hive(hive), m_stmt(hive.Prepare(sql)) {}
    ~Statement() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value) {
        Check(sqlite3_bind_int64(m_stmt, index, value));
        return *this;
    }
    Statement& Bind(int index, std::string_view text) {
        // An empty view may have no data pointer, which SQLite would store as NULL.
        Check(sqlite3_bind_text(m_stmt, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement& BindBlob(int index, const BYTE* data, std::size_t size) {
        static const BYTE none = 0;
        Check(
            sqlite3_bind_blob(m_stmt, index, size ? data : &none, static_cast<int>(size), SQLITE_TRANSIENT));
        return *this;
    }
    // True while a row is there.
    bool Step() {
        int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        m_hive.Fail(sqlite3_errmsg(m_hive.m_db));
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(m_stmt, column); }
    std::string Text(int column) const {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)))
                    : std::string();
    }
    std::vector<BYTE> Blob(int column) const {
        auto data = static_cast<const BYTE*>(sqlite3_column_blob(m_stmt, column));
        auto size = static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column));
        return data ? std::vector<BYTE>(data, data + size) : std::vector<BYTE>();
    }
    RegValue ValueRow() const { return RegValue{Text(0), static_cast<DWORD>(Int(1)), Blob(2)}; }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK)
            m_hive.Fail(sqlite3_errmsg(m_hive.m_db));
    }
    Hive& m_hive;
    sqlite3_stmt* m_stmt;
};

Hive::Hive(std::filesystem::path file) : m_file(std::move(file)) {
    int rc = sqlite3_open_v2(m_file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string reason = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw RegistryError(ERROR_BADDB,
                            fmt::format("registry hive {}: cannot open: {}", m_file.string(), reason));
    }
    try {
        sqlite3_busy_timeout(m_db, 5000);
        Validate(); // before anything writes to the file
        // Switching to WAL needs the file to itself for a moment; when another process holds it,
        // that process has switched it already or will, and the rollback journal is as safe.
        sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        Exec("PRAGMA synchronous=NORMAL");
        CreateSchema();
    } catch (...) {
        Close();
        throw;
    }
}

Hive::~Hive() {
    Close();
}

void Hive::Close() {
    for (auto& [sql, stmt] : m_statements)
        sqlite3_finalize(stmt);
    m_statements.clear();
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
}

void Hive::Fail(std::string_view what) {
    throw RegistryError(ERROR_BADDB, fmt::format("registry hive {}: {}", m_file.string(), what));
}

void Hive::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return;
    std::string reason = message ? message : sqlite3_errmsg(m_db);
    sqlite3_free(message);
    Fail(reason);
}

sqlite3_stmt* Hive::Prepare(const char* sql) {
    if (auto it = m_statements.find(sql); it != m_statements.end())
        return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        Fail(sqlite3_errmsg(m_db));
    m_statements.emplace(sql, stmt);
    return stmt;
}

// Reads without writing anything: a file that is not a database, or a database of something else,
// must stay exactly as it is.
void Hive::Validate() {
    bool empty = true;
    bool ours = false;
    {
        Statement tables(*this, "SELECT name FROM sqlite_master WHERE type = 'table'");
        while (tables.Step()) {
            empty = false;
            if (tables.Text(0) == "hive")
                ours = true;
        }
    }
    if (empty)
        return;
    if (!ours)
        Fail("not a registry hive (unknown database); the file was left untouched");
    Statement marker(*this, "SELECT value FROM hive WHERE property = 'format'");
    if (!marker.Step() || marker.Text(0) != FormatMarker)
        Fail("not a registry hive of a known format; the file was left untouched");
}

void Hive::CreateSchema() {
    Transaction transaction(*this);
    Exec("CREATE TABLE IF NOT EXISTS hive(property TEXT PRIMARY KEY, value TEXT NOT NULL);"
         "CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
         " name TEXT NOT NULL, lname TEXT NOT NULL, class TEXT NOT NULL DEFAULT '',"
         " readonly INTEGER NOT NULL DEFAULT 0);"
         "CREATE UNIQUE INDEX IF NOT EXISTS keys_by_name ON keys(parent, lname);"
         "CREATE TABLE IF NOT EXISTS vals(seq INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL,"
         " name TEXT NOT NULL, lname TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL);"
         "CREATE UNIQUE INDEX IF NOT EXISTS vals_by_name ON vals(key, lname);");
    {
        Statement marker(*this, "INSERT OR IGNORE INTO hive(property, value) VALUES('format', ?1)");
        marker.Bind(1, FormatMarker).Step();
    }
    for (int i = 0; i < 5; ++i) {
        Statement root(*this, "INSERT OR IGNORE INTO keys(id, parent, name, lname) VALUES(?1, 0, ?2, ?3)");
        root.Bind(1, i + 1).Bind(2, RootNames[i]).Bind(3, LowerAscii(RootNames[i])).Step();
    }
    transaction.Commit();
}

Hive::Transaction::Transaction(Hive& hive, Kind kind) : m_hive(hive) {
    m_hive.Exec(kind == Write ? "BEGIN IMMEDIATE" : "BEGIN");
}

Hive::Transaction::~Transaction() {
    if (!m_done)
        sqlite3_exec(m_hive.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Hive::Transaction::Commit() {
    m_hive.Exec("COMMIT");
    m_done = true;
}

bool Hive::Exists(KeyId id) {
    Statement s(*this, "SELECT 1 FROM keys WHERE id = ?1");
    return s.Bind(1, id).Step();
}

std::string Hive::KeyName(KeyId id) {
    Statement s(*this, "SELECT name FROM keys WHERE id = ?1");
    return s.Bind(1, id).Step() ? s.Text(0) : std::string();
}

std::optional<KeyId> Hive::Child(KeyId parent, std::string_view name) {
    Statement s(*this, "SELECT id FROM keys WHERE parent = ?1 AND lname = ?2");
    if (!s.Bind(1, parent).Bind(2, LowerAscii(name)).Step())
        return std::nullopt;
    return s.Int(0);
}

KeyId Hive::AddChild(KeyId parent, std::string_view name, std::string_view className) {
    Statement s(*this, "INSERT INTO keys(parent, name, lname, class) VALUES(?1, ?2, ?3, ?4)");
    s.Bind(1, parent).Bind(2, name).Bind(3, LowerAscii(name)).Bind(4, className).Step();
    return sqlite3_last_insert_rowid(m_db);
}

bool Hive::ReadOnly(KeyId id) {
    Statement s(*this,
                "WITH RECURSIVE chain(id, parent, ro) AS ("
                " SELECT id, parent, readonly FROM keys WHERE id = ?1"
                " UNION ALL SELECT k.id, k.parent, k.readonly FROM keys k JOIN chain c ON k.id = c.parent)"
                " SELECT max(ro) FROM chain");
    return s.Bind(1, id).Step() && s.Int(0) != 0;
}

bool Hive::SubtreeReadOnly(KeyId id) {
    if (ReadOnly(id))
        return true;
    Statement s(*this, "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN sub ON "
                       "k.parent = sub.id)"
                       " SELECT 1 FROM keys WHERE readonly <> 0 AND id IN (SELECT id FROM sub) LIMIT 1");
    return s.Bind(1, id).Step();
}

void Hive::SetReadOnlyMark(KeyId id, bool readOnly) {
    Statement s(*this, "UPDATE keys SET readonly = ?2 WHERE id = ?1");
    s.Bind(1, id).Bind(2, readOnly ? 1 : 0).Step();
}

bool Hive::HasChildren(KeyId id) {
    Statement s(*this, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
    return s.Bind(1, id).Step();
}

std::optional<KeyRow> Hive::ChildAt(KeyId parent, std::int64_t index) {
    Statement s(*this, "SELECT id, name, class FROM keys WHERE parent = ?1 ORDER BY lname LIMIT 1 OFFSET ?2");
    if (!s.Bind(1, parent).Bind(2, index).Step())
        return std::nullopt;
    return KeyRow{s.Int(0), s.Text(1), s.Text(2)};
}

std::vector<KeyRow> Hive::Children(KeyId parent) {
    Statement s(*this, "SELECT id, name, class FROM keys WHERE parent = ?1 ORDER BY lname");
    s.Bind(1, parent);
    std::vector<KeyRow> rows;
    while (s.Step())
        rows.push_back(KeyRow{s.Int(0), s.Text(1), s.Text(2)});
    return rows;
}

void Hive::RemoveTree(KeyId id) {
    {
        Statement s(*this, "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN sub "
                           "ON k.parent = sub.id)"
                           " DELETE FROM vals WHERE key IN (SELECT id FROM sub)");
        s.Bind(1, id).Step();
    }
    Statement s(*this, "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN sub ON "
                       "k.parent = sub.id)"
                       " DELETE FROM keys WHERE id IN (SELECT id FROM sub)");
    s.Bind(1, id).Step();
}

std::optional<RegValue> Hive::Value(KeyId key, std::string_view name) {
    Statement s(*this, "SELECT name, type, data FROM vals WHERE key = ?1 AND lname = ?2");
    if (!s.Bind(1, key).Bind(2, LowerAscii(name)).Step())
        return std::nullopt;
    return s.ValueRow();
}

std::optional<RegValue> Hive::ValueAt(KeyId key, std::int64_t index) {
    Statement s(*this, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY seq LIMIT 1 OFFSET ?2");
    if (!s.Bind(1, key).Bind(2, index).Step())
        return std::nullopt;
    return s.ValueRow();
}

std::vector<RegValue> Hive::Values(KeyId key) {
    Statement s(*this, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY seq");
    s.Bind(1, key);
    std::vector<RegValue> rows;
    while (s.Step())
        rows.push_back(s.ValueRow());
    return rows;
}

void Hive::PutValue(KeyId key, std::string_view name, DWORD type, const BYTE* data, std::size_t size) {
    // An update keeps the value's place in the enumeration order and the case of its first name.
    Statement s(*this, "INSERT INTO vals(key, name, lname, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
                       " ON CONFLICT(key, lname) DO UPDATE SET type = excluded.type, data = excluded.data");
    s.Bind(1, key).Bind(2, name).Bind(3, LowerAscii(name)).Bind(4, type).BindBlob(5, data, size).Step();
}

bool Hive::RemoveValue(KeyId key, std::string_view name) {
    Statement s(*this, "DELETE FROM vals WHERE key = ?1 AND lname = ?2");
    s.Bind(1, key).Bind(2, LowerAscii(name)).Step();
    return sqlite3_changes(m_db) > 0;
}

std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path) {
    std::vector<std::string> names;
    if (path.empty())
        return names;
    if (path.back() == '\\')
        path.remove_suffix(1);
    std::size_t start = 0;
    for (;;) {
        auto end = path.find('\\', start);
        auto name = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (name.empty())
            return std::nullopt;
        names.emplace_back(name);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return names;
}

std::optional<KeyId> Walk(Hive& hive, KeyId from, const std::vector<std::string>& names) {
    KeyId id = from;
    for (const auto& name : names) {
        auto child = hive.Child(id, name);
        if (!child)
            return std::nullopt;
        id = *child;
    }
    return id;
}

} // namespace win::detail
