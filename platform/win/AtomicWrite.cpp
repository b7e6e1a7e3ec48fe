#include "platform/win/AtomicWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/vb/Error.h"
#include "platform/win/Files.h"
#include "platform/win/InPlaceSave.h"
#include "platform/win/Parallel.h"
#include "platform/win/Paths.h"
#include "platform/win/Temporaries.h"
#include "platform/win/WriteTarget.h"

namespace win {
namespace fs = std::filesystem;
using namespace files; // the file layer's own helpers

namespace files {

// 75 for a file that cannot be made beside `file`, saying when its folder refuses new files.
[[noreturn]] void FailCreatingBeside(const fs::path& shown, const fs::path& file, int error) {
    if (error == EACCES || error == EPERM)
        FailWriting(shown, "the folder " + ToWindows(FolderPathOf(file)) +
                               " refuses the new file a save writes beside it (" + std::strerror(error) +
                               ")");
    FailWriting(shown, std::strerror(error));
}

// The permissions a write in this mode gives the file: its own (`current`) with the mode's change.
mode_t PermissionsFor(WriteMode mode, mode_t current) {
    mode_t bits = current & 07777;
    if (mode == WriteMode::ReadOnly)
        bits &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    if (mode == WriteMode::Writable)
        bits |= S_IWUSR;
    return bits;
}

// Gives the new file the old one's owner and group where they differ; false when the system
// refuses (only a privileged user may give a file away).
bool KeepOwnerAndGroup(int fd, const struct stat& old) {
    struct stat made {};
    if (::fstat(fd, &made) != 0)
        return false;
    if (made.st_uid == old.st_uid && made.st_gid == old.st_gid)
        return true;
    return ::fchown(fd, made.st_uid == old.st_uid ? static_cast<uid_t>(-1) : old.st_uid,
                    made.st_gid == old.st_gid ? static_cast<gid_t>(-1) : old.st_gid) == 0;
}

} // namespace files

namespace {

// ---- Staging a file's new content ----

// Prepares the file's new content without touching the file (see WriteFileAtomic for the rule),
// leaving nothing behind when it throws. `folder`: the folder, open, or -1 when it cannot be
// opened (it is then looked up here). `shown`: the path the caller named, for the messages.
Staged StageWrite(const fs::path& file, const fs::path& shown, std::string_view bytes, WriteMode mode,
                  int folder, const HoldsLockOf& holdsLock) {
    if (folder < 0 && !IsFolder(FolderPathOf(file)))
        Fail(vb::err::PathNotFound);
    struct stat existing {};
    bool existed = ::stat(file.c_str(), &existing) == 0;
    if (existed && S_ISDIR(existing.st_mode))
        FailWriting(shown, "a folder of that name exists");
    // A pipe or a device is not replaced by a file of that name.
    if (existed && !S_ISREG(existing.st_mode))
        FailWriting(shown, "it is not a regular file");
    if (existed && mode == WriteMode::KeepPermissions && !(existing.st_mode & S_IWUSR))
        FailWriting(shown, "the file is read-only");
    // A file of several names keeps them all only when written where it is.
    if (existed && existing.st_nlink > 1)
        return StageInPlace(file, shown, bytes, mode, folder, holdsLock);
    if (const auto left = LeftBackupOf(file, -1))
        FailUnfinishedSave(shown, *left);

    auto temp = TemporaryBeside(file, "being-written");
    // Nobody else may read the new content of a file before it has its owner and mode (a new file
    // gets the umask's mode, which it has at once).
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, existed ? 0600 : 0666);
    if (fd < 0)
        FailCreatingBeside(shown, file, errno);
    bool ok = WriteAll(fd, bytes);
    if (ok && existed && !KeepOwnerAndGroup(fd, existing)) {
        // Its owner and group would be lost by a rename: write the file where it is instead.
        ::close(fd);
        ::unlink(temp.c_str());
        return StageInPlace(file, shown, bytes, mode, folder, holdsLock);
    }
    if (ok && (existed || mode != WriteMode::KeepPermissions)) {
        struct stat made {};
        ok = existed || ::fstat(fd, &made) == 0;
        ok = ok && ::fchmod(fd, PermissionsFor(mode, existed ? existing.st_mode : made.st_mode)) == 0;
    }
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        FailWriting(shown, std::strerror(error));
    }
    Staged staged;
    staged.temporary = std::move(temp);
    return staged;
}

// Flushes a file's data and its inode to disk: 0, or the errno of the failure. A descriptor opened
// afterwards still reports an earlier write-back error that nobody has seen.
int SyncFile(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// At most this many flushes wait for the disk at once: the file system joins waiting flushes into
// one journal commit, so a few dozen cost about what one does.
constexpr std::size_t kSyncThreads = 32;

// Flushes every file, several at a time; answers the index and errno of the first failure.
std::optional<std::pair<std::size_t, int>> SyncFiles(const std::vector<fs::path>& paths) {
    std::vector<int> errors(paths.size(), 0);
    RunShared(paths.size(), kSyncThreads, [&](std::size_t i) { errors[i] = SyncFile(paths[i]); });
    for (std::size_t i = 0; i < errors.size(); ++i)
        if (errors[i] != 0)
            return std::pair{i, errors[i]};
    return std::nullopt;
}

} // namespace

