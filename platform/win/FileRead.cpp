#include "platform/win/FileRead.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/vb/Error.h"
#include "platform/win/Files.h"
#include "platform/win/InPlaceSave.h"
#include "platform/win/Paths.h"

namespace win {
namespace fs = std::filesystem;
using namespace files; // the file layer's own helpers

namespace {

// Reads the open regular file to its end, sized as its size says (a file that grows meanwhile is
// read on, up to the bound); throws 75 when a read fails. Past maxBytes: TooLarge, nothing kept.
BoundedRead ReadOpenFile(int fd, const struct stat& info, std::size_t maxBytes) {
    BoundedRead result;
    const auto size = static_cast<std::uintmax_t>(info.st_size > 0 ? info.st_size : 0);
    if (size > maxBytes) {
        result.refusal = ReadRefusal::TooLarge;
        return result;
    }
    result.bytes.reserve(static_cast<std::size_t>(size));
    char buffer[65536];
    for (;;) {
        const auto n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail(vb::err::PathFileAccessError);
        if (n == 0)
            break;
        if (static_cast<std::size_t>(n) > maxBytes - result.bytes.size()) {
            result = BoundedRead{{}, ReadRefusal::TooLarge};
            return result;
        }
        result.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return result;
}

// Waits until the read may go on: true when it shares the file's lock (held while it reads, given up
// when the file is closed), so that it waits for a save under way; true too, without a lock, on a
// file system that has no locks, and for a file being saved by this process (a program never waits
// for its own save); false when another program held the lock past the wait. A file nobody saves
// costs the read one call.
bool WaitForReadTurn(int fd, const struct stat& file) {
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR))
        return true;
    return BeingSavedHere(file) || WaitForLock(fd, LOCK_SH);
}

// Why a read that waited for the file's lock in vain fails. Any program that may read the file may
// lock it too, so the lock tells no more than that another program holds it.
std::string LockedByAnother(const fs::path& file) {
    return "cannot read " + ToWindows(file) +
           ": it is locked by another program (a save of it, or another program holding its lock)";
}

} // namespace

namespace files {

// Opens the file for reading without blocking; -1 with errno when it cannot be opened.
int OpenForReading(const fs::path& file) {
    return ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

} // namespace files

BoundedRead ReadBoundedFile(const fs::path& file, std::size_t maxBytes) {
    const OpenFile fd(OpenForReading(file));
    if (fd.Get() < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            FailMissing(file);
        if (error == EISDIR)
            return BoundedRead{{}, ReadRefusal::NotRegularFile};
        // A socket cannot be opened at all; anything else that is there is a file we may not read.
        std::error_code ec;
        const auto status = fs::status(file, ec);
        if (!ec && status.type() != fs::file_type::regular)
            return BoundedRead{{}, ReadRefusal::NotRegularFile};
        Fail(vb::err::PathFileAccessError);
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0)
        Fail(vb::err::PathFileAccessError);
    if (!S_ISREG(info.st_mode))
        return BoundedRead{{}, ReadRefusal::NotRegularFile};
    if (!WaitForReadTurn(fd.Get(), info))
        throw vb::Error(vb::err::PathFileAccessError, LockedByAnother(file));
    // No save is under way now but this program's own, whose backup is no backup left behind.
    if (const auto backup = BackupLeftBehind(NameOfOpenFile(file, fd.Get()), info, fd.Get(), HeldLock::Read))
        throw vb::Error(vb::err::PathFileAccessError, UnfinishedSave(file, *backup));
    return ReadOpenFile(fd.Get(), info, maxBytes);
}

RefusalReport RefusalOf(std::string_view name, std::size_t maxBytes) {
    const std::string shown = "'" + std::string(name) + "'";
    return {shown + " is not a regular file", shown + " is larger than " + SizeInWords(maxBytes), 0, {}};
}

std::string SizeInWords(std::size_t bytes) {
    constexpr std::size_t MiB = 1024 * 1024;
    if (bytes >= MiB && bytes % MiB == 0)
        return std::to_string(bytes / MiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

std::string TakeBytes(BoundedRead read, const RefusalReport& report) {
    switch (read.refusal) {
    case ReadRefusal::None:
        break;
    case ReadRefusal::NotRegularFile:
        vb::Raise(report.number != 0 ? report.number : vb::err::PathFileAccessError, report.source,
                  report.notRegularFile);
    case ReadRefusal::TooLarge:
        vb::Raise(report.number != 0 ? report.number : vb::err::OutOfMemory, report.source, report.tooLarge);
    }
    return std::move(read.bytes);
}

std::string ReadFileBytes(const fs::path& file, std::size_t maxBytes) {
    return TakeBytes(ReadBoundedFile(file, maxBytes), RefusalOf(ToWindows(file), maxBytes));
}

std::optional<std::string> ReadRegularFile(const fs::path& file, std::size_t maxBytes) {
    const OpenFile fd(OpenForReading(file));
    if (fd.Get() < 0) {
        std::error_code ec;
        if (errno == ENOENT || errno == ENOTDIR || !fs::is_regular_file(file, ec))
            return std::nullopt;
        Fail(vb::err::PathFileAccessError);
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return TakeBytes(ReadOpenFile(fd.Get(), info, maxBytes), RefusalOf(ToWindows(file), maxBytes));
}

std::optional<std::string> ReadFileStart(const fs::path& file, std::size_t count) {
    const OpenFile fd(OpenForReading(file));
    struct stat info {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::string head(count, '\0');
    std::size_t have = 0;
    while (have < count) {
        const auto n = ::read(fd.Get(), head.data() + have, count - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        have += static_cast<std::size_t>(n);
    }
    head.resize(have);
    return head;
}

std::string ReadProjectFile(std::string_view windowsPath, std::string_view what) {
    constexpr long kInvalidFileFormat = 321;
    const std::string path(windowsPath);
    BoundedRead read;
    try {
        read = ReadBoundedFile(ToNative(windowsPath), kMaxProjectFileSize);
    } catch (const vb::Error& error) {
        if (error.Number() == vb::err::FileNotFound)
            vb::Raise(vb::err::FileNotFound, {}, "File not found: '" + path + "'");
        if (error.Number() == vb::err::PathNotFound)
            vb::Raise(vb::err::PathNotFound, {}, "Path not found: '" + path + "'");
        throw;
    }
    const std::string refused = "'" + path + "' is not " + std::string(what) + ": it is ";
    return TakeBytes(std::move(read),
                     {refused + "not a regular file",
                      refused + "larger than " + std::to_string(kMaxProjectFileSize / (1024 * 1024)) + " MB",
                      kInvalidFileFormat,
                      {}});
}

} // namespace win
