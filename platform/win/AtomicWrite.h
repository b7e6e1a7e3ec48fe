#pragma once
// Writing a file whole or not at all: a temporary beside it renamed over it (or, where a rename
// would lose the file's other names, owner or group, a save in place with a backup: InPlaceSave.h),
// one file or a batch of them.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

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
// raise 75 naming it and saying how to restore it (LeftBackupOf states which backup counts).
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
// same device and inode; see SetHiveLocator): the message names the hive, and nothing is
// written. Messages name the path the caller gave, not a link's target.
//
// Throws vb::Error 75 when the file is refused (see WriteMode), is not a regular file (a pipe, a
// device) or cannot be written, 76 when the folder (the target's, for a link) is missing. On
// failure the old content is untouched and no temporary file stays.
void WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes,
                     WriteMode mode = WriteMode::KeepPermissions);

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

// ---- The file layer's own: for its sources in platform/win, not for their callers ----------------
namespace files {

// 75 for a file that cannot be made beside `file`, saying when its folder refuses new files.
[[noreturn]] void FailCreatingBeside(const std::filesystem::path& shown, const std::filesystem::path& file,
                                     int error);
// The permissions a write in this mode gives the file: its own (`current`) with the mode's change.
mode_t PermissionsFor(WriteMode mode, mode_t current);
// Gives the new file the old one's owner and group where they differ; false when the system
// refuses (only a privileged user may give a file away).
bool KeepOwnerAndGroup(int fd, const struct stat& old);

} // namespace files

} // namespace win
