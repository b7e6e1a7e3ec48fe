#include "platform/win/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>

#include "platform/vb/DateTime.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/win/Parallel.h"
#include "platform/win/Paths.h"
#include "platform/win/Registry.h"
#include "platform/win/Temporaries.h"

namespace win {
namespace fs = std::filesystem;

namespace {

constexpr long CantRenameWithDifferentDrive = 74;

[[noreturn]] void Fail(long number) {
    throw vb::Error(number);
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

bool IsFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// 53 when the folder is there and the file is not, 76 when the folder is missing too.
[[noreturn]] void FailMissing(const fs::path& p) {
    auto parent = p.parent_path();
    Fail(parent.empty() || IsFolder(parent) ? vb::err::FileNotFound : vb::err::PathNotFound);
}

bool ReadOnly(const fs::path& p) {
    std::error_code ec;
    auto perms = fs::status(p, ec).permissions();
    return !ec && (perms & fs::perms::owner_write) == fs::perms::none;
}

bool Hidden(const fs::path& p) {
    auto name = p.filename().string();
    return !name.empty() && name[0] == '.' && name != "." && name != "..";
}

bool HasWildcards(std::string_view s) {
    return s.find_first_of("*?") != std::string_view::npos;
}

char Fold(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool Match(std::string_view name, std::string_view pattern) {
    // Iterative wildcard match with one backtrack point for the last "*".
    std::size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// The folder part (Windows text, possibly empty) and the name part of a path or pattern.
// A bare drive ("C:x") is read at the drive's root.
std::pair<std::string, std::string> SplitFolder(std::string_view path) {
    const auto [folder, name] = SplitPath(path);
    std::string at(folder);
    if (at.size() == 2 && at[1] == ':')
        at += '\\';
    return {at, std::string(name)};
}

fs::path NativeFolder(const std::string& folder) {
    return folder.empty() ? fs::current_path() : ToNative(folder);
}

bool Wanted(const fs::path& entry, int attributes) {
    if (IsFolder(entry))
        return (attributes & vbDirectory) != 0;
    if (Hidden(entry) && !(attributes & vbHidden))
        return false;
    return true;
}

void SortNoCase(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        auto la = vb::LowerAscii(a), lb = vb::LowerAscii(b);
        return la != lb ? la < lb : a < b;
    });
}

struct DirState {
    std::vector<std::string> names;
    std::size_t next{0};
    bool started{false};
};

DirState& DirSearch() {
    static DirState state;
    return state;
}

} // namespace

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    if (pattern == "*.*" || pattern == "*")
        return true;
    return Match(name, pattern);
}

bool FileExists(std::string_view path) {
    try {
        return Exists(ToNative(path));
    } catch (...) {
        return false;
    }
}

bool FolderExists(std::string_view path) {
    try {
        return IsFolder(ToNative(path));
    } catch (...) {
        return false;
    }
}

int GetAttr(std::string_view path) {
    auto native = ToNative(path);
    // One look at the file answers all three questions.
    std::error_code ec;
    const auto status = fs::status(native, ec);
    if (ec || !fs::exists(status))
        FailMissing(native);
    int attributes = fs::is_directory(status) ? vbDirectory : vbArchive;
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none)
        attributes |= vbReadOnly;
    if (Hidden(native))
        attributes |= vbHidden;
    return attributes;
}

void SetAttr(std::string_view path, int attributes) {
    auto native = ToNative(path);
    if (!Exists(native))
        FailMissing(native);
    std::error_code ec;
    if (attributes & vbReadOnly)
        fs::permissions(native, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove, ec);
    else
        fs::permissions(native, fs::perms::owner_write, fs::perm_options::add, ec);
    if (ec)
        Fail(vb::err::PathFileAccessError);
}

