/*
 * Emulates the Win32 registry calls and a C++ registry API over one Hive database, registry.db in
 * the machine folder. Every call reaches the hive through detail::CurrentHive, which reopens it
 * and drops all handles whenever that file path changes. The Win32-style functions run their work
 * inside Guarded, which turns Failure and RegistryError into ERROR_* codes, while the C++ API lets
 * RegistryError propagate. A handle is a number in a process-wide table that maps it to a key id
 * and the rights it was opened with; root HKEYs map straight to fixed ids with full access.
 * Lookups and changes run inside a Hive::Transaction, read-only for queries, and are committed
 * only after every check has passed.
 */
#include "platform/win/Registry.h"

#include "platform/win/Messages.h"

#include <sys/stat.h>

#include <cstring>
#include <map>
#include <memory>

#include "platform/vb/Text.h"
#include "platform/win/Hive.h"
#include "platform/win/Machine.h"
#include "platform/win/Paths.h"

namespace win {
namespace {

using detail::Hive;
using detail::KeyId;

// Requesting any of these rights counts as asking to write, so asking for one on a read-only key
// is refused when the key is opened or created.
constexpr REGSAM WriteRights =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

// What a handle stands for: the key id, and the REGSAM mask given at open, which Require checks on
// later calls.
struct OpenKey {
    KeyId id{0};
    REGSAM access{0};
};

// Process-wide registry state, reached only through Global; handles and opened belong to the
// current hive and are cleared whenever it is replaced.
struct State {
    std::unique_ptr<Hive> hive;
    std::optional<Registry::HiveFile> opened; // the hive's file, as it was when opened
    std::map<HKEY, OpenKey> handles;
    HKEY nextHandle{0x100};
    // Only Guarded sets this, from RegistryError and std::exception messages, and nothing clears
    // it, so it keeps the latest such message.
    std::string lastError;
};

State& Global() {
    static State state;
    return state;
}

// A failure inside one of the Win32-style functions, carried to its single catch.
struct Failure {
    LONG code;
};

// The key behind a handle, with the rights it was opened with.
OpenKey Lookup(Hive& hive, HKEY handle) {
    // Root keys have no table entry: they map to their fixed ids with full access.
    if (Hive::IsRoot(handle))
        return OpenKey{Hive::RootId(handle), KEY_ALL_ACCESS};
    auto& handles = Global().handles;
    auto it = handles.find(handle);
    if (it == handles.end())
        throw Failure{ERROR_INVALID_HANDLE};
    // A handle outlives its key: if the key was removed after it was opened, the entry stays and
    // answers ERROR_KEY_DELETED.
    if (!hive.Exists(it->second.id))
        throw Failure{ERROR_KEY_DELETED};
    return it->second;
}

HKEY NewHandle(KeyId id, REGSAM access) {
    auto& state = Global();
    HKEY handle = state.nextHandle;
    // Handles go 0x100, 0x104, 0x108 and so on; once the next one would reach HKEY_CLASSES_ROOT,
    // numbering restarts at 0x100, so a handle never equals a root.
    state.nextHandle += 4;
    if (state.nextHandle >= HKEY_CLASSES_ROOT)
        state.nextHandle = 0x100;
    state.handles[handle] = OpenKey{id, access};
    return handle;
}

std::vector<std::string> Names(std::string_view subKey) {
    auto names = detail::SplitKeyPath(subKey);
    if (!names)
        throw Failure{ERROR_BAD_PATHNAME};
    return *names;
}

// Every bit in rights must have been granted at open; for example, a handle opened with KEY_READ
// fails a KEY_SET_VALUE check.
void Require(const OpenKey& key, REGSAM rights) {
    if ((key.access & rights) != rights)
        throw Failure{ERROR_ACCESS_DENIED};
}

// The key's read-only mark is separate from handle rights, so even a root handle with
// KEY_ALL_ACCESS is refused.
void RequireWritable(Hive& hive, KeyId id) {
    if (hive.ReadOnly(id))
        throw Failure{ERROR_ACCESS_DENIED};
}

// Runs body, turning failures into ERROR_* codes: Win32-style functions never throw.
template <typename Body> LONG Guarded(Body&& body) {
    try {
        // The hive is fetched inside the try, so a failure to open it also comes back as a code.
        body(detail::CurrentHive());
        return ERROR_SUCCESS;
    } catch (const Failure& failure) {
        // Failure carries only a code and leaves lastError untouched.
        return failure.code;
    } catch (const RegistryError& error) {
        Global().lastError = error.what();
        return error.Code();
    } catch (const std::exception& error) {
        Global().lastError = error.what();
        // Any other library error is reported as a damaged database, and its text is kept for
        // LastHiveError.
        return ERROR_BADDB;
    }
}

// Strings are kept with exactly one terminating zero added when missing.
std::vector<BYTE> Stored(DWORD type, const BYTE* data, DWORD size) {
    std::vector<BYTE> bytes(data, data + size);
    // Example: a REG_SZ "ab" of size 2 is stored as 3 bytes ending in zero, an empty REG_SZ
    // becomes one zero byte, and "ab\0" is stored as given.
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && (bytes.empty() || bytes.back() != 0))
        bytes.push_back(0);
    return bytes;
}

// Copies a name into a caller's character buffer with Windows' size rules.
LONG CopyName(const std::string& name, char* buffer, DWORD* cch) {
    if (!buffer || !cch)
        return ERROR_INVALID_PARAMETER;
    // The buffer must also hold the terminator, and on ERROR_MORE_DATA *cch is left as the caller
    // gave it. Example: "Run" needs *cch of at least 4, and on success *cch becomes 3.
    if (name.size() + 1 > *cch)
        return ERROR_MORE_DATA;
    std::memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = '\0';
    *cch = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

LONG CopyData(const std::vector<BYTE>& value, BYTE* data, DWORD* cbData) {
    // With no size pointer the caller may only ask for the type; a data buffer without a size is
    // refused.
    if (!cbData)
        return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    auto size = static_cast<DWORD>(value.size());
    // A null data pointer is a size query: it skips this branch and reports the size with
    // ERROR_SUCCESS.
    if (data && size > *cbData) {
        *cbData = size;
        return ERROR_MORE_DATA;
    }
    if (data && size)
        std::memcpy(data, value.data(), size);
    *cbData = size;
    return ERROR_SUCCESS;
}

} // namespace

namespace detail {

Hive& CurrentHive() {
    auto& state = Global();
    auto file = MachineFolder() / "registry.db";
    // The path is recomputed on every call, so a change of machine folder is noticed here and the
    // hive is reopened.
    if (state.hive && state.hive->File() == file)
        return *state.hive;
    // Handles hold key ids from the old hive, so they are dropped before it is replaced.
    state.handles.clear();
    state.hive.reset();
    state.opened.reset();
    state.hive = std::make_unique<Hive>(file);
    // Opening has read the file (and made it when it was missing): this is the file the connection has.
    if (struct stat info{}; ::stat(file.c_str(), &info) == 0)
        state.opened = Registry::HiveFile{file, info.st_dev, info.st_ino};
    return *state.hive;
}

} // namespace detail

LONG RegOpenKeyEx(HKEY hKey, std::string_view subKey, DWORD, REGSAM samDesired, HKEY* result) {
    // This is checked before Guarded, so no hive is opened for a call that could not return a
    // handle.
    if (!result)
        return ERROR_INVALID_PARAMETER;
    return Guarded([&](Hive& hive) {
        Hive::Transaction reading(hive, Hive::Transaction::Read);
        auto base = Lookup(hive, hKey);
        auto id = detail::Walk(hive, base.id, Names(subKey));
        if (!id)
            throw Failure{ERROR_FILE_NOT_FOUND};
        // Only the target key's read-only mark is checked here; the requested rights are stored
        // with the handle and enforced on each later call.
        if ((samDesired & WriteRights) && hive.ReadOnly(*id))
            throw Failure{ERROR_ACCESS_DENIED};
        *result = NewHandle(*id, samDesired);
    });
}

LONG RegCreateKeyEx(HKEY hKey, std::string_view subKey, DWORD, std::string_view className, DWORD,
                    REGSAM samDesired, const void*, HKEY* result, DWORD* disposition) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    return Guarded([&](Hive& hive) {
        auto names = Names(subKey);
        // The common case, an existing key, needs no write transaction.
        std::optional<KeyId> existing;
        {
            Hive::Transaction reading(hive, Hive::Transaction::Read);
            existing = detail::Walk(hive, Lookup(hive, hKey).id, names);
        }
        if (existing) {
            if (samDesired & WriteRights)
                RequireWritable(hive, *existing);
            *result = NewHandle(*existing, samDesired);
            if (disposition)
                *disposition = REG_OPENED_EXISTING_KEY;
            return;
        }
        // Looked up again inside the transaction: the key may have been deleted meanwhile.
        Hive::Transaction transaction(hive);
        auto base = Lookup(hive, hKey);
        // The path is judged together with the depth of the starting key, and any problem refuses
        // the whole call before anything is added.
        if (!detail::NewKeyProblem(hive.Depth(base.id), names).empty())
            throw Failure{ERROR_INVALID_PARAMETER};
        KeyId id = base.id;
        bool created = false;
        for (const auto& name : names) {
            if (auto child = hive.Child(id, name)) {
                id = *child;
                continue;
            }
            // Rights and the read-only mark are checked once, at the deepest key that already
            // exists; the keys created beneath it carry no mark.
            if (!created) {
                Require(base, KEY_CREATE_SUB_KEY);
                RequireWritable(hive, id);
            }
            // Names are compared by address, not by text, so only the last element gets the class
            // name even if an earlier one has the same spelling.
            id = hive.AddChild(id, name, &name == &names.back() ? className : std::string_view());
            created = true;
        }
        // Another caller may have created the whole path between the two transactions; this then
        // becomes an open, checked like the first branch.
        if (!created && (samDesired & WriteRights))
            RequireWritable(hive, id);
        transaction.Commit();
        *result = NewHandle(id, samDesired);
        if (disposition)
            *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    });
}

