#pragma once
// References of a project: the checks of a type library against the registry, and the loaded
// project whose built file a reference names.
//
// A reference text is the value of a "Reference" or "Object" line, fields separated by "#":
//   type library   *\G{guid}#major.minor#locale#file#description
//   project        *\A<project file>                       (a project of a group)
//   object         {guid}#major.minor#<number>; <file>
#include <string>
#include <string_view>

#include "builder/clsMember.h"

// Image keys that double as a reference's verdict.
namespace refimage {
inline constexpr const char* OK = "vbreference";
inline constexpr const char* PathsDiffer = "checkreference";
inline constexpr const char* Invalid = "invalidreference";
inline constexpr const char* Dependancy = "dependancy";
} // namespace refimage

// The text from the first "{" up to and including the first "}" after it; "" when there is none.
std::string GetGUID(std::string_view text);

// True when "HKEY_CLASSES_ROOT\TypeLib\<guid>" exists.
bool IsvalidRef(const std::string& guid);

// Classifies a type library: answers the image key and sets comment and, when it looked the path up,
// registryPath (lower-cased):
//   "invalidreference" "Invalid GUID"                      the identifier is not registered
//   "invalidreference" "No Path for this GUID in registry" no path for this version, or no such file
//   "checkreference"   "Project & Registry Paths Differ"   the project names another file
//   "vbreference"      "Reference OK"
std::string RefType(const std::string& guid, const std::string& version, const std::string& projectPath,
                    std::string& comment, std::string& registryPath);

// The file a reference names: field 3 of a "*\" reference; for any other (an object), the text
// after the first ";" of field 2, trimmed, or "" when it has none.
std::string ReferencedFile(std::string_view reference);

// The first member (in collection order), other than the project at projectPath, whose non-empty
// EXEName is the file name of refPath (compared as whole file names, without regard to case). Its
// path, or "" when there is none. Never raises.
std::string GetDependantProject(const MemberCollection* members, std::string_view refPath,
                                std::string_view projectPath);

// The member that a project reference ("*\A" and the project file, relative to the folder of the
// project at projectPath, which holds the reference) names: the first member, other than that
// project, whose file is the same file (paths compared after taking them from the current folder,
// without regard to case). Its path, or "" for another kind of reference or no such member. Never
// raises.
std::string ReferencedProject(const MemberCollection* members, std::string_view reference,
                              std::string_view projectPath);
