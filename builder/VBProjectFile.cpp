/*
 * Reads Visual Basic project files in two ways. ProjectLines cuts the text at each "=" into key
 * and value for ReadVBProject and RepointReference, while FindKey matches a key only at the start
 * of a line for GetVBPValue and the set functions. ReadVBProject turns the lines into a clsMember
 * plus a property list, adding the source-control name that BoundProject finds in the binding file
 * beside the project. CompiledFile reads the project again and resolves ExeName32 and Path32 by
 * name to the file a build writes. Single-value reads and writes go through WithReadOnlyRetry, and
 * the set functions replace only the value bytes.
 */
#include "builder/VBProjectFile.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>

#include "builder/FileNames.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"
#include "platform/vbide/ProjectType.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

namespace {

// Run-time error number that ReadVBProject raises when no line of the text has "Type" as its key.
constexpr long kInvalidFileFormat = 321;

// Removes every double quote, not only an enclosing pair: a value "a"b" gives ab.
std::string WithoutQuotes(std::string_view text) {
    std::string result(text);
    result.erase(std::remove(result.begin(), result.end(), '"'), result.end());
    return result;
}

// The first line end at or after from: its position and length (2 for CR LF); npos at the end.
std::pair<std::size_t, std::size_t> NextLineEnd(std::string_view text, std::size_t from) {
    // A lone CR, a lone LF and CR LF all end a line. For "a\r\nb" from 0 this gives {1, 2}, so the
    // next line starts at 1 + 2 = 3; for "a\rb" it gives {1, 1}.
    const std::size_t at = text.find_first_of("\r\n", from);
    if (at == std::string_view::npos)
        return {at, 0};
    // The bounds check stops a CR that is the text's last character from reading past the end;
    // such a CR ends its line alone.
    const bool crlf = text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
    return {at, crlf ? 2 : 1};
}

// The file part of a "Module", "Form", "UserControl" or "Class" value: after the first ";",
// trimmed, or the whole value.
std::string FilePart(const std::string& value) {
    // "modB; ..\\Lib\\modB.bas" gives "..\\Lib\\modB.bas"; "frmMain.frm" has no ";" and comes back
    // whole and untrimmed.
    const auto semicolon = value.find(';');
    return semicolon == std::string::npos ? value : vb::Trim(value.substr(semicolon + 1));
}

// One key and value as ProjectLines cuts them. The key is kept as written, so it may hold line
// ends and the text of lines without "=" before it; valueAt lets RepointReference splice a new
// value into the text.
struct Line {
    std::string key;
    std::string value;
    std::size_t valueAt{0}; // where the value starts in the text
};

// The lines as the project reader sees them (see the header on lines without "=").
std::vector<Line> ProjectLines(std::string_view text) {
    std::vector<Line> lines;
    // Starting past a byte order mark makes the first key "Type" rather than the mark plus "Type".
    std::size_t at = vb::ByteOrderMarkLength(text);
    while (at < text.size()) {
        // The key runs from the current position to the next "=", across any line ends: for
        // "\r\n[Sec]\r\nA=1" the key is "\r\n[Sec]\r\nA" and the value "1". When no further "="
        // exists the list ends, so a file with no "=" at all yields no lines.
        const std::size_t equals = text.find('=', at);
        if (equals == std::string_view::npos)
            break;
        // The value ends at the first line end after the "=", so it may hold more "=" characters;
        // a last line with no line end runs to the end of the text.
        const auto [end, length] = NextLineEnd(text, equals + 1);
        lines.push_back({std::string(text.substr(at, equals - at)),
                         std::string(text.substr(
                             equals + 1, (end == std::string_view::npos ? text.size() : end) - equals - 1)),
                         equals + 1});
        if (end == std::string_view::npos)
            break;
        // The next key begins past the whole line end, both bytes of a CR LF.
        at = end + length;
    }
    return lines;
}

} // namespace

