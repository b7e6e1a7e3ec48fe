#pragma once
// VB's file operations over Windows paths (mapped with ToNative), with VB's error numbers.
//
// Every function named after a VB statement takes a Windows path ("C:\Builds\x.vbp", or a relative
// one) and throws vb::Error on failure: 53 file not found, 76 path not found, 75 path/file access
// error (a read-only file written or deleted, a folder where a file is expected, a folder that is
// not empty), 58 file already exists, 52 bad file name, 5 invalid procedure call, 62 input past end
// of file.
//
// Attributes: vbNormal 0, vbReadOnly 1 (the owner's write permission is missing), vbHidden 2 (the
// name starts with "."; SetAttr cannot change it), vbDirectory 16, vbArchive 32 (every regular
// file carries it). Wildcards: "*" any run of characters, "?" one character, matched without
// regard to case; "*.*" matches every name. Listings come in name order, compared without case.
//
// The rest of the file layer, over native paths, has a header for each concern, included here:
// FileRead.h (reading a file within a bound), AtomicWrite.h (WriteFileAtomic, AtomicWriteBatch),
// WriteTarget.h (streams, links and what a write never replaces), InPlaceSave.h (a save in place and
// its backup), Temporaries.h (the temporaries of writers).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/Variant.h"
#include "platform/win/AtomicWrite.h"
#include "platform/win/FileRead.h"
#include "platform/win/InPlaceSave.h"
#include "platform/win/WriteTarget.h"

namespace win {

inline constexpr int vbNormal = 0;
inline constexpr int vbReadOnly = 1;
inline constexpr int vbHidden = 2;
inline constexpr int vbSystem = 4;
inline constexpr int vbDirectory = 16;
inline constexpr int vbArchive = 32;

// True when a file or folder of that name exists; never throws.
bool FileExists(std::string_view path);
// True when a folder of that name exists; never throws.
bool FolderExists(std::string_view path);

int GetAttr(std::string_view path);
// Only vbReadOnly has an effect; the other bits are accepted and ignored.
void SetAttr(std::string_view path, int attributes);

// Copies a file, keeping its modification time; replaces an existing, writable destination. A
// source that is not a regular file raises 75, one larger than kMaxCopySize 7, both naming it.
// The copy is never more readable than its source: a new one gets the source's permissions less
// the umask, as cp gives them (a read-only source: a read-only copy), at once, before any of the
// content is in it, and the source's group where the system lets the writer give it, else no
// rights for the group it has (a setgid folder's), as the backup of a save in place gets them; an
// existing one loses the rights to read it that its source has not (its other rights stay), and
// raises 75 when they cannot be taken (another user's file, say). Where WriteFileAtomic
// refuses another user's link, an existing file in a sticky folder that everybody may write that
// belongs neither to the writer nor to the folder's owner is refused too (75, naming it), as the
// kernel refuses to open it: anybody may have planted it there to receive the copy.
void FileCopy(std::string_view source, std::string_view destination);
// Deletes the files (not folders) that the name or pattern matches; 53 when none matches.
void Kill(std::string_view pattern);
void MkDir(std::string_view path);
void RmDir(std::string_view path);
// VB's Name ... As ...: renames or moves a file or folder; 58 when newPath exists.
void Name(std::string_view oldPath, std::string_view newPath);

// VB's Dir: the first matching name (without its folder), "" when none; Dir() goes on with the
// last pattern, and answers "" at the end. Without vbDirectory only files are listed; vbHidden adds
// hidden ones. With vbDirectory, "." and ".." are listed too, as Windows does for a non-root folder.
// A path ending in "\" lists the whole folder. A missing folder gives "".
std::string Dir(std::string_view pattern, int attributes = vbNormal);
std::string Dir();
// The same search, stateless, for C++ callers: all matching names in order.
std::vector<std::string> ListDir(std::string_view pattern, int attributes = vbNormal);

// Last modification time, local time, as a VB date.
vb::Date FileDateTime(std::string_view path);
std::int64_t FileLen(std::string_view path);

// The current directory as a Windows path, and changing it (76 when missing).
std::string CurDir();
void ChDir(std::string_view path);

// True when the Windows-style pattern (with * and ?) matches the name, ignoring case.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// The largest file VB's Open ... For Input reads (TextFile), and the largest FileCopy copies (it
// holds the file in memory to write the copy atomically).
inline constexpr std::size_t kMaxTextFileSize = 64 * 1024 * 1024;
inline constexpr std::size_t kMaxCopySize = 256 * 1024 * 1024;

// A sequential file as VB's Open ... For Input / Output / Append, Line Input #, Print #, EOF and
// Close see it. Input reads the whole file when opened; lines end at CR LF, LF or CR. A file that is
// not a regular file raises 75, one larger than kMaxTextFileSize 7, both naming the file. Output
// collects the text and writes it with WriteFileAtomic at Close (or when destroyed outside an
// exception), so a failing run never leaves a half-written file. Append writes each Print at once.
enum class OpenMode { Input, Output, Append };

class TextFile {
public:
    TextFile(std::string_view path, OpenMode mode);
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Line Input #: the next line without its end; 62 past the end.
    std::string LineInput();
    // Input$(LOF(n), n): everything not read yet.
    std::string ReadAll();
    bool Eof() const;
    // Print # text (followed by CR LF), and Print # text; (without).
    void Print(std::string_view text);
    void Write(std::string_view text);
    void Close();

private:
    void Require(OpenMode mode) const;
    std::filesystem::path m_file;
    OpenMode m_mode;
    bool m_open{true};
    std::string m_buffer;
    std::size_t m_position{0};
    int m_uncaught{0};
};

// ---- The file layer's own: for its sources in platform/win, not for their callers ----------------
namespace files {

// Raises VB's error of that number.
[[noreturn]] void Fail(long number);
// True when a folder of that name exists; never throws.
bool IsFolder(const std::filesystem::path& p);
// 53 when the folder is there and the file is not, 76 when the folder is missing too.
[[noreturn]] void FailMissing(const std::filesystem::path& p);

} // namespace files

} // namespace win
