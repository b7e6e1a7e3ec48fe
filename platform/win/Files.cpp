#include "platform/win/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <fstream>
#include <optional>

#include "platform/vb/DateTime.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/win/Paths.h"

namespace win {
namespace fs = std::filesystem;
using namespace files; // the file layer's own helpers

namespace {

constexpr long CantRenameWithDifferentDrive = 74;

} // namespace

namespace files {

[[noreturn]] void Fail(long number) {
    throw vb::Error(number);
}

} // namespace files

namespace {

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

} // namespace

namespace files {

bool IsFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// 53 when the folder is there and the file is not, 76 when the folder is missing too.
[[noreturn]] void FailMissing(const fs::path& p) {
    auto parent = p.parent_path();
    Fail(parent.empty() || IsFolder(parent) ? vb::err::FileNotFound : vb::err::PathNotFound);
}

} // namespace files

namespace {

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
