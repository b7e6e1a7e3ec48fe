#include "platform/win/Paths.h"

#include <cctype>
#include <dirent.h>
#include <vector>

#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/win/CodePage.h"
#include "platform/win/Machine.h"

namespace win {
namespace {

constexpr long DeviceUnavailable = 68;

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool HasDrive(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

std::filesystem::path DriveRoot(char letter) {
    letter = UpperAscii(letter);
    if (letter == 'C')
        return DriveC();
    if (letter == 'Z')
        return "/";
    auto mapped = MachineFolder() / "drives" / std::string(1, static_cast<char>(letter - 'A' + 'a'));
    std::error_code ec;
    if (std::filesystem::is_directory(mapped, ec))
        return mapped;
    throw vb::Error(DeviceUnavailable, "Device unavailable");
}

std::vector<std::string> SplitComponents(std::string_view path) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (!IsPathSeparator(c)) {
            current += c;
            continue;
        }
        if (!current.empty())
            parts.push_back(std::move(current));
        current.clear();
    }
    if (!current.empty())
        parts.push_back(std::move(current));
    return parts;
}

// Applies "." and ".." by name; ".." never climbs above the starting point.
std::vector<std::string> Normalise(const std::vector<std::string>& parts) {
    std::vector<std::string> out;
    for (const auto& part : parts) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (!out.empty())
                out.pop_back();
            continue;
        }
        out.push_back(part);
    }
    return out;
}

// The entry of folder whose name equals name without regard to case; empty when none. Several
// candidates differing only in case: the exact one was already tried, the smallest name wins.
// Read with readdir rather than a directory_iterator: a missing file is looked for in every call (a
// form without its binary file), and a project's folder holds hundreds of entries.
std::string FindNoCase(const std::filesystem::path& folder, const std::string& name) {
    std::string best;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return best;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view candidate(entry->d_name);
        if (candidate.size() != name.size() || !vb::EqualsAsciiNoCase(candidate, name))
            continue;
        if (best.empty() || candidate < best)
            best = candidate;
    }
    ::closedir(dir);
    return best;
}

// A name as this machine stores it: names in the narrow code page (Windows-1252, as VB6 writes them
// into project files) are stored under their UTF-8 spelling; UTF-8 and ASCII names stay as they are.
std::string StoredName(const std::string& name) {
    bool high = false;
    for (char c : name)
        high = high || static_cast<unsigned char>(c) >= 0x80;
    // Utf8ToNarrow hands back text that is not UTF-8 unchanged.
    return high && Utf8ToNarrow(name) == name ? NarrowToUtf8(name) : name;
}

// The existing entry of folder that name means (exactly, then without regard to case); empty when none.
std::string FindEntry(const std::filesystem::path& folder, const std::string& name) {
    std::error_code ec;
    if (std::filesystem::symlink_status(folder / name, ec).type() != std::filesystem::file_type::not_found &&
        !ec)
        return name;
    return FindNoCase(folder, name);
}

std::filesystem::path Resolve(std::filesystem::path base, const std::vector<std::string>& parts) {
    bool resolving = true;
    for (const auto& part : parts) {
        const std::string stored = StoredName(part);
        if (resolving) {
            auto match = FindEntry(base, part);
            if (match.empty() && stored != part)
                match = FindEntry(base, stored);
            if (!match.empty()) {
                base /= match;
                continue;
            }
            resolving = false;
        }
        base /= stored;
    }
    return base;
}

std::string Backslashed(const std::filesystem::path& relative) {
    std::string out;
    for (const auto& part : relative) {
        auto text = part.string();
        if (text.empty() || text == ".")
            continue;
        if (!out.empty())
            out += '\\';
        out += text;
    }
    return out;
}

// True when inner lies in outer (or is outer); rest receives the part of inner below outer.
bool Below(const std::filesystem::path& inner, const std::filesystem::path& outer,
           std::filesystem::path& rest) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty())
            continue; // a trailing separator of outer
        if (i == inner.end() || *i != *o)
            return false;
    }
    rest.clear();
    for (; i != inner.end(); ++i)
        rest /= *i;
    return true;
}

} // namespace

