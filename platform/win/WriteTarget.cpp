#include "platform/win/WriteTarget.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

#include "platform/vb/Error.h"
#include "platform/win/AtomicWrite.h"
#include "platform/win/FileRead.h"
#include "platform/win/Paths.h"

namespace win {
namespace fs = std::filesystem;
using namespace files; // the file layer's own helpers

namespace files {

// 75 with a description that names the file and the reason.
[[noreturn]] void FailWriting(const fs::path& file, const std::string& reason) {
    throw vb::Error(vb::err::PathFileAccessError, "cannot write " + ToWindows(file) + ": " + reason);
}

// The folder a file lies in ("." for a bare name).
fs::path FolderPathOf(const fs::path& file) {
    return file.parent_path().empty() ? fs::path(".") : file.parent_path();
}

} // namespace files

namespace {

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

// The registry's answer to which file is its hive (SetHiveLocator).
std::atomic<HiveLocator>& HiveLocatorGiven() {
    static constinit std::atomic<HiveLocator> locate{nullptr};
    return locate;
}

// Refuses a write into the program's registry hive, whatever name or link leads to it (the same
// file by device and inode): the write would replace the hive of the program's own registry.
// `shown`: the target as the caller named it.
void RequireNotHive(const struct stat& target, std::string_view shown) {
    const auto locate = HiveLocatorGiven().load();
    const auto hive = locate ? locate() : std::nullopt;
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

// Whether a link lies in the process table (/proc), whose links lead to a process's open files:
// following one as a path would replace whatever file a stream happens to be.
bool IsProcessTableLink(const fs::path& link) {
    constexpr long kProcFileSystem = 0x9fa0;
    struct statfs where {};
    return ::statfs(FolderPathOf(link).c_str(), &where) == 0 && where.f_type == kProcFileSystem;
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

} // namespace

namespace files {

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

} // namespace files

void SetHiveLocator(HiveLocator locate) {
    HiveLocatorGiven().store(locate);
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

} // namespace win
