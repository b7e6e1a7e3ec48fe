#pragma once
// Windows paths mapped onto this machine's file system.
//
// Drives are a small table: "C:" is <machine>/drive_c, "Z:" is the Linux root "/", and any other
// letter x is the folder or link <machine>/drives/x when that exists; any other drive raises VB
// error 68 ("Device unavailable"). Both "\" and "/" separate components. A path without a drive is
// taken relative to the current directory; one that starts with "\" starts at the root of the
// current directory's drive. "." and ".." are resolved by name before the lookup, and ".." stops at
// the drive's root, as on Windows. UNC paths ("\\server\share") are not supported (error 52).
//
// Each component is looked up by its exact name first; only when that is missing is the folder
// scanned for a name equal without regard to case (ASCII letters only; other bytes of the narrow
// code page compare exactly). A component in the narrow code page (Windows-1252, as VB6 writes
// names into its files: "mod\xC9.bas") that is not found as written is looked up under its UTF-8
// spelling, the name such a file has on this machine. Components that match nothing are kept as
// written (narrow ones in UTF-8), so a path to a file about to be created maps to the folder that
// exists plus the new name.
//
//   win::ToNative("C:\\Windows\\VBADDIN.INI")  -> <machine>/drive_c/Windows/vbaddin.ini (if that exists)
//   win::ToWindows("/home/a/x.vbp")            -> "Z:\\home\\a\\x.vbp"
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace win {

// A Windows path (absolute or relative) as a native path. Throws vb::Error 68 for an unknown drive
// and 52 for an empty or UNC path.
std::filesystem::path ToNative(std::string_view windowsPath);

// ToNative for many files of a few folders (the files of a project being opened or saved): each
// folder of a full path ("C:\\Projects\\App\\") is looked up once, then only the file's own name,
// with the same result as ToNative. A folder found is taken to stay where it is while the resolver
// lives; one not found (and any other kind of path) goes to ToNative each time. Several threads may
// share a resolver.
class PathResolver {
public:
    std::filesystem::path ToNative(std::string_view windowsPath);

private:
    std::mutex m_mutex;
    std::map<std::string, std::filesystem::path, std::less<>> m_folders; // as written -> found
};

// A native path (made absolute against the current directory) as a Windows path: "C:\..." inside
// the machine's drive_c, "Z:\..." everywhere else.
std::string ToWindows(const std::filesystem::path& nativePath);
// ToWindows without resolving the path's own links: "C:\..." only where the path, as named, lies in
// drive_c (or in drive_c's real folder); a link elsewhere that leads into drive_c stays a "Z:\" path
// through the link, so that whoever follows it later sees the link.
std::string ToWindowsAsNamed(const std::filesystem::path& nativePath);

// A path given on a program's command line: a Windows path (one with a drive letter or a "\") is
// kept as it is, anything else is a native path and is converted with ToWindows.
std::string FromCommandLine(std::string_view argument);
// FromCommandLine for a file or folder the program writes: a native path is converted with
// ToWindowsAsNamed, so that the writer meets each link on the way and holds it to its rules.
std::string OutputFromCommandLine(std::string_view argument);
// Whether FromCommandLine takes the argument as a Windows path.
bool IsWindowsArgument(std::string_view argument);

// Whether a command-line argument is the switch of that name, written "/name" or "-name" in any case.
bool IsSwitch(std::string_view argument, std::string_view name);

// True for the separators of a Windows path, "\" and "/".
constexpr bool IsPathSeparator(char c) {
    return c == '\\' || c == '/';
}

// ---- Splitting a Windows path: text only, nothing is looked up ----
// One rule for every caller: the file name starts after the last "\" or "/", or, in a path with a
// drive and no separator, after the drive's colon ("C:file.txt" is the file "file.txt" in drive C's
// current folder, so its file name and file title are "file.txt").
//
//   path            folder    name        ParentFolderOf  ExtensionOf
//   "C:\a\b.txt"     "C:\a\"   "b.txt"     "C:\a"          ".txt"
//   "C:\b.txt"       "C:\"     "b.txt"     "C:\"           ".txt"
//   "\b"             "\"       "b"         "\"             ""
//   "C:b.txt"       "C:"      "b.txt"     "C:"            ".txt"
//   "a/b.c/d"       "a/b.c/"  "d"         "a/b.c"         ""
//   "b.txt"         ""        "b.txt"     ""              ".txt"
//   "C:\a\"         "C:\a\"   ""          "C:\a"          ""
struct PathParts {
    std::string_view folder; // as written, with its closing separator (or the drive's colon)
    std::string_view name;
};
PathParts SplitPath(std::string_view path);

// The file name of the path: SplitPath(path).name.
std::string_view FileNameOf(std::string_view path);

// The folder holding the file, without a closing separator except at a root ("C:\", "\") or a bare
// drive ("C:").
std::string ParentFolderOf(std::string_view path);

// The file name's extension with its dot, "" when the name has no dot.
std::string_view ExtensionOf(std::string_view path);

} // namespace win