LONG RegQueryValueEx(HKEY hKey, std::string_view valueName, DWORD*, DWORD* type, BYTE* data, DWORD* cbData) {
    if (data && !cbData)
        return ERROR_INVALID_PARAMETER;
    // Kept outside Guarded: ERROR_MORE_DATA from CopyData is not thrown, so the read transaction
    // ends normally and this code is returned afterwards.
    LONG copied = ERROR_SUCCESS;
    LONG rc = Guarded([&](Hive& hive) {
        Hive::Transaction reading(hive, Hive::Transaction::Read);
        auto key = Lookup(hive, hKey);
        Require(key, KEY_QUERY_VALUE);
        auto value = hive.Value(key.id, valueName);
        if (!value)
            throw Failure{ERROR_FILE_NOT_FOUND};
        // The type is reported even when the data buffer then turns out too small.
        if (type)
            *type = value->type;
        copied = CopyData(value->data, data, cbData);
    });
    return rc != ERROR_SUCCESS ? rc : copied;
}

LONG RegSetValueEx(HKEY hKey, std::string_view valueName, DWORD, DWORD type, const BYTE* data, DWORD cbData) {
    // A null data pointer is allowed only with size zero, which stores an empty value, or a lone
    // zero byte for string types.
    if (!data && cbData)
        return ERROR_INVALID_PARAMETER;
    return Guarded([&](Hive& hive) {
        // One transaction from the lookup on: a key deleted meanwhile answers ERROR_KEY_DELETED and
        // never gets a value row.
        Hive::Transaction writing(hive);
        auto key = Lookup(hive, hKey);
        Require(key, KEY_SET_VALUE);
        RequireWritable(hive, key.id);
        auto bytes = Stored(type, data, cbData);
        hive.PutValue(key.id, valueName, type, bytes.data(), bytes.size());
        writing.Commit();
    });
}

