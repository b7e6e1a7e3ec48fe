#pragma once
// Small helpers of the build manager's windows on file paths and file times.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/Variant.h"
#include "platform/win/Files.h"

// The file name of the path (win::FileNameOf: after the last "\" or "/", or a drive's colon); the
// whole path when it has none, or ends with a separator.
std::string GetFileFromPath(std::string_view path);

// The file's last-write time as GetFileDateString gives it; "Not Found" when no file of that name
// exists (folders and hidden files count as not found); "N/A" when it exists but cannot be opened
// for reading.
std::string GetFileAmmendedTime(const std::string& file);

// A time stamp as "DD/MM/YYYY hh:nn" in local time (this machine's separators are "/" and ":").
std::string GetFileDateString(vb::Date stamp);

// Clears the folder of a file (a Windows path) about to be opened of the temporaries that writers
// killed before they finished left there (win::RemoveStaleTemporaries), and answers the Windows
// paths of those it removed, for the caller to name. Nothing when the folder cannot be read.
std::vector<std::string> RemoveLeftTemporaries(const std::string& file);

// Paths of this subsystem compare without regard to case.
bool SamePath(std::string_view a, std::string_view b);

// The bounds of the files read (win::kMaxProjectFileSize, win::kMaxModuleFileSize: the development
// environment reads the same files with the same bounds). The project bound holds for the other
// small files read beside a project too: a binding file, a compile's log; the module bound for a
// log of days. Project and build project files are read with win::ReadProjectFile.
using win::kMaxModuleFileSize;
using win::kMaxProjectFileSize;
