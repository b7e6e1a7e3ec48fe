/*
 * Starts and tracks child processes on Linux for calls shaped like Windows ones. A command line is
 * split by Windows quoting rules, and its program is looked up through Windows folders and PATH.
 * The program is then started with posix_spawn, or with a fork whose child is killed when its
 * parent goes. Each pid started is recorded in one process-wide table: OpenProcess hands out small
 * handles for those pids, and GetExitCodeProcess and WaitForExit learn exit codes through Reap.
 * Separately, a ProcessIdentity (pid, start tick, boot id) tells whether a recorded process still
 * runs even after pid reuse or from another pid namespace.
 */
#include "platform/win/Process.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/win/Machine.h"
#include "platform/win/Paths.h"
#include "platform/win/Timers.h"

extern char** environ;

namespace win {
namespace {

// exitCode stays empty until Reap sees a final status; after that Reap answers from it without
// calling waitpid again.
struct Child {
    std::optional<std::uint32_t> exitCode;
};

struct Table {
    std::map<long, Child> children;
    std::map<HANDLE, long> handles;
    // Handles start at 0x10 and only grow, so 0, which OpenProcess returns on failure, never names
    // a process.
    HANDLE nextHandle{0x10};
};

Table& Processes() {
    static Table table;
    return table;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsRunnableFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

bool HasExtension(std::string_view name) {
    return !ExtensionOf(name).empty();
}

// Tries the name as written, then name + ".exe" only when the name has no extension: "notepad"
// tries "notepad" then "notepad.exe", while "a.bat" tries only "a.bat".
std::optional<std::filesystem::path> TryIn(const std::string& windowsFolder, std::string_view name) {
    for (const auto& candidate : {std::string(name), std::string(name) + ".exe"}) {
        if (candidate != name && HasExtension(name))
            continue;
        std::optional<std::filesystem::path> p;
        // ResumeNext swallows the vb::Error that ToNative throws for a bad drive, leaving p empty
        // so this folder just does not match.
        vb::ResumeNext([&] { p = ToNative(windowsFolder + "\\" + candidate); }); // a bad drive: not here
        if (p && IsRunnableFile(*p))
            return p;
    }
    return std::nullopt;
}

std::uint32_t Reap(long pid) {
    // operator[] gives an unknown pid an empty entry here.
    auto& child = Processes().children[pid];
    if (child.exitCode)
        return *child.exitCode;
    int status = 0;
    pid_t done = ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
    if (done == 0)
        return STILL_ACTIVE;
    if (done < 0) {
        child.exitCode = 0; // already reaped elsewhere; nothing more can be learnt
    } else if (WIFEXITED(status)) {
        child.exitCode = static_cast<std::uint32_t>(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        // A death by signal is reported as 128 plus the signal, as shells do: SIGKILL (9) gives
        // 137.
        child.exitCode = 128u + static_cast<std::uint32_t>(WTERMSIG(status));
    } else {
        // A stopped or continued child is not final, so exitCode stays empty and the next call
        // polls again.
        return STILL_ACTIVE;
    }
    return *child.exitCode;
}

} // namespace

// Backslashes are literal unless they precede a quote: 2n of them before a quote give n
// backslashes and the quote toggles quoting, while 2n+1 give n and a literal quote. For example
// a\\\"b gives a\"b.
std::vector<std::string> CommandLineToArgv(std::string_view line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    if (i == line.size())
        return args;

    // The program name: no escapes.
    std::string program;
    // A program name with no closing quote takes the rest of the line.
    if (line[i] == '"') {
        auto close = line.find('"', i + 1);
        program = std::string(
            line.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
        i = close == std::string_view::npos ? line.size() : close + 1;
    }
    // Text right after the closing quote joins the name: "C:\a b"x gives C:\a bx.
    while (i < line.size() && !IsBlank(line[i]))
        program += line[i++];
    args.push_back(std::move(program));

    for (;;) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i == line.size())
            break;
        std::string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || !IsBlank(line[i]))) {
            if (line[i] == '\\') {
                std::size_t count = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++count;
                    ++i;
                }
                if (i < line.size() && line[i] == '"') {
                    arg.append(count / 2, '\\');
                    if (count % 2) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(count, '\\');
                }
                continue;
            }
            if (line[i] == '"') {
                // Inside quotes, "" stands for one literal quote and quoting continues.
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += line[i++];
        }
        args.push_back(std::move(arg));
    }
    return args;
}

