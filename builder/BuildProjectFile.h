#pragma once
// Build project files (".bpf"): the projects of a build project, its build queue and six build
// settings, one "key=value" line each, lines ended by CR LF.
//
//   project=c:\src\core\core.vbp
//   project=c:\src\app\app.vbp
//   queue=*c:\src\app\app.vbp,c:\src\core\core.vbp      ("*": checked; "," always written)
//   breakonerror=False
//   changerefs=False
//   builddir=c:\build\                                 (the output folder, with its closing "\")
//   breakcompat=False                                    (the negation of Compatible)
//   getonbuild=False
//   version=                                             (three numbers joined by ".", or empty)
//
// Reading: a key is the text up to the first "=" of a line, compared without regard to case and not
// trimmed; the value runs to the line's end (CR LF, LF or CR) and is lower-cased. A line without "="
// becomes the front of the next line's key, so that line is ignored too. Unknown keys are ignored.
// Booleans read "true"/"false" in any case or a number (0 is False); anything else leaves the
// setting as it was. "version=default" (any case) keeps the version; any other value, an empty one
// too, replaces it. Repeated settings: the last wins. A project queued twice is queued once. The
// output folder gets a closing "\" when it lacks one.
//
// Lines the reader passes over are listed as problems, each with the number of its first line: an
// unknown key (a line without "=" makes the next line's key unknown, so both are named), a text at
// the end without "=", a Boolean that is not one, and a queue line that is not a project's row ("*"
// or not, a path ending in ".vbp", and after a "," nothing or such a path). A file none of whose
// lines has a known key is no build project (Recognised is false): an empty file, or any other kind.
//
// A UTF-8 byte order mark in front of the first line is not part of it (ByteOrderMark); the file is
// written with the mark when the project read had one.
#include <array>
#include <string>
#include <string_view>
#include <vector>

// The build settings a build project file carries.
struct BuildSettings {
    bool StopProcessing{false};
    bool ChangeRefs{false};
    std::string BuildPath;
    bool Compatible{false};
    bool GetLatest{false};
    std::string VersionComponents;
    friend bool operator==(const BuildSettings&, const BuildSettings&) = default;
};

struct QueueEntry {
    bool Checked{false};
    std::string Project;
    std::string Dependancy;
    friend bool operator==(const QueueEntry&, const QueueEntry&) = default;
};

// A line the reader passed over: its number (from 1), its text and why.
struct LineProblem {
    std::size_t Line{0};
    std::string Text;
    std::string Reason;
    friend bool operator==(const LineProblem&, const LineProblem&) = default;
};

struct BuildProject {
    std::vector<std::string> Projects;
    // The line of each project (same order), when read from a file.
    std::vector<std::size_t> ProjectLines;
    std::vector<QueueEntry> Queue;
    BuildSettings Settings;
    // Whether the file named an output folder (the window then shows it).
    bool HasBuildDir{false};
    // Whether any line had a known key; the lines passed over.
    bool Recognised{false};
    // Whether the file begins with a UTF-8 byte order mark.
    bool ByteOrderMark{false};
    std::vector<LineProblem> Problems;
};

// Reads a file's text over the settings in force (which the file's lines change).
BuildProject ReadBuildProject(std::string_view text, const BuildSettings& current);

// The file's text, lines in the order of the table above.
std::string WriteBuildProject(const BuildProject& project);

// The recent-file list after saving the file saved (newest first): each of entries 1 to 3 that is
// not the saved file (compared without regard to case) moves down one place, then the saved file
// becomes the first. An entry equal to the saved file stays where it was, so the list can hold a
// path twice in adjacent places until it moves out (the File menu skips such a neighbour).
std::array<std::string, 4> ShiftRecentFiles(const std::array<std::string, 4>& recent,
                                            const std::string& saved);
