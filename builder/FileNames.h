#pragma once
// Small helpers of the build manager's windows on file paths and file times.
#include <string>
#include <string_view>

#include "platform/vb/Variant.h"

// The text after the last "\" of the path; the whole path when it has none or ends with one.
std::string GetFileFromPath(std::string_view path);

// The file's last-write time as GetFileDateString gives it; "Not Found" when no file of that name
// exists (folders and hidden files count as not found); "N/A" when it exists but cannot be opened
// for reading.
std::string GetFileAmmendedTime(const std::string& file);

// A time stamp as "DD/MM/YYYY hh:nn" in local time (this machine's separators are "/" and ":").
std::string GetFileDateString(vb::Date stamp);

// Paths of this subsystem compare without regard to case.
bool SamePath(std::string_view a, std::string_view b);
