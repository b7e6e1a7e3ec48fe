#pragma once
// The registry: a hive of keys and values shared by every process of this machine.
//
// The hive lives in the SQLite database <machine>/registry.db (WAL journal, 5 s busy timeout), so
// several processes read and write it at once, every change commits atomically, and a write costs
// the same however large the hive grows (keys and values are found through indexes).
//
// Model:
// - Five roots: HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS and
//   HKEY_PERFORMANCE_DATA, each an independent tree (no root is an alias of another).
// - Key and value names compare without regard to case (ASCII letters) and keep the case they were
//   created with. Subkeys enumerate in name order, values in the order they were first set.
// - A value is a type number and bytes. Strings (REG_SZ, REG_EXPAND_SZ) are narrow code-page text
//   stored with one terminating zero: RegSetValueEx appends the zero when the data lacks it, and
//   the sizes RegQueryValueEx reports include it. The empty value name is the key's default value.
// - Access: a handle carries the rights it was opened with; writing through a handle without
//   KEY_SET_VALUE, or creating a subkey without KEY_CREATE_SUB_KEY, fails with ERROR_ACCESS_DENIED.
//   A key can be marked read-only for the user (SetReadOnly, an administrator's act); the mark holds
//   for its whole subtree: opening it with any write right, creating a key below it, deleting it or
//   writing values in it fails with ERROR_ACCESS_DENIED, while reading works.
// - A handle to a key that is deleted afterwards answers ERROR_KEY_DELETED.
//
// Threads: one thread per process uses the registry (handles and the connection are not locked).
//
// Errors: the Win32-style functions never throw; they answer ERROR_* codes, and a hive that cannot
// be opened or is not a registry hive answers ERROR_BADDB (the message naming the file is in
// Registry::LastHiveError()). The C++ API in namespace win::Registry throws win::RegistryError with
// a clear message instead. A corrupt or foreign hive file is never written to or replaced.
//
//   HKEY key{};
//   if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Tamsik", 0, KEY_READ, &key) == ERROR_SUCCESS) {...}
//   win::Registry::SetString(HKEY_CURRENT_USER, "Software\\Tamsik\\Pilvex", "Top", "120");
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/WriteTarget.h"

