#pragma once
// The working-folder side of source control: local files named by Windows paths.
//
// Working folders, check-out paths and LocalSpec texts are Windows paths ("C:\Work\App\Form1.frm");
// these helpers map them to the machine's files and keep SourceSafe's convention that a checked-in
// copy is read-only and a checked-out one writable. Writes go to a temporary file in the same folder
// that is renamed over the target, so a failed write never leaves a half-written working copy;
// missing folders are created. Failures throw vb::Error err::LocalFile naming the path.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sourcesafe {

std::filesystem::path NativePath(std::string_view windowsPath);
std::string WindowsPath(const std::filesystem::path& nativePath);

// The largest working copy read: check-in, get, compare and the admin command's add refuse a larger
// file by name before reading any of it.
inline constexpr std::size_t kMaxLocalFileSize = 64 * 1024 * 1024;

// The file's bytes, or nothing when it does not exist. Only a regular file of at most
// kMaxLocalFileSize is read, opened without waiting (a pipe is refused, never waited on): anything
// else throws err::LocalFile "Cannot read <path>: it is not a regular file" / "it is larger than
// 64 MiB", as other read failures do.
std::optional<std::string> ReadLocalFile(std::string_view windowsPath);

// Writes the file atomically and leaves it read-only or writable.
void WriteLocalFile(std::string_view windowsPath, std::string_view bytes, bool readOnly);

bool LocalFileExists(std::string_view windowsPath);
bool IsLocalReadOnly(std::string_view windowsPath);
void SetLocalReadOnly(std::string_view windowsPath, bool readOnly);

// Joins a folder and a name with one backslash ("C:\" + "x" is "C:\x").
std::string JoinWindows(std::string_view folder, std::string_view name);

// A folder path without trailing separators, but a drive root keeps its backslash ("C:\").
std::string TrimFolder(std::string_view folder);

// Whether two Windows paths name the same place (separators unified, case ignored).
bool SameWindowsPath(std::string_view a, std::string_view b);

// The machine's current user: the operating system's account of this process (as the real platform
// takes the logged-on Windows user), the name that Open() without a user name logs in with and the
// one automatic login trusts. Never an environment variable, so no caller can pose as another user.
std::string MachineUserName();

// For tests only: lets MachineUserName answer the variable TAMSIK_USER when it is set. A switch in
// the program itself, which no database, ini file or environment can turn on.
void TrustUserVariableForTests(bool trust);

} // namespace sourcesafe