long WithReadOnlyRetry(const std::string& file, const std::function<void()>& operation, std::string* why) {
    // Records the description when why is given and yields the number that becomes the answer.
    const auto failed = [why](const vb::Error& error) {
        if (why)
            *why = error.Description();
        return error.Number();
    };
    // Attempt 0 runs the operation. Only a PathFileAccessError on attempt 0 leads to a second run,
    // and only after the file was found read-only and set to normal. Any other error, or any error
    // on the second run, is answered at once with the number of the error just caught.
    for (int attempt = 0;; ++attempt) {
        try {
            operation();
            return 0;
        } catch (const vb::Error& error) {
            if (error.Number() != vb::err::PathFileAccessError || attempt > 0)
                return failed(error);
            try {
                // A file without the read-only attribute would fail the same way again, so the
                // original error is answered instead of retrying.
                if ((win::GetAttr(file) & win::vbReadOnly) == 0)
                    return failed(error);
                win::SetAttr(file, win::vbNormal);
            } catch (const vb::Error&) {
                return failed(error);
            }
        }
    }
}

namespace {

// The value's half-open byte range [valueStart, valueEnd), excluding the line end, so replacing
// that range keeps both the key's spelling and the line end.
struct KeyPlace {
    std::size_t valueStart{0};
    std::size_t valueEnd{0};
};

// Where the key's value stands: the first line that starts with key "=" (without regard to case).
std::optional<KeyPlace> FindKey(std::string_view text, std::string_view key) {
    // Keys compare in lower case with the "=" attached. "Ver" therefore looks for "ver=" and never
    // matches "MajorVer=", whose line starts with "majo".
    const std::string wanted = vb::LCase(key) + "=";
    std::size_t lineStart = vb::ByteOrderMarkLength(text);
    // Using <= also tests the empty position after a final line end; the size check fails there
    // for any key because wanted always holds the "=", and NextLineEnd then ends the loop.
    while (lineStart <= text.size()) {
        if (text.size() - lineStart >= wanted.size() &&
            vb::LCase(text.substr(lineStart, wanted.size())) == wanted) {
            // For "Type=Exe\r\nMajorVer=2" and key "MajorVer", the first line fails and the next
            // starts at 8 + 2 = 10. The value starts at 10 + 9 = 19 and, with no line end after
            // it, ends at the size 20, giving "2".
            const std::size_t valueStart = lineStart + wanted.size();
            const auto [end, length] = NextLineEnd(text, valueStart);
            return KeyPlace{valueStart, end == std::string_view::npos ? text.size() : end};
        }
        // Lines split only at line ends here, unlike ProjectLines. A section header or a line
        // without "=" is a line of its own, and the key on the line after it is still found.
        const auto [end, length] = NextLineEnd(text, lineStart);
        if (end == std::string_view::npos)
            break;
        lineStart = end + length;
    }
    return std::nullopt;
}

} // namespace

std::string StripPath(std::string_view path) {
    std::string_view folder = win::SplitPath(path).folder;
    // Only one trailing separator is dropped: "C:\\" gives "C:", and "\\App.vbp" gives an empty
    // folder.
    if (!folder.empty() && win::IsPathSeparator(folder.back()))
        folder.remove_suffix(1);
    return std::string(folder);
}

namespace {

// The project that the binding file beside the project file names for it; raises when the binding file
// cannot be read.
std::string BoundProject(const std::string& projectPath) {
    // The binding file is looked for in the project's own folder; a missing one means no bound
    // project, not an error.
    const std::string binding = std::string(win::SplitPath(projectPath).folder) + "mssccprj.scc";
    if (!win::FileExists(binding))
        return {};
    // The file is read as bytes under the same size bound as a project file.
    const std::string text = win::ReadFileBytes(win::ToNative(binding), kMaxProjectFileSize);
    // The section header is the project file's name in brackets, compared without regard to case,
    // so "[app.VBP]" serves "App.vbp".
    const std::string section = "[" + GetFileFromPath(projectPath) + "]";
    bool inSection = false;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto [end, length] = NextLineEnd(text, at);
        const std::string line =
            vb::Trim(text.substr(at, (end == std::string::npos ? text.size() : end) - at));
        // Every bracketed line switches the section, so keys are taken only up to the next header.
        // Lines are trimmed first, so indented headers count too.
        if (!line.empty() && line.front() == '[') {
            inSection = vb::EqualsNoCase(line, section);
        } else if (inSection) {
            const auto equals = line.find('=');
            if (equals != std::string::npos &&
                vb::EqualsNoCase(vb::Trim(line.substr(0, equals)), "SCC_Project_Name")) {
                // For the line SCC_Project_Name = "$/Lib", AAAAAAAA the value is everything after
                // "=". Cutting at the first comma, dropping the quotes and trimming gives $/Lib.
                // Without a comma, find gives npos and substr keeps the whole value.
                const std::string value = line.substr(equals + 1);
                return vb::Trim(WithoutQuotes(value.substr(0, value.find(','))));
            }
        }
        if (end == std::string::npos)
            break;
        at = end + length;
    }
    return {};
}

} // namespace

