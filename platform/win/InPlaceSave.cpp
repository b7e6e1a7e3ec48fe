#include "platform/win/InPlaceSave.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/vb/Error.h"
#include "platform/win/AtomicWrite.h"
#include "platform/win/FileRead.h"
#include "platform/win/Paths.h"
#include "platform/win/Temporaries.h"
#include "platform/win/WriteTarget.h"

namespace win {
namespace fs = std::filesystem;
using namespace files; // the file layer's own helpers

namespace {

// ---- The save's lock: one save of a file at a time, and the saves of this process ----

// The files whose save lock this process holds (see LockForSave), by identity, once for each lock.
struct SavesHere {
    std::mutex mutex;
    std::vector<std::pair<dev_t, ino_t>> files;
};

SavesHere& OwnSaves() {
    static SavesHere saves;
    return saves;
}

void NoteSaveHere(const struct stat& file) {
    auto& saves = OwnSaves();
    const std::lock_guard guard(saves.mutex);
    saves.files.emplace_back(file.st_dev, file.st_ino);
}

} // namespace

namespace files {

void EndSaveHere(dev_t device, ino_t inode) noexcept {
    auto& saves = OwnSaves();
    const std::lock_guard guard(saves.mutex);
    const auto at = std::find(saves.files.begin(), saves.files.end(), std::pair{device, inode});
    if (at != saves.files.end())
        saves.files.erase(at);
}

// Whether the file is being saved by this process: it holds the file's save lock.
bool BeingSavedHere(const struct stat& file) {
    auto& saves = OwnSaves();
    const std::lock_guard guard(saves.mutex);
    return std::find(saves.files.begin(), saves.files.end(), std::pair{file.st_dev, file.st_ino}) !=
           saves.files.end();
}

// Takes the file's lock of that kind (LOCK_EX, LOCK_SH), waiting for the other kind to be given up,
// though not for ever, since two batches that lock files in opposite orders would wait on each
// other: false when it is still held then. A file system without locks is used without.
bool WaitForLock(int fd, int kind) {
    constexpr int kWaits = 1000; // of 10 ms each
    for (int waited = 0;; ++waited) {
        if (::flock(fd, kind | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return true;
        if (waited == kWaits)
            return false;
        ::usleep(10000);
    }
}

} // namespace files

namespace {

// One save of a file at a time, and no read of it meanwhile: a save in place locks the file itself
// (so that saves and reads through any of its names take turns) from its backup to its end. A save
// or a read under way is waited for (WaitForLock).
bool LockForSave(int fd) {
    return WaitForLock(fd, LOCK_EX);
}

// ---- The backup of a file written in place ----

// Whether the owner of a backup beside a file could have saved the file in place and left it. In a
// sticky folder, where only the file's owner or the folder's may replace or remove the file, anybody
// else who may make files there may have planted it: there it counts only when it belongs to the
// file's owner, to the folder's owner, or to a user whom the file's rights let write it, as one of
// its group (the backup has the file's group then, as such a save gives it) or as one of the others.
bool MayHaveLeftBackup(const fs::path& backup, const struct stat& info, const struct stat& file) {
    struct stat folder {};
    if (::stat(FolderPathOf(backup).c_str(), &folder) != 0 || !(folder.st_mode & S_ISVTX))
        return true;
    return info.st_uid == file.st_uid || info.st_uid == folder.st_uid || (file.st_mode & S_IWOTH) != 0 ||
           ((file.st_mode & S_IWGRP) != 0 && info.st_gid == file.st_gid);
}

} // namespace

namespace files {

// The name the open file has, so that a read through a symbolic link looks beside its target;
// `file` when the process table cannot tell.
fs::path NameOfOpenFile(const fs::path& file, int fd) {
    char link[4096];
    const auto linkOfFd = "/proc/self/fd/" + std::to_string(fd);
    if (const auto n = fd >= 0 ? ::readlink(linkOfFd.c_str(), link, sizeof link) : -1;
        n > 0 && static_cast<std::size_t>(n) < sizeof link && link[0] == '/')
        return std::string(link, static_cast<std::size_t>(n));
    return file;
}

std::optional<fs::path> BackupLeftBehind(const fs::path& named, const struct stat& file, int fd,
                                         HeldLock held) {
    if (held != HeldLock::ThisSave && BeingSavedHere(file))
        return std::nullopt; // the backup is this process's own save's
    auto backup = BackupBeside(named);
    struct stat info {};
    if (::lstat(backup.c_str(), &info) != 0 || !MayHaveLeftBackup(backup, info, file))
        return std::nullopt;
    if (held != HeldLock::None)
        return backup;
    // A save under way in another process holds the file's lock: its backup is no backup left
    // behind. Asked through a descriptor of its own, so that a lock the caller holds is neither
    // taken for a save's nor given up.
    const OpenFile probe(fd >= 0 ? OpenForReading("/proc/self/fd/" + std::to_string(fd)) : -1);
    if (probe.Get() >= 0 && ::flock(probe.Get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return std::nullopt;
    struct stat still {}; // looked at again under the lock: a save that ended meanwhile removed it
    return ::lstat(backup.c_str(), &still) == 0 ? std::optional(std::move(backup)) : std::nullopt;
}

// 75 for a save refused since an earlier one did not finish, naming its backup.
[[noreturn]] void FailUnfinishedSave(const fs::path& shown, const fs::path& backup) {
    FailWriting(shown, UnfinishedSave(shown, backup));
}

} // namespace files

namespace {

// Copies the whole content of one open file over another from the start, cutting what is left of
// the other: 0, or the errno of the failure.
int CopyContent(int from, int to) {
    char buffer[65536];
    off_t total = 0;
    for (;;) {
        const auto n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            const auto written =
                ::pwrite(to, buffer + done, static_cast<std::size_t>(n - done), total + done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return written < 0 ? errno : EIO;
            done += written;
        }
        total += n;
    }
    return ::ftruncate(to, total) == 0 ? 0 : errno;
}

// Opens the file to write it in place; -1 with errno when it cannot be. With `mayMakeWritable`, a
// file whose owner may not write it is made writable first, as its owner may (source control
// replaces its own read-only copies): its mode is given back after the write.
int OpenToWrite(const fs::path& file, bool mayMakeWritable) {
    constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd = ::open(file.c_str(), kFlags);
    if (fd >= 0 || errno != EACCES || !mayMakeWritable)
        return fd;
    const int readable = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info {};
    const bool made = readable >= 0 && ::fstat(readable, &info) == 0 && !(info.st_mode & S_IWUSR) &&
                      ::fchmod(readable, (info.st_mode & 07777) | S_IWUSR) == 0;
    if (readable >= 0)
        ::close(readable);
    if (!made) {
        errno = EACCES;
        return -1;
    }
    return ::open(file.c_str(), kFlags);
}

} // namespace

namespace files {

// Writes the bytes over the file's content in place and flushes it: 0, or the errno of the
// failure. `bits`: the permissions to give it, if any.
int OverwriteFile(const fs::path& file, std::string_view bytes, std::optional<mode_t> bits) {
    int fd = OpenToWrite(file, bits.has_value());
    if (fd < 0)
        return errno;
    struct stat info {};
    int error = ::fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EINVAL;
    for (std::size_t done = 0; error == 0 && done < bytes.size();) {
        const auto n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error = n < 0 ? errno : EIO;
        else
            done += static_cast<std::size_t>(n);
    }
    if (error == 0 && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        error = errno;
    if (error == 0 && bits && ::fchmod(fd, *bits) != 0)
        error = errno;
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

// Puts the backup's content back into the file, and its former permissions (`former`) where the
// write changed them: 0, or the errno of the failure.
int RestoreFromBackup(const fs::path& file, const fs::path& backup, mode_t former) {
    int from = ::open(backup.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return errno;
    int to = OpenToWrite(file, true);
    int error = to < 0 ? errno : CopyContent(from, to);
    struct stat info {};
    if (error == 0 && ::fstat(to, &info) != 0)
        error = errno;
    if (error == 0 && (info.st_mode & 07777) != former && ::fchmod(to, former) != 0)
        error = errno;
    if (error == 0 && ::fsync(to) != 0)
        error = errno;
    if (to >= 0)
        ::close(to);
    ::close(from);
    return error;
}

// Gives a file made from another (a backup, a copy) that file's group where the system lets its
// writer (a member of it) give it, and else takes its group's rights from `bits`: the group it has
// then, the folder's or the writer's, must not read what only the other file's group may. 0, or the
// errno.
int TakeGroupOf(int fd, const struct stat& file, mode_t& bits) {
    struct stat made {};
    if (::fstat(fd, &made) != 0)
        return errno;
    if (made.st_gid != file.st_gid && ::fchown(fd, static_cast<uid_t>(-1), file.st_gid) != 0)
        bits &= ~static_cast<mode_t>(S_IRWXG);
    return 0;
}

} // namespace files

namespace {

// Gives the backup of a file written in place the file's owner and group where the system lets it
// (only a privileged user may give a file away) and the file's permission bits, never wider than
// the file's: whoever may read the file may read its backup. A group it cannot be given gets
// nothing (TakeGroupOf); its writer, who owns it then, read the file and may read the backup. 0, or
// the errno.
int ShareAsTheFile(int fd, const struct stat& file) {
    auto bits = static_cast<mode_t>(file.st_mode & 0666);
    if (!KeepOwnerAndGroup(fd, file)) {
        if (const int error = TakeGroupOf(fd, file, bits); error != 0)
            return error;
        bits |= S_IRUSR;
    }
    return ::fchmod(fd, bits) == 0 ? 0 : errno;
}

// A file open for its save in place: closed when it goes, and its save lock, once taken and noted
// as this process's own (NoteSaveHere), given up with it.
struct FileToSave {
    int fd = -1;
    std::optional<std::pair<dev_t, ino_t>> noted;
    FileToSave() = default;
    FileToSave(const FileToSave&) = delete;
    FileToSave& operator=(const FileToSave&) = delete;
    ~FileToSave() {
        if (noted)
            EndSaveHere(noted->first, noted->second);
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

namespace files {

// Makes the backup of a file written in place: a copy of its old content beside it, readable as the
// file is, made under another name and flushed, then given the backup's name and its folder
// flushed, so that a backup of that name is always whole and stays known. Should the save not
// finish, it is found at the file's next read or save (LeftBackupOf). Whatever may fail is done
// before the backup is made: a backup stays only once the file itself has been changed.
Staged StageInPlace(const fs::path& file, const fs::path& shown, std::string_view bytes, WriteMode mode,
                    int folder, const HoldsLockOf& holdsLock) {
    FileToSave original;
    original.fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info {};
    if (original.fd < 0 || ::fstat(original.fd, &info) != 0)
        FailWriting(shown, std::strerror(errno));
    // Refused before any backup when it cannot be written, nor made writable (as its owner may).
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0 &&
        (errno != EACCES || mode == WriteMode::KeepPermissions || info.st_uid != ::geteuid()))
        FailWriting(shown, std::strerror(errno));
    const bool locked = holdsLock(info.st_dev, info.st_ino);
    if (!locked) {
        if (!LockForSave(original.fd))
            FailWriting(shown, "another save of it is under way");
        NoteSaveHere(info);
        original.noted = std::pair{info.st_dev, info.st_ino};
        // Locked now: a backup that is there was left by a save that did not finish.
        if (const auto left = BackupLeftBehind(file, info, original.fd, HeldLock::ThisSave))
            FailUnfinishedSave(shown, *left);
    }
    Staged staged{.backup = BackupBeside(file),
                  .inPlace = true,
                  .bytes = std::string(bytes),
                  .former = static_cast<mode_t>(info.st_mode & 07777),
                  .device = info.st_dev,
                  .inode = info.st_ino};
    if (mode != WriteMode::KeepPermissions)
        staged.bits = PermissionsFor(mode, info.st_mode);
    const auto temp = TemporaryBeside(file, "being-written");
    const int copy = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (copy < 0)
        FailCreatingBeside(shown, file, errno);
    int error = CopyContent(original.fd, copy);
    if (error == 0)
        error = ShareAsTheFile(copy, info);
    if (error == 0 && ::fsync(copy) != 0)
        error = errno;
    if (::close(copy) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temp.c_str(), staged.backup.c_str()) != 0) {
        error = errno;
        // In a sticky folder only its owner may replace another user's file, which does not count
        // as a backup either.
        struct stat taken {};
        if (error == EPERM && ::lstat(staged.backup.c_str(), &taken) == 0) {
            ::unlink(temp.c_str());
            FailWriting(shown, "the name of its backup, " + ToWindows(staged.backup) +
                                   ", is taken by a file of another user");
        }
    }
    if (error != 0) {
        ::unlink(temp.c_str());
        FailWriting(shown, std::strerror(error));
    }
    if (folder >= 0)
        ::fsync(folder);
    if (!locked) { // held until the save ends
        std::swap(staged.lock, original.fd);
        original.noted.reset();
    }
    return staged;
}

} // namespace files

fs::path BackupBeside(const fs::path& file) {
    constexpr std::string_view kMark = ".before-unfinished-save";
    const auto folder = FolderPathOf(file);
    const auto name = file.filename().string();
    const auto limit = NameLimit(folder);
    if (name.size() + kMark.size() <= limit)
        return folder / (name + std::string(kMark));
    // A long name is shortened, and told apart from others that start alike by a hash of it.
    const auto tag = fmt::format("~{:08x}", Hash(name) & 0xffffffffu);
    const auto room = limit > kMark.size() + tag.size() ? limit - kMark.size() - tag.size() : 0;
    return folder / (CutName(name, room) + tag + std::string(kMark));
}

std::optional<fs::path> LeftBackupOf(const fs::path& file, int fd) {
    const OpenFile opened(fd >= 0 ? -1 : OpenForReading(file));
    const int at = fd >= 0 ? fd : opened.Get();
    struct stat info {};
    // A backup beside a name that has no file blocks nothing.
    if (at >= 0 ? ::fstat(at, &info) != 0 : ::stat(file.c_str(), &info) != 0)
        return std::nullopt;
    return BackupLeftBehind(NameOfOpenFile(file, at), info, at, HeldLock::None);
}

bool FailedReadFindsNoFile(const fs::path& file, std::size_t maxBytes) {
    if (LeftBackupOf(file, -1))
        return false;
    const OpenFile fd(OpenForReading(file));
    struct stat info {};
    return fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
           static_cast<std::uintmax_t>(info.st_size) > maxBytes;
}

std::string UnfinishedSave(const fs::path& shown, const fs::path& backup) {
    const auto file = ToWindows(shown);
    const auto kept = ToWindows(backup);
    return "a save of " + file + " did not finish, and it may be damaged: its former content is kept in " +
           kept + ". To restore it, copy " + kept + " over " + file + ", then delete " + kept + "; to keep " +
           file + " as it is, delete " + kept;
}

} // namespace win
