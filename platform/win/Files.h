#pragma once
// VB's file operations over Windows paths (mapped with ToNative), with VB's error numbers.
//
// Every function named after a VB statement takes a Windows path ("C:\Builds\x.vbp", or a relative
// one) and throws vb::Error on failure: 53 file not found, 76 path not found, 75 path/file access
// error (a read-only file written or deleted, a folder where a file is expected, a folder that is
// not empty), 58 file already exists, 52 bad file name, 5 invalid procedure call, 62 input past end
// of file. ReadFileBytes and WriteFileAtomic are C++ helpers over native paths.
//
// Attributes: vbNormal 0, vbReadOnly 1 (the owner's write permission is missing), vbHidden 2 (the
// name starts with "."; SetAttr cannot change it), vbDirectory 16, vbArchive 32 (every regular
// file carries it). Wildcards: "*" any run of characters, "?" one character, matched without
// regard to case; "*.*" matches every name. Listings come in name order, compared without case.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/vb/Variant.h"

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
// save did not finish raises 75 naming its backup (see LeftBackupOf).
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
// The largest file VB's Open ... For Input reads (TextFile), and the largest FileCopy copies (it
// holds the file in memory to write the copy atomically).
inline constexpr std::size_t kMaxTextFileSize = 64 * 1024 * 1024;
inline constexpr std::size_t kMaxCopySize = 256 * 1024 * 1024;

// How WriteFileAtomic treats the file's permissions. KeepPermissions: the file keeps them, and a
// read-only file is refused (as writing over it on Windows fails). ReadOnly / Writable: the file
// is replaced even when read-only (source control replaces its own read-only copies) and gets its
// former permissions (a new file: the umask's) without any write bit / with the owner's.
enum class WriteMode { KeepPermissions, ReadOnly, Writable };

// Replaces the file's content atomically: writes a temporary file in the same folder, flushes it
// to disk, renames it over the file. The file keeps its permissions (see WriteMode), owner and
// group: the temporary gets them before the rename. The temporary of a file that exists is made
// readable by its writer alone, and given the file's owner and then its mode after it is written.
//
// Written in place instead, with a backup: a file of more than one name (a hard link), whose other
// names must see the new content too, and a file whose owner or group the temporary cannot be
// given (only a privileged user may give a file away). One save of such a file at a time, and no
// read of it meanwhile: the file is locked from its backup to the save's end (a save under way is
// waited for, ten seconds at most; see ReadBoundedFile for reads). Its old content is first copied
// into a backup beside the name it is saved through ("<name>.before-unfinished-save", see
// BackupBeside; the file's other hard links do not show it), with the file's group and permission
// bits (and its owner, where the system lets the writer give it), flushed, and the folder flushed;
// at the commit the new content is written over the file and flushed, and the backup removed. A
// failure before the file is written removes the backup. A read-only file that the mode replaces is
// made writable for the write, as its owner may. When that write fails, the old content and mode
// are put back from the backup; should that fail too, the backup stays and the message names it. A
// backup that a save left behind (killed, or stopped by a limit on file sizes) is never swept away:
// the file's next save, and its next read through ReadBoundedFile and the readers built on it,
// raise 75 naming it and saying how to restore it (see LeftBackupOf).
//
// A folder that refuses new files (a file that may be written in a folder that may not) is
// refused, with a message naming the folder: the temporary or the backup could not be made.
//
// Temporaries' and backups' names stay within the folder's limit for a name (a long file name is
// shortened in them, the marker of whose they are is kept), so any file that can be named can be
// written.
//
// A symbolic link is written through: the file at the end of its chain of links gets the content
// (a link naming a missing file creates that file), written in that file's folder, and the links
// stay. As the kernel does, a link in a sticky folder that everybody may write, at any part of the
// path, is followed only when it is the writer's own (effective user) or the folder owner's;
// another's is refused, naming the link. A name of a stream (see NamesStream), or a chain of links leading to
// one, is refused: it is not a file. So is the program's registry hive, by any name or link (the
// same device and inode; see Registry::ProgramHiveFile): the message names the hive, and nothing is
// written. Messages name the path the caller gave, not a link's target.
//
// Throws vb::Error 75 when the file is refused (see WriteMode), is not a regular file (a pipe, a
// device) or cannot be written, 76 when the folder (the target's, for a link) is missing. On
// failure the old content is untouched and no temporary file stays.
void WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes,
                     WriteMode mode = WriteMode::KeepPermissions);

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

