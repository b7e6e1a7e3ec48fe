#pragma once
// The run-time errors of the source-control automation objects.
//
// Every failure of a VSSDatabase, VSSItem or VSSItems call is thrown as a vb::Error whose number is
// one of these (signed 32-bit values, as VB's Err.Number shows an HRESULT) and whose description says
// what went wrong in words a user can act on. Callers compare numbers, so the values never change.
#include <cstdint>
#include <string>

namespace sourcesafe {

constexpr long Hresult(std::uint32_t value) {
    return static_cast<std::int32_t>(value);
}

namespace err {
// Numbers that callers test.
inline constexpr long InvalidUser = Hresult(0x8004D6C2);  // unknown user or wrong password
inline constexpr long InvalidIni = Hresult(0x8004D83E);   // srcsafe.ini missing or unusable
inline constexpr long WritableCopy = Hresult(0x80040000); // a writable local copy is in the way
// Further numbers of this component.
inline constexpr long NotOpen = Hresult(0x8004D901);           // no database is open
inline constexpr long ItemNotFound = Hresult(0x8004D902);      // no file or project of that spec
inline constexpr long CheckedOutByOther = Hresult(0x8004D903); // another user holds the check-out
inline constexpr long AlreadyCheckedOut = Hresult(0x8004D904); // the current user holds it already
inline constexpr long NotCheckedOut = Hresult(0x8004D905);     // check-in or undo of a file not checked out
inline constexpr long NoWorkingFolder = Hresult(0x8004D906);   // no local path given and none set
inline constexpr long LocalFile = Hresult(0x8004D907);         // a local file cannot be read or written
inline constexpr long InvalidLabel = Hresult(0x8004D908);      // empty or too long label
inline constexpr long WrongItemType = Hresult(0x8004D909);     // a file operation on a project or back
inline constexpr long InvalidSpec = Hresult(0x8004D90A);       // malformed "$/..." spec or name
inline constexpr long ItemExists = Hresult(0x8004D90B);        // adding a name that is already there
inline constexpr long Database = Hresult(0x8004D90C);          // the database file failed (busy, corrupt)
inline constexpr long UserExists = Hresult(0x8004D90D);        // adding a user name that is taken
} // namespace err

// The source text of every error raised here.
inline constexpr const char* kErrorSource = "SourceSafe";

[[noreturn]] void Fail(long number, const std::string& description);

} // namespace sourcesafe
