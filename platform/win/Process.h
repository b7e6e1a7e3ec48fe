#pragma once
// Starting programs from a Windows command line, and waiting for them.
//
// The command line is split with the Windows rules (CommandLineToArgv below); the program is the
// first word: a path (drive letter or "\") is mapped with ToNative, a bare name is searched in the
// current folder, C:\Windows, C:\Windows\System32 and then the native PATH; ".exe" is tried when
// the name has no extension. The program is started directly with posix_spawn, never through a
// shell, with the other words as its arguments, the current folder and the environment inherited.
//
// Process handles are a small table of this process's children: OpenProcess answers 0 for any
// other process id. An exit code is the child's exit status; a child killed by signal n exits with
// 128 + n. STILL_ACTIVE (259) is answered while it runs.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace win {

using HANDLE = std::uintptr_t;
inline constexpr std::uint32_t STILL_ACTIVE = 259;
inline constexpr std::uint32_t PROCESS_QUERY_INFORMATION = 0x400;

inline constexpr int vbHide = 0;
inline constexpr int vbNormalFocus = 1;
inline constexpr int vbMinimizedFocus = 2;
inline constexpr int vbMaximizedFocus = 3;
inline constexpr int vbNormalNoFocus = 4;
inline constexpr int vbMinimizedNoFocus = 6;

// The words of a command line, as CommandLineToArgvW splits it: the first word ends at the next
// blank or, when quoted, at the next quote; in the others 2n backslashes before a quote give n
// backslashes and the quote toggles quoting, 2n + 1 give n backslashes and a literal quote, other
// backslashes are literal, and "" inside quotes is a literal quote.
std::vector<std::string> CommandLineToArgv(std::string_view commandLine);

// The native file that a program name or path of a command line names; vb::Error 53 when missing.
std::filesystem::path FindProgram(std::string_view program);

// VB's Shell: starts the command line and answers the process id. windowStyle is accepted and not
// modelled (there are no windows). Errors: 53 file not found, 5 when the file cannot be run.
long Shell(std::string_view commandLine, int windowStyle = vbMinimizedFocus);
// Whether a started program lives on when this process ends. EndsWithThisProcess: the program is
// killed when the thread that started it ends (or the process does), and is not started when this
// process is ending already; for a helper whose results are read by this process alone.
enum class ChildLifetime { Independent, EndsWithThisProcess };

// Starts a program with the arguments given as they are (the first is the program, found as Shell
// finds it), without splitting or quoting anything; answers the process id. Errors as Shell's.
long Spawn(std::vector<std::string> args, ChildLifetime lifetime = ChildLifetime::Independent);

HANDLE OpenProcess(std::uint32_t access, bool inheritHandle, long processId);
// Answers false for an unknown handle; the code is STILL_ACTIVE while the process runs.
bool GetExitCodeProcess(HANDLE process, std::uint32_t* exitCode);
bool CloseHandle(HANDLE handle);

// Waits for a child started by Shell, calling DoEvents in every round; answers its exit code.
std::uint32_t WaitForExit(long processId);

// A process as this machine knows it. Its id alone is not enough: the system gives it again to a
// later process, and in another PID namespace (a container) the same number is another process. The
// time it started (clock ticks after the boot) and the kernel's boot id (the same in every namespace)
// tell them apart. `started` 0 and `boot` "" are unknown (the process table could not be read).
struct ProcessIdentity {
    long pid = 0;
    unsigned long long started = 0;
    std::string boot;
    bool operator==(const ProcessIdentity&) const = default;
};
ProcessIdentity ThisProcess();
// The kernel's boot id, the same in every namespace until the machine starts again; "" when it
// cannot be read.
std::string BootId();
// The identity of the process of that id in this namespace (started 0 when it cannot be read).
ProcessIdentity IdentityOf(long processId);
// Whether that process still runs: not when it ran in an earlier boot; else when a process that this
// one can see has its start and, in its own namespace, its id (one in an unseen namespace, such as a
// sibling container, counts as ended). Without a known start, whether a process has its id here.
bool IsRunning(const ProcessIdentity& process);

// The user's name: environment variable TAMSIK_USER, else the login name.
std::string UserName();
// VB's Environ(name): the variable's value, "" when it is not set.
std::string Environ(std::string_view name);

} // namespace win
