/*
 * Keeps a registry hive in an SQLite file. Keys form a tree in the keys table, linked by parent
 * id, with five roots of fixed ids 1 to 5 under parent 0; values live in vals, tied to a key id.
 * The constructor checks an existing database for the hive table and format marker before writing
 * anything, then builds the schema only when the file has no tables. Look-ups go through lname,
 * the ASCII-lowered name, while name keeps the case given. The free functions at the end split a
 * backslash path, check limits for new keys and walk names down from a key.
 */
#include "platform/win/Hive.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include "platform/vb/Text.h"
#include "platform/win/CodePage.h"
#include "platform/win/Machine.h"
#include "platform/win/Paths.h"

namespace win::detail {
namespace {

// Key and value names are stored folded to lower case for the look-ups: ASCII letters only.
using vb::LowerAscii;

// Stored under the property 'format' when the schema is made; IsNew rejects any existing hive
// whose marker differs.
constexpr const char* FormatMarker = "tamsik-registry 1";

// CreateSchema gives entry i the id i + 1, so HKEY_CLASSES_ROOT is 1 and HKEY_PERFORMANCE_DATA is
// 5; existing files depend on this order.
constexpr const char* RootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                     "HKEY_USERS", "HKEY_PERFORMANCE_DATA"};

} // namespace

namespace {

// One statement of the hive's fixed set, prepared once per connection.
class Statement : public sql::Statement {
public:
    Statement(sql::Connection& db, std::string_view text) : sql::Statement(db, text, Cached{}) {}
    // Reads columns 0, 1 and 2 as name, type and data, so every query that uses it must select
    // them in that order.
    RegValue ValueRow() const { return RegValue{Text(0), static_cast<DWORD>(Int(1)), Bytes(2)}; }
};

} // namespace

Hive::Hive(std::filesystem::path file)
    : m_file(std::move(file)), m_db(m_file, sql::Connection::Mode::Create, [this](const sql::Error& error) {
          // Errors the connection reports surface as one RegistryError with ERROR_BADDB, naming
          // the file.
          throw RegistryError(ERROR_BADDB,
                              fmt::format("registry hive {}: {}", m_file.string(), error.what()));
      }) {
    // Reads first, writing nothing: a file that is not a database, or a database of something else,
    // must stay exactly as it is, and a hive that exists needs no write lock to be opened.
    const bool isNew = IsNew();
    // Switching to WAL needs the file to itself for a moment; when another process holds it, that
    // process has switched it already or will, and the rollback journal is as safe.
    m_db.TryExecute("PRAGMA journal_mode=WAL");
    m_db.TryExecute("PRAGMA synchronous=NORMAL");
    if (isNew)
        CreateSchema();
}

Hive::~Hive() = default;

void Hive::Fail(std::string_view what) {
    // Raises an SQLITE_ERROR through the connection; IsNew uses it to refuse a foreign file.
    m_db.Fail(SQLITE_ERROR, std::string(what));
}

// A database with no tables counts as new. Tables without one named hive, or a hive table lacking
// the exact marker, are refused. For example, a file holding only a table notes leaves empty false
// and ours false, so it fails.
bool Hive::IsNew() {
    bool empty = true;
    bool ours = false;
    {
        // Scoped so this statement is finished before the marker query runs.
        Statement tables(m_db, "SELECT name FROM sqlite_master WHERE type = 'table'");
        while (tables.Step()) {
            empty = false;
            if (tables.Text(0) == "hive")
                ours = true;
        }
    }
    if (empty)
        return true;
    if (!ours)
        Fail("not a registry hive (unknown database); the file was left untouched");
    Statement marker(m_db, "SELECT value FROM hive WHERE property = 'format'");
    if (!marker.Step() || marker.Text(0) != FormatMarker)
        Fail("not a registry hive of a known format; the file was left untouched");
    return false;
}

