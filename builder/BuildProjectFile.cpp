/*
 * Reads and writes build project files as "key=value" text, and shifts the recent-file list after
 * a save. ReadBuildProject steps from one "=" to the end of its line, lower-cases key and value,
 * and passes known keys to Apply, which fills the project's lists and the settings copied from the
 * caller. LineBreaks keeps the line count, so each problem and project carries the line it came
 * from. WriteBuildProject writes the fields back in a fixed order.
 */
#include "builder/BuildProjectFile.h"

#include <optional>

#include "builder/FileNames.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"

namespace {

// The platform's text-to-Boolean conversion: "true"/"false" in any case, or a number.
std::optional<bool> ReadBoolean(const std::string& value) {
    // The value arrives lower-cased, so "TRUE" matches here; any number counts, 0 being False and
    // 2 or -1 True.
    const std::string trimmed = vb::Trim(value);
    if (trimmed == "true")
        return true;
    if (trimmed == "false")
        return false;
    if (const auto number = vb::ParseNumber(trimmed))
        return *number != 0;
    return std::nullopt;
}

// An empty text when the value was taken, else why not.
std::string SetBoolean(bool& setting, const std::string& value, bool negate = false) {
    const auto read = ReadBoolean(value);
    if (!read)
        return "\"" + value + "\" is neither True nor False";
    // negate serves breakcompat, whose True means Compatible is false.
    setting = negate ? !*read : *read;
    return {};
}

bool IsProjectPath(std::string_view path) {
    return path.size() > 4 && vb::EqualsNoCase(path.substr(path.size() - 4), ".vbp");
}

std::string AddQueueEntry(BuildProject& project, std::string value) {
    QueueEntry entry;
    // "*c:\a\app.vbp," becomes a checked row with that Project and an empty Dependancy; a row with
    // no comma also gets an empty Dependancy.
    if (!value.empty() && value.front() == '*') {
        entry.Checked = true;
        value.erase(0, 1);
    }
    const auto comma = value.find(',');
    entry.Project = value.substr(0, comma);
    if (comma != std::string::npos)
        entry.Dependancy = value.substr(comma + 1);
    if (!IsProjectPath(entry.Project) || (!entry.Dependancy.empty() && !IsProjectPath(entry.Dependancy)))
        return "not a queue row (\"*\" for a checked row, a project file, \",\" and the project file it "
               "depends on)";
    // A project already queued keeps its first row; the later one is dropped without a problem.
    for (const auto& queued : project.Queue)
        if (SamePath(queued.Project, entry.Project))
            return {};
    project.Queue.push_back(std::move(entry));
    return {};
}

// Applies one line; an empty text when it was taken, else why not.
std::string Apply(BuildProject& project, const std::string& key, std::string value, std::size_t line) {
    auto& settings = project.Settings;
    if (key == "project") {
        project.Projects.push_back(std::move(value));
        project.ProjectLines.push_back(line);
    } else if (key == "queue") {
        return AddQueueEntry(project, std::move(value));
    } else if (key == "breakonerror") {
        return SetBoolean(settings.StopProcessing, value);
    } else if (key == "changerefs") {
        return SetBoolean(settings.ChangeRefs, value);
    } else if (key == "version") {
        if (value != "default")
            settings.VersionComponents = std::move(value);
    } else if (key == "builddir") {
        if (!value.empty() && value.back() != '\\')
            value += '\\';
        settings.BuildPath = std::move(value);
        project.HasBuildDir = true;
    } else if (key == "breakcompat") {
        return SetBoolean(settings.Compatible, value, true);
    } else if (key == "getonbuild") {
        return SetBoolean(settings.GetLatest, value);
    } else {
        return {};
    }
    return {};
}

// Must list exactly the keys Apply handles: a key only here counts as Recognised yet changes
// nothing, and a key only in Apply is reported as unknown.
bool IsKnownKey(const std::string& key) {
    for (const char* known : {"project", "queue", "breakonerror", "changerefs", "version", "builddir",
                              "breakcompat", "getonbuild"})
        if (key == known)
            return true;
    return false;
}

// The line breaks in text[from, to).
std::size_t LineBreaks(std::string_view text, std::size_t from, std::size_t to) {
    std::size_t count = 0;
    // A CR LF pair is counted once, at its LF; a lone CR or a lone LF counts one. So
    // "a\r\nb\rc\nd" holds three breaks.
    for (std::size_t i = from; i < to; ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++count;
    return count;
}

std::string Boolean(bool value) {
    return value ? "True" : "False";
}

} // namespace

BuildProject ReadBuildProject(std::string_view text, const BuildSettings& current) {
    BuildProject project;
    project.Settings = current;
    // The mark is skipped only at the very front; one later in the text stays part of its line's
    // key and makes that key unknown.
    std::size_t at = vb::ByteOrderMarkLength(text);
    project.ByteOrderMark = at > 0;
    std::size_t line = 1; // the line at `at`
    while (at < text.size()) {
        // The search for "=" runs past line ends, so a line without one joins the next:
        // "root\nproject=x" gives the unknown key "root\nproject", and both lines are passed over
        // together.
        const std::size_t equals = text.find('=', at);
        const std::size_t end =
            text.find_first_of("\r\n", equals == std::string_view::npos ? at : equals + 1);
        const std::size_t valueEnd = end == std::string_view::npos ? text.size() : end;
        const std::string_view entry = text.substr(at, valueEnd - at);
        // No "=" remains anywhere, so what is left is one trailing entry; if it trims to nothing,
        // as blank lines do, no problem is added, and reading stops either way.
        if (equals == std::string_view::npos) {
            const std::string_view rest = vb::TrimSpace(text.substr(at));
            if (!rest.empty())
                project.Problems.push_back(
                    {line + LineBreaks(text, at, static_cast<std::size_t>(rest.data() - text.data())),
                     std::string(rest), "not a \"key=value\" line"});
            break;
        }
        const std::string key = vb::LCase(text.substr(at, equals - at));
        if (!IsKnownKey(key)) {
            const std::size_t spanned = LineBreaks(text, at, equals);
            project.Problems.push_back(
                {line, std::string(entry),
                 spanned > 0 ? "not a \"key=value\" line: lines " + std::to_string(line) + " to " +
                                   std::to_string(line + spanned) + " are passed over"
                             : "unknown key \"" + std::string(text.substr(at, equals - at)) + "\""});
        } else {
            // Set even when the value is then rejected, so "breakonerror=maybe" still makes the
            // file a build project.
            project.Recognised = true;
            // Apply gets the number of the line holding the "=", which differs from `line` when
            // the key spans breaks.
            if (auto why = Apply(project, key, vb::LCase(text.substr(equals + 1, valueEnd - equals - 1)),
                                 line + LineBreaks(text, at, equals));
                !why.empty())
                project.Problems.push_back({line, std::string(entry), std::move(why)});
        }
        if (end == std::string_view::npos)
            break;
        const std::size_t next =
            end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        line += LineBreaks(text, at, next);
        at = next;
    }
    return project;
}

std::string WriteBuildProject(const BuildProject& project) {
    std::string text(project.ByteOrderMark ? vb::kUtf8ByteOrderMark : std::string_view());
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
    // Counting down means each copy reads an entry that has not been overwritten yet. Saving "B"
    // over A,B,C,D: n=3 copies C down, n=2 finds B and leaves C in place, and n=1 copies A down,
    // giving B,A,C,C.
    for (std::size_t n = 3; n >= 1; --n)
        if (vb::LCase(shifted[n - 1]) != vb::LCase(saved))
            shifted[n] = shifted[n - 1];
    shifted[0] = saved;
    return shifted;
}
