/*
 * Checks references of a project. It pulls the identifier or file out of a "#"-separated reference
 * text, and judges a type library against HKEY_CLASSES_ROOT\TypeLib. It also finds the loaded
 * member that builds a referenced file or is named by a project reference. RefType relies on
 * IsvalidRef before it reads the registered path. The two member lookups walk a MemberCollection
 * in order and return the first match, never the project that holds the reference.
 */
#include "builder/References.h"

#include <filesystem>

#include "builder/FileNames.h"
#include "builder/VBProjectFile.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "shared/RegistryTools.h"

namespace {
const std::string kTypeLib = "HKEY_CLASSES_ROOT\\TypeLib\\";

// A Windows path as the file it names: absolute and without "." and ".." parts.
std::string FileOf(std::string_view windowsPath) {
    // absolute() resolves a relative path from the current folder, and lexically_normal drops "."
    // and ".." parts. absolute() can throw a filesystem_error.
    return std::filesystem::absolute(win::ToNative(windowsPath)).lexically_normal().string();
}
} // namespace

std::string GetGUID(std::string_view text) {
    const auto open = text.find('{');
    if (open == std::string_view::npos)
        return {};
    // The search for "}" starts at "{", so a "}" that comes earlier is ignored. For "*\G{ABC}#2.0"
    // the brace positions are 3 and 7, giving substr(3, 5) = "{ABC}".
    const auto close = text.find('}', open);
    if (close == std::string_view::npos)
        return {};
    return std::string(text.substr(open, close - open + 1));
}

// An empty identifier names no library (it would name the TypeLib key itself).
bool IsvalidRef(const std::string& guid) {
    return !guid.empty() && RegistryTools::KeyExists(kTypeLib + guid);
}

std::string RefType(const std::string& guid, const std::string& version, const std::string& projectPath,
                    std::string& comment, std::string& registryPath) {
    // Set first so that every return leaves a comment.
    comment = "Reference OK";
    if (!IsvalidRef(guid)) {
        comment = "Invalid GUID";
        return refimage::Invalid;
    }
    // Reads the default value of <guid>\<version>\0\win32. An unregistered version gives "", which
    // the next check turns into "No Path".
    const std::string registered =
        RegistryTools::fnsGetRegistryValue(kTypeLib + guid + "\\" + version + "\\0\\win32", "");
    // Assigned before the file checks, so a registered path whose file is missing still reaches
    // the caller, lower-cased.
    registryPath = vb::LCase(registered);
    if (registered.empty() || !win::FileExists(registered) || win::FolderExists(registered)) {
        comment = "No Path for this GUID in registry";
        return refimage::Invalid;
    }
    // A plain comparison of text after lower-casing, so a relative path to the same file, such as
    // "ok.dll", counts as differing.
    if (vb::LCase(projectPath) != registryPath) {
        comment = "Project & Registry Paths Differ";
        return refimage::PathsDiffer;
    }
    return refimage::OK;
}

std::string ReferencedFile(std::string_view reference) {
    // For "*\G{ABC}#2.0#0#C:\bin\lib.dll#Lib" the fields are [*\G{ABC}, 2.0, 0, C:\bin\lib.dll,
    // Lib], and field 3 is the file. A "*\A" reference has only one field, so it gives "".
    const auto fields = vb::Split(reference, "#");
    if (reference.substr(0, 2) == "*\\")
        return fields.size() > 3 ? fields[3] : std::string();
    if (fields.size() < 3)
        return {};
    const auto semicolon = fields[2].find(';');
    // For "{ABC}#2.0#0; MSCOMCTL.OCX" field 2 is "0; MSCOMCTL.OCX", and the text after ";" is
    // trimmed to "MSCOMCTL.OCX".
    return semicolon == std::string::npos ? std::string() : vb::Trim(fields[2].substr(semicolon + 1));
}

std::string GetDependantProject(const MemberCollection* members, std::string_view refPath,
                                std::string_view projectPath) {
    if (!members || refPath.empty())
        return {};
    const std::string file = GetFileFromPath(refPath);
    for (const auto& member : *members) {
        // Members with no EXEName are skipped, so an empty name can never match.
        if (!member || SamePath(member->path(), projectPath) || member->EXEName().empty())
            continue;
        if (SamePath(member->EXEName(), file))
            return member->path();
    }
    return {};
}

std::string ReferencedProject(const MemberCollection* members, std::string_view reference,
                              std::string_view projectPath) {
    constexpr std::string_view kProject = "*\\A";
    if (!members || !vb::StartsWithNoCase(reference, kProject))
        return {};
    try {
        std::string_view named = reference.substr(kProject.size());
        // Anything from "#" on is cut off, so only the project file is kept.
        named = named.substr(0, named.find('#'));
        if (named.empty())
            return {};
        const std::string folder = StripPath(projectPath);
        // A name that starts with a separator or holds ":" is taken as it stands, as is any name
        // when the project has no folder. For example, "..\Core\Core.vbp" from C:\G\Lib\Lib.vbp
        // becomes C:\G\Lib\..\Core\Core.vbp, which normalizes to C:\G\Core\Core.vbp.
        const std::string file = FileOf(win::IsPathSeparator(named.front()) ||
                                                named.find(':') != std::string_view::npos || folder.empty()
                                            ? std::string(named)
                                            : folder + "\\" + std::string(named));
        for (const auto& member : *members)
            if (member && !SamePath(member->path(), projectPath) &&
                vb::EqualsAsciiNoCase(FileOf(member->path()), file))
                return member->path();
    } catch (const std::exception&) {
    }
    return {};
}
