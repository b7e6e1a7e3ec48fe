#include "builder/Compiler.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <tuple>

#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"
#include "platform/win/Paths.h"
#include "platform/win/Process.h"
#include "platform/win/Timers.h"

namespace {

// Between two looks at the process: short enough for a compile's end to be seen at once, long
// enough not to keep a core busy.
constexpr useconds_t kPollPause = 2000;

} // namespace

bool ShellAndWait(const std::vector<std::string>& args) {
    long processId = 0;
    try {
        processId = win::Spawn(args, win::ChildLifetime::EndsWithThisProcess);
    } catch (const vb::Error&) {
        return false;
    }
    const win::HANDLE process = win::OpenProcess(win::PROCESS_QUERY_INFORMATION, false, processId);
    if (process == 0) {
        // Not ours to watch: wait for it anyway so that no child is left behind, and count it failed.
        vb::ResumeNext([&] { win::WaitForExit(processId); });
        return false;
    }
    std::uint32_t exitCode = win::STILL_ACTIVE;
    bool watched = true;
    for (;;) {
        if (!win::GetExitCodeProcess(process, &exitCode)) {
            watched = false;
            break;
        }
        vb::ResumeNext([&] { win::DoEvents(); });
        if (exitCode != win::STILL_ACTIVE)
            break;
        ::usleep(kPollPause);
    }
    win::CloseHandle(process);
    return watched && exitCode == 0;
}

std::string BuildLogPath(const std::string& programFolder) {
    std::string path = programFolder;
    if (path.empty() || path.back() != '\\')
        path += '\\';
    return path + "VBResult.log";
}

BuildLog::BuildLog(const std::string& programFolder) : m_path(BuildLogPath(programFolder)) {
    const auto nativeFolder = win::ToNative(programFolder.empty() ? "." : programFolder);
    const int folder = ::open(nativeFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0 && ::flock(folder, LOCK_EX | LOCK_NB) == 0) {
        m_lock = folder;
        return;
    }
    if (folder >= 0)
        ::close(folder);
    static std::atomic<int> claims{0};
    const std::string own =
        "VBResult-" + std::to_string(::getpid()) + "-" + std::to_string(++claims) + ".log";
    m_path.replace(m_path.size() - std::string_view("VBResult.log").size(), std::string::npos, own);
    m_native = nativeFolder / own;
}

BuildLog::~BuildLog() {
    if (m_lock >= 0) {
        ::close(m_lock); // lets the lock go
        return;
    }
    std::error_code ignored;
    std::filesystem::remove(m_native, ignored);
}

std::vector<std::string> CompileArguments(const std::string& vbPath, const std::string& project,
                                          const std::string& logFile, const std::string& outputFolder) {
    std::vector<std::string> args = {vbPath, project, "/make", "/out", logFile};
    if (!outputFolder.empty()) {
        args.push_back("/outdir");
        args.push_back(outputFolder);
    }
    return args;
}

namespace {

enum class Verdict { None, Succeeded, Failed };

// The verdict of one line of a build log: a result line holds "Build of '" and ends in a word after
// the quote that closes the path, "succeeded." or "failed." (without regard to case). Only that last
// word counts: the path between the quotes may hold any text, "failed." too.
Verdict LineVerdict(std::string_view line, const NamesBuiltFile& ours = {}) {
    const std::string trimmed = vb::Trim(line);
    const long opening = vb::InStr(trimmed, "build of '", vb::vbTextCompare);
    const std::size_t lastBlank = trimmed.rfind(' ');
    if (opening == 0 || lastBlank == std::string::npos)
        return Verdict::None;
    const std::size_t openingQuote =
        static_cast<std::size_t>(opening) + std::string_view("build of ").size() - 1;
    if (lastBlank <= openingQuote + 1 || trimmed[lastBlank - 1] != '\'')
        return Verdict::None;
    const std::string_view word = std::string_view(trimmed).substr(lastBlank + 1);
    const std::size_t pathStart = openingQuote + 1;
    if (ours && !ours(std::string_view(trimmed).substr(pathStart, lastBlank - 1 - pathStart)))
        return Verdict::None;
    if (vb::EqualsNoCase(word, "succeeded."))
        return Verdict::Succeeded;
    if (vb::EqualsNoCase(word, "failed."))
        return Verdict::Failed;
    return Verdict::None;
}

// The log's verdict: None without a result line, Failed when any result line failed (a group's log
// has one line per project), else Succeeded.
Verdict LogVerdict(std::string_view log, const NamesBuiltFile& ours) {
    Verdict verdict = Verdict::None;
    for (const auto& line : vb::SplitLines(log)) {
        const Verdict own = LineVerdict(line, ours);
        if (own == Verdict::Failed)
            return own;
        if (own == Verdict::Succeeded)
            verdict = own;
    }
    return verdict;
}

} // namespace

bool LogReportsBuild(std::string_view log, const NamesBuiltFile& ours) {
    return LogVerdict(log, ours) != Verdict::None;
}

bool LogReportsSuccess(std::string_view log, const NamesBuiltFile& ours) {
    return LogVerdict(log, ours) == Verdict::Succeeded;
}

std::string FailureReason(std::string_view log) {
    std::string reason;
    for (const auto& line : vb::SplitLines(log)) {
        const std::string trimmed = vb::Trim(line);
        if (trimmed.empty() || LineVerdict(trimmed) == Verdict::Failed)
            continue;
        reason += (reason.empty() ? "" : "; ") + trimmed;
    }
    return reason;
}

std::string FailedLogBlock(const std::string& project, const std::string& log) {
    return project + vb::vbCrLf + std::string(project.size(), '=') + vb::vbCrLf + log + vb::vbCrLf;
}

std::int32_t ProjectNumber(const std::string& text) {
    return vb::CLng(vb::Variant(vb::Val(text)));
}

bool IsOlderVersion(const ProjectVersion& requested, const ProjectVersion& current) {
    return std::tie(requested.Major, requested.Minor, requested.Revision) <
           std::tie(current.Major, current.Minor, current.Revision);
}
