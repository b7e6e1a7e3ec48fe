#pragma once
// Reading a file a user named, within a bound: the one reader every program uses for such files,
// with the lock a read shares with a save of the file in place (see InPlaceSave.h).
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace win {

// Reading a file a user named: only a regular file is read, opened without blocking (a named pipe
// must not wait for a writer) and never past a bound (a device such as /dev/zero has no end, and a
// file may grow while it is read). This is the one reader every program uses for such files.
enum class ReadRefusal {
    None,           // read
    NotRegularFile, // a folder, a pipe, a device or a socket: nothing was read
    TooLarge,       // larger than the bound (or grew past it while read): nothing is kept
};
struct BoundedRead {
    std::string bytes;
    ReadRefusal refusal = ReadRefusal::None;
};
// The file's bytes, or why it was refused. Throws vb::Error 53 when missing (76 when its folder
// is), 75 when it is there and cannot be read. Every reader states its bound: there is no default.
//
// A save of the file in place under way in another program (see WriteFileAtomic) is waited for, as
// long as a save waits for another; past that the read raises 75 "cannot read <file>: it is locked
// by another program (a save of it, or another program holding its lock)": whoever may read a file
// may lock it too. A program's read of a file it is saving itself does not wait. A file that a
// save did not finish raises 75 naming its backup (see UnfinishedSave): the read decides it, once it
// may go on, by the rule LeftBackupOf states.
BoundedRead ReadBoundedFile(const std::filesystem::path& file, std::size_t maxBytes);

// How a refused read is reported: the description for each refusal, and the error's number and
// source. Number 0 raises 75 for a file that is not a regular file and 7 for one over the bound.
struct RefusalReport {
    RefusalReport(std::string notRegular, std::string overBound, long error = 0, std::string from = {})
        : notRegularFile(std::move(notRegular)), tooLarge(std::move(overBound)), number(error),
          source(std::move(from)) {}
    std::string notRegularFile;
    std::string tooLarge;
    long number;
    std::string source;
};
// The usual report for the file shown as `name`: "'<name>' is not a regular file" (75), "'<name>'
// is larger than <SizeInWords(maxBytes)>" (7).
RefusalReport RefusalOf(std::string_view name, std::size_t maxBytes);
// A bound in words: "16 MiB" when it is a whole number of MiB, else "1000 bytes".
std::string SizeInWords(std::size_t bytes);
// The bytes of the read, or its refusal raised as vb::Error as the report says. This is the one
// place a refusal becomes an error; programs that report otherwise catch that error.
std::string TakeBytes(BoundedRead read, const RefusalReport& report);

// The file's bytes. Throws vb::Error 53 when missing, 76 when its folder is, 75 when it cannot be
// read or is not a regular file, 7 when it holds more than maxBytes (both named as RefusalOf says).
std::string ReadFileBytes(const std::filesystem::path& file, std::size_t maxBytes);
// The bytes of a regular file, nullopt when there is none of that name (missing, a folder, a
// device). Opens it first and asks afterwards, so that reading a file that is there costs no lookup
// besides the open. Throws vb::Error 75 when the file is there and cannot be read, 7 when it holds
// more than maxBytes.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes);
// The first `count` bytes of a regular file (fewer when it is shorter), whatever its size; nullopt
// when the opened file is not a regular file, is missing or cannot be read. Never waits on a pipe.
std::optional<std::string> ReadFileStart(const std::filesystem::path& file, std::size_t count);

// The bounds of a Visual Basic project's files, the same in every program that reads them: a
// project or project group file (real ones are a few kilobytes), and a component's files: a module,
// form, class, designer, their binary companion (.frx), a resource file or a related document (a
// module holds at most 65,534 lines).
inline constexpr std::size_t kMaxProjectFileSize = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxModuleFileSize = 64 * 1024 * 1024;
// The bytes of a project, project group or build project file at a Windows path (`what`: "a
// project file", "a build project file"...). A missing file raises 53 "File not found: '<path>'"
// (76 "Path not found: ..." when its folder is missing); a file that is not a regular file (a
// folder, a pipe, a device) or is larger than kMaxProjectFileSize raises 321 "'<path>' is not
// <what>: it is not a regular file" / "...: it is larger than 4 MB", with nothing read past the
// bound; an unreadable file raises 75.
std::string ReadProjectFile(std::string_view windowsPath, std::string_view what);

// ---- The file layer's own: for its sources in platform/win, not for their callers ----------------
namespace files {

// Closes a descriptor when it goes.
class OpenFile {
public:
    explicit OpenFile(int fd) noexcept : m_fd(fd) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int Get() const noexcept { return m_fd; }

private:
    int m_fd;
};

// Opens the file for reading without blocking; -1 with errno when it cannot be opened.
int OpenForReading(const std::filesystem::path& file);

} // namespace files

} // namespace win