std::filesystem::path ToNative(std::string_view windowsPath) {
    if (windowsPath.empty())
        throw vb::Error(vb::err::BadFileNameOrNumber);
    if (windowsPath.size() >= 2 && IsPathSeparator(windowsPath[0]) && IsPathSeparator(windowsPath[1]))
        throw vb::Error(vb::err::BadFileNameOrNumber);

    if (HasDrive(windowsPath)) {
        // "C:x" (drive-relative) is taken as "C:\x": each drive's own current folder is not modelled.
        auto root = DriveRoot(windowsPath[0]);
        return Resolve(root, Normalise(SplitComponents(windowsPath.substr(2))));
    }
    if (IsPathSeparator(windowsPath[0])) {
        auto current = ToWindows(std::filesystem::current_path());
        return Resolve(DriveRoot(current[0]), Normalise(SplitComponents(windowsPath)));
    }
    // Relative: ".." may climb out of the current directory, so normalise the joined Windows path.
    auto current = ToWindows(std::filesystem::current_path());
    auto joined = current + "\\" + std::string(windowsPath);
    return Resolve(DriveRoot(current[0]), Normalise(SplitComponents(std::string_view(joined).substr(2))));
}

std::filesystem::path PathResolver::ToNative(std::string_view windowsPath) {
    const auto [folderText, name] = SplitPath(windowsPath);
    // Only full paths ("C:\...") to a plain name: relative ones depend on the current directory.
    if (name.empty() || name == "." || name == ".." || !HasDrive(windowsPath) || folderText.size() < 3 ||
        !IsPathSeparator(windowsPath[2]))
        return win::ToNative(windowsPath);
    std::filesystem::path folder;
    {
        std::lock_guard lock(m_mutex);
        if (const auto found = m_folders.find(folderText); found != m_folders.end())
            folder = found->second;
    }
    if (folder.empty()) {
        // Every component of a folder that exists was found (a component not found is kept as
        // written, and then nothing below it exists), so the file's name is looked up in it next,
        // as ToNative would.
        auto native = win::ToNative(folderText);
        std::error_code ec;
        if (!std::filesystem::is_directory(native, ec))
            return win::ToNative(windowsPath);
        std::lock_guard lock(m_mutex);
        folder = m_folders.emplace(std::string(folderText), std::move(native)).first->second;
    }
    return Resolve(std::move(folder), {std::string(name)});
}

namespace {

// ToWindows, with the path's own links resolved (`followLinks`) or kept as named.
std::string WindowsPath(const std::filesystem::path& nativePath, bool followLinks) {
    auto full = std::filesystem::absolute(nativePath).lexically_normal();
    auto driveC = DriveC().lexically_normal();
    std::filesystem::path rest;
    if (Below(full, driveC, rest))
        return "C:\\" + Backslashed(rest);
    // The same folders reached through symbolic links (a machine folder under a linked /tmp...).
    std::error_code ec;
    auto realFull = followLinks ? std::filesystem::weakly_canonical(full, ec) : full;
    auto realDriveC = ec ? driveC : std::filesystem::weakly_canonical(driveC, ec);
    if (!ec && Below(realFull, realDriveC, rest))
        return "C:\\" + Backslashed(rest);
    return "Z:\\" + Backslashed(full.relative_path());
}

} // namespace

std::string ToWindows(const std::filesystem::path& nativePath) {
    return WindowsPath(nativePath, true);
}

std::string ToWindowsAsNamed(const std::filesystem::path& nativePath) {
    return WindowsPath(nativePath, false);
}

PathParts SplitPath(std::string_view path) {
    std::size_t start = path.find_last_of("\\/");
    if (start != std::string_view::npos)
        ++start;
    else
        start = HasDrive(path) ? 2 : 0;
    return {path.substr(0, start), path.substr(start)};
}

std::string_view FileNameOf(std::string_view path) {
    return SplitPath(path).name;
}

std::string ParentFolderOf(std::string_view path) {
    std::string_view folder = SplitPath(path).folder;
    const bool root = folder.size() == 1 || (folder.size() == 3 && HasDrive(folder));
    if (!folder.empty() && IsPathSeparator(folder.back()) && !root)
        folder.remove_suffix(1);
    return std::string(folder);
}

std::string_view ExtensionOf(std::string_view path) {
    const std::string_view name = FileNameOf(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

bool IsSwitch(std::string_view argument, std::string_view name) {
    return argument.size() == name.size() + 1 && (argument[0] == '/' || argument[0] == '-') &&
           vb::EqualsNoCase(argument.substr(1), name);
}

bool IsWindowsArgument(std::string_view argument) {
    return HasDrive(argument) || argument.find('\\') != std::string_view::npos;
}

std::string FromCommandLine(std::string_view argument) {
    if (argument.empty())
        return {};
    if (IsWindowsArgument(argument))
        return std::string(argument);
    return ToWindows(std::filesystem::path(argument));
}

std::string OutputFromCommandLine(std::string_view argument) {
    if (argument.empty() || IsWindowsArgument(argument))
        return std::string(argument);
    return ToWindowsAsNamed(std::filesystem::path(argument));
}

} // namespace win