std::string ReadVSSProject(const std::string& projectPath) {
    std::string project;
    // project starts empty and is set only when BoundProject returns, so a failure under
    // ResumeNext leaves the name empty.
    vb::ResumeNext([&] { project = BoundProject(projectPath); });
    return project;
}

VBProjectContents ReadVBProject(const std::string& path) {
    constexpr std::string_view kWhat = "a project or project group file";
    // kWhat is passed to the reader as well, so its refusals and the 321 message below name the
    // same kind of file.
    const std::string text = win::ReadProjectFile(path, kWhat);
    const auto lines = ProjectLines(text);
    // "Type" must be a key of its own. A Type line after a section header has that header in its
    // key and does not count. An empty file, or one with no "=", has no lines at all.
    if (std::none_of(lines.begin(), lines.end(),
                     [](const Line& line) { return vb::LCase(line.key) == "type"; }))
        vb::Raise(kInvalidFileFormat, {}, "'" + path + "' is not " + std::string(kWhat));
    VBProjectContents contents;
    // The member is filled field by field, and the list fields are gathered locally and set once
    // after the loop.
    auto member = std::make_shared<clsMember>();
    member->Setpath(path);
    member->SetVSSProject(ReadVSSProject(path));

    // A project named without a folder has its files beside it: "frmMain.frm", not "\\frmMain.frm" (which
    // would be at the root of the drive).
    const std::string folder = win::SplitPath(path).folder.empty() ? std::string() : StripPath(path) + "\\";
    std::vector<std::string> refs, objects, members, userControls, properties;
    std::string major, minor, revision;
    std::optional<std::string> buildFolder;
    // Keys compare in lower case and values lose every quote. A later line of a single-valued key
    // overwrites an earlier one, while Reference, Object, Module, Form, UserControl and Class
    // lines accumulate in file order.
    for (const auto& line : lines) {
        const std::string value = WithoutQuotes(line.value);
        const std::string key = vb::LCase(line.key);
        if (key == "type") {
            member->SetMemberType(value);
        } else if (key == "reference") {
            refs.push_back(value);
        } else if (key == "object") {
            objects.push_back(value);
        } else if (key == "compatibleexe32") {
            member->SetCompatibility(value);
        } else if (key == "module" || key == "form") {
            // Module and form paths are joined to the project folder without resolving "..":
            // "..\\Lib\\modB.bas" becomes "C:\\Src\\App\\..\\Lib\\modB.bas".
            members.push_back(folder + FilePart(value));
        } else if (key == "usercontrol" || key == "class") {
            // Classes share the user-control list and keep only their file name.
            userControls.push_back(GetFileFromPath(folder + FilePart(value)));
        } else if (key == "name") {
            member->SetName(value);
        } else if (key == "exename32") {
            member->SetEXEName(value);
        } else if (key == "path32") {
            // BuildName uses the EXEName known at this line; when no ExeName32 is set, the check
            // after the loop rebuilds it.
            buildFolder = value;
            contents.BuildFolder = value;
            member->SetBuildName(value + "\\" + member->EXEName());
        } else if (key == "majorver") {
            major = value;
        } else if (key == "minorver") {
            minor = value;
        } else if (key == "revisionver") {
            revision = value;
        } else {
            // CompatibleMode sets BinaryCompat (true only for "2", quoted or not) and is also kept
            // as a property. Each unrecognised line is stored with its key as written and its
            // value without quotes.
            if (key == "compatiblemode")
                member->SetBinaryCompat(value == "2");
            properties.push_back(line.key + "=" + value);
        }
    }
    // An empty EXEName after the loop means no ExeName32 line, or an empty one. The default comes
    // from Name and Type; Type=OleDll with no Name gives "Project1.dll".
    if (member->EXEName().empty()) {
        // No file named: the one the compiler writes.
        member->SetEXEName(
            vbide::DefaultBuildFileName(member->Name(), vbide::ProjectTypeNamed(member->MemberType())));
        if (buildFolder)
            member->SetBuildName(*buildFolder + "\\" + member->EXEName());
    }
    // Missing parts stay empty: MajorVer=7 alone gives "7..", and no version lines at all give
    // "..".
    member->SetVersion(major + "." + minor + "." + revision);
    member->SetRefs(std::move(refs));
    member->SetObjects(std::move(objects));
    member->SetMembers(std::move(members));
    member->SetUserControls(std::move(userControls));
    contents.Member = std::move(member);
    contents.Properties = std::move(properties);
    return contents;
}

