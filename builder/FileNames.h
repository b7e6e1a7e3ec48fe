#pragma once
// Small helpers of the build manager's windows on file paths and file times.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/vb/Variant.h"

// The file name of the path (win::FileNameOf: after the last "\" or "/", or a drive's colon); the
// whole path when it has none, or ends with a separator.
std::string GetFileFromPath(std::string_view path);

// The file's last-write time as GetFileDateString gives it; "Not Found" when no file of that name
// exists (folders and hidden files count as not found); "N/A" when it exists but cannot be opened
// for reading.
std::string GetFileAmmendedTime(const std::string& file);

// A time stamp as "DD/MM/YYYY hh:nn" in local time (this machine's separators are "/" and ":").
std::string GetFileDateString(vb::Date stamp);

// Paths of this subsystem compare without regard to case.
bool SamePath(std::string_view a, std::string_view b);

// The largest project or build project file read; real ones are a few kilobytes. The same bound
// holds for the other small files read beside a project: a binding file, a compile's log.
inline constexpr std::size_t kMaxProjectFileSize = 4 * 1024 * 1024;
// The largest module, form or log of days read; a module holds at most 65,534 lines.
inline constexpr std::size_t kMaxModuleFileSize = 64 * 1024 * 1024;

// The bytes of a project or build project file at a Windows path. Only a regular file up to
// kMaxProjectFileSize is read (never a device, a pipe or a folder, which could hang or have no end):
// any other raises error 321 "'<path>' is not <what>" (what: "a project or project group file", "a
// build project file"), a larger file "'<path>' is too large for <what> (over 4 MB)". A missing file raises
// 53, a missing folder 76, an unreadable file 75.
std::string ReadProjectFile(const std::string& path, std::string_view what);