LONG RegDeleteValue(HKEY hKey, std::string_view valueName) {
    return Guarded([&](Hive& hive) {
        Hive::Transaction writing(hive);
        auto key = Lookup(hive, hKey);
        Require(key, KEY_SET_VALUE);
        RequireWritable(hive, key.id);
        // A missing value fails before Commit, so the transaction is dropped with nothing changed.
        if (!hive.RemoveValue(key.id, valueName))
            throw Failure{ERROR_FILE_NOT_FOUND};
        writing.Commit();
    });
}

LONG RegDeleteKey(HKEY hKey, std::string_view subKey) {
    return Guarded([&](Hive& hive) {
        Hive::Transaction transaction(hive);
        auto base = Lookup(hive, hKey);
        auto id = detail::Walk(hive, base.id, Names(subKey));
        if (!id)
            throw Failure{ERROR_FILE_NOT_FOUND};
        // Ids 5 and below are the root keys, which DeleteTree also refuses; unlike DeleteTree, a
        // key that has subkeys is refused instead of being removed with them.
        if (*id <= 5 || hive.HasChildren(*id))
            throw Failure{ERROR_ACCESS_DENIED};
        RequireWritable(hive, *id);
        hive.RemoveTree(*id);
        transaction.Commit();
    });
}

LONG RegEnumKeyEx(HKEY hKey, DWORD index, char* name, DWORD* cchName, DWORD*, char* className,
                  DWORD* cchClass, void*) {
    LONG copied = ERROR_SUCCESS;
    LONG rc = Guarded([&](Hive& hive) {
        Hive::Transaction reading(hive, Hive::Transaction::Read);
        auto key = Lookup(hive, hKey);
        Require(key, KEY_ENUMERATE_SUB_KEYS);
        auto row = hive.ChildAt(key.id, index);
        // An index past the last subkey ends the enumeration.
        if (!row)
            throw Failure{ERROR_NO_MORE_ITEMS};
        copied = CopyName(row->name, name, cchName);
        // The class name is copied only if the key name fitted and both class pointers are given;
        // a class buffer that is too small returns ERROR_MORE_DATA after the name has already been
        // written.
        if (copied == ERROR_SUCCESS && className && cchClass)
            copied = CopyName(row->className, className, cchClass);
    });
    return rc != ERROR_SUCCESS ? rc : copied;
}