std::filesystem::path FindProgram(std::string_view program) {
    if (program.empty())
        throw vb::Error(vb::err::FileNotFound);
    // A drive colon alone makes it a path, so "C:x" goes to ToNative rather than the folder
    // search.
    bool path =
        program.find_first_of("\\/") != std::string_view::npos || (program.size() >= 2 && program[1] == ':');
    if (path) {
        auto native = ToNative(program);
        if (IsRunnableFile(native))
            return native;
        if (!HasExtension(program)) {
            auto withExe = ToNative(std::string(program) + ".exe");
            if (IsRunnableFile(withExe))
                return withExe;
        }
        throw vb::Error(vb::err::FileNotFound);
    }
    // The search order is the current folder, C:\Windows, C:\Windows\System32, then each PATH
    // entry in order as a Z: or C: path; empty PATH entries are skipped.
    std::vector<std::string> folders{ToWindows(std::filesystem::current_path()), "C:\\Windows",
                                     "C:\\Windows\\System32"};
    if (const char* env = std::getenv("PATH")) {
        std::string_view rest(env);
        while (!rest.empty()) {
            auto colon = rest.find(':');
            auto dir = rest.substr(0, colon);
            if (!dir.empty())
                folders.push_back(ToWindows(std::filesystem::path(dir)));
            if (colon == std::string_view::npos)
                break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (const auto& folder : folders)
        if (auto found = TryIn(folder, program))
            return *found;
    throw vb::Error(vb::err::FileNotFound);
}

namespace {

// posix_spawn for a child that the kernel kills when its parent thread ends (PR_SET_PDEATHSIG). The
// child does nothing between fork and exec but what is safe there; a failed exec is reported back
// through a pipe that the exec closes. Answers 0 or the error number, as posix_spawn does.
int SpawnEndingWithThisProcess(pid_t* pid, const char* program, char* const argv[]) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return errno;
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        int failure = ESRCH; // the parent ended before the child was tied to it
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
            failure = errno;
        else if (::getppid() == parent) {
            ::execve(program, argv, environ);
            failure = errno;
        }
        // After a successful exec nothing is written: O_CLOEXEC closes this end, and the parent's
        // read sees end of file.
        [[maybe_unused]] const auto written = ::write(report[1], &failure, sizeof failure);
        ::_exit(127);
    }
    // errno is saved before close, which may change it.
    const int forkError = errno;
    ::close(report[1]);
    if (child < 0) {
        ::close(report[0]);
        return forkError;
    }
    int failure = 0;
    ssize_t got = 0;
    do
        got = ::read(report[0], &failure, sizeof failure);
    while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof failure)) {
        // The failed child has already exited; waiting for it keeps it from staying a zombie.
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        return failure;
    }
    *pid = child;
    return 0;
}

} // namespace

// The window style argument is ignored.
long Shell(std::string_view commandLine, int) {
    return Spawn(CommandLineToArgv(commandLine));
}

long Spawn(std::vector<std::string> args, ChildLifetime lifetime) {
    if (args.empty())
        throw vb::Error(vb::err::InvalidProcedureCall);
    auto program = FindProgram(args.front());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    // The argv pointers point into args, which lives until this function returns.
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = lifetime == ChildLifetime::EndsWithThisProcess
                       ? SpawnEndingWithThisProcess(&pid, program.c_str(), argv.data())
                       : ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    // Only ENOENT becomes File not found; every other spawn failure becomes Invalid procedure
    // call.
    if (rc == ENOENT)
        throw vb::Error(vb::err::FileNotFound);
    if (rc != 0)
        throw vb::Error(vb::err::InvalidProcedureCall);
    // Registering the pid is what lets OpenProcess and WaitForExit accept it later.
    Processes().children[pid] = Child{};
    return pid;
}

// Access and inheritance are ignored. Each call gives a fresh handle, and a pid not started by
// Spawn gives 0.
HANDLE OpenProcess(std::uint32_t, bool, long processId) {
    auto& table = Processes();
    if (!table.children.count(processId))
        return 0;
    HANDLE handle = table.nextHandle++;
    table.handles[handle] = processId;
    return handle;
}

