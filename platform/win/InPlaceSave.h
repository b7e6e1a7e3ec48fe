#pragma once
// The save of a file in place (one of several names, or whose owner or group a new file cannot be
// given): its lock, one save of a file at a time, the saves this process has under way, and the
// backup of the file's former content, how it is named and how one a save left behind is found.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win/AtomicWrite.h"

namespace win {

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

// ---- The file layer's own: for its sources in platform/win, not for their callers ----------------
namespace files {

// Gives up the save lock this process noted for the file of that identity (see StageInPlace).
void EndSaveHere(dev_t device, ino_t inode) noexcept;
// Whether the file is being saved by this process: it holds the file's save lock (noted when it took
// it, until the save ends).
bool BeingSavedHere(const struct stat& file);
// Takes the file's lock of that kind (LOCK_EX, LOCK_SH), waiting for the other kind to be given up,
// though not for ever, since two batches that lock files in opposite orders would wait on each
// other: false when it is still held then. A file system without locks is used without.
bool WaitForLock(int fd, int kind);
// The name the open file has, so that a read through a symbolic link looks beside its target;
// `file` when the process table cannot tell.
std::filesystem::path NameOfOpenFile(const std::filesystem::path& file, int fd);
// Which of the file's locks the caller of BackupLeftBehind holds: it tells which saves may be under
// way, whose backup is no backup left behind.
enum class HeldLock {
    ThisSave, // the save lock, for the save being staged: any backup there was left
    Read,     // a read's turn: no other program's save is under way, this process's own may be
    None,     // none: the file's lock is asked whether another program's save is under way
};
// The backup that a save which did not finish left of the file, or nullopt: the one decision of
// every read and save (LeftBackupOf states the rule). `named`: the name the backup is looked beside;
// `file`: the file, open at `fd` (-1 when it is not open, and its lock cannot be asked).
std::optional<std::filesystem::path> BackupLeftBehind(const std::filesystem::path& named,
                                                      const struct stat& file, int fd, HeldLock held);
// 75 for a save refused since an earlier one did not finish, naming its backup.
[[noreturn]] void FailUnfinishedSave(const std::filesystem::path& shown, const std::filesystem::path& backup);
// Writes the bytes over the file's content in place and flushes it: 0, or the errno of the
// failure. `bits`: the permissions to give it, if any.
int OverwriteFile(const std::filesystem::path& file, std::string_view bytes, std::optional<mode_t> bits);
// Puts the backup's content back into the file, and its former permissions (`former`) where the
// write changed them: 0, or the errno of the failure.
int RestoreFromBackup(const std::filesystem::path& file, const std::filesystem::path& backup, mode_t former);
// Gives a file made from another (a backup, a copy) that file's group where the system lets its
// writer (a member of it) give it, and else takes its group's rights from `bits`: the group it has
// then, the folder's or the writer's, must not read what only the other file's group may. 0, or the
// errno.
int TakeGroupOf(int fd, const struct stat& file, mode_t& bits);

// What Add prepared for a file: a temporary with the new content to rename over it, or (in place)
// a flushed copy of its old content and the new bytes to write over it at the commit.
struct Staged {
    std::filesystem::path temporary{}; // the new content, to rename over the file
    std::filesystem::path backup{};    // in place: the old content (BackupBeside)
    bool inPlace = false;
    std::string bytes;            // in place: the new content
    std::optional<mode_t> bits{}; // in place: the permissions the mode gives
    mode_t former = 0;            // in place: the permissions it had
    int lock = -1;                // in place: the file, open and locked for this save (see LockForSave)
    dev_t device = 0;             // in place: the file's identity, whose lock is held
    ino_t inode = 0;
};

// Whether this batch holds the save lock of the file of that identity already.
using HoldsLockOf = std::function<bool(dev_t, ino_t)>;

// Makes the backup of a file written in place: a copy of its old content beside it, readable as the
// file is, made under another name and flushed, then given the backup's name and its folder
// flushed, so that a backup of that name is always whole and stays known. Should the save not
// finish, it is found at the file's next read or save (LeftBackupOf). Whatever may fail is done
// before the backup is made: a backup stays only once the file itself has been changed.
Staged StageInPlace(const std::filesystem::path& file, const std::filesystem::path& shown,
                    std::string_view bytes, WriteMode mode, int folder, const HoldsLockOf& holdsLock);

} // namespace files

} // namespace win
