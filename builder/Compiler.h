#pragma once
// The pieces of a compile that need no window: starting a program and waiting for it, the compiler's
// command line, judging its build log, and the version numbers the build run compares.
//
// The compiler is the VB program run as
//   <vb program> "<project>" /make /out "<log>" [/outdir "<folder>"]
// It is started from an argument list, so no path is ever taken apart or read by a shell. Its build
// log reports "Build of '...' succeeded." or "... failed."; the log decides the result, not the exit
// code. The verdict is the last word of such a result line, after the quote that closes the path: the
// path itself may hold "failed." ("OnFailed.dll", "x.failed.old\").
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Starts args[0] with the other words as its arguments and waits for it to end, letting window
// messages through in every round, with a short sleep between rounds. True when it ended with exit
// code 0; false when it could not be started or not be watched. The program ends with this process
// (win::ChildLifetime::EndsWithThisProcess): a build manager killed while its compiler runs leaves no
// compiler behind to write a build log that a later build reads.
bool ShellAndWait(const std::vector<std::string>& args);

// The build log users know: "VBResult.log" in the program's folder.
std::string BuildLogPath(const std::string& programFolder);

// The build log of one build manager's compiles, so that two build managers started from one program
// folder never read each other's verdict. The first to claim the folder (a lock on the folder, held
// while this object lives) writes the known "VBResult.log"; while it holds it, another one writes
// "VBResult-<process id>-<n>.log" in the same folder, and deletes that file when it lets go. The
// folder is looked up once, when claimed: letting go never looks up a path, so it cannot fail when the
// folder's drive has gone since. Throws vb::Error as win::ToNative does for a folder it cannot map.
class BuildLog {
public:
    explicit BuildLog(const std::string& programFolder);
    ~BuildLog();
    BuildLog(const BuildLog&) = delete;
    BuildLog& operator=(const BuildLog&) = delete;

    // The log's path (a Windows path).
    const std::string& Path() const noexcept { return m_path; }
    // True when this is the known "VBResult.log".
    bool Known() const noexcept { return m_lock >= 0; }

private:
    std::string m_path;
    std::filesystem::path m_native; // m_path on this machine, when it is a log of its own
    int m_lock{-1};                 // the folder, locked; -1 when another build manager holds it
};

// The compiler's arguments; outputFolder "" gives no "/outdir".
std::vector<std::string> CompileArguments(const std::string& vbPath, const std::string& project,
                                          const std::string& logFile, const std::string& outputFolder);

// Whether a result line's path (the text between its quotes) names the file a compile was to write;
// empty: every result line counts.
using NamesBuiltFile = std::function<bool(std::string_view path)>;

// A result line holds "Build of '" and ends in "' succeeded." or "' failed." (any case); a line whose
// path `ours` does not accept is no verdict for this compile (another compile's line). True when the
// log has such a result line and none of them (a group's log has one per project) failed.
bool LogReportsSuccess(std::string_view log, const NamesBuiltFile& ours = {});
// True when the log has a result line (one that `ours` accepts) at all.
bool LogReportsBuild(std::string_view log, const NamesBuiltFile& ours = {});

// Why a compile failed, as its log says: the log's lines without the failed result lines
// and without blank lines, joined by "; ". "" when the log says nothing more.
std::string FailureReason(std::string_view log);

// What a failed compile adds to the window's log box: the project path, a row of "=" as long, the
// whole log, each followed by CR LF.
std::string FailedLogBlock(const std::string& project, const std::string& log);

// A number as the build run reads a project value: the number at the start of the text (0 when there
// is none), rounded to a whole number with halves to the even neighbour; error 6 beyond 32 bits.
std::int32_t ProjectNumber(const std::string& text);

struct ProjectVersion {
    std::int32_t Major{0};
    std::int32_t Minor{0};
    std::int32_t Revision{0};
};

// True when `requested` comes before `current` (major, then minor, then revision); equal is not older.
bool IsOlderVersion(const ProjectVersion& requested, const ProjectVersion& current);