bool GetExitCodeProcess(HANDLE process, std::uint32_t* exitCode) {
    auto& table = Processes();
    auto it = table.handles.find(process);
    if (it == table.handles.end() || !exitCode)
        return false;
    *exitCode = Reap(it->second);
    return true;
}

bool CloseHandle(HANDLE handle) {
    // Only the handle goes; the child's entry, and so WaitForExit on its pid, stays.
    return Processes().handles.erase(handle) > 0;
}

std::uint32_t WaitForExit(long processId) {
    if (!Processes().children.count(processId))
        throw vb::Error(vb::err::InvalidProcedureCall);
    for (;;) {
        auto code = Reap(processId);
        // The exitCode check covers a child that really exited with the value STILL_ACTIVE, whose
        // code is final once recorded.
        if (code != STILL_ACTIVE || Processes().children[processId].exitCode)
            return code;
        // DoEvents keeps the program's own events running while it polls every millisecond.
        DoEvents();
        ::usleep(1000);
    }
}

namespace {

// When the process of that /proc entry started, in clock ticks after the boot (the 22nd field of its
// stat line, counted after the name, which may hold blanks); 0 when it cannot be read.
unsigned long long StartOf(const std::filesystem::path& entry) {
    std::ifstream file(entry / "stat");
    std::string line;
    std::getline(file, line);
    const auto nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(nameEnd + 1));
    std::string field;
    // Fields after the name start at field 3; this loop skips fields 3 to 21, so the next read is
    // field 22.
    for (int i = 3; i < 22 && fields >> field;)
        ++i;
    unsigned long long started = 0;
    return fields >> started ? started : 0;
}

// The id that the process of that /proc entry has in its own namespace (the last of its NSpid line);
// 0 when it cannot be read.
long OwnIdOf(const std::filesystem::path& entry) {
    std::ifstream file(entry / "status");
    for (std::string line; std::getline(file, line);)
        if (line.starts_with("NSpid:")) {
            std::istringstream ids(line.substr(6));
            long id = 0;
            // The last NSpid entry is the id in the innermost namespace.
            for (long next = 0; ids >> next;)
                id = next;
            return id;
        }
    return 0;
}

} // namespace

// An empty string when the file cannot be read.
std::string BootId() {
    std::ifstream file("/proc/sys/kernel/random/boot_id");
    std::string boot;
    std::getline(file, boot);
    return boot;
}

ProcessIdentity ThisProcess() {
    return IdentityOf(static_cast<long>(::getpid()));
}

ProcessIdentity IdentityOf(long processId) {
    return {processId, StartOf("/proc/" + std::to_string(processId)), BootId()};
}

bool IsRunning(const ProcessIdentity& process) {
    if (process.pid <= 0)
        return false;
    // A known boot id that differs means a reboot, so the pid names some other process; an empty
    // id on either side skips this test.
    if (const std::string boot = BootId(); !process.boot.empty() && !boot.empty() && process.boot != boot)
        return false;
    if (process.started == 0)
        return ::kill(static_cast<pid_t>(process.pid), 0) == 0 || errno == EPERM;
    if (StartOf("/proc/" + std::to_string(process.pid)) == process.started)
        return true; // of this namespace
    std::error_code ec;
    // The process may live in another pid namespace, so any /proc entry with the same start tick
    // and the same own id counts.
    for (std::filesystem::directory_iterator entry("/proc", ec), end; !ec && entry != end;
         entry.increment(ec)) {
        const std::string name = entry->path().filename().string();
        if (name.find_first_not_of("0123456789") == std::string::npos &&
            StartOf(entry->path()) == process.started && OwnIdOf(entry->path()) == process.pid)
            return true;
    }
    return false;
}

std::string UserName() {
    // TAMSIK_USER, when set and not empty, wins over the account of the effective uid, which wins
    // over the login name; the result is empty when none is found.
    if (const char* user = std::getenv("TAMSIK_USER"); user && *user)
        return user;
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return pw->pw_name;
    if (const char* login = ::getlogin())
        return login;
    return {};
}

std::string Environ(std::string_view name) {
    // An unset variable and an empty one both give "".
    const char* value = std::getenv(std::string(name).c_str());
    return value ? value : std::string();
}

} // namespace win
