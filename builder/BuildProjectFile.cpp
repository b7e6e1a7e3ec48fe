#include "builder/BuildProjectFile.h"

#include <optional>

#include "builder/FileNames.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Strings.h"

namespace {

// The platform's text-to-Boolean conversion: "true"/"false" in any case, or a number.
std::optional<bool> ReadBoolean(const std::string& value) {
    const std::string trimmed = vb::Trim(value);
    if (trimmed == "true")
        return true;
    if (trimmed == "false")
        return false;
    if (const auto number = vb::ParseNumber(trimmed))
        return *number != 0;
    return std::nullopt;
}

void SetBoolean(bool& setting, const std::string& value, bool negate = false) {
    if (const auto read = ReadBoolean(value))
        setting = negate ? !*read : *read;
}

void AddQueueEntry(BuildProject& project, std::string value) {
    QueueEntry entry;
    if (!value.empty() && value.front() == '*') {
        entry.Checked = true;
        value.erase(0, 1);
    }
    const auto comma = value.find(',');
    entry.Project = value.substr(0, comma);
    if (comma != std::string::npos)
        entry.Dependancy = value.substr(comma + 1);
    for (const auto& queued : project.Queue)
        if (SamePath(queued.Project, entry.Project))
            return;
    project.Queue.push_back(std::move(entry));
}

void Apply(BuildProject& project, const std::string& key, std::string value) {
    auto& settings = project.Settings;
    if (key == "project") {
        project.Projects.push_back(std::move(value));
    } else if (key == "queue") {
        AddQueueEntry(project, std::move(value));
    } else if (key == "breakonerror") {
        SetBoolean(settings.StopProcessing, value);
    } else if (key == "changerefs") {
        SetBoolean(settings.ChangeRefs, value);
    } else if (key == "version") {
        if (value != "default")
            settings.VersionComponents = std::move(value);
    } else if (key == "builddir") {
        if (!value.empty() && value.back() != '\\')
            value += '\\';
        settings.BuildPath = std::move(value);
        project.HasBuildDir = true;
    } else if (key == "breakcompat") {
        SetBoolean(settings.Compatible, value, true);
    } else if (key == "getonbuild") {
        SetBoolean(settings.GetLatest, value);
    }
}

std::string Boolean(bool value) {
    return value ? "True" : "False";
}

} // namespace

BuildProject ReadBuildProject(std::string_view text, const BuildSettings& current) {
    BuildProject project;
    project.Settings = current;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t equals = text.find('=', at);
        if (equals == std::string_view::npos)
            break;
        const std::size_t end = text.find_first_of("\r\n", equals + 1);
        const std::string key = vb::LCase(text.substr(at, equals - at));
        const std::size_t valueEnd = end == std::string_view::npos ? text.size() : end;
        Apply(project, key, vb::LCase(text.substr(equals + 1, valueEnd - equals - 1)));
        if (end == std::string_view::npos)
            break;
        at = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return project;
}

std::string WriteBuildProject(const BuildProject& project) {
    std::string text;
    const auto line = [&text](std::string_view key, std::string_view value) {
        text.append(key).append("=").append(value).append("\r\n");
    };
    for (const auto& path : project.Projects)
        line("project", path);
    for (const auto& entry : project.Queue)
        line("queue", (entry.Checked ? "*" : "") + entry.Project + "," + entry.Dependancy);
    const auto& settings = project.Settings;
    line("breakonerror", Boolean(settings.StopProcessing));
    line("changerefs", Boolean(settings.ChangeRefs));
    line("builddir", settings.BuildPath);
    line("breakcompat", Boolean(!settings.Compatible));
    line("getonbuild", Boolean(settings.GetLatest));
    line("version", settings.VersionComponents);
    return text;
}

std::array<std::string, 4> ShiftRecentFiles(const std::array<std::string, 4>& recent,
                                            const std::string& saved) {
    auto shifted = recent;
    for (std::size_t n = 3; n >= 1; --n)
        if (vb::LCase(shifted[n - 1]) != vb::LCase(saved))
            shifted[n] = shifted[n - 1];
    shifted[0] = saved;
    return shifted;
}