namespace {

// Defined with the file writer below.
fs::path WriteTarget(const fs::path& file);
bool PlantedByAnother(const fs::path& entry, uid_t owner);
[[noreturn]] void FailWriting(const fs::path& file, const std::string& reason);
int TakeGroupOf(int fd, const struct stat& file, mode_t& bits);

// A file a copy made, to take away again should the copy fail.
struct MadeFile {
    fs::path path;
    dev_t device = 0;
    ino_t inode = 0;
};

// Takes from an existing destination the rights to read it that its source (`bits`) has not. Only
// who may read the copy matters: its other rights stay the destination's (only its owner could take
// them, and a teammate's file that the writer may write is written as it is).
void NarrowToSource(const fs::path& shown, const fs::path& target, const struct stat& info, mode_t bits) {
    constexpr mode_t reads = S_IRUSR | S_IRGRP | S_IROTH;
    const mode_t narrowed = info.st_mode & 07777 & ~(reads & ~bits);
    if ((info.st_mode & 07777) == narrowed)
        return;
    const int fd = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    struct stat opened {};
    if (error == 0 && ::fstat(fd, &opened) != 0)
        error = errno;
    else if (error == 0 && (opened.st_dev != info.st_dev || opened.st_ino != info.st_ino))
        error = EBUSY; // replaced meanwhile
    else if (error == 0 && ::fchmod(fd, narrowed) != 0)
        error = errno;
    if (fd >= 0)
        ::close(fd);
    if (error != 0)
        FailWriting(shown,
                    "it cannot be made as private as its source (" + std::string(std::strerror(error)) + ")");
}

// Makes ready the file that a copy of `source` is written to, as the writer finds it: a new one is
// made at once with the source's permissions less the umask, as cp makes it, and the source's group
// where the system lets the writer give it, else no rights for its group, as a backup gets them
// (TakeGroupOf); an existing one loses the rights to read it that its source has not. So the copy
// is never more readable than its source, not even while it is written. An existing file in a
// sticky folder that everybody may write, of neither the writer nor the folder's owner, is refused,
// as the kernel refuses to open it: anybody may have planted it there to receive the copy. Answers
// the file it made.
std::optional<MadeFile> PrepareCopy(const fs::path& shown, const struct stat& source) {
    const auto target = WriteTarget(shown);
    const mode_t bits = source.st_mode & 0777;
    const int made =
        ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, bits);
    struct stat info {};
    if (made >= 0) {
        int error = ::fstat(made, &info) == 0 ? 0 : errno;
        auto given = static_cast<mode_t>(info.st_mode & 07777);
        if (error == 0)
            error = TakeGroupOf(made, source, given);
        if (error == 0 && given != (info.st_mode & 07777) && ::fchmod(made, given) != 0)
            error = errno;
        ::close(made);
        if (error != 0) {
            ::unlink(target.c_str());
            FailWriting(shown, std::strerror(error));
        }
        return MadeFile{target, info.st_dev, info.st_ino};
    }
    // Anything but a regular file that is there, and a folder that refuses the file: the write
    // says why.
    if (errno != EEXIST || ::lstat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    if (PlantedByAnother(target, info.st_uid))
        FailWriting(shown, "the file " + ToWindowsAsNamed(target) +
                               " belongs to another user in a folder shared by all, and is not written");
    if (info.st_mode & S_IWUSR) // a read-only one is refused by the write
        NarrowToSource(shown, target, info, bits);
    return std::nullopt;
}

} // namespace

void FileCopy(std::string_view source, std::string_view destination) {
    auto from = ToNative(source);
    if (!Exists(from) || IsFolder(from))
        FailMissing(from);
    auto to = ToNative(destination);
    if (IsFolder(to))
        Fail(vb::err::PathFileAccessError);
    const auto bytes = ReadFileBytes(from, kMaxCopySize);
    struct stat original {};
    if (::stat(from.c_str(), &original) != 0)
        FailMissing(from);
    const mode_t bits = original.st_mode & 0777;
    const auto made = PrepareCopy(to, original);
    try {
        // The copy of a read-only file is read-only; an existing read-only destination is refused.
        WriteFileAtomic(to, bytes,
                        made && !(bits & S_IWUSR) ? WriteMode::ReadOnly : WriteMode::KeepPermissions);
    } catch (...) {
        struct stat info {};
        if (made && ::lstat(made->path.c_str(), &info) == 0 && info.st_dev == made->device &&
            info.st_ino == made->inode)
            ::unlink(made->path.c_str());
        throw;
    }
    std::error_code ec;
    auto time = fs::last_write_time(from, ec);
    if (!ec)
        fs::last_write_time(to, time, ec);
}

void Kill(std::string_view pattern) {
    auto [folder, name] = SplitFolder(pattern);
    auto native = NativeFolder(folder);
    std::vector<fs::path> victims;
    if (!HasWildcards(name)) {
        auto file = ToNative(pattern);
        if (!Exists(file) || IsFolder(file))
            FailMissing(file);
        victims.push_back(file);
    } else {
        for (const auto& entry : ListDir(pattern, vbNormal))
            victims.push_back(native / entry);
        if (victims.empty())
            Fail(vb::err::FileNotFound);
    }
    // Refuse before deleting anything, so a read-only file does not leave the job half done.
    for (const auto& victim : victims)
        if (ReadOnly(victim))
            Fail(vb::err::PathFileAccessError);
    for (const auto& victim : victims) {
        std::error_code ec;
        if (!fs::remove(victim, ec) || ec)
            Fail(vb::err::PathFileAccessError);
    }
}

void MkDir(std::string_view path) {
    auto native = ToNative(path);
    if (Exists(native))
        Fail(vb::err::PathFileAccessError);
    if (!IsFolder(native.parent_path()))
        Fail(vb::err::PathNotFound);
    std::error_code ec;
    if (!fs::create_directory(native, ec) || ec)
        Fail(vb::err::PathFileAccessError);
}

