#pragma once
// RegistryTools: every registry value the programs read or write goes through these functions.
//
// A key is named by one path text: a root name, a backslash and the subkey path
// ("HKEY_CURRENT_USER\Software\Tamsik\Pilvex"). The root name (the text before the first
// backslash, compared in upper case) is one of "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER",
// "HKEY_USERS", "HKEY_CLASSES_ROOT", "HKEY_PERFORMANCE_DATA"; any other path names no key. An
// empty value name is the key's default value. Values travel as text; the optional type name
// (compared in upper case; empty means "STRING") chooses how:
//
//   type name   read gives                                  write stores
//   STRING      the stored text                             REG_SZ, the text
//   BOOL        the stored text; "False" if missing/blank   nothing
//   NUMBER      " " and the little-endian bytes' value      REG_DWORD of the text's leading number
//   BINARY      the stored bytes, one character each        REG_BINARY, one byte per character
//   other       ""                                          nothing
//
// A text read that is missing or blank answers the default ("" or, for BOOL, "False"). Nothing is
// shown to the user, except a NUMBER write of a negative number or one beyond 32 bits and a NUMBER
// read of 2^31 or more: those go to the standard error report (error 6, overflow), after which the
// read answers its default and the write stores nothing. A write answers why the registry did not
// store the value (the hive's file and the reason), so that a caller may tell the user.
//
// Reads open the key for reading only, so a key that the user may read but not write reads
// normally, and texts of any length read back whole.
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/Registry.h"

namespace RegistryTools {

std::string fnsGetRegistryValue(std::string_view keyPath, std::string_view valueName,
                                std::string_view typeName = "");

// "" when the value is stored, or when there is nothing to store (an unknown root or type, a NUMBER
// the error report refused); else why the registry refused it: "registry hive <file>: <reason>".
std::string subSetRegistryValue(std::string_view keyPath, std::string_view valueName, std::string_view value,
                                std::string_view typeName = "");

// Why the registry cannot be read at all, as subSetRegistryValue says it; "" when it can. The reads
// above answer their defaults then, as for a missing value.
std::string UnreadableRegistry();

// A value that a write did not store, and why (subSetRegistryValue's answer).
struct Unstored {
    std::string valueName;
    std::string reason;
};
// What a dialog that stored what it could tells the user of the rest: the values not stored, grouped
// by why.
std::string UnstoredMessage(const std::vector<Unstored>& unstored);

// True when the key exists and opens for reading its values.
bool KeyExists(std::string_view keyPath);

// The root key that the path's root name selects; 0 when it names none.
win::HKEY fnlHKEYValue(std::string_view keyPath);

} // namespace RegistryTools
