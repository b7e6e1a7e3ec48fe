/*
 * Reads, writes and reasons about files named by Windows-style paths, such as
 * "C:\Demo\App\Main.bas", which are mapped to native paths through win::ToNative or a given
 * PathResolver. Reads and writes rethrow failures as vb::Error with the Windows path in the
 * description. The path helpers (Combine, RelativeTo, FullWindowsPath, SamePath) work purely on
 * text: they normalise "." and ".." and separators, keep any drive prefix and compare
 * case-insensitively, without touching the disk.
 */
#include "platform/vbide/FileAccess.h"

#include "platform/vb/Error.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace vbide::files {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    // ASCII-only lowering: bytes outside 'A'..'Z', including any non-ASCII byte, pass through
    // unchanged.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return out;
}

bool IsSep(char c) {
    return c == '\\' || c == '/';
}

// "Z:" style drive prefix, or "" when the path has none.
std::string_view DriveOf(std::string_view path) {
    // Needs a letter followed by ':'; "C:x" has a drive, "1:" and ":" do not.
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        return path.substr(0, 2);
    return {};
}

std::vector<std::string> SplitComponents(std::string_view path) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        // Every separator closes a part, so "\a\b\" gives {"", "a", "b", ""}. An empty first part
        // marks a rooted path and an empty last part a trailing separator; Combine relies on both.
        if (IsSep(c)) {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(current);
    return parts;
}

fs::path Native(std::string_view windowsPath) {
    return win::ToNative(windowsPath);
}

} // namespace

