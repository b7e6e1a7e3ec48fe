#pragma once
// Profile (INI) files with the rules of the Windows profile functions.
//
// - A file name that is not a full path (no drive letter and no leading "\") is taken from the
//   Windows folder, C:\Windows; a full path is mapped with ToNative.
// - Sections and keys are found without regard to case; blanks around names and values are
//   ignored, and a value enclosed in matching double or single quotes loses them when read.
// - Reading answers the value, else the default with its trailing blanks removed, cut to size - 1
//   characters (size 0 gives ""). A missing file reads as empty, and so does one that is not a
//   regular file (a pipe is never waited on) or is larger than kMaxProfileFileSize. A file whose
//   save did not finish (see WriteFileAtomic) does not: its read throws vb::Error 75, naming the
//   backup, as every reader of the file does; nor does one that another program keeps locked past
//   the read's wait (75, naming the file; see ReadBoundedFile).
// - Writing creates the file (not its folder), keeps every other line as it was, writes CR LF line
//   ends and replaces the file through a temporary file and a rename. A null value deletes the key,
//   a null key deletes the whole section. Writing answers false when the file cannot be written
//   (read-only, missing folder), or when the file there cannot be read or is refused as above: it is
//   then left as it is.
// Section and key listings (null section or key on read) are not modelled.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace win {

// The largest profile file read; real ones are a few kilobytes.
inline constexpr std::size_t kMaxProfileFileSize = 4 * 1024 * 1024;

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::uint32_t size, std::string_view file);

bool WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value, std::string_view file);

} // namespace win