// Several files written as WriteFileAtomic writes one, with their waits for the disk overlapped
// instead of one after the other: Add writes each file's bytes to a temporary file beside it at once
// (the caller need not keep them); Commit flushes all the temporaries to disk, several at a time,
// renames each over its file in the order added, then flushes each folder once. Each file has either
// its old or its new content at every moment (one written in place: its backup has the old), and a
// failure before the renames leaves every file as it was. Temporaries not committed are removed
// when the batch goes.
//
// Each temporary is flushed by itself: one flush of the whole file system (syncfs) instead was
// measured slower on a disk shared with other busy writers, since it writes out their data too and
// the renames then wait behind it. Each folder is opened once, at its first file, and kept open for
// the flush after the renames.
class AtomicWriteBatch {
public:
    AtomicWriteBatch() = default;
    AtomicWriteBatch(const AtomicWriteBatch&) = delete;
    AtomicWriteBatch& operator=(const AtomicWriteBatch&) = delete;
    ~AtomicWriteBatch();

    // Throws as WriteFileAtomic does; the file itself is untouched until Commit.
    void Add(const std::filesystem::path& file, std::string_view bytes,
             WriteMode mode = WriteMode::KeepPermissions);
    // Throws vb::Error 75 when a temporary cannot be flushed (no file changed then) or renamed (the
    // files added before it are in place, the others unchanged). The batch is empty afterwards.
    void Commit();
    // How many files the last Commit put in place (all of them when it returned).
    std::size_t Committed() const noexcept { return m_committed; }
    std::size_t Size() const noexcept { return m_entries.size(); }

private:
    struct Entry {
        std::filesystem::path shown;     // the path the caller gave, for messages
        std::filesystem::path file;      // the file written (a link's target)
        std::filesystem::path temporary; // the new content, renamed over the file; "" once renamed
        std::filesystem::path backup;    // in place: the old content (BackupBeside); "" when kept
        std::size_t folder;              // index into m_folders
        bool inPlace;
        std::string bytes;            // in place: the new content
        std::optional<unsigned> bits; // in place: the permissions the mode gives
        unsigned former;              // in place: the permissions it had
    };
    // A file written in place, open and locked until the batch ends: one save of a file at a time.
    struct Lock {
        std::uint64_t device;
        std::uint64_t inode;
        int fd;
    };
    struct Folder {
        std::filesystem::path path;
        int fd; // open from its first temporary until the batch ends; -1 when it cannot be opened
    };
    std::size_t FolderOf(const std::filesystem::path& file);
    void Flush();
    void PutInPlace(Entry& entry);
    void Discard(std::size_t from);
    void CloseFolders() noexcept;
    void ReleaseLocks() noexcept;
    std::vector<Entry> m_entries;
    std::vector<Lock> m_locks;
    std::vector<Folder> m_folders;
    std::size_t m_committed = 0;
};

// The backup of a file that a save writes in place (see WriteFileAtomic): beside it, named
// "<name>.before-unfinished-save" and not hidden, so that one a save left is seen. It holds the
// file's former content while the save runs, and is removed when it ends; one that stays is never
// swept away, since it may hold the only whole copy. A long name is shortened in it, and told apart
// from others that start alike by a hash of the whole name.
std::filesystem::path BackupBeside(const std::filesystem::path& file);
// The backup that a save which did not finish left of the file, or nullopt. `fd`: the file, open (a
// link's target is looked beside), or -1 to open it here. Not one: the backup of a save under way
// (it holds the file's lock from its backup to its end), this process's own save's, one beside a
// name that has no file, and, in a sticky folder, one whose owner could not have saved the file in
// place (anybody else who may make files there may have put it there): one counts there only when
// it belongs to the file's owner, to the folder's owner, or to a user whom the file's rights let
// write it, as one of its group (the backup having the file's group) or as one of the others.
std::optional<std::filesystem::path> LeftBackupOf(const std::filesystem::path& file, int fd);
// Whether a read of the file that failed may be taken as finding no file, as the profile functions
// take a file they cannot read: it is missing, cannot be opened, is not a regular file or holds more
// than maxBytes. Not a file whose save did not finish (LeftBackupOf), nor one that could be read but
// whose read failed (another program held its lock past the wait, the disk failed): it may hold
// entries, so its read's failure is reported.
bool FailedReadFindsNoFile(const std::filesystem::path& file, std::size_t maxBytes);
// What a read or a save of such a file is told: that it may be damaged, where its former content
// is, and how to restore it or keep the file as it is. `shown`: the file as the caller named it.
std::string UnfinishedSave(const std::filesystem::path& shown, const std::filesystem::path& backup);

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

} // namespace win