namespace {

// The file's status, "not found" also for a path that cannot be mapped.
fs::file_status StatusOf(const fs::path& native) {
    std::error_code ec;
    // The error_code overload reports failure through ec instead of throwing, and the returned
    // status then tells whether the file is there.
    return fs::status(native, ec);
}

fs::file_status StatusOf(std::string_view windowsPath) {
    try {
        return StatusOf(Native(windowsPath));
    } catch (const vb::Error&) {
        return fs::file_status(fs::file_type::not_found);
    }
}

bool IsFile(const fs::file_status& status) {
    // Anything that exists and is not a directory counts as a file.
    return fs::exists(status) && !fs::is_directory(status);
}

bool IsReadOnlyFile(const fs::file_status& status) {
    // Only the owner write bit is looked at.
    return IsFile(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

// Why a file that is there cannot be read, as the system words it ("Permission denied"); "" when
// asking again finds no reason (the read failed later, or the permissions changed meanwhile).
std::string WhyUnreadable(const fs::path& native) {
    // AT_EACCESS checks with the effective ids, as an open by this process would.
    if (::faccessat(AT_FDCWD, native.c_str(), R_OK, AT_EACCESS) == 0)
        return {};
    return std::error_code(errno, std::generic_category()).message();
}

// The reader's bare "Path/File access error" names the file and the reason, as its errors for a
// missing file do; a description of its own (a save's backup left beside it) is kept: then this
// returns, and the caller raises the error as it is.
void RaiseNamingTheFile(const vb::Error& error, std::string_view windowsPath, const fs::path& native) {
    // Leaves alone other error numbers, and any Path/File access error whose description is not
    // the stock text.
    if (error.Number() != vb::err::PathFileAccessError ||
        error.Description() != vb::ErrorText(vb::err::PathFileAccessError))
        return;
    const auto why = WhyUnreadable(native);
    vb::Raise(vb::err::PathFileAccessError, {},
              error.Description() + ": '" + std::string(windowsPath) + "'" + (why.empty() ? "" : ": " + why));
}

} // namespace

bool Exists(std::string_view windowsPath) {
    return IsFile(StatusOf(windowsPath));
}

bool IsReadOnly(std::string_view windowsPath) {
    return IsReadOnlyFile(StatusOf(windowsPath));
}

std::string Read(std::string_view windowsPath, win::PathResolver* paths) {
    auto native = paths ? paths->ToNative(windowsPath) : Native(windowsPath);
    win::BoundedRead read;
    try {
        read = win::ReadBoundedFile(native, win::kMaxModuleFileSize);
    } catch (const vb::Error& error) {
        // Rewords the two not-found errors with the Windows path. The rest go to
        // RaiseNamingTheFile, and whatever it lets return is rethrown unchanged.
        if (error.Number() == vb::err::PathNotFound)
            vb::Raise(vb::err::PathNotFound, {}, "Path not found: '" + std::string(windowsPath) + "'");
        if (error.Number() == vb::err::FileNotFound)
            vb::Raise(vb::err::FileNotFound, {}, "File not found: '" + std::string(windowsPath) + "'");
        RaiseNamingTheFile(error, windowsPath, native);
        throw;
    }
    return win::TakeBytes(std::move(read), win::RefusalOf(windowsPath, win::kMaxModuleFileSize));
}

std::string ReadProjectFile(std::string_view windowsPath, std::string_view what) {
    try {
        return win::ReadProjectFile(windowsPath, what);
    } catch (const vb::Error& error) {
        RaiseNamingTheFile(error, windowsPath, Native(windowsPath));
        throw;
    }
}

namespace {

// The file's native path, once its folder is there and the file is not read-only.
fs::path WritablePath(std::string_view windowsPath, win::PathResolver* paths = nullptr) {
    auto native = paths ? paths->ToNative(windowsPath) : Native(windowsPath);
    std::error_code ec;
    // Only the folder must exist; a file that is not there yet is fine to write. A path that
    // cannot be mapped raises from the mapping itself.
    if (!fs::is_directory(native.parent_path(), ec))
        vb::Raise(vb::err::PathNotFound, {}, "Path not found: '" + std::string(windowsPath) + "'");
    if (IsReadOnlyFile(StatusOf(native)))
        vb::Raise(vb::err::PermissionDenied, {}, "Permission denied: '" + std::string(windowsPath) + "'");
    return native;
}

} // namespace

void WriteAtomic(std::string_view windowsPath, std::string_view bytes) {
    win::WriteFileAtomic(WritablePath(windowsPath), bytes);
}

void WriteBatch::Add(std::string_view windowsPath, std::string_view bytes) {
    // Each path is checked as it is added, so a missing folder or read-only file raises here,
    // before Commit.
    m_batch.Add(WritablePath(windowsPath, &m_paths), bytes);
}

void WriteBatch::Commit() {
    m_batch.Commit();
}

std::string FolderOf(std::string_view windowsPath) {
    std::string folder(win::SplitPath(windowsPath).folder);
    std::replace(folder.begin(), folder.end(), '/', '\\');
    return folder;
}

std::string FileNameOf(std::string_view windowsPath) {
    return std::string(win::FileNameOf(windowsPath));
}

std::string BaseNameOf(std::string_view windowsPath) {
    auto name = FileNameOf(windowsPath);
    auto dot = name.find_last_of('.');
    // Cuts at the last dot: "a.b.bas" gives "a.b", and ".bas" gives "".
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ExtensionOf(std::string_view windowsPath) {
    auto name = FileNameOf(windowsPath);
    auto dot = name.find_last_of('.');
    // Lowercased: "Main.BAS" gives "bas"; a trailing dot gives "".
    return dot == std::string::npos ? std::string() : Lower(name.substr(dot + 1));
}

bool IsAbsolute(std::string_view windowsPath) {
    // Only a drive followed by a separator counts: "C:\x" is absolute, while "C:x" and "\x" are
    // not.
    return (!DriveOf(windowsPath).empty() && windowsPath.size() > 2 && IsSep(windowsPath[2]));
}

std::string Combine(std::string_view folder, std::string_view relative) {
    std::string joined;
    if (IsAbsolute(relative) || folder.empty()) {
        joined = std::string(relative);
    } else if (!relative.empty() && IsSep(relative[0])) {
        joined = std::string(DriveOf(folder)) + std::string(relative);
    } else {
        joined = std::string(folder);
        if (!joined.empty() && !IsSep(joined.back()))
            joined += '\\';
        joined += relative;
    }
    std::string drive(DriveOf(joined));
    auto parts = SplitComponents(std::string_view(joined).substr(drive.size()));
    std::vector<std::string> kept;
    bool rooted = !parts.empty() && parts.front().empty();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto& part = parts[i];
        // Skips "." and empty middle parts (doubled separators). An empty last part stays, so a
        // trailing separator survives.
        if (part == "." || (part.empty() && i != parts.size() - 1 && i != 0))
            continue;
        if (part.empty() && i == 0)
            continue;
        if (part == "..") {
            // ".." above the root is dropped. Example: ("C:\Demo\App", "..\Lib\.\x.cls") splits to
            // {"", Demo, App, .., Lib, ., x.cls}, keeps Demo, Lib, x.cls, and gives
            // "C:\Demo\Lib\x.cls".
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string out = drive + (rooted ? "\\" : "");
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            out += '\\';
        out += kept[i];
    }
    return out;
}

std::string RelativeTo(std::string_view folder, std::string_view target) {
    auto full = Combine(folder, target);
    // Without a shared drive no relative form exists, so the full combined path is returned.
    if (Lower(DriveOf(folder)) != Lower(DriveOf(full)) || DriveOf(full).empty())
        return full;
    // Combine(folder, "") appends a separator; substr(2) skips the drive, and the empty parts are
    // dropped next.
    auto base = SplitComponents(std::string_view(Combine(folder, "")).substr(2));
    auto path = SplitComponents(std::string_view(full).substr(2));
    auto dropEmpty = [](std::vector<std::string>& v) {
        v.erase(std::remove(v.begin(), v.end(), std::string()), v.end());
    };
    dropEmpty(base);
    dropEmpty(path);
    std::size_t common = 0;
    // `common + 1 < path.size()` keeps the file name from ever counting as a shared folder.
    // Example: folder "C:\Demo\App" and target "C:\Demo\Lib\x.cls" share only Demo, giving
    // "..\Lib\x.cls".
    while (common < base.size() && common + 1 < path.size() && Lower(base[common]) == Lower(path[common]))
        ++common;
    std::string out;
    for (std::size_t i = common; i < base.size(); ++i)
        out += "..\\";
    for (std::size_t i = common; i < path.size(); ++i) {
        out += path[i];
        if (i + 1 < path.size())
            out += '\\';
    }
    return out;
}

std::string FullWindowsPath(std::string_view path) {
    // A drive or a leading backslash marks a Windows path, which is only normalised; anything else
    // is taken as native, made absolute against the working directory, then converted.
    if (!DriveOf(path).empty() || (!path.empty() && path[0] == '\\'))
        return Combine("", path);
    return win::ToWindows(fs::absolute(fs::path(path)).lexically_normal());
}

bool SamePath(std::string_view a, std::string_view b) {
    // Both paths are normalised first, so case, "." and ".." do not matter; a trailing separator
    // still makes two paths differ.
    return Lower(Combine("", a)) == Lower(Combine("", b));
}

} // namespace vbide::files