LONG RegEnumValue(HKEY hKey, DWORD index, char* valueName, DWORD* cchValueName, DWORD*, DWORD* type,
                  BYTE* data, DWORD* cbData) {
    LONG copied = ERROR_SUCCESS;
    LONG rc = Guarded([&](Hive& hive) {
        Hive::Transaction reading(hive, Hive::Transaction::Read);
        auto key = Lookup(hive, hKey);
        Require(key, KEY_QUERY_VALUE);
        auto value = hive.ValueAt(key.id, index);
        if (!value)
            throw Failure{ERROR_NO_MORE_ITEMS};
        copied = CopyName(value->name, valueName, cchValueName);
        // When the name does not fit, type and data are left untouched.
        if (copied != ERROR_SUCCESS)
            return;
        if (type)
            *type = value->type;
        copied = CopyData(value->data, data, cbData);
    });
    return rc != ERROR_SUCCESS ? rc : copied;
}

LONG RegCloseKey(HKEY hKey) {
    // Root keys are never in the table, so closing one always succeeds; closing the same handle a
    // second time answers ERROR_INVALID_HANDLE.
    if (Hive::IsRoot(hKey))
        return ERROR_SUCCESS;
    return Global().handles.erase(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// ---- C++ API ----------------------------------------------------------------------------------
namespace Registry {
namespace {

// Ordered by root HKEY: the index is root - HKEY_CLASSES_ROOT, which both RootName and
// RootFromName rely on.
constexpr const char* RootNameTable[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                         "HKEY_USERS", "HKEY_PERFORMANCE_DATA"};

KeyId RootOf(HKEY root) {
    if (!Hive::IsRoot(root))
        throw RegistryError(ERROR_INVALID_HANDLE, "not a registry root key");
    return Hive::RootId(root);
}

// The key's name as the messages show it: an over-long outside path is cut.
std::string Describe(HKEY root, std::string_view path) {
    auto name = RootName(root);
    // Example: HKEY_CURRENT_USER with Software\X gives HKEY_CURRENT_USER\Software\X, and an empty
    // path gives the root name alone.
    return win::CutForMessage(path.empty() ? name : name + "\\" + std::string(path));
}

std::vector<std::string> PathNames(HKEY root, std::string_view path) {
    auto names = detail::SplitKeyPath(path);
    if (!names)
        throw RegistryError(ERROR_BAD_PATHNAME, "bad registry key path: " + Describe(root, path));
    return *names;
}

// Opens no transaction of its own; callers hold one so that the walk and what follows see the same
// hive state.
std::optional<KeyId> Find(HKEY root, std::string_view path) {
    auto& hive = detail::CurrentHive();
    return detail::Walk(hive, RootOf(root), PathNames(root, path));
}

// Creates the key as RegCreateKeyEx would for the user: read-only marks refuse.
KeyId Create(HKEY root, std::string_view path) {
    auto& hive = detail::CurrentHive();
    auto names = PathNames(root, path);
    Hive::Transaction transaction(hive);
    KeyId id = RootOf(root);
    bool created = false;
    for (const auto& name : names) {
        if (auto child = hive.Child(id, name)) {
            id = *child;
            continue;
        }
        // The whole path is checked from depth 0, and only once a key turns out to be missing, so
        // opening a path that already exists never fails here.
        if (!created)
            if (auto problem = detail::NewKeyProblem(0, names); !problem.empty())
                throw RegistryError(ERROR_INVALID_PARAMETER,
                                    "cannot create " + Describe(root, path) + ": " + problem);
        // Asked once, above the first new key: the keys made below it carry no mark (asking at each
        // level would walk up the whole chain again, a cost growing with the depth's square).
        if (!created && hive.ReadOnly(id))
            throw RegistryError(ERROR_ACCESS_DENIED,
                                "access denied: " + Describe(root, path) + " is read-only");
        id = hive.AddChild(id, name, {});
        created = true;
    }
    transaction.Commit();
    return id;
}

// Create checks the mark only when it adds keys, so an existing read-only key is refused here
// instead.
KeyId Writable(HKEY root, std::string_view path) {
    auto id = Create(root, path);
    if (detail::CurrentHive().ReadOnly(id))
        throw RegistryError(ERROR_ACCESS_DENIED, "access denied: " + Describe(root, path) + " is read-only");
    return id;
}

} // namespace

HKEY RootFromName(std::string_view name) {
    // Names compare without regard to case; for example, "hkey_users" gives HKEY_CLASSES_ROOT + 3,
    // and an unknown name gives 0.
    for (int i = 0; i < 5; ++i)
        if (vb::EqualsNoCase(name, RootNameTable[i]))
            return HKEY_CLASSES_ROOT + static_cast<HKEY>(i);
    return 0;
}

std::string RootName(HKEY root) {
    if (!Hive::IsRoot(root))
        return {};
    return RootNameTable[root - HKEY_CLASSES_ROOT];
}

std::optional<RegValue> GetValue(HKEY root, std::string_view path, std::string_view name) {
    // A single read transaction covers both the walk and the value read.
    Hive::Transaction reading(detail::CurrentHive(), Hive::Transaction::Read);
    auto id = Find(root, path);
    if (!id)
        return std::nullopt;
    return detail::CurrentHive().Value(*id, name);
}

std::optional<std::string> GetString(HKEY root, std::string_view path, std::string_view name) {
    auto value = GetValue(root, path, name);
    if (!value)
        return std::nullopt;
    std::string text(value->data.begin(), value->data.end());
    // Only one terminating zero is removed: a stored "ab\0" reads as "ab" and "ab\0\0" as "ab\0";
    // other types come back as their raw bytes.
    if ((value->type == REG_SZ || value->type == REG_EXPAND_SZ) && !text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

std::optional<DWORD> GetDword(HKEY root, std::string_view path, std::string_view name) {
    auto value = GetValue(root, path, name);
    // Anything other than a REG_DWORD of exactly four bytes reads as absent, not as an error.
    if (!value || value->type != REG_DWORD || value->data.size() != 4)
        return std::nullopt;
    const auto& d = value->data;
    // Little-endian: the bytes 78 56 34 12 read as 0x12345678.
    return static_cast<DWORD>(d[0]) | (static_cast<DWORD>(d[1]) << 8) | (static_cast<DWORD>(d[2]) << 16) |
           (static_cast<DWORD>(d[3]) << 24);
}

void SetValue(HKEY root, std::string_view path, std::string_view name, DWORD type,
              const std::vector<BYTE>& data) {
    // Opened before Writable, so both the key creation and the value write happen inside it and
    // are committed together.
    Hive::Transaction transaction(detail::CurrentHive());
    auto id = Writable(root, path);
    auto bytes = Stored(type, data.data(), static_cast<DWORD>(data.size()));
    detail::CurrentHive().PutValue(id, name, type, bytes.data(), bytes.size());
    transaction.Commit();
}

void SetString(HKEY root, std::string_view path, std::string_view name, std::string_view value, DWORD type) {
    // The text is passed without a terminator; Stored adds one for REG_SZ and REG_EXPAND_SZ, and
    // other types keep the bytes as given.
    SetValue(root, path, name, type, std::vector<BYTE>(value.begin(), value.end()));
}

void SetDword(HKEY root, std::string_view path, std::string_view name, DWORD value) {
    // Written little-endian, the layout GetDword reads back.
    SetValue(root, path, name, REG_DWORD,
             {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
              static_cast<BYTE>(value >> 24)});
}

void CreateKey(HKEY root, std::string_view path) {
    // Existing keys are left alone even when read-only; the mark refuses only keys that would have
    // to be created.
    Create(root, path);
}

bool KeyExists(HKEY root, std::string_view path) {
    Hive::Transaction reading(detail::CurrentHive(), Hive::Transaction::Read);
    return Find(root, path).has_value();
}

void DeleteValue(HKEY root, std::string_view path, std::string_view name) {
    auto& hive = detail::CurrentHive();
    Hive::Transaction transaction(hive);
    auto id = Find(root, path);
    // A missing key, like a missing value, is not an error: nothing is removed.
    if (!id)
        return;
    if (hive.ReadOnly(*id))
        throw RegistryError(ERROR_ACCESS_DENIED, "access denied: " + Describe(root, path) + " is read-only");
    hive.RemoveValue(*id, name);
    transaction.Commit();
}

void DeleteTree(HKEY root, std::string_view path) {
    auto& hive = detail::CurrentHive();
    Hive::Transaction transaction(hive);
    auto id = Find(root, path);
    if (!id)
        return;
    if (*id <= 5)
        throw RegistryError(ERROR_ACCESS_DENIED, "a root key cannot be deleted");
    // The whole subtree is checked, not just the key, because every key under it is removed too.
    if (hive.SubtreeReadOnly(*id))
        throw RegistryError(ERROR_ACCESS_DENIED,
                            "access denied: " + Describe(root, path) + " holds read-only keys");
    hive.RemoveTree(*id);
    transaction.Commit();
}

std::vector<std::string> SubKeys(HKEY root, std::string_view path) {
    std::vector<std::string> names;
    Hive::Transaction reading(detail::CurrentHive(), Hive::Transaction::Read);
    auto id = Find(root, path);
    if (!id)
        return names;
    for (auto& row : detail::CurrentHive().Children(*id))
        names.push_back(std::move(row.name));
    return names;
}

std::vector<RegValue> Values(HKEY root, std::string_view path) {
    Hive::Transaction reading(detail::CurrentHive(), Hive::Transaction::Read);
    auto id = Find(root, path);
    if (!id)
        return {};
    return detail::CurrentHive().Values(*id);
}

void SetReadOnly(HKEY root, std::string_view path, bool readOnly) {
    Hive::Transaction transaction(detail::CurrentHive());
    auto id = Find(root, path);
    // Unlike DeleteTree and DeleteValue, a missing key is an error here, and no key is created.
    if (!id)
        throw RegistryError(ERROR_FILE_NOT_FOUND, "no such key: " + Describe(root, path));
    detail::CurrentHive().SetReadOnlyMark(*id, readOnly);
    transaction.Commit();
}

std::filesystem::path HivePath() {
    // Names the same file CurrentHive opens, without opening it.
    return MachineFolder() / "registry.db";
}

namespace {

// The file layer refuses to write over the hive: it asks the registry which file that is.
__attribute__((constructor(101))) void TellTheFileLayerTheHive() {
    // Priority 101 runs this before constructors that have no priority, so the file layer has its
    // locator before ordinary static constructors run.
    SetHiveLocator(&ProgramHiveFile);
}

} // namespace

std::optional<HiveFile> ProgramHiveFile() {
    // While the hive is open, the identity captured when it was opened is returned, so a different
    // file later placed at the same path is not taken for the hive.
    if (Global().hive && Global().opened)
        return Global().opened;
    // With no hive open, the path is checked afresh; a missing file gives nullopt.
    try {
        const auto file = MachineFolderPath() / "registry.db";
        if (struct stat info{}; ::stat(file.c_str(), &info) == 0)
            return HiveFile{file, info.st_dev, info.st_ino};
    } catch (const MachineFolderError&) {
        // No machine folder can be named: there is no hive to keep.
    }
    return std::nullopt;
}

// Handles are dropped along with the hive; the next call reopens it through CurrentHive.
void CloseHive() {
    auto& state = Global();
    state.handles.clear();
    state.hive.reset();
    state.opened.reset();
}

// Returns the text of the latest RegistryError or other exception caught by a Win32-style
// function; Failure codes leave it unchanged.
std::string LastHiveError() {
    return Global().lastError;
}

} // namespace Registry
} // namespace win