// Made once, when the file is new; IF NOT EXISTS lets two processes that both found it new agree.
void Hive::CreateSchema() {
    // Schema, marker and roots are committed together, so another connection sees all of them or
    // none.
    Transaction transaction(*this);
    m_db.Execute(
        "CREATE TABLE IF NOT EXISTS hive(property TEXT PRIMARY KEY, value TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
        " name TEXT NOT NULL, lname TEXT NOT NULL, class TEXT NOT NULL DEFAULT '',"
        " readonly INTEGER NOT NULL DEFAULT 0);"
        "CREATE UNIQUE INDEX IF NOT EXISTS keys_by_name ON keys(parent, lname);"
        "CREATE TABLE IF NOT EXISTS vals(seq INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL,"
        " name TEXT NOT NULL, lname TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL);"
        "CREATE UNIQUE INDEX IF NOT EXISTS vals_by_name ON vals(key, lname);");
    {
        Statement marker(m_db, "INSERT OR IGNORE INTO hive(property, value) VALUES('format', ?1)");
        marker.Bind(1, FormatMarker).Step();
    }
    // One pass per entry of RootNames. With i = 1 this inserts id 2, HKEY_CURRENT_USER, lname
    // hkey_current_user; OR IGNORE makes a repeat by a second process add nothing.
    for (int i = 0; i < 5; ++i) {
        Statement root(m_db, "INSERT OR IGNORE INTO keys(id, parent, name, lname) VALUES(?1, 0, ?2, ?3)");
        root.Bind(1, i + 1).Bind(2, RootNames[i]).Bind(3, LowerAscii(RootNames[i])).Step();
    }
    transaction.Commit();
}

bool Hive::Exists(KeyId id) {
    Statement s(m_db, "SELECT 1 FROM keys WHERE id = ?1");
    return s.Bind(1, id).Step();
}

// Counts ancestors. For a root, the first row is (0, 0) and id 0 joins nothing, giving 0; for a
// child of root 1, the rows are (1, 0) and (0, 1), giving 1.
std::size_t Hive::Depth(KeyId id) {
    // Roots have the parent 0; the walk up stops there.
    Statement s(m_db, "WITH RECURSIVE up(id, n) AS (SELECT parent, 0 FROM keys WHERE id = ?1"
                      " UNION ALL SELECT k.parent, up.n + 1 FROM keys k JOIN up ON k.id = up.id)"
                      " SELECT max(n) FROM up");
    return s.Bind(1, id).Step() ? static_cast<std::size_t>(s.Int(0)) : 0;
}

std::string Hive::KeyName(KeyId id) {
    Statement s(m_db, "SELECT name FROM keys WHERE id = ?1");
    // An unknown id yields an empty string.
    return s.Bind(1, id).Step() ? s.Text(0) : std::string();
}

std::optional<KeyId> Hive::Child(KeyId parent, std::string_view name) {
    // Matching on lname makes "Software" and "SOFTWARE" find the same key.
    Statement s(m_db, "SELECT id FROM keys WHERE parent = ?1 AND lname = ?2");
    if (!s.Bind(1, parent).Bind(2, LowerAscii(name)).Step())
        return std::nullopt;
    return s.Int(0);
}

KeyId Hive::AddChild(KeyId parent, std::string_view name, std::string_view className) {
    // A second child with the same lowered name under one parent breaks the unique index
    // keys_by_name. AUTOINCREMENT ids are never reused and start above the roots.
    Statement s(m_db, "INSERT INTO keys(parent, name, lname, class) VALUES(?1, ?2, ?3, ?4)");
    s.Bind(1, parent).Bind(2, name).Bind(3, LowerAscii(name)).Bind(4, className).Step();
    return m_db.LastInsertId();
}

bool Hive::ReadOnly(KeyId id) {
    // Walks from the key up through its parents; the key is read-only when it or any ancestor
    // carries the mark, and the walk ends at parent 0.
    Statement s(m_db,
                "WITH RECURSIVE chain(id, parent, ro) AS ("
                " SELECT id, parent, readonly FROM keys WHERE id = ?1"
                " UNION ALL SELECT k.id, k.parent, k.readonly FROM keys k JOIN chain c ON k.id = c.parent)"
                " SELECT max(ro) FROM chain");
    return s.Bind(1, id).Step() && s.Int(0) != 0;
}

bool Hive::SubtreeReadOnly(KeyId id) {
    if (ReadOnly(id))
        return true;
    // sub holds the key and every descendant, so a mark anywhere below also counts.
    Statement s(m_db, "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN sub ON "
                      "k.parent = sub.id)"
                      " SELECT 1 FROM keys WHERE readonly <> 0 AND id IN (SELECT id FROM sub) LIMIT 1");
    return s.Bind(1, id).Step();
}

void Hive::SetReadOnlyMark(KeyId id, bool readOnly) {
    // Sets only this key's own flag; descendants inherit it through the upward walk in ReadOnly.
    Statement s(m_db, "UPDATE keys SET readonly = ?2 WHERE id = ?1");
    s.Bind(1, id).Bind(2, readOnly ? 1 : 0).Step();
}

