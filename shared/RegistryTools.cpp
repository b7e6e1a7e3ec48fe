/*
 * Reads and writes registry values named by one path text, converting between the registry's typed
 * data and text by a type name. The public functions take the root from fnlHKEYValue and the
 * subkey from SubkeyPath, open or create the key, and hold it in a KeyCloser until they return.
 * The typed read or write runs as one step under the standard error report, so a NUMBER overflow
 * shows the report instead of escaping. A read answers a per-type default when anything fails; a
 * write answers Failure's text, naming the hive's file, when the registry refuses.
 */
#include "shared/RegistryTools.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "shared/ErrorReport.h"

namespace RegistryTools {
namespace {

using namespace win;

// Size of the first query's buffer; a longer value costs a second query.
constexpr DWORD TextBufferSize = 255;

// Closes an opened key however the procedure is left.
class KeyCloser {
public:
    explicit KeyCloser(HKEY key) : m_key(key) {}
    // The key is closed when the closer goes out of scope, on every return path; a zero key is
    // skipped.
    ~KeyCloser() {
        if (m_key)
            RegCloseKey(m_key);
    }
    // Copying is deleted so that each opened key is closed exactly once.
    KeyCloser(const KeyCloser&) = delete;
    KeyCloser& operator=(const KeyCloser&) = delete;

private:
    HKEY m_key;
};

std::string_view SubkeyPath(std::string_view keyPath) {
    // Everything after the first backslash; with no backslash find answers npos, npos + 1 wraps to
    // 0 and the whole text comes back, so fnsGetRegistryValue and subSetRegistryValue reject such
    // paths through fnlHKEYValue first.
    return keyPath.substr(keyPath.find('\\') + 1);
}

std::string TypeOf(std::string_view typeName) {
    // An empty type name means STRING; any other is compared in upper case, so "binary" selects
    // BINARY.
    return typeName.empty() ? "STRING" : vb::UCase(typeName);
}

// The value's bytes, whatever their length: the first query uses the module's 255-byte buffer and
// a longer value is read again with the size the registry reports.
bool QueryBytes(HKEY key, std::string_view valueName, std::vector<BYTE>& bytes) {
    bytes.assign(TextBufferSize, 0);
    DWORD length = TextBufferSize;
    // ERROR_MORE_DATA sets length to the size the value needs, which the second query then uses; a
    // 1000-character text therefore reads in two queries.
    LONG rc = RegQueryValueEx(key, valueName, nullptr, nullptr, bytes.data(), &length);
    if (rc == ERROR_MORE_DATA) {
        bytes.assign(length, 0);
        rc = RegQueryValueEx(key, valueName, nullptr, nullptr, bytes.data(), &length);
    }
    if (rc != ERROR_SUCCESS)
        return false;
    // Cuts the buffer down to the bytes actually returned, so callers see the value's own length.
    bytes.resize(length);
    return true;
}

std::string ReadText(HKEY key, std::string_view valueName, const std::string& defaultValue) {
    std::vector<BYTE> bytes;
    std::string text;
    if (QueryBytes(key, valueName, bytes) && !bytes.empty())
        text.assign(bytes.begin(), bytes.end() - 1);
    // A text of blanks only answers the caller's default just as a missing value does; any other
    // text is answered untrimmed, with its blanks.
    if (vb::Trim(text).empty())
        return defaultValue;
    return text;
}

std::string ReadNumber(HKEY key, std::string_view valueName) {
    std::vector<BYTE> bytes;
    if (!QueryBytes(key, valueName, bytes) || bytes.empty())
        return "";
    double sum = 0;
    double weight = 1;
    for (BYTE b : bytes) {
        // Bytes are weighed least significant first: {1, 1} gives 1 + 1 * 256 = 257. The sum is a
        // double so that a value longer than four bytes does not wrap.
        sum += b * weight;
        weight *= 256;
    }
    // 2^31 and above, such as the bytes {0, 0, 0, 0x80}, raise error 6 for the report, so an
    // answered number always fits a signed 32-bit Long.
    if (sum >= 2147483648.0)
        throw vb::Error(vb::err::Overflow);
    // A blank precedes the number: 257 becomes " 257".
    return fmt::format(" {}", static_cast<std::int64_t>(sum));
}

std::string ReadBinary(HKEY key, std::string_view valueName) {
    std::vector<BYTE> bytes;
    if (!QueryBytes(key, valueName, bytes))
        return "";
    return std::string(bytes.begin(), bytes.end());
}

// The four bytes of a NUMBER write, least significant first; error 6 as VB's Byte arithmetic gives.
std::vector<BYTE> NumberBytes(std::string_view value) {
    // Val takes the text's leading number, so "12abc" gives 12 and "abc" gives 0; CLng rounds
    // halves to even, so "2.5" gives 2 and "3.5" gives 4, and a value beyond the Long range such
    // as "1e12" fails here with error 6.
    std::int32_t number = vb::CLng(vb::Variant(vb::Val(value)));
    if (number < 0)
        throw vb::Error(vb::err::Overflow);
    std::vector<BYTE> bytes(4);
    // Divides from the highest byte down: 258 gives 0 for 2^24 and 2^16, then 258 / 256 = 1
    // leaving 2, so the bytes are {2, 1, 0, 0}.
    for (int i = 3; i >= 0; --i) {
        std::int32_t unit = 1 << (8 * i);
        bytes[static_cast<std::size_t>(i)] = static_cast<BYTE>(number / unit);
        number %= unit;
    }
    return bytes;
}

// Why a registry call answered rc, naming the hive's file.
std::string Failure(LONG rc) {
    if (rc == ERROR_BADDB) // the hive (or its folder) could not be opened: its own message names it
        return Registry::LastHiveError();
    // The hive may be absent; then "(none)" takes the file's place in the text.
    const auto hive = Registry::ProgramHiveFile();
    const std::string file = "registry hive " + (hive ? hive->file.string() : std::string("(none)")) + ": ";
    if (rc == ERROR_ACCESS_DENIED)
        return file + "access denied (the key is read-only)";
    return file + "error " + std::to_string(rc);
}

} // namespace

HKEY fnlHKEYValue(std::string_view keyPath) {
    auto slash = keyPath.find('\\');
    // A path without a backslash, even a bare root name such as "HKEY_CURRENT_USER", names no key.
    if (slash == std::string_view::npos)
        return 0;
    // Only the root name is upper-cased, so "hkey_current_user\..." selects HKEY_CURRENT_USER,
    // while an abbreviation such as "HKCU" answers 0.
    auto root = vb::UCase(keyPath.substr(0, slash));
    if (root == "HKEY_LOCAL_MACHINE")
        return HKEY_LOCAL_MACHINE;
    if (root == "HKEY_CURRENT_USER")
        return HKEY_CURRENT_USER;
    if (root == "HKEY_USERS")
        return HKEY_USERS;
    if (root == "HKEY_CLASSES_ROOT")
        return HKEY_CLASSES_ROOT;
    if (root == "HKEY_PERFORMANCE_DATA")
        return HKEY_PERFORMANCE_DATA;
    return 0;
}

std::string fnsGetRegistryValue(std::string_view keyPath, std::string_view valueName,
                                std::string_view typeName) {
    auto type = TypeOf(typeName);
    // The default is set before any registry call, so an unknown root, a key that will not open or
    // a step the report ended all answer it.
    std::string result = type == "BOOL" ? "False" : "";
    HKEY root = fnlHKEYValue(keyPath);
    if (!root)
        return result;
    HKEY key{};
    // KEY_READ is enough here, so a key the user may read but not write still reads.
    if (RegOpenKeyEx(root, SubkeyPath(keyPath), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return result;
    KeyCloser closer(key);
    // Only a NUMBER beyond 31 bits fails here; after the report the default stays the answer.
    ErrorReport::RunSteps(": RegistryTools.fnsGetRegistryValue",
                          {{5, [&] {
                                // result goes to ReadText as the default, so a missing or blank
                                // BOOL keeps "False".
                                if (type == "STRING" || type == "BOOL")
                                    result = ReadText(key, valueName, result);
                                else if (type == "NUMBER")
                                    result = ReadNumber(key, valueName);
                                else if (type == "BINARY")
                                    result = ReadBinary(key, valueName);
                                else
                                    result = "";
                            }}});
    // RunSteps' answer goes unused: whatever the user chose, result holds what the step last
    // assigned, or the default.
    return result;
}

std::string subSetRegistryValue(std::string_view keyPath, std::string_view valueName, std::string_view value,
                                std::string_view typeName) {
    HKEY root = fnlHKEYValue(keyPath);
    if (!root)
        return "";
    HKEY key{};
    // The key is created when missing, before the type is looked at, so a BOOL or unknown type
    // still leaves the key in place while storing no value.
    const LONG created = RegCreateKeyEx(root, SubkeyPath(keyPath), 0, " ", REG_OPTION_NON_VOLATILE,
                                        KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (created != ERROR_SUCCESS)
        return Failure(created);
    KeyCloser closer(key);
    auto type = TypeOf(typeName);
    // Stays ERROR_SUCCESS when nothing is written (BOOL, an unknown type, or a NUMBER whose step
    // the report ended), so those writes answer "".
    LONG stored = ERROR_SUCCESS;
    // Only a NUMBER that is negative or beyond 32 bits fails here; then nothing is stored.
    ErrorReport::RunSteps(": RegistryTools.subSetRegistryValue",
                          {{3, [&] {
                                if (type == "STRING") {
                                    stored = RegSetValueEx(key, valueName, 0, REG_SZ,
                                                           reinterpret_cast<const BYTE*>(value.data()),
                                                           static_cast<DWORD>(value.size()));
                                } else if (type == "NUMBER") {
                                    auto bytes = NumberBytes(value);
                                    // Always four bytes, the size of a REG_DWORD.
                                    stored = RegSetValueEx(key, valueName, 0, REG_DWORD, bytes.data(), 4);
                                } else if (type == "BINARY") {
                                    stored = RegSetValueEx(key, valueName, 0, REG_BINARY,
                                                           reinterpret_cast<const BYTE*>(value.data()),
                                                           static_cast<DWORD>(value.size()));
                                }
                            }}});
    return stored == ERROR_SUCCESS ? "" : Failure(stored);
}

std::string UnreadableRegistry() {
    HKEY key{};
    // An empty subkey opens HKEY_CLASSES_ROOT itself, which only tests whether the registry opens
    // at all; the key is closed at once.
    const LONG rc = RegOpenKeyEx(HKEY_CLASSES_ROOT, "", 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS)
        return Failure(rc);
    RegCloseKey(key);
    return "";
}

std::string UnstoredMessage(const std::vector<Unstored>& unstored) {
    // A vector rather than a map keeps the groups in the order their reason first occurred.
    std::vector<std::pair<std::string, std::string>> byReason; // reason, the names it kept out
    for (const auto& value : unstored) {
        auto group = std::ranges::find(byReason, value.reason, &std::pair<std::string, std::string>::first);
        // An empty value name is the key's default value, shown as "(default)".
        const std::string name = value.valueName.empty() ? "(default)" : value.valueName;
        if (group == byReason.end())
            byReason.emplace_back(value.reason, name);
        else
            group->second += ", " + name;
    }
    std::string message = "These settings could not be stored, and stay as they were in the registry:";
    for (const auto& [reason, names] : byReason)
        message += std::string(vb::vbCrLf) + names + " (" + reason + ")";
    return message;
}

bool KeyExists(std::string_view keyPath) {
    HKEY root = fnlHKEYValue(keyPath);
    HKEY key{};
    // KEY_QUERY_VALUE asks only to read values, so a read-only key still counts as existing; any
    // failure to open, including a path with an unknown root, answers false.
    if (RegOpenKeyEx(root, SubkeyPath(keyPath), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

} // namespace RegistryTools