void RmDir(std::string_view path) {
    auto native = ToNative(path);
    if (!IsFolder(native))
        Fail(vb::err::PathNotFound);
    std::error_code ec;
    if (!fs::is_empty(native, ec) || ec)
        Fail(vb::err::PathFileAccessError);
    if (!fs::remove(native, ec) || ec)
        Fail(vb::err::PathFileAccessError);
}

void Name(std::string_view oldPath, std::string_view newPath) {
    auto from = ToNative(oldPath);
    if (!Exists(from))
        FailMissing(from);
    auto to = ToNative(newPath);
    if (Exists(to)) {
        // Only a change of case is allowed: the new name then finds the old file, so take the new
        // name as written.
        if (to != from)
            Fail(vb::err::FileAlreadyExists);
        to = from.parent_path() / SplitFolder(newPath).second;
    }
    if (!IsFolder(to.parent_path()))
        Fail(vb::err::PathNotFound);
    if (::rename(from.c_str(), to.c_str()) == 0)
        return;
    Fail(errno == EXDEV ? CantRenameWithDifferentDrive : vb::err::PathFileAccessError);
}

std::vector<std::string> ListDir(std::string_view pattern, int attributes) {
    auto [folder, name] = SplitFolder(pattern);
    if (name.empty())
        name.push_back('*'); // a folder alone lists all of it
    std::vector<std::string> names;
    fs::path native;
    try {
        native = NativeFolder(folder);
    } catch (const vb::Error& error) {
        if (error.Number() == 68)
            throw;
        return names;
    }
    if (!IsFolder(native))
        return names;
    if (!HasWildcards(name)) {
        auto file = ToNative(folder + name);
        if (Exists(file) && Wanted(file, attributes))
            names.push_back(file.filename().string());
        return names;
    }
    std::error_code ec;
    for (auto it = fs::directory_iterator(native, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        auto entry = it->path().filename().string();
        if (MatchesPattern(entry, name) && Wanted(it->path(), attributes))
            names.push_back(entry);
    }
    SortNoCase(names);
    bool root =
        native == native.root_path() || native.lexically_normal() == ToNative("C:\\").lexically_normal();
    if ((attributes & vbDirectory) && !root) {
        if (MatchesPattern("..", name))
            names.insert(names.begin(), "..");
        if (MatchesPattern(".", name))
            names.insert(names.begin(), ".");
    }
    return names;
}

std::string Dir(std::string_view pattern, int attributes) {
    auto& state = DirSearch();
    state.names = ListDir(pattern, attributes);
    state.next = 0;
    state.started = true;
    return Dir();
}

std::string Dir() {
    auto& state = DirSearch();
    if (!state.started)
        Fail(vb::err::InvalidProcedureCall);
    if (state.next >= state.names.size())
        return {};
    return state.names[state.next++];
}

vb::Date FileDateTime(std::string_view path) {
    auto native = ToNative(path);
    std::error_code ec;
    auto stamp = fs::last_write_time(native, ec);
    if (ec)
        FailMissing(native);
    // Whole seconds, the fraction dropped.
    const auto system = std::chrono::file_clock::to_sys(stamp);
    return vb::FromTimePoint(std::chrono::time_point_cast<std::chrono::seconds>(system));
}

std::int64_t FileLen(std::string_view path) {
    auto native = ToNative(path);
    std::error_code ec;
    auto size = fs::file_size(native, ec);
    if (ec)
        FailMissing(native);
    return static_cast<std::int64_t>(size);
}

std::string CurDir() {
    return ToWindows(fs::current_path());
}

void ChDir(std::string_view path) {
    auto native = ToNative(path);
    if (!IsFolder(native))
        Fail(vb::err::PathNotFound);
    std::error_code ec;
    fs::current_path(native, ec);
    if (ec)
        Fail(vb::err::PathNotFound);
}

namespace {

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

// Opens the file for reading without blocking; -1 with errno when it cannot be opened.
int OpenForReading(const fs::path& file) {
    return ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

// The save's lock and its backup, with the writing in place below.
bool LockForReading(int fd, const struct stat& file);
std::string LockedByAnother(const fs::path& file);
bool SavedHere(const struct stat& file);
fs::path NameOfOpenFile(const fs::path& file, int fd);
std::optional<fs::path> BackupLeftBeside(const fs::path& named, const struct stat& file);

} // namespace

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
    if (!LockForReading(fd.Get(), info))
        throw vb::Error(vb::err::PathFileAccessError, LockedByAnother(file));
    // No save is under way now but this program's own, whose backup is no backup left behind.
    if (const auto backup = BackupLeftBeside(NameOfOpenFile(file, fd.Get()), info);
        backup && !SavedHere(info))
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

namespace {

// 75 with a description that names the file and the reason.
[[noreturn]] void FailWriting(const fs::path& file, const std::string& reason) {
    throw vb::Error(vb::err::PathFileAccessError, "cannot write " + ToWindows(file) + ": " + reason);
}

// The folder a file lies in ("." for a bare name).
fs::path FolderPathOf(const fs::path& file) {
    return file.parent_path().empty() ? fs::path(".") : file.parent_path();
}

// ---- Streams named as files ----

// A stream a name stands for: a descriptor of this process, or another process's, opened by name.
struct Stream {
    int fd = -1;
    fs::path path; // when fd is -1
};

// The number a name in the process table spells: decimal digits without a leading zero, as the
// table writes them ("01" names nothing there).
std::optional<int> DescriptorNumber(const std::string& text) {
    if (text.empty() || text.size() > 9 || (text[0] == '0' && text.size() > 1) ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(text);
}

// The descriptors this process had when it started, in order: 0, 1, 2 and any other its caller
// passed in. Any other descriptor is one the program opened itself (the registry's hive...).
const std::vector<int>& DescriptorsAtStart() {
    static const std::vector<int> given = [] {
        std::vector<int> fds;
        if (DIR* table = ::opendir("/proc/self/fd")) {
            while (const dirent* entry = ::readdir(table))
                if (const auto fd = DescriptorNumber(entry->d_name); fd && *fd != ::dirfd(table))
                    fds.push_back(*fd);
            ::closedir(table);
        } else { // without the process table only the standard streams are looked for
            for (int fd = 0; fd <= 2; ++fd)
                if (::fcntl(fd, F_GETFD) != -1)
                    fds.push_back(fd);
        }
        std::sort(fds.begin(), fds.end());
        return fds;
    }();
    return given;
}

// Read as the library is loaded, before the program's own objects are made and can open files.
__attribute__((constructor(101))) void RecordDescriptorsAtStart() {
    DescriptorsAtStart();
}

// Whether a process number in the process table is one of this process's threads, each of which
// has its own entry there and sees this process's descriptors.
bool IsThisProcess(int process) {
    struct stat info {};
    return process == ::getpid() ||
           ::stat(("/proc/self/task/" + std::to_string(process)).c_str(), &info) == 0;
}

// The stream of /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N, /proc/<process>/fd/N and
// /proc/<process>/task/<thread>/fd/N; nullopt for any other path.
std::optional<Stream> StreamNamedBy(const fs::path& native) {
    std::vector<std::string> parts;
    for (const auto& part : native.lexically_normal())
        parts.push_back(part.string());
    if (parts.size() < 3 || parts[0] != "/")
        return std::nullopt;
    if (parts[1] == "dev") {
        constexpr std::pair<std::string_view, int> standard[] = {{"stdin", 0}, {"stdout", 1}, {"stderr", 2}};
        for (const auto& [name, fd] : standard)
            if (parts.size() == 3 && parts[2] == name)
                return Stream{fd, {}};
        if (parts.size() == 4 && parts[2] == "fd")
            if (const auto fd = DescriptorNumber(parts[3]))
                return Stream{*fd, {}};
        return std::nullopt;
    }
    if (parts[1] != "proc")
        return std::nullopt;
    const std::size_t at = parts.size() == 7 && parts[3] == "task" && DescriptorNumber(parts[4]) ? 5 : 3;
    const auto fd =
        parts.size() == at + 2 && parts[at] == "fd" ? DescriptorNumber(parts[at + 1]) : std::nullopt;
    const auto process = DescriptorNumber(parts[2]);
    if (!fd || (!process && parts[2] != "self" && parts[2] != "thread-self"))
        return std::nullopt;
    if (!process || IsThisProcess(*process))
        return Stream{*fd, {}};
    return Stream{-1, native.lexically_normal()};
}

// The native path of a command line's output argument, its links kept as named for the writer.
fs::path NativeArgument(std::string_view argument) {
    return ToNative(OutputFromCommandLine(argument));
}

// Refuses a descriptor this process did not have when it started: a name of a stream means only
// one the caller gave, never a file the program opened itself.
void RequireGivenDescriptor(const Stream& stream, std::string_view argument) {
    const auto& given = DescriptorsAtStart();
    if (stream.fd >= 0 && !std::binary_search(given.begin(), given.end(), stream.fd))
        throw vb::Error(vb::err::PathFileAccessError, "cannot write " + std::string(argument) +
                                                          ": descriptor " + std::to_string(stream.fd) +
                                                          " was not open when the program started");
}

// Refuses a write into the program's registry hive, whatever name or link leads to it (the same
// file by device and inode): the write would replace the hive of the program's own registry.
// `shown`: the target as the caller named it.
void RequireNotHive(const struct stat& target, std::string_view shown) {
    const auto hive = Registry::ProgramHiveFile();
    if (hive && hive->device == target.st_dev && hive->inode == target.st_ino)
        throw vb::Error(vb::err::PathFileAccessError, "cannot write " + std::string(shown) +
                                                          ": it is the registry hive " +
                                                          ToWindows(hive->file));
}

std::optional<Stream> StreamOfArgument(std::string_view argument) {
    if (argument == "-")
        return Stream{STDOUT_FILENO, {}};
    if (argument.empty())
        return std::nullopt;
    try {
        // A native path is looked at as given: turning it into a Windows path would resolve its links.
        if (!IsWindowsArgument(argument))
            return StreamNamedBy(fs::absolute(fs::path(argument)));
        return StreamNamedBy(ToNative(argument));
    } catch (const vb::Error&) {
        return std::nullopt; // not a name of a path at all: the file writer reports it
    }
}

// Writes all the bytes at the descriptor's position; false with errno when a write fails.
bool WriteAll(int fd, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Whether a link lies in the process table (/proc), whose links lead to a process's open files:
// following one as a path would replace whatever file a stream happens to be.
bool IsProcessTableLink(const fs::path& link) {
    constexpr long kProcFileSystem = 0x9fa0;
    struct statfs where {};
    return ::statfs(FolderPathOf(link).c_str(), &where) == 0 && where.f_type == kProcFileSystem;
}

// Whether an entry owned by `owner` lies in a sticky folder that everybody may write and belongs
// neither to the writer nor to the folder's owner: anybody may have planted it there. The kernel's
// rule for protected links and regular files, in one home.
bool PlantedByAnother(const fs::path& entry, uid_t owner) {
    struct stat folder {};
    if (::stat(FolderPathOf(entry).c_str(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return shared && owner != ::geteuid() && owner != folder.st_uid;
}

// Refuses to follow the link as the kernel refuses it (its protected links): in a sticky folder
// that everybody may write, only a link of the writer's own or of the folder's owner is followed,
// since anybody else may have planted it to point at a file of the writer's.
void RequireMayFollow(const fs::path& file, const fs::path& link, const struct stat& linkInfo) {
    if (PlantedByAnother(link, linkInfo.st_uid))
        FailWriting(file, "the link " + ToWindowsAsNamed(link) +
                              " belongs to another user in a folder shared by all, and is not followed");
}

constexpr int kMaxLinks = 40; // the kernel's own limit when it follows links

// Counts one more link followed on the way to a file.
void CountLink(const fs::path& file, int& links) {
    if (++links > kMaxLinks)
        FailWriting(file, "too many levels of symbolic links");
}

// The folder as the kernel finds it, without links: each symbolic link on the way is followed as
// the kernel follows it and held to RequireMayFollow. From a part that is not there (or not a
// folder) on, the rest is kept as written: the write fails there as it would have.
fs::path RealFolder(const fs::path& file, const fs::path& folder, int& links) {
    std::error_code ec;
    const auto full = fs::absolute(folder, ec);
    if (ec)
        FailWriting(file, ec.message());
    std::vector<fs::path> ahead; // the parts still to look up, the next one last
    const auto push = [&ahead](const fs::path& path) {
        const auto first = ahead.size();
        for (const auto& part : path.relative_path())
            ahead.push_back(part);
        std::reverse(ahead.begin() + static_cast<std::ptrdiff_t>(first), ahead.end());
    };
    push(full);
    fs::path at = full.root_path();
    while (!ahead.empty()) {
        const auto part = ahead.back();
        ahead.pop_back();
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            at = at.parent_path();
            continue;
        }
        const auto next = at / part;
        struct stat info {};
        if (::lstat(next.c_str(), &info) != 0) {
            at = next;
            for (auto rest = ahead.rbegin(); rest != ahead.rend(); ++rest)
                at /= *rest;
            return at;
        }
        if (!S_ISLNK(info.st_mode)) {
            at = next;
            continue;
        }
        CountLink(file, links);
        RequireMayFollow(file, next, info);
        const auto target = fs::read_symlink(next, ec);
        if (ec)
            FailWriting(file, ec.message());
        if (target.is_absolute())
            at = target.root_path();
        push(target);
    }
    return at;
}

// The file a write of `file` replaces: the end of its chain of symbolic links (a link that names a
// missing file: that file), in its folder's real path, so that a shared file a link stands for gets
// the new content, as an editor's save gives it, instead of a private copy in the link's place. A
// name of a stream, a link another user planted in a shared folder (anywhere on the way) and the
// program's registry hive are refused.
fs::path WriteTarget(const fs::path& file) {
    int links = 0;
    fs::path at = file;
    for (;;) {
        if (StreamNamedBy(at))
            FailWriting(file, "it names a stream, not a file");
        at = RealFolder(file, FolderPathOf(at), links) / at.filename();
        struct stat link {};
        if (::lstat(at.c_str(), &link) != 0)
            return at;
        if (!S_ISLNK(link.st_mode)) {
            RequireNotHive(link, ToWindows(file));
            return at;
        }
        if (IsProcessTableLink(at))
            FailWriting(file, "it names a stream, not a file");
        CountLink(file, links);
        RequireMayFollow(file, at, link);
        std::error_code ec;
        const auto target = fs::read_symlink(at, ec);
        if (ec)
            FailWriting(file, ec.message());
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
}

// ---- The save's lock and its backup ----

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

void EndSaveHere(dev_t device, ino_t inode) noexcept {
    auto& saves = OwnSaves();
    const std::lock_guard guard(saves.mutex);
    const auto at = std::find(saves.files.begin(), saves.files.end(), std::pair{device, inode});
    if (at != saves.files.end())
        saves.files.erase(at);
}

// Whether this process saves the file itself: it holds the file's save lock.
bool SavedHere(const struct stat& file) {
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

// One save of a file at a time, and no read of it meanwhile: a save in place locks the file itself
// (so that saves and reads through any of its names take turns) from its backup to its end. A save
// or a read under way is waited for (WaitForLock).
bool LockForSave(int fd) {
    return WaitForLock(fd, LOCK_EX);
}

// A read shares the file's lock while it reads (it goes when the file is closed), so that it waits
// for a save under way, unless this process saves the file itself: a program never waits for its
// own save. A file nobody saves costs the read one call.
bool LockForReading(int fd, const struct stat& file) {
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR))
        return true;
    return SavedHere(file) || WaitForLock(fd, LOCK_SH);
}

// Why a read that waited for the file's lock in vain fails. Any program that may read the file may
// lock it too, so the lock tells no more than that another program holds it.
std::string LockedByAnother(const fs::path& file) {
    return "cannot read " + ToWindows(file) +
           ": it is locked by another program (a save of it, or another program holding its lock)";
}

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

// The backup beside the file's name (`named`) when there is one that counts (MayHaveLeftBackup),
// whether or not a save is under way (the caller knows, by the file's lock).
std::optional<fs::path> BackupLeftBeside(const fs::path& named, const struct stat& file) {
    auto backup = BackupBeside(named);
    struct stat info {};
    if (::lstat(backup.c_str(), &info) != 0 || !MayHaveLeftBackup(backup, info, file))
        return std::nullopt;
    return backup;
}

// 75 for a save refused since an earlier one did not finish, naming its backup.
[[noreturn]] void FailUnfinishedSave(const fs::path& shown, const fs::path& backup) {
    FailWriting(shown, UnfinishedSave(shown, backup));
}

// ---- Staging a file's new content ----

// 75 for a file that cannot be made beside `file`, saying when its folder refuses new files.
[[noreturn]] void FailCreatingBeside(const fs::path& shown, const fs::path& file, int error) {
    if (error == EACCES || error == EPERM)
        FailWriting(shown, "the folder " + ToWindows(FolderPathOf(file)) +
                               " refuses the new file a save writes beside it (" + std::strerror(error) +
                               ")");
    FailWriting(shown, std::strerror(error));
}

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

// What Add prepared for a file: a temporary with the new content to rename over it, or (in place)
// a flushed copy of its old content and the new bytes to write over it at the commit.
struct Staged {
    fs::path temporary{}; // the new content, to rename over the file
    fs::path backup{};    // in place: the old content (BackupBeside)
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
        if (const auto left = BackupLeftBeside(file, info))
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

// ---- Temporaries ----------------------------------------------------------------------------------

namespace {

constexpr std::size_t kHostDigits = 12;

// The first line of a small system file, "" when it cannot be read.
std::string FirstLineOf(const fs::path& file) {
    try {
        auto text = ReadRegularFile(file, 4096).value_or(std::string());
        return text.substr(0, text.find('\n'));
    } catch (const vb::Error&) {
        return {};
    }
}

std::uint64_t Hash(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

std::string HostIdentity() {
    std::string identity = FirstLineOf("/proc/sys/kernel/random/boot_id");
    char ns[256] = {};
    if (const auto n = ::readlink("/proc/self/ns/pid", ns, sizeof ns - 1); n > 0)
        identity += "/" + std::string(ns, static_cast<std::size_t>(n));
    if (identity.empty()) {
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        identity = host;
    }
    return fmt::format("{:012x}", Hash(identity) & ((std::uint64_t{1} << (4 * kHostDigits)) - 1));
}

} // namespace

const std::string& ThisHost() {
    static const std::string host = HostIdentity();
    return host;
}

namespace {

// The longest a name may be in the folder.
std::size_t NameLimit(const fs::path& folder) {
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 && limit <= 4096 ? static_cast<std::size_t>(limit) : 255;
}

// The name cut to at most `size` bytes, never inside a character of UTF-8.
std::string CutName(std::string name, std::size_t size) {
    if (name.size() <= size)
        return name;
    std::size_t start = size; // where the character the cut falls into begins
    while (start > 0 && (static_cast<unsigned char>(name[start]) & 0xC0) == 0x80)
        --start;
    name.resize(start);
    return name;
}

// Room kept in a temporary's name for what SQLite appends to it ("-journal").
constexpr std::size_t kAppendedRoom = 8;

} // namespace

fs::path TemporaryBeside(const fs::path& file, std::string_view purpose) {
    static std::atomic<unsigned> counter{0};
    const auto folder = FolderPathOf(file);
    const auto marker = fmt::format(".{}-by-pid{}-on-{}-{}.tmp", purpose, ::getpid(), ThisHost(), counter++);
    // A long name is shortened, never the marker, so that any file that can be named can be written.
    const auto limit = NameLimit(folder);
    const auto room =
        limit > 1 + marker.size() + kAppendedRoom ? limit - 1 - marker.size() - kAppendedRoom : 0;
    return folder / ("." + CutName(file.filename().string(), room) + marker);
}

namespace {

// The decimal number at the start of the text, with what follows it; nullopt when none.
std::optional<std::pair<long, std::string_view>> LeadingNumber(std::string_view text) {
    std::size_t digits = 0;
    while (digits < text.size() && digits < 10 && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits == 0)
        return std::nullopt;
    return std::pair{std::stol(std::string(text.substr(0, digits))), text.substr(digits)};
}

bool IsHostIdentity(std::string_view text) {
    return text.size() == kHostDigits && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// "<pid>-on-<host>-<counter>.tmp" or "<pid>-<counter>.tmp": who made it; pid 0 when neither.
TemporaryMaker MakerOf(std::string_view text) {
    const auto pid = LeadingNumber(text);
    if (!pid || pid->first <= 0 || !pid->second.starts_with('-'))
        return {};
    auto rest = pid->second.substr(1);
    std::string host;
    if (rest.starts_with("on-")) {
        if (rest.size() < 3 + kHostDigits + 1 || !IsHostIdentity(rest.substr(3, kHostDigits)) ||
            rest[3 + kHostDigits] != '-')
            return {};
        host = rest.substr(3, kHostDigits);
        rest.remove_prefix(3 + kHostDigits + 1);
    }
    const auto count = LeadingNumber(rest);
    if (!count || count->second != ".tmp")
        return {};
    return {pid->first, std::move(host)};
}

} // namespace

TemporaryMaker MakerOfTemporary(std::string_view name) {
    if (!name.starts_with('.'))
        return {};
    for (std::string_view sqlite : {"-journal", "-wal", "-shm"})
        if (name.ends_with(sqlite)) {
            name.remove_suffix(sqlite.size());
            break;
        }
    // ".<file>.<purpose>-by-pid<pid>-on-<host>-<n>.tmp", of a purpose this program writes.
    const auto by = name.rfind("-by-pid");
    if (by == std::string_view::npos || by < 2)
        return {};
    const auto before = name.substr(0, by);
    if (!before.ends_with(".being-written") && !before.ends_with(".being-created"))
        return {};
    return MakerOf(name.substr(by + 7));
}

long TemporaryOwner(std::string_view name) {
    return MakerOfTemporary(name).pid;
}

namespace {

// Whether the temporary's writer is gone for sure. A process number is asked after only on its own
// host (signal 0 only asks whether the process exists; ESRCH: it is gone); elsewhere the file must
// not have changed for a day.
bool WriterIsGone(const TemporaryMaker& maker, const fs::path& file) {
    if (maker.host == ThisHost())
        return maker.pid != ::getpid() && ::kill(static_cast<pid_t>(maker.pid), 0) != 0 && errno == ESRCH;
    std::error_code ec;
    const auto changed = fs::last_write_time(file, ec);
    return !ec && fs::file_time_type::clock::now() - changed > std::chrono::hours(24);
}

} // namespace

std::size_t RemoveStaleTemporaries(const fs::path& folder) {
    std::size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec)) {
        const auto maker = MakerOfTemporary(entry->path().filename().string());
        if (maker.pid <= 0)
            continue;
        std::error_code kind;
        if (entry->is_regular_file(kind) && WriterIsGone(maker, entry->path()) &&
            ::unlink(entry->path().c_str()) == 0)
            ++removed;
    }
    return removed;
}

void WriteFileAtomic(const fs::path& file, std::string_view bytes, WriteMode mode) {
    AtomicWriteBatch batch;
    batch.Add(file, bytes, mode);
    batch.Commit();
}

bool NamesStream(std::string_view argument) {
    return StreamOfArgument(argument).has_value();
}

void WriteToStream(std::string_view argument, std::string_view bytes) {
    const auto stream = StreamOfArgument(argument);
    if (!stream)
        throw vb::Error(vb::err::PathFileAccessError,
                        "cannot write " + std::string(argument) + ": not a stream");
    RequireGivenDescriptor(*stream, argument);
    // What this process wrote through its own buffers comes first.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // Another process's stream is opened by its name, to append, never to create or cut a file.
    const OpenFile opened(
        stream->fd >= 0 ? -1 : ::open(stream->path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC));
    const int fd = stream->fd >= 0 ? stream->fd : opened.Get();
    if (struct stat target{}; fd >= 0 && ::fstat(fd, &target) == 0)
        RequireNotHive(target, argument);
    const bool ok = fd >= 0 && WriteAll(fd, bytes);
    const int error = errno;
    if (!ok)
        throw vb::Error(vb::err::PathFileAccessError,
                        "cannot write " + std::string(argument) + ": " + std::strerror(error));
}

void WriteFileOrStream(std::string_view argument, std::string_view bytes) {
    if (NamesStream(argument))
        WriteToStream(argument, bytes);
    else
        WriteFileAtomic(NativeArgument(argument), bytes);
}

// ---- The backup of a file written in place ------------------------------------------------------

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
    if (SavedHere(info))
        return std::nullopt; // the backup is this process's own save's
    const auto backup = BackupLeftBeside(NameOfOpenFile(file, at), info);
    if (!backup)
        return std::nullopt;
    // A save under way in another process holds the file's lock: its backup is no backup left
    // behind. Asked through a descriptor of its own, so that a lock the caller holds is neither
    // taken for a save's nor given up.
    const OpenFile probe(at >= 0 ? OpenForReading("/proc/self/fd/" + std::to_string(at)) : -1);
    if (probe.Get() >= 0 && ::flock(probe.Get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return std::nullopt;
    struct stat still {}; // looked at again under the lock: a save that ended meanwhile removed it
    return ::lstat(backup->c_str(), &still) == 0 ? backup : std::nullopt;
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

// ---- TextFile ----------------------------------------------------------------------------------

TextFile::TextFile(std::string_view path, OpenMode mode)
    : m_file(ToNative(path)), m_mode(mode), m_uncaught(std::uncaught_exceptions()) {
    if (mode == OpenMode::Input) {
        if (!Exists(m_file))
            FailMissing(m_file);
        m_buffer = ReadFileBytes(m_file, kMaxTextFileSize);
        return;
    }
    if (!IsFolder(m_file.parent_path()))
        Fail(vb::err::PathNotFound);
    if (IsFolder(m_file) || (Exists(m_file) && ReadOnly(m_file)))
        Fail(vb::err::PathFileAccessError);
    if (mode == OpenMode::Append && !Exists(m_file)) {
        std::ofstream create(m_file, std::ios::binary | std::ios::app);
        if (!create)
            Fail(vb::err::PathFileAccessError);
    }
}

TextFile::~TextFile() {
    if (!m_open || std::uncaught_exceptions() > m_uncaught)
        return;
    try {
        Close();
    } catch (...) {
        // A destructor cannot report; callers who care call Close.
    }
}

void TextFile::Require(OpenMode mode) const {
    if (!m_open)
        Fail(vb::err::BadFileNameOrNumber);
    if (m_mode != mode && !(mode == OpenMode::Output && m_mode == OpenMode::Append))
        Fail(vb::err::BadFileMode);
}

std::string TextFile::LineInput() {
    Require(OpenMode::Input);
    if (m_position >= m_buffer.size())
        Fail(vb::err::InputPastEndOfFile);
    auto end = m_buffer.find_first_of("\r\n", m_position);
    if (end == std::string::npos)
        end = m_buffer.size();
    std::string line = m_buffer.substr(m_position, end - m_position);
    m_position = end;
    if (m_position < m_buffer.size()) {
        bool carriageReturn = m_buffer[m_position++] == '\r';
        if (carriageReturn && m_position < m_buffer.size() && m_buffer[m_position] == '\n')
            ++m_position;
    }
    return line;
}

std::string TextFile::ReadAll() {
    Require(OpenMode::Input);
    auto rest = m_buffer.substr(m_position);
    m_position = m_buffer.size();
    return rest;
}

bool TextFile::Eof() const {
    if (!m_open)
        Fail(vb::err::BadFileNameOrNumber);
    return m_mode != OpenMode::Input || m_position >= m_buffer.size();
}

void TextFile::Print(std::string_view text) {
    Write(text);
    Write("\r\n");
}

void TextFile::Write(std::string_view text) {
    Require(OpenMode::Output);
    if (m_mode == OpenMode::Output) {
        m_buffer += text;
        return;
    }
    std::ofstream out(m_file, std::ios::binary | std::ios::app);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out)
        Fail(vb::err::PathFileAccessError);
}

void TextFile::Close() {
    if (!m_open)
        return;
    m_open = false;
    if (m_mode == OpenMode::Output)
        WriteFileAtomic(m_file, m_buffer);
}

} // namespace win