bool Hive::HasChildren(KeyId id) {
    Statement s(m_db, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
    return s.Bind(1, id).Step();
}

std::optional<KeyRow> Hive::ChildAt(KeyId parent, std::int64_t index) {
    // Children are ordered by lowered name and re-queried on each call. An index past the end
    // gives nullopt, and an insert between calls shifts later positions.
    Statement s(m_db, "SELECT id, name, class FROM keys WHERE parent = ?1 ORDER BY lname LIMIT 1 OFFSET ?2");
    if (!s.Bind(1, parent).Bind(2, index).Step())
        return std::nullopt;
    return KeyRow{s.Int(0), s.Text(1), s.Text(2)};
}

std::vector<KeyRow> Hive::Children(KeyId parent) {
    Statement s(m_db, "SELECT id, name, class FROM keys WHERE parent = ?1 ORDER BY lname");
    s.Bind(1, parent);
    std::vector<KeyRow> rows;
    while (s.Step())
        rows.push_back(KeyRow{s.Int(0), s.Text(1), s.Text(2)});
    return rows;
}

void Hive::RemoveTree(KeyId id) {
    {
        // Values go first, while the keys still exist; this CTE finds descendants through keys, so
        // the opposite order would leave values of deleted keys behind.
        Statement s(m_db, "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN sub "
                          "ON k.parent = sub.id)"
                          " DELETE FROM vals WHERE key IN (SELECT id FROM sub)");
        s.Bind(1, id).Step();
    }
    Statement s(m_db, "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN sub ON "
                      "k.parent = sub.id)"
                      " DELETE FROM keys WHERE id IN (SELECT id FROM sub)");
    s.Bind(1, id).Step();
}

std::optional<RegValue> Hive::Value(KeyId key, std::string_view name) {
    Statement s(m_db, "SELECT name, type, data FROM vals WHERE key = ?1 AND lname = ?2");
    if (!s.Bind(1, key).Bind(2, LowerAscii(name)).Step())
        return std::nullopt;
    // The match ignores ASCII case, but the name returned is the stored one.
    return s.ValueRow();
}

std::optional<RegValue> Hive::ValueAt(KeyId key, std::int64_t index) {
    // Values enumerate in insertion order (seq), unlike keys, which sort by name.
    Statement s(m_db, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY seq LIMIT 1 OFFSET ?2");
    if (!s.Bind(1, key).Bind(2, index).Step())
        return std::nullopt;
    return s.ValueRow();
}

std::vector<RegValue> Hive::Values(KeyId key) {
    Statement s(m_db, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY seq");
    s.Bind(1, key);
    std::vector<RegValue> rows;
    while (s.Step())
        rows.push_back(s.ValueRow());
    return rows;
}

void Hive::PutValue(KeyId key, std::string_view name, DWORD type, const BYTE* data, std::size_t size) {
    // An update keeps the value's place in the enumeration order and the case of its first name.
    Statement s(m_db, "INSERT INTO vals(key, name, lname, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
                      " ON CONFLICT(key, lname) DO UPDATE SET type = excluded.type, data = excluded.data");
    // Writing "Path" and then "PATH" leaves one value named "Path" holding the second data.
    s.Bind(1, key).Bind(2, name).Bind(3, LowerAscii(name)).Bind(4, type).BindBlob(5, data, size).Step();
}

bool Hive::RemoveValue(KeyId key, std::string_view name) {
    Statement s(m_db, "DELETE FROM vals WHERE key = ?1 AND lname = ?2");
    s.Bind(1, key).Bind(2, LowerAscii(name)).Step();
    // Changes counts the rows touched by this delete, so a missing name returns false.
    return m_db.Changes() > 0;
}

// An empty path gives no names, and one trailing backslash is dropped. Any empty part gives
// nullopt: "A\B\" gives A and B, "A\\B" fails, and "\" fails because it becomes empty and its only
// part is empty.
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

// An empty result means the names are acceptable. Length is measured with CharacterCount rather
// than in bytes, and depth is the base depth plus one per new name.
std::string NewKeyProblem(std::size_t baseDepth, const std::vector<std::string>& names) {
    for (const auto& name : names)
        if (CharacterCount(name) > Registry::kMaxKeyNameLength)
            return fmt::format("a key name longer than {} characters", Registry::kMaxKeyNameLength);
    if (baseDepth + names.size() > Registry::kMaxKeyDepth)
        return fmt::format("a key more than {} levels deep", Registry::kMaxKeyDepth);
    return {};
}

// Stops with nullopt at the first missing name. An empty list returns from itself unchecked.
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
