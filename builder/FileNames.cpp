/*
 * Helpers for project files on disk: a path's file name, a file's modified time as display text,
 * removing temporaries left beside a file, and case-insensitive path comparison.
 * GetFileAmmendedTime answers "Not Found" for a folder, a hidden or system file, or any vb::Error.
 * It answers "N/A" for something that is not a regular file, and otherwise gives the time as
 * "dd/mm/yyyy hh:nn".
 */
#include "builder/FileNames.h"

#include <filesystem>

#include "platform/vb/Error.h"
#include "platform/vb/Format.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/Temporaries.h"

std::string GetFileFromPath(std::string_view path) {
    const std::string_view name = win::FileNameOf(path);
    // When FileNameOf finds no name, the whole path is returned rather than "".
    return std::string(name.empty() ? path : name);
}

namespace {

// True when the file can be opened for reading (without blocking, as a pipe would); nothing is read.
bool Readable(const std::string& file) {
    try {
        // A bound of 0 opens the file without reading it. Only a NotRegularFile refusal counts as
        // unreadable here, and a mapping error counts the same.
        return win::ReadBoundedFile(win::ToNative(file), 0).refusal != win::ReadRefusal::NotRegularFile;
    } catch (const vb::Error&) {
        return false;
    }
}

} // namespace

std::string GetFileAmmendedTime(const std::string& file) {
    try {
        const int attributes = win::GetAttr(file);
        if ((attributes & (win::vbDirectory | win::vbHidden | win::vbSystem)) != 0)
            return "Not Found";
        if (!Readable(file))
            return "N/A";
        return GetFileDateString(win::FileDateTime(file));
    } catch (const vb::Error&) {
        return "Not Found";
    }
}

std::string GetFileDateString(vb::Date stamp) {
    try {
        return vb::Format(vb::Variant(stamp), "dd/mm/yyyy hh:nn");
    } catch (const vb::Error&) {
        return {};
    }
}

std::vector<std::string> RemoveLeftTemporaries(const std::string& file) {
    std::filesystem::path folder;
    // A path that cannot be mapped leaves folder empty, and the result is an empty list.
    vb::ResumeNext([&] { folder = win::ToNative(file).parent_path(); });
    if (folder.empty())
        return {};
    std::vector<std::filesystem::path> temporaries;
    std::error_code ec;
    for (std::filesystem::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec))
        if (win::MakerOfTemporary(entry->path().filename().string()).pid > 0)
            temporaries.push_back(entry->path());
    // Candidates are listed before RemoveStaleTemporaries runs, and only those that no longer
    // exist afterwards are reported, so the list holds just what was actually removed.
    if (temporaries.empty() || win::RemoveStaleTemporaries(folder) == 0)
        return {};
    std::vector<std::string> removed;
    for (const auto& temporary : temporaries)
        if (!std::filesystem::exists(std::filesystem::symlink_status(temporary, ec)))
            removed.push_back(win::ToWindows(temporary));
    return removed;
}

bool SamePath(std::string_view a, std::string_view b) {
    // vbTextCompare ignores case, so "C:\A" and "c:\a" are the same path.
    return vb::StrComp(a, b, vb::vbTextCompare) == 0;
}
