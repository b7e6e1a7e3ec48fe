#pragma once
// The development environment's access to files, in Windows paths.
//
// Every path the model hands out or takes is a Windows path ("Z:\work\x.vbp"); this seam maps them
// to the machine's file system. Reads and writes raise VB's file errors: 53 "File not found",
// 76 "Path not found", 75 "Path/File access error", 70 "Permission denied" for a read-only file.
// Writes go to a temporary file in the same folder that is renamed into place.
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

#include <string>
#include <string_view>

namespace vbide::files {

bool Exists(std::string_view windowsPath);
bool IsReadOnly(std::string_view windowsPath);
// A component's file, read only when it is a regular file of at most win::kMaxModuleFileSize
// bytes (the bound the build manager reads the same files with): a larger one raises 7 "'<path>' is
// larger than 64 MiB" before anything is read, one that is not a regular file (a folder, a pipe, a
// device) 75 "'<path>' is not a regular file", a missing one 53 "File not found: '<path>'" (76 "Path
// not found: ..." when its folder is missing), and one that may not be read 75 "Path/File access
// error: '<path>': <the system's reason>" (such as "Permission denied"). Reading many files of a few folders
// (a project's components), a shared resolver looks each folder up once (win::PathResolver).
std::string Read(std::string_view windowsPath, win::PathResolver* paths = nullptr);
// A project or group file, read as win::ReadProjectFile reads it (`what`: "a project file"), one
// that may not be read raising 75 "Path/File access error: '<path>': <the system's reason>" as Read does.
std::string ReadProjectFile(std::string_view windowsPath, std::string_view what);
void WriteAtomic(std::string_view windowsPath, std::string_view bytes);

// Several files written as WriteAtomic writes one, flushed to disk together (win::AtomicWriteBatch):
// Add raises WriteAtomic's errors and leaves the file untouched; Commit puts every file in place in
// the order added, or raises 75 with Committed() counting the files put in place before the failure.
// Add writes the bytes to the file's temporary at once; each folder is looked up once per batch.
class WriteBatch {
public:
    void Add(std::string_view windowsPath, std::string_view bytes);
    void Commit();
    std::size_t Committed() const noexcept { return m_batch.Committed(); }

private:
    win::PathResolver m_paths;
    win::AtomicWriteBatch m_batch;
};

// Path arithmetic on Windows paths (both "\" and "/" separate; the result uses "\").
std::string
FolderOf(std::string_view windowsPath); // "Z:\a\b.vbp" -> "Z:\a\" ; "Z:b.vbp" -> "Z:"; "" without a folder
std::string FileNameOf(std::string_view windowsPath);  // "Z:\a\b.vbp" -> "b.vbp"
std::string BaseNameOf(std::string_view windowsPath);  // "Z:\a\b.vbp" -> "b"
std::string ExtensionOf(std::string_view windowsPath); // "Z:\a\b.vbp" -> "vbp" (lower case)
bool IsAbsolute(std::string_view windowsPath);
// `relative` taken against `folder` (absolute paths are kept), with "." and ".." resolved.
std::string Combine(std::string_view folder, std::string_view relative);
// `target` as a path relative to `folder` when both are on the same drive, else `target` itself.
std::string RelativeTo(std::string_view folder, std::string_view target);
// A native or Windows path as a full Windows path.
std::string FullWindowsPath(std::string_view path);
bool SamePath(std::string_view a, std::string_view b); // without regard to ASCII case

} // namespace vbide::files