void WriteFileAtomic(const fs::path& file, std::string_view bytes, WriteMode mode) {
    AtomicWriteBatch batch;
    batch.Add(file, bytes, mode);
    batch.Commit();
}

// ---- AtomicWriteBatch ---------------------------------------------------------------------------

AtomicWriteBatch::~AtomicWriteBatch() {
    Discard(0);
    ReleaseLocks();
    CloseFolders();
}

void AtomicWriteBatch::ReleaseLocks() noexcept {
    for (const auto& lock : m_locks) {
        EndSaveHere(static_cast<dev_t>(lock.device), static_cast<ino_t>(lock.inode));
        ::close(lock.fd);
    }
    m_locks.clear();
}

void AtomicWriteBatch::Discard(std::size_t from) {
    for (std::size_t i = from; i < m_entries.size(); ++i)
        for (const auto* made : {&m_entries[i].temporary, &m_entries[i].backup})
            if (!made->empty())
                ::unlink(made->c_str());
    m_entries.clear();
}

void AtomicWriteBatch::CloseFolders() noexcept {
    for (const auto& folder : m_folders)
        if (folder.fd >= 0)
            ::close(folder.fd);
    m_folders.clear();
}

std::size_t AtomicWriteBatch::FolderOf(const fs::path& file) {
    auto path = FolderPathOf(file);
    for (std::size_t i = 0; i < m_folders.size(); ++i)
        if (m_folders[i].path == path)
            return i;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR))
        Fail(vb::err::PathNotFound);
    m_folders.push_back({std::move(path), fd});
    return m_folders.size() - 1;
}

void AtomicWriteBatch::Add(const fs::path& file, std::string_view bytes, WriteMode mode) {
    auto target = WriteTarget(file);
    const std::size_t folder = FolderOf(target);
    const auto holdsLock = [this](dev_t device, ino_t inode) {
        return std::any_of(m_locks.begin(), m_locks.end(),
                           [&](const Lock& lock) { return lock.device == device && lock.inode == inode; });
    };
    auto staged = StageWrite(target, file, bytes, mode, m_folders[folder].fd, holdsLock);
    try {
        if (staged.lock >= 0) {
            m_locks.push_back({staged.device, staged.inode, staged.lock});
            staged.lock = -1;
        }
        m_entries.push_back({file, std::move(target), staged.temporary, staged.backup, folder, staged.inPlace,
                             std::move(staged.bytes), staged.bits, staged.former});
    } catch (...) {
        for (const auto* made : {&staged.temporary, &staged.backup})
            if (!made->empty())
                ::unlink(made->c_str());
        if (staged.lock >= 0) {
            EndSaveHere(staged.device, staged.inode);
            ::close(staged.lock);
        }
        throw;
    }
}

void AtomicWriteBatch::Flush() {
    // The backups of files written in place were flushed when they were made.
    std::vector<fs::path> temporaries;
    std::vector<std::size_t> of;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (!m_entries[i].inPlace) {
            temporaries.push_back(m_entries[i].temporary);
            of.push_back(i);
        }
    if (auto failed = SyncFiles(temporaries)) {
        const auto shown = m_entries[of[failed->first]].shown;
        Discard(0);
        FailWriting(shown, std::strerror(failed->second));
    }
}

void AtomicWriteBatch::PutInPlace(Entry& entry) {
    if (!entry.inPlace) {
        if (::rename(entry.temporary.c_str(), entry.file.c_str()) != 0)
            FailWriting(entry.shown, std::strerror(errno));
        entry.temporary.clear();
        return;
    }
    const int error = OverwriteFile(entry.file, entry.bytes, entry.bits);
    if (error == 0)
        return; // the backup goes when every file is in place
    if (RestoreFromBackup(entry.file, entry.backup, static_cast<mode_t>(entry.former)) != 0) {
        const auto backup = entry.backup;
        entry.backup.clear(); // the only whole copy of the old content: kept
        FailWriting(entry.shown, std::string(std::strerror(error)) + "; its former content is kept in " +
                                     ToWindows(backup));
    }
    FailWriting(entry.shown, std::strerror(error));
}

void AtomicWriteBatch::Commit() {
    m_committed = 0;
    try {
        Flush();
        for (; m_committed < m_entries.size(); ++m_committed) {
            try {
                PutInPlace(m_entries[m_committed]);
            } catch (...) {
                Discard(0); // the temporaries not renamed, and the backups of files written in place
                throw;
            }
        }
    } catch (...) {
        Discard(0); // no file changed yet: no backup stays
        ReleaseLocks();
        CloseFolders();
        throw;
    }
    std::vector<bool> written(m_folders.size(), false);
    for (const auto& entry : m_entries) {
        written[entry.folder] = true;
        if (entry.inPlace)
            ::unlink(entry.backup.c_str());
    }
    m_entries.clear();
    ReleaseLocks();
    // Make the renames themselves durable; a failure here loses nothing already written. Then clear
    // the folder of what crashed writers left.
    for (std::size_t f = 0; f < m_folders.size(); ++f) {
        if (!written[f])
            continue;
        if (m_folders[f].fd >= 0)
            ::fsync(m_folders[f].fd);
        RemoveStaleTemporaries(m_folders[f].path);
    }
    CloseFolders();
}

} // namespace win