namespace win {

using DWORD = std::uint32_t;
using LONG = std::int32_t;
using BYTE = std::uint8_t;
using REGSAM = std::uint32_t;
using HKEY = std::uint32_t;

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_PERFORMANCE_DATA = 0x80000004u;

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_BAD_PATHNAME = 161;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;
inline constexpr LONG ERROR_BADDB = 1009;
inline constexpr LONG ERROR_KEY_DELETED = 1018;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM DELETE = 0x00010000;
inline constexpr REGSAM READ_CONTROL = 0x00020000;
inline constexpr REGSAM WRITE_DAC = 0x00040000;
inline constexpr REGSAM WRITE_OWNER = 0x00080000;
inline constexpr REGSAM KEY_READ = 0x00020019;
inline constexpr REGSAM KEY_WRITE = 0x00020006;
inline constexpr REGSAM KEY_EXECUTE = KEY_READ;
inline constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// ---- Win32-style functions over handles -------------------------------------------------------
// subKey: a path of names separated by "\" below hKey; "" opens hKey itself again. A path that
// starts with "\" or holds an empty name ("a\\b") answers ERROR_BAD_PATHNAME; one trailing "\" is
// allowed. Handles are process-local and must be closed with RegCloseKey.

LONG RegOpenKeyEx(HKEY hKey, std::string_view subKey, DWORD options, REGSAM samDesired, HKEY* result);

// Opens or creates subKey (and the missing keys above it) with the class text className.
// disposition (may be null) receives REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY. A key that
// would lie more than 512 levels below its root, or a name longer than 255 characters, answers
// ERROR_INVALID_PARAMETER (Registry::kMaxKeyDepth, kMaxKeyNameLength).
LONG RegCreateKeyEx(HKEY hKey, std::string_view subKey, DWORD reserved, std::string_view className,
                    DWORD options, REGSAM samDesired, const void* securityAttributes, HKEY* result,
                    DWORD* disposition);

// Buffer semantics of Windows: *cbData is the buffer's size on entry and the value's size on
// return. data null: only the size (and type) is answered. Buffer too small: ERROR_MORE_DATA with
// the needed size in *cbData. type and cbData may be null.
LONG RegQueryValueEx(HKEY hKey, std::string_view valueName, DWORD* reserved, DWORD* type, BYTE* data,
                     DWORD* cbData);

LONG RegSetValueEx(HKEY hKey, std::string_view valueName, DWORD reserved, DWORD type, const BYTE* data,
                   DWORD cbData);

LONG RegDeleteValue(HKEY hKey, std::string_view valueName);

// Deletes subKey, which must have no subkeys (ERROR_ACCESS_DENIED otherwise, as on Windows NT).
LONG RegDeleteKey(HKEY hKey, std::string_view subKey);

// The index-th subkey's name (and class) in name order. *cchName: the buffer's size in characters
// on entry, the name's length without the zero on return; too small: ERROR_MORE_DATA.
// Past the end: ERROR_NO_MORE_ITEMS. className/cchClass and lastWriteTime may be null.
LONG RegEnumKeyEx(HKEY hKey, DWORD index, char* name, DWORD* cchName, DWORD* reserved, char* className,
                  DWORD* cchClass, void* lastWriteTime);

// The index-th value: name as RegEnumKeyEx, type and data as RegQueryValueEx.
LONG RegEnumValue(HKEY hKey, DWORD index, char* valueName, DWORD* cchValueName, DWORD* reserved, DWORD* type,
                  BYTE* data, DWORD* cbData);

LONG RegCloseKey(HKEY hKey);

// ---- C++ API for the other stand-ins and the tools ---------------------------------------------

// A registry failure seen through the C++ API: code is the ERROR_* number.
class RegistryError : public std::runtime_error {
public:
    RegistryError(LONG code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    LONG Code() const noexcept { return m_code; }

private:
    LONG m_code;
};

struct RegValue {
    std::string name;
    DWORD type{REG_NONE};
    std::vector<BYTE> data;
    friend bool operator==(const RegValue&, const RegValue&) = default;
};

namespace Registry {

// The root key for a full root name ("HKEY_CURRENT_USER", any case) and back; 0 / "" when unknown.
HKEY RootFromName(std::string_view name);
std::string RootName(HKEY root);

// Reads answer nullopt when the key or value is missing (or has another type, for GetDword).
std::optional<std::string> GetString(HKEY root, std::string_view path, std::string_view name);
std::optional<DWORD> GetDword(HKEY root, std::string_view path, std::string_view name);
std::optional<RegValue> GetValue(HKEY root, std::string_view path, std::string_view name);

// Windows' own limits, kept wherever a key is made (RegCreateKeyEx, the writes below, CreateKey,
// .reg import): no key more than kMaxKeyDepth levels below its root, no key name longer than
// kMaxKeyNameLength characters. A key beyond them is refused (ERROR_INVALID_PARAMETER, and a message
// naming the key); keys that exist already are opened and read as before.
inline constexpr std::size_t kMaxKeyDepth = 512;
inline constexpr std::size_t kMaxKeyNameLength = 255;

// Writes create the key (and the keys above it) when missing. Throw RegistryError on failure.
void SetString(HKEY root, std::string_view path, std::string_view name, std::string_view value,
               DWORD type = REG_SZ);
void SetDword(HKEY root, std::string_view path, std::string_view name, DWORD value);
void SetValue(HKEY root, std::string_view path, std::string_view name, DWORD type,
              const std::vector<BYTE>& data);
void CreateKey(HKEY root, std::string_view path);
bool KeyExists(HKEY root, std::string_view path);
// Deleting a missing value or key is not an error.
void DeleteValue(HKEY root, std::string_view path, std::string_view name);
void DeleteTree(HKEY root, std::string_view path);

std::vector<std::string> SubKeys(HKEY root, std::string_view path);
std::vector<RegValue> Values(HKEY root, std::string_view path);

// Marks a key (and so its subtree) read-only for the user, or clears the mark. The key must exist.
void SetReadOnly(HKEY root, std::string_view path, bool readOnly);

// ---- .reg text --------------------------------------------------------------------------------
// Import reads "REGEDIT4" (narrow text) and "Windows Registry Editor Version 5.00" (UTF-16LE with
// BOM, or UTF-8) files: [key], [-key] (deletes the tree), "name"="text" and @="text" with \\ and \"
// escapes, dword:xxxxxxxx, hex:..., hex(n):... (hex(2) and hex(7) are UTF-16LE text in version 5
// files), "name"=- (deletes the value), ";" comments and lines continued with a trailing "\".
// A bad line is reported as "file:line: message" and skipped; the rest is imported. Read-only
// marks hold as for the user's writes: a line that would create a key below a marked key, set or
// delete a value in one, or delete a tree holding one is such a line ("access denied: <key> is
// read-only", or "... holds read-only keys"), and so is each value line of a key it refused. A
// line whose characters the narrow code page lacks is imported with "?" in their place and named
// in a warning. A file that is not a .reg file at all, or one larger than kMaxRegFileBytes, throws
// RegistryError and imports nothing.
// A key line that would make a key beyond the limits below is such a bad line.
inline constexpr std::size_t kMaxRegFileBytes = std::size_t{64} << 20;
struct ImportResult {
    int keys{0};
    int values{0};
    std::vector<std::string> problems; // lines skipped
    std::vector<std::string> warnings; // lines imported with a change
};
ImportResult ImportRegText(std::string_view text, std::string_view sourceName = "<text>");
ImportResult ImportRegFile(const std::filesystem::path& file);

enum class RegFormat { Regedit4, Version5 };
// The key and its subtree as .reg text (REGEDIT4: narrow text; Version5: the same text, which
// ExportRegFile writes as UTF-16LE with BOM). CR LF line ends. Throws when the key is missing.
// ExportRegFile writes as WriteFileAtomic does: through a symbolic link to the file it names, and
// never over a pipe or a device (vb::Error 75); every failure's message names the file ("cannot
// write <file>: Path not found" for a missing folder).
std::string ExportRegText(HKEY root, std::string_view path, RegFormat format = RegFormat::Regedit4);
void ExportRegFile(const std::filesystem::path& file, HKEY root, std::string_view path,
                   RegFormat format = RegFormat::Regedit4);

// ---- The hive itself -----------------------------------------------------------------------------
std::filesystem::path HivePath();
// The hive file of this program, by its device and inode: the one it has open, as it was when
// opened, else the one its machine folder holds (which its first registry call opens); nullopt when
// there is none. A write of a file never replaces it, by any name or link (see WriteFileAtomic and
// WriteToStream, which ask it through SetHiveLocator). Makes no folder.
using HiveFile = win::HiveFile;
std::optional<HiveFile> ProgramHiveFile();
// Closes this process's connection to the hive and invalidates its open handles (tests call it
// before removing a machine folder; the next call opens the hive again).
void CloseHive();
// The message of the last hive failure answered with ERROR_BADDB, naming the file.
std::string LastHiveError();

} // namespace Registry
} // namespace win