namespace {

// A path's names with "." and ".." resolved by name, as the compiler resolves them; `above` counts
// the ".." that lead above the path's start, and `rooted` tells a path that names a drive or starts
// at a root.
struct ResolvedNames {
    std::vector<std::string> names;
    std::size_t above{0};
    bool rooted{false};
};

ResolvedNames ResolveNames(std::string_view path) {
    ResolvedNames resolved;
    // A ":" as the second character marks a drive, whatever the first character is. The drive is
    // dropped and the path counts as rooted even when it is relative to that drive, as in
    // "C:App.dll".
    if (path.size() >= 2 && path[1] == ':') {
        resolved.rooted = true;
        path.remove_prefix(2);
    }
    // A leading "\\" or "/" also roots the path.
    resolved.rooted = resolved.rooted || (!path.empty() && win::IsPathSeparator(path.front()));
    // Forward slashes split like backslashes. "bin/./x\\..\\App.dll" gives bin, x and App.dll,
    // with x removed by the "..", so names are [bin, App.dll] and above is 0. "..\\..\\a" gives
    // [a] with above 2.
    for (const auto& name : vb::Split(vb::Replace(std::string(path), "/", "\\"), "\\")) {
        if (name.empty() || name == ".")
            continue;
        if (name != "..")
            resolved.names.push_back(name);
        else if (!resolved.names.empty())
            resolved.names.pop_back();
        else
            ++resolved.above;
    }
    return resolved;
}

// Joins with one backslash unless folder is empty or already ends in a separator: ("C:\\Out", "a")
// and ("C:\\Out\\", "a") both give "C:\\Out\\a", and ("", "a") gives "a".
std::string InFolder(std::string folder, std::string_view name) {
    if (!folder.empty() && !win::IsPathSeparator(folder.back()))
        folder += '\\';
    return folder.append(name);
}

} // namespace

std::string CompiledFile(const std::string& projectPath, const std::string& outputFolder) {
    // The project is read even when an output folder is given, so a missing or invalid project
    // raises before any answer.
    const VBProjectContents contents = ReadVBProject(projectPath);
    // The member overload calls back only for an empty output folder, so the two overloads never
    // call each other in a loop.
    if (!outputFolder.empty())
        return CompiledFile(*contents.Member, outputFolder);
    const ResolvedNames exe = ResolveNames(contents.Member->EXEName());
    // An ExeName32 that resolves to nothing, such as "..", has no file.
    if (exe.names.empty())
        return {};
    // Only a name that stays inside the build folder is answered. "..\\..\\secret.txt" has above
    // 2, and "C:\\Windows\\x" or "\\x" is rooted, so each gives "".
    if (exe.rooted || exe.above > 0)
        return {};
    // The build folder itself may lie anywhere: the project names it, and the compiler writes there.
    std::string folder = contents.BuildFolder;
    // A relative build folder is placed under the project's folder without being resolved: Path32
    // "..\\bin" for "C:\\P\\p.vbp" gives "C:\\P\\..\\bin". With no Path32 the folder is "",
    // InFolder gives "C:\\P\\", and that still joins to "C:\\P\\App.dll".
    if (!ResolveNames(folder).rooted && !win::SplitPath(projectPath).folder.empty())
        folder = InFolder(StripPath(projectPath), folder);
    // The resolved names are joined, not ExeName32 as written, so "bin/./x\\..\\App.dll" ends as
    // "bin\\App.dll".
    return InFolder(folder, vb::Join(exe.names, "\\"));
}

std::string CompiledFile(const clsMember& member, const std::string& outputFolder) {
    // An empty output folder hands the work to the path overload, which reads member.path() again
    // so that Path32 is taken from the file as it stands now.
    if (outputFolder.empty())
        return CompiledFile(member.path(), outputFolder);
    const ResolvedNames exe = ResolveNames(member.EXEName());
    // Only the last resolved name is kept and any folders in ExeName32 are dropped:
    // "..\\..\\secret.txt" lands as "secret.txt" in the output folder, while "bin\\.." resolves to
    // no name and gives "".
    return exe.names.empty() ? std::string() : InFolder(outputFolder, exe.names.back());
}

