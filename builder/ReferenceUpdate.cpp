/*
 * Rewrites a project's type-library identifiers after the components queued above it have been
 * rebuilt. UpdateProjectReferences rereads the project's references from disk and walks the queue
 * down to the project. For each reference that names an earlier project's EXEName, it asks the
 * caller's ReferenceSources for the built file's interface and that interface's type library. Each
 * differing identifier is recorded and replaced in the project file at once; then every recorded
 * change is applied to each member file and the references are read again. ReplaceInFile applies
 * each replacement through ReplacedText and writes only text that changed.
 */
#include "builder/ReferenceUpdate.h"

#include "builder/FileNames.h"
#include "builder/References.h"
#include "builder/VBProjectFile.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

namespace {

// This is the value InterfaceOf returns for a file with no interface; it is treated like an empty
// answer.
constexpr const char* kNoInterface = "{00000000-0000-0000-0000-000000000000}";

// The text with every occurrence of find (without regard to case) replaced.
std::string ReplacedText(const std::string& text, std::string_view find, std::string_view replacement) {
    // With an empty find the search position would never move forward, so the text is returned
    // unchanged.
    if (find.empty())
        return text;
    std::string result;
    std::size_t from = 0;
    for (std::size_t at; (at = vb::FindNoCase(text, find, from)) != std::string_view::npos;) {
        result.append(text, from, at - from);
        result.append(replacement);
        // The search goes on after the matched text, not inside the replacement: replacing "ab" by
        // "xab" in "abab" gives "xabxab".
        from = at + find.size();
    }
    result.append(text, from, std::string::npos);
    return result;
}

// Only the file-name part is compared, so "C:\bin\Data.dll" names "data.dll"; a reference with no
// file names nothing.
bool NamesComponent(const std::string& reference, const std::string& exeName) {
    const std::string file = ReferencedFile(reference);
    return !file.empty() && SamePath(GetFileFromPath(file), exeName);
}

} // namespace

long ReplaceInFile(const std::string& file, std::string_view find, std::string_view replacement,
                   std::string* why) {
    std::string text;
    if (const long error = WithReadOnlyRetry(
            file, [&] { text = win::ReadFileBytes(win::ToNative(file), kMaxModuleFileSize); }, why))
        return error;
    const std::string changed = ReplacedText(text, find, replacement);
    // Unchanged text returns 0 without writing the file.
    if (changed == text)
        return 0;
    return WithReadOnlyRetry(
        file, [&] { win::WriteFileAtomic(win::ToNative(file), changed); }, why);
}

ReferenceUpdateResult UpdateProjectReferences(const MemberCollection& members,
                                              const std::vector<std::string>& queue, const std::string& path,
                                              const std::string& buildPath, const ReferenceSources& sources) {
    // prepared is used without a check, so path must be a key of members.
    const auto prepared = members.Item(path);
    // The project file as it is now: an earlier update or a get may have changed it since it was read.
    prepared->SetRefs(ReadVBProject(prepared->path()).Member->Refs());
    std::vector<IdentifierChange> changes;
    std::string notWritten;
    std::string why;
    // Each failing file is reported through Skipped, but only the first becomes NotWritten; why
    // holds the description of the error just returned.
    const auto notRewritten = [&](const std::string& file, long error) {
        sources.Skipped("Could not rewrite " + file + " (error " + std::to_string(error) + ")");
        if (notWritten.empty())
            notWritten = file + " could not be rewritten: " + why;
    };
    for (const auto& earlierPath : queue) {
        // Only projects above this one in the queue are looked at.
        if (SamePath(earlierPath, path))
            break;
        const auto earlier = members.Item(earlierPath);
        if (!earlier || earlier->EXEName().empty())
            continue;
        // This walks the references read above; rewrites made in the loop change the file, not
        // this list.
        for (const auto& reference : prepared->Refs()) {
            if (!NamesComponent(reference, earlier->EXEName()))
                continue;
            const std::string oldId = GetGUID(reference);
            if (oldId.empty())
                continue;
            const std::string builtFile = CompiledFile(*earlier, buildPath);
            if (!win::FileExists(builtFile)) {
                sources.Skipped("No built file " + builtFile + " to bring the references of " + path +
                                " up to date");
                continue;
            }
            const std::string iid = sources.InterfaceOf(builtFile);
            if (iid.empty() || iid == kNoInterface) {
                sources.Skipped(builtFile + " defines no interface");
                continue;
            }
            const std::string newId = sources.TypeLibOf(iid);
            if (newId.empty()) {
                sources.Skipped("No type library is registered for the interface " + iid + " of " +
                                builtFile);
                continue;
            }
            if (oldId == newId)
                continue;
            changes.push_back({oldId, newId});
            // The project file is rewritten for each change as it is found; the member files wait
            // for the full list of changes.
            if (const long error = ReplaceInFile(prepared->path(), oldId, newId, &why))
                notRewritten(prepared->path(), error);
        }
    }
    for (const auto& file : prepared->Members())
        for (const auto& change : changes)
            if (const long error = ReplaceInFile(file, change.Old, change.New, &why))
                notRewritten(file, error);
    // Rereading keeps the member's references in step with the rewritten project file; with no
    // changes the file was not touched.
    if (!changes.empty())
        prepared->SetRefs(ReadVBProject(prepared->path()).Member->Refs());
    return {changes, notWritten};
}
