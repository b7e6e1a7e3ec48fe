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
        processId = win::Spawn(args);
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

bool LogReportsBuild(std::string_view log) {
    return vb::InStr(log, "build of", vb::vbTextCompare) > 0;
}

bool LogReportsSuccess(std::string_view log) {
    const long buildOf = vb::InStr(log, "build of", vb::vbTextCompare);
    if (buildOf == 0)
        return false;
    return vb::InStr(buildOf + 1, log, "failed.", vb::vbTextCompare) == 0;
}

std::string FailureReason(std::string_view log) {
    std::string reason;
    for (const auto& line : vb::SplitLines(log)) {
        const std::string trimmed = vb::Trim(line);
        if (trimmed.empty() || (vb::InStr(trimmed, "build of", vb::vbTextCompare) == 1 &&
                                vb::InStr(trimmed, "failed.", vb::vbTextCompare) > 0))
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
