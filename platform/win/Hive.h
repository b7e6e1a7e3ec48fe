#pragma once
// Internal to the registry stand-in: the SQLite store behind Registry.h. Not for other callers.
//
// Tables: keys(id, parent, name, lname, class, readonly) with a unique index on (parent, lname);
// vals(seq, key, name, lname, type, data) with a unique index on (key, lname); hive(property,
// value) with the format marker. Roots are the keys 1 to 5 (HKEY_CLASSES_ROOT ... PERFORMANCE_DATA).
// Every method throws RegistryError(ERROR_BADDB, "<file>: <reason>") when SQLite fails.
//
// Locking: the hive runs in WAL mode, so readers read a snapshot and never wait for a writer nor
// hold one up; the schema is made only when the file is new, so opening and reading never take the
// write lock (a read-only hive file can be read). A writer waits up to sql::kBusyTimeoutMs for
// another process's write to end, then fails with "database is locked". A new hive file is
// readable by its owner only.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win/Registry.h"
#include "platform/win/Sqlite.h"

namespace win::detail {

using KeyId = std::int64_t;

struct KeyRow {
    KeyId id{0};
    std::string name;
    std::string className;
};

class Hive {
public:
    explicit Hive(std::filesystem::path file);
    ~Hive();
    Hive(const Hive&) = delete;
    Hive& operator=(const Hive&) = delete;

    const std::filesystem::path& File() const { return m_file; }

    static KeyId RootId(HKEY root) { return static_cast<KeyId>(root - HKEY_CLASSES_ROOT) + 1; }
    static bool IsRoot(HKEY key) { return key >= HKEY_CLASSES_ROOT && key <= HKEY_PERFORMANCE_DATA; }

    bool Exists(KeyId id);
    // How many levels the key lies below its root (a root: 0).
    std::size_t Depth(KeyId id);
    std::string KeyName(KeyId id);
    std::optional<KeyId> Child(KeyId parent, std::string_view name);
    KeyId AddChild(KeyId parent, std::string_view name, std::string_view className);
    bool ReadOnly(KeyId id);        // the key's own mark or an ancestor's
    bool SubtreeReadOnly(KeyId id); // ReadOnly, or a mark anywhere below the key
    void SetReadOnlyMark(KeyId id, bool readOnly);
    bool HasChildren(KeyId id);
    std::optional<KeyRow> ChildAt(KeyId parent, std::int64_t index);
    std::vector<KeyRow> Children(KeyId parent);
    void RemoveTree(KeyId id);

    std::optional<RegValue> Value(KeyId key, std::string_view name);
    std::optional<RegValue> ValueAt(KeyId key, std::int64_t index);
    std::vector<RegValue> Values(KeyId key);
    void PutValue(KeyId key, std::string_view name, DWORD type, const BYTE* data, std::size_t size);
    bool RemoveValue(KeyId key, std::string_view name);

    // BEGIN IMMEDIATE ... COMMIT (or, for reading, BEGIN ... COMMIT: one snapshot and one round of
    // file locking for several statements); rolled back when destroyed without Commit. Inside
    // another transaction it is a savepoint.
    class Transaction : public sql::Transaction {
    public:
        enum Kind { Write, Read };
        explicit Transaction(Hive& hive, Kind kind = Write)
            : sql::Transaction(hive.m_db, kind == Write ? sql::Transaction::Kind::Write
                                                        : sql::Transaction::Kind::Read) {}
    };

    [[noreturn]] void Fail(std::string_view what);

private:
    bool IsNew();
    void CreateSchema();

    std::filesystem::path m_file;
    sql::Connection m_db;
};

// The hive of the current machine folder, opened (again) when the folder changed. Throws
// RegistryError(ERROR_BADDB) when it cannot be opened or is not a registry hive.
Hive& CurrentHive();

// Splits "a\b\c" into names; nullopt for a leading "\" or an empty name in the middle.
std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path);

// Why a key with these names, made below a key `baseDepth` levels below its root, would break one
// of the registry's limits (Registry::kMaxKeyNameLength, Registry::kMaxKeyDepth); "" when it would
// not. The one check of every place that makes keys.
std::string NewKeyProblem(std::size_t baseDepth, const std::vector<std::string>& names);

// Follows names from a key; nullopt when one is missing.
std::optional<KeyId> Walk(Hive& hive, KeyId from, const std::vector<std::string>& names);

} // namespace win::detail
