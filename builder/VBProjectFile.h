#pragma once
// Visual Basic project files (".vbp"): reading one into a build member, reading and rewriting single
// values, and the source-control binding file beside it.
//
// A project file is lines of key "=" value. Lines may end in CR LF, LF or CR alone; all read alike.
// Keys compare without regard to case; values lose every double quote before use. A line without
// "=" (a blank line, a section header) is not a line of its own: its text, with its line end, becomes
// the front of the next line's key, so that key is not recognised and the line is listed among the
// project properties as it stands.
//
// Files are read and written as bytes: every character of a file survives a read and a
// SetVBPValue unchanged. A UTF-8 byte order mark in front of the first line is not part of its key
// (and stays in the file).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "builder/clsMember.h"

// What ReadVBProject found: the filled member and the project properties list ("Key=value" for
// every line whose key the member does not take, "CompatibleMode" included, keys as written).
struct VBProjectContents {
    std::shared_ptr<clsMember> Member;
    std::vector<std::string> Properties;
    // "Path32" without double quotes: the folder of the compiled file, from the project's folder
    // ("" when the project names none: the project's folder).
    std::string BuildFolder{};
};

// Reads the project file at path (a Windows path; the member's path is set to it as given) with its
// binding file. Raises vb::Error when the project file cannot be read (win::ReadProjectFile), and error
// 321 "'<path>' is not a project or project group file" when it has no "Type" line before any
// section (a project file always has one). A project without an
// "ExeName32" builds the file VB gives it (vbide::DefaultBuildFileName), and that is its EXEName
// (and the end of its BuildName).
VBProjectContents ReadVBProject(const std::string& path);

// The file that a build of the project file writes, as the compiler finds it from the project file
// as it stands: given an output folder, the last name of ExeName32 ("." and ".." resolved by name, as
// the compiler does) in that folder, whatever folders ExeName32 names; without one, ExeName32 taken
// from the build folder (Path32 from the project's folder). Without ExeName32, the name VB gives the
// project (ReadVBProject). Answers "" for a file that would not lie in that folder (an ExeName32
// that leads out of it, or names a drive or a root) or that has no name. Raises as ReadVBProject.
std::string CompiledFile(const std::string& projectPath, const std::string& outputFolder);
// CompiledFile for a member as ReadVBProject read it: given an output folder, from the member's
// EXEName without reading the project file again; without one, from the project file as it stands.
std::string CompiledFile(const clsMember& member, const std::string& outputFolder);

// The source-control project named for the project file in the binding file "mssccprj.scc" of its
// folder: the value of "SCC_Project_Name" in the section headed by the project file's name, up to
// its first ",", without double quotes. Empty when there is no binding file, no such section or no
// such key. Never raises.
std::string ReadVSSProject(const std::string& projectPath);

// The folder of the path without its closing separator, even at a root ("C:\" gives "C:"): the text
// before the last "\" or "/"; "C:" for "C:App.vbp"; "" when it has no folder.
std::string StripPath(std::string_view path);

// The result of GetVBPValue: Error is 0 when the file was read, else the run-time error number;
// Found tells a key that is missing (Value "") from one whose value is empty.
struct VBPValue {
    long Error{0};
    bool Found{false};
    std::string Value;
};

// A key is found only at the start of a line ("Type" never matches "OptimizationType="), without
// regard to case; its value runs to the line's end. A file that is read-only and fails with error
// 75 has its attributes cleared and the operation is tried once more.
VBPValue GetVBPValue(const std::string& file, std::string_view key);

// SetVBPValue's answer for a key the file does not have (the file stays as it was).
inline constexpr long vbpKeyNotFound = 35601;

// Replaces the value of key by value, character for character (the caller supplies any quotes).
// Answers 0, vbpKeyNotFound, or the run-time error number of a failed read or write (with why, when
// given, set to the error's description). The file is written only when its text changes, through a
// temporary file that replaces it when complete, and every other byte of it is kept.
long SetVBPValue(const std::string& file, std::string_view key, std::string_view value,
                 std::string* why = nullptr);

// One value SetVBPValues writes.
struct VBPChange {
    std::string Key;
    std::string Value;
};

// SetVBPValue for several keys in one write: the file is read once, each key it has gets its value
// (keys it lacks are passed over) and it is written once, so that a write cut short leaves it with
// all of the changes or none. Answers 0 or the run-time error number of a failed read or write.
long SetVBPValues(const std::string& file, const std::vector<VBPChange>& changes, std::string* why = nullptr);

// The project text with a reference pointed at another component file: within the one line that
// holds the reference (the first "Reference" or "Object" line whose value, without double quotes,
// equals reference without regard to case), every occurrence of oldPath, found without regard to
// case, is replaced by newPath, the search going on after each inserted path. Every other line and
// byte stays as it was, the line end included. Nothing when no line holds the reference or the path
// does not occur in it.
std::optional<std::string> RepointReference(std::string_view text, std::string_view reference,
                                            std::string_view oldPath, std::string_view newPath);

// Runs a file operation on file; when it fails with error 75 and the file is read-only, the file's
// attributes are cleared and the operation runs once more. Answers 0 or the run-time error number;
// why, when given, is set to the error's description.
long WithReadOnlyRetry(const std::string& file, const std::function<void()>& operation,
                       std::string* why = nullptr);
