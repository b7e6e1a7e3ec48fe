/*
 * Finds a component file's item in a source-control database by reading the project's binding
 * file, and asks a process-wide provider for that item's state. SccItemOf takes the binding file
 * and section from the project path and builds the item spec from the file's path relative to the
 * project folder. SccStatusOf answers 0 when no provider is installed or no item is found, and
 * otherwise passes the item to the provider that SetSccProvider installed.
 */
#include "platform/vbide/SourceControl.h"

#include "platform/vb/Text.h"
#include "platform/win/Paths.h"
#include "platform/win/Profile.h"

#include <algorithm>
#include <utility>

namespace vbide {
namespace {

constexpr const char* kBindingFile = "mssccprj.scc";

// The single provider shared by SetSccProvider and SccStatusOf; it is empty until one is set, and
// access to it is not synchronised.
SccProvider& Provider() {
    static SccProvider provider;
    return provider;
}

std::string FolderOf(const std::string& path) {
    return std::string(win::SplitPath(path).folder);
}

// Keeps the text before the first comma, drops every double quote and trims blanks:
// "\"$/Demo/DemoApp\", X" gives $/Demo/DemoApp.
std::string ProjectSpec(const std::string& value) {
    std::string spec = value.substr(0, value.find(','));
    std::erase(spec, '"');
    return std::string(vb::TrimBlanks(spec));
}

} // namespace

std::optional<SccItem> SccItemOf(const std::string& projectFile, const std::string& file) {
    const std::string folder = FolderOf(projectFile);
    // The file must start with the project's folder, compared without case, and be longer than it,
    // so the relative part is never empty.
    if (folder.empty() || file.size() <= folder.size() || !vb::StartsWithNoCase(file, folder))
        return std::nullopt;
    const std::string binding = folder + kBindingFile;
    // The section name is the project file's path with its folder removed, i.e. the .vbp's own
    // file name.
    const std::string section = projectFile.substr(folder.size());
    std::string spec =
        ProjectSpec(win::GetPrivateProfileString(section, "SCC_Project_Name", "", 1024, binding));
    if (spec.empty())
        return std::nullopt;
    std::string relative = file.substr(folder.size());
    // Backslashes become forward slashes, so "Forms\frmA.frm" yields
    // "$/Demo/DemoApp/Forms/frmA.frm" once the spec gains its trailing slash.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    if (!spec.ends_with('/'))
        spec += '/';
    return SccItem{win::GetPrivateProfileString(section, "SCC_Aux_Path", "", 1024, binding), spec + relative};
}

// std::exchange stores the new provider and returns the previous one, which may be empty.
SccProvider SetSccProvider(SccProvider provider) {
    return std::exchange(Provider(), std::move(provider));
}

long SccStatusOf(const std::string& projectFile, const std::string& file) {
    if (!Provider())
        return 0;
    const auto item = SccItemOf(projectFile, file);
    return item ? Provider()(*item) : 0;
}

} // namespace vbide
