#pragma once
// Where a write of a file goes, and what it never writes: the names of standard streams (written as
// streams), links followed as the kernel follows them (a link another user planted in a folder shared
// by all is refused), and the program's registry hive.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace win {

// Whether a command line's file argument names a standard stream instead of a file: "-"
// (standard output), /dev/stdout, /dev/stderr, /dev/stdin, /dev/fd/N, /proc/<process>/fd/N (also
// as Windows paths, "Z:\dev\stdout"). The kernel's links behind these names lead to whatever the
// stream is (a pipe, a terminal, the file a shell appends to), so they are never resolved as paths.
bool NamesStream(std::string_view argument);
// Writes the bytes to the stream the argument names, at its descriptor (a shell's ">>" appends);
// another process's stream is opened to append. Throws vb::Error 75 when the write fails, and for
// a descriptor this process did not have when it started (only those its caller gave it are
// streams to write to; any other is a file the program opened itself), naming it; and, writing
// nothing, for a stream that is the program's registry hive.
void WriteToStream(std::string_view argument, std::string_view bytes);
// The writer for a command line's output argument: the stream when it names one, else the file as
// WriteFileAtomic writes it.
void WriteFileOrStream(std::string_view argument, std::string_view bytes);

// The program's registry hive, which no write of a file replaces, by any name or link (see
// WriteFileAtomic and WriteToStream): its file and its identity, device and inode.
struct HiveFile {
    std::filesystem::path file;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};
// How the registry tells the file layer which file is its hive: a function asked at each write,
// since the hive is another when the machine folder is (nullopt: there is none). The registry gives
// it as the library is loaded; until one is given, no file is refused as the hive.
using HiveLocator = std::optional<HiveFile> (*)();
void SetHiveLocator(HiveLocator locate);

// ---- The file layer's own: for its sources in platform/win, not for their callers ----------------
namespace files {

// 75 with a description that names the file and the reason.
[[noreturn]] void FailWriting(const std::filesystem::path& file, const std::string& reason);
// The folder a file lies in ("." for a bare name).
std::filesystem::path FolderPathOf(const std::filesystem::path& file);
// Writes all the bytes at the descriptor's position; false with errno when a write fails.
bool WriteAll(int fd, std::string_view bytes);
// Whether an entry owned by `owner` lies in a sticky folder that everybody may write and belongs
// neither to the writer nor to the folder's owner: anybody may have planted it there. The kernel's
// rule for protected links and regular files, in one home.
bool PlantedByAnother(const std::filesystem::path& entry, uid_t owner);
// The file a write of `file` replaces: the end of its chain of symbolic links (a link that names a
// missing file: that file), in its folder's real path, so that a shared file a link stands for gets
// the new content, as an editor's save gives it, instead of a private copy in the link's place. A
// name of a stream, a link another user planted in a shared folder (anywhere on the way) and the
// program's registry hive are refused.
std::filesystem::path WriteTarget(const std::filesystem::path& file);

} // namespace files

} // namespace win
