#pragma once
// Bringing a project's references up to date with the components rebuilt before it.
//
// When a component is rebuilt it may carry a new type-library identifier while the projects that
// reference it still name the old one. Before a project is compiled, the projects queued above it
// are looked at: for each whose built file (CompiledFile, in the output folder) a reference of
// the project names, the type library that file defines now is found (the interface the file's
// reader answers, then that interface's TypeLib in the registry), and when it differs from the
// reference's identifier the old identifier is replaced by the new one in the project file and in
// each of its module and form files.
//
// A reference names a component when its file name equals the component's EXEName as a whole file
// name, without regard to case (Data.dll does not match mydata.dll). References without an
// identifier in braces (projects of a group) are never rewritten. The references are those the
// project file holds now (a get or an earlier update may have changed it since it was loaded), and
// the member is brought up to date with them. When a built file is missing, the
// reader reports no interface, or no type library is registered for it, nothing is rewritten.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "builder/clsMember.h"

// Replaces every occurrence of find, compared without regard to case, by replacement, searching on
// after each inserted replacement. The file is written only when its text changed, through a
// temporary file, keeping every other byte; a read-only file that refuses is made writable and tried
// again. Answers 0 or the run-time error number; why, when given, is set to the error's description.
long ReplaceInFile(const std::string& file, std::string_view find, std::string_view replacement,
                   std::string* why = nullptr);

struct ReferenceSources {
    // The identifier, in braces, of an interface the built file defines; the all-zero identifier
    // for none. Raises when the file cannot be read.
    std::function<std::string(const std::string& builtFile)> InterfaceOf;
    // The default value of HKEY_CLASSES_ROOT\Interface\<iid>\TypeLib; "" when there is none.
    std::function<std::string(const std::string& iid)> TypeLibOf;
    // Told about a reference that could not be brought up to date, and why.
    std::function<void(const std::string& message)> Skipped;
};

struct IdentifierChange {
    std::string Old;
    std::string New;
};

struct ReferenceUpdateResult {
    std::vector<IdentifierChange> Changes; // in the order found
    // The first file that could not be rewritten, and why; "" when every change was written.
    std::string NotWritten;
};

// Updates the references of the project at `path` (a key of members) to the projects queued above
// it in `queue` (project paths in queue order; the walk stops at `path`, compared without regard to
// case). Answers the changes found and whether each was written. Raises vb::Error for a queued
// project that is not a member and for a failing reader.
ReferenceUpdateResult UpdateProjectReferences(const MemberCollection& members,
                                              const std::vector<std::string>& queue, const std::string& path,
                                              const std::string& buildPath, const ReferenceSources& sources);