VBPValue GetVBPValue(const std::string& file, std::string_view key) {
    VBPValue result;
    std::string text;
    // why is not passed, so only the error number reaches the caller, and Found stays false when
    // the read fails.
    result.Error =
        WithReadOnlyRetry(file, [&] { text = win::ReadFileBytes(win::ToNative(file), kMaxProjectFileSize); });
    if (result.Error != 0)
        return result;
    if (const auto place = FindKey(text, key)) {
        result.Found = true;
        // The value is the raw bytes after "=", quotes included, unlike the values ReadVBProject
        // stores.
        result.Value = text.substr(place->valueStart, place->valueEnd - place->valueStart);
    }
    return result;
}

namespace {

// The text with each change whose key it has made; how many keys it had.
std::pair<std::string, std::size_t> WithValues(std::string text, const std::vector<VBPChange>& changes) {
    std::size_t found = 0;
    // Changes apply in order to the text as already changed. A key given twice finds the same
    // first line again, so the later value wins and found counts that key twice.
    for (const auto& change : changes) {
        const auto place = FindKey(text, change.Key);
        if (!place)
            continue;
        ++found;
        // Replacing only the value range keeps the key's spelling and the line end.
        text.replace(place->valueStart, place->valueEnd - place->valueStart, change.Value);
    }
    return {std::move(text), found};
}

// Reads the file, makes the changes and writes it once when its text changed; how many keys it had.
long WriteValues(const std::string& file, const std::vector<VBPChange>& changes, std::size_t& found,
                 std::string* why) {
    std::string text;
    if (const long error = WithReadOnlyRetry(
            file, [&] { text = win::ReadFileBytes(win::ToNative(file), kMaxProjectFileSize); }, why))
        return error;
    std::string changed;
    std::tie(changed, found) = WithValues(text, changes);
    // An unchanged text skips the write, so a read-only file whose value already matches keeps its
    // attribute; found is still reported.
    if (changed == text)
        return 0;
    // The write has its own read-only retry, separate from the read's, so a file that read without
    // trouble can still have its attribute cleared for the write.
    return WithReadOnlyRetry(
        file, [&] { win::WriteFileAtomic(win::ToNative(file), changed); }, why);
}

} // namespace

long SetVBPValue(const std::string& file, std::string_view key, std::string_view value, std::string* why) {
    std::size_t found = 0;
    const long error = WriteValues(file, {{std::string(key), std::string(value)}}, found, why);
    // vbpKeyNotFound only when the read succeeded and the key was absent; a failed read or write
    // answers its own error even though found is 0.
    return error == 0 && found == 0 ? vbpKeyNotFound : error;
}

long SetVBPValues(const std::string& file, const std::vector<VBPChange>& changes, std::string* why) {
    std::size_t found = 0;
    // found is discarded, so keys the file lacks go unreported.
    return WriteValues(file, changes, found, why);
}

std::optional<std::string> RepointReference(std::string_view text, std::string_view reference,
                                            std::string_view oldPath, std::string_view newPath) {
    // An empty old path is refused before any search.
    if (oldPath.empty())
        return std::nullopt;
    for (const auto& line : ProjectLines(text)) {
        const std::string key = vb::LCase(line.key);
        // Only Reference and Object keys qualify; a Name line whose value matches the reference is
        // skipped.
        if ((key != "reference" && key != "object") ||
            !vb::EqualsNoCase(WithoutQuotes(line.value), reference))
            continue;
        // Only the first matching line is checked. If that line lacks oldPath the answer is
        // nothing, even when a later line with the same reference holds it. The search runs over
        // the raw value, quotes included.
        if (vb::FindNoCase(line.value, oldPath) == std::string_view::npos)
            return std::nullopt;
        // The text is spliced at valueAt, so the bytes before the value and from its end onward,
        // including a line end of any kind, are copied unchanged.
        std::string changed(text.substr(0, line.valueAt));
        // Start 1 and count -1 replace every occurrence, comparing as text. Replacing "lib.dll" by
        // "lib.dll.new" inserts it once, because the search resumes after the inserted text.
        changed += vb::Replace(line.value, oldPath, newPath, 1, -1, vb::Compare::Text);
        changed += text.substr(line.valueAt + line.value.size());
        return changed;
    }
    return std::nullopt;
}
