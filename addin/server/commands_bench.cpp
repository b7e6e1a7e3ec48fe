// The add-in's project command as a user runs it: vb6ide, a process of its own with the add-in loaded
// at start-up, opens a generated project, "Insert error handling into entire project." is clicked in
// the project window's menu, the progress window's OK pressed, and the project saved. Beside it, an
// awk process over the same files.
//
//   tamsik_commands_bench --benchmark_counters_tabular=true
//
// Projects: N standard modules of 50 procedures (about 1,500 lines a module; N = 100, 200, 400), and
// a real-shaped project (BenchProject.h: forms with designer blocks, classes, modules with long
// procedures and declarations).
//
// BM_Ide/insert is the whole command, files and process included, with the add-in's default options
// (the Plain template; line numbers after the insertion), beside its awk twin (commands_twin.awk),
// which does the same in one pass over each file and writes FILE.out: every saved file must equal
// its twin's output byte for byte, or the benchmark stops with the first differing line.
// BM_Ide/insert_only is the same command with numbering off, beside the insertion-only awk pass
// (editing_bench.awk: a header and footer of its own, the same work without the same bytes).
// BM_Ide/open runs vb6ide on the project without a command (start-up, opening, the add-in's
// connection and shutdown), beside the twin.
//
// Each repetition is one pair: the awk process, then vb6ide, on a fresh copy of the project. Five
// repetitions give the median, min and max of every counter (the _median, _min and _max rows):
//   ratio      vb6ide's wall time over awk's in the same pair
//   ide_ms     vb6ide's wall time; awk_ms the awk process's
//   peak_MB    vb6ide's peak resident memory in that run (the operating system's count of it)
//   peak_ratio that peak over the project's source bytes
//   base_MB    vb6ide's peak on the same command over a project of one module (the program, the
//              add-in and the libraries: what no project can take away), measured once
//   own_ratio  (peak_MB - base_MB) over the source bytes: the memory the project itself costs
//   saved_MB   the bytes of the saved files; the code model holds them all at the end, so the
//              peak cannot fall below base_MB + saved_MB
//   us_line    vb6ide's wall time per source line, in microseconds: linear growth keeps it level
//   load       the machine's one-minute load average when the pair began
//   lines, source_MB: the project's size
// Growth from 100 to 200 to 400 modules should be linear: the time per line stays the same.
// Wall-clock times on files on disk: other work on the machine moves them, and the load column says
// how much there was; the ratio of a pair moves far less than either time.
//
// To time or profile the command outside the harness (valgrind, perf, /usr/bin/time):
//   tamsik_commands_bench --prepare FOLDER modules|real [N]
// makes a machine folder there (kept) with the add-in installed and the project generated, and prints
// the environment and the two command lines; each vb6ide run changes the project, so copy it first
// (cp -al keeps the original: vb6ide replaces files, it does not write into them).
#include "addin/engine/BenchProject.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "shared/RegistryTools.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kOptionsKey = "HKEY_CURRENT_USER\\Software\\Tamsik\\Pilvex\\Options";
constexpr long kRealShaped = 0; // the size argument of the real-shaped project

// A machine folder on disk (not in memory: saving's flushes are part of the cost) with the add-in
// installed in C:\Program Files\Pilvex, registered, loaded at start-up, the Plain template chosen.
// Kept when a folder is given (--prepare), removed at the end otherwise.
class BenchMachine {
public:
    explicit BenchMachine(const fs::path& keep = {}) {
        if (keep.empty()) {
            m_disk.emplace();
            m_root = m_disk->Path();
        } else {
            m_root = fs::absolute(keep);
            fs::create_directories(m_root);
            ::setenv("TAMSIK_MACHINE", m_root.c_str(), 1);
        }
        const fs::path install = DriveC() / "Program Files" / "Pilvex";
        fs::create_directories(install);
        fs::copy_file(PILVEX_PROGRAM, install / "pilvex", fs::copy_options::overwrite_existing);
        fs::copy_file(PILVEX_LIBRARY, install / "Pilvex.so", fs::copy_options::overwrite_existing);
        fs::copy(fs::path(EXAMPLES_FOLDER) / "templates", install / "Templates",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        m_ready = std::system(("'" + (install / "pilvex").string() + "' >/dev/null 2>&1").c_str()) == 0;
        win::WritePrivateProfileString("Add-Ins32", "Pilvex.Connect", "1", "vbaddin.ini");
        RegistryTools::subSetRegistryValue(kOptionsKey, "Default Template", "Plain");
        RegistryTools::subSetRegistryValue("HKEY_CURRENT_USER\\Software\\Tamsik\\Pilvex", "DisableSplash",
                                           "True");
        win::Registry::CloseHive(); // vb6ide opens it afresh
    }
    const fs::path& Root() const { return m_root; }
    fs::path DriveC() const { return m_root / "drive_c"; }
    bool Ready() const { return m_ready; }

private:
    std::optional<bench::DiskMachine> m_disk;
    fs::path m_root;
    bool m_ready = false;
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

bench::GeneratedProject Generate(const fs::path& folder, long size) {
    if (size == kRealShaped)
        return bench::WriteRealShapedProject(folder);
    return bench::WriteProject(folder, {static_cast<int>(size), 0, 0, 50});
}

bench::GeneratedProject Generate(long size) {
    return Generate(Machine().DriveC() / "Projects" / ("Bench" + std::to_string(size)), size);
}

// One finished child process: its wall time and the peak resident memory the system counted for it.
struct ProcessRun {
    int exitCode{-1};
    double milliseconds{0};
    double peakMegabytes{0};
    std::string output; // standard output and error together
};

// Runs a program (no shell) with standard input empty and its output read as it comes.
ProcessRun RunProcess(const std::vector<std::string>& command) {
    ProcessRun run;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    ::posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    ::posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<char*> argv;
    for (const auto& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned == 0) {
        std::array<char, 4096> buffer{};
        for (ssize_t n; (n = ::read(pipeEnds[0], buffer.data(), buffer.size())) > 0;)
            run.output.append(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    run.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Open: no command; Insert: the project command with the add-in's default options, which number
// the lines after inserting; InsertOnly: the same with numbering switched off.
enum class Run { Open, Insert, InsertOnly };

// The add-in reads its options at connection and writes them back at disconnection.
void SetNumbering(bool on) {
    RegistryTools::subSetRegistryValue(kOptionsKey, "Numbering", on ? "False" : "True");
    win::Registry::CloseHive();
}

std::vector<std::string> IdeCommand(const bench::GeneratedProject& project, Run run) {
    if (run == Run::Open)
        return {VB6IDE_PROGRAM, project.projectFile.string(), "--do", "list"};
    return {VB6IDE_PROGRAM, project.projectFile.string(),
            "--do",         "click \"Project Window Project\" \"Insert error handling into entire project.\"",
            "--do",         "press frmMessage cmdOK",
            "--do",         "save"};
}

std::vector<std::string> AwkCommand(const bench::GeneratedProject& project, const char* script) {
    std::vector<std::string> command = {"awk", "-f", script};
    for (const auto& file : project.sources)
        command.push_back(file.string());
    return command;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "" when every saved file equals its twin's FILE.out; else the first file and line that differ.
std::string CompareWithTwin(const bench::GeneratedProject& project) {
    for (const auto& file : project.sources) {
        const std::string saved = ReadFile(file);
        const std::string twin = ReadFile(file.string() + ".out");
        if (saved == twin)
            continue;
        const auto [s, t] = std::mismatch(saved.begin(), saved.end(), twin.begin(), twin.end());
        const auto line = 1 + std::count(saved.begin(), s, '\n');
        const auto lineStart = [](const std::string& text, std::string::const_iterator at) {
            const auto back = std::string(text.begin(), at).rfind('\n');
            return back == std::string::npos ? 0 : back + 1;
        };
        const auto excerpt = [&](const std::string& text, std::string::const_iterator at) {
            const auto from = lineStart(text, at);
            return text.substr(from, text.find('\r', from) - from);
        };
        return file.filename().string() + " line " + std::to_string(line) + ": saved \"" + excerpt(saved, s) +
               "\", twin \"" + excerpt(twin, t) + "\"";
    }
    return {};
}

double FileMegabytes(const std::vector<fs::path>& files) {
    std::uintmax_t bytes = 0;
    for (const auto& file : files)
        bytes += fs::file_size(file);
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// vb6ide's peak on the same command over a one-module project, measured once.
double BaseMegabytes(Run run) {
    static double measured[3] = {-1, -1, -1};
    double& base = measured[static_cast<int>(run)];
    if (base < 0) {
        const auto project = Generate(Machine().DriveC() / "Projects" / "Base", 1);
        base = RunProcess(IdeCommand(project, run)).peakMegabytes;
    }
    return base;
}

double OneMinuteLoad() {
    double load[1] = {0};
    return ::getloadavg(load, 1) == 1 ? load[0] : 0;
}

void BM_Ide(benchmark::State& state, Run run) {
    if (!Machine().Ready()) {
        state.SkipWithError("the add-in could not be registered");
        return;
    }
    const char* awkScript = run == Run::InsertOnly ? TAMSIK_EDITING_AWK : TAMSIK_TWIN_AWK;
    bench::GeneratedProject project;
    for (auto _ : state) {
        state.PauseTiming();
        SetNumbering(run != Run::InsertOnly);
        const double baseMegabytes = BaseMegabytes(run);
        project = Generate(state.range(0));
        state.counters["load"] = OneMinuteLoad();
        const ProcessRun awk = RunProcess(AwkCommand(project, awkScript));
        state.ResumeTiming();
        const ProcessRun ide = RunProcess(IdeCommand(project, run));
        state.PauseTiming();
        const bool saved = run == Run::Open || ide.output.find("Saved Bench") != std::string::npos;
        if (awk.exitCode != 0) {
            state.SkipWithError(("awk failed: " + awk.output.substr(0, 2000)).c_str());
            break;
        }
        if (ide.exitCode != 0 || !saved || ide.output.find("[Pilvex Error.]") != std::string::npos) {
            state.SkipWithError(("vb6ide failed: " + ide.output.substr(0, 2000)).c_str());
            break;
        }
        if (run == Run::Insert)
            if (const std::string difference = CompareWithTwin(project); !difference.empty()) {
                state.SkipWithError(("the saved files differ from the twin's: " + difference).c_str());
                break;
            }
        const double sourceMegabytes = static_cast<double>(project.bytes) / (1024.0 * 1024.0);
        state.counters["ratio"] = ide.milliseconds / awk.milliseconds;
        state.counters["ide_ms"] = ide.milliseconds;
        state.counters["awk_ms"] = awk.milliseconds;
        state.counters["peak_MB"] = ide.peakMegabytes;
        state.counters["peak_ratio"] = ide.peakMegabytes / sourceMegabytes;
        state.counters["base_MB"] = baseMegabytes;
        state.counters["own_ratio"] = (ide.peakMegabytes - baseMegabytes) / sourceMegabytes;
        state.counters["saved_MB"] = FileMegabytes(project.sources);
        state.counters["us_line"] = ide.milliseconds * 1000.0 / static_cast<double>(project.lines);
        state.counters["lines"] = static_cast<double>(project.lines);
        state.counters["source_MB"] = sourceMegabytes;
        state.ResumeTiming();
    }
}

double Minimum(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}
double Maximum(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

void Sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(100)->Arg(200)->Arg(400)->Arg(kRealShaped);
    bench->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
    bench->ComputeStatistics("min", Minimum)->ComputeStatistics("max", Maximum)->ReportAggregatesOnly(true);
}

BENCHMARK_CAPTURE(BM_Ide, insert, Run::Insert)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Ide, insert_only, Run::InsertOnly)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Ide, open, Run::Open)->Apply(Sizes);

std::string Quoted(const std::vector<std::string>& command) {
    std::string line;
    for (const auto& word : command)
        line += (line.empty() ? "'" : " '") + word + "'";
    return line;
}

// --prepare FOLDER modules|real [N]: see the top of the file.
int Prepare(int argc, char** argv) {
    if (argc < 4 || (std::strcmp(argv[3], "modules") != 0 && std::strcmp(argv[3], "real") != 0)) {
        std::cerr << "usage: " << argv[0] << " --prepare FOLDER modules|real [N]\n";
        return 2;
    }
    const long size = std::strcmp(argv[3], "real") == 0 ? kRealShaped : (argc > 4 ? std::atol(argv[4]) : 100);
    const BenchMachine machine(argv[2]);
    if (!machine.Ready()) {
        std::cerr << "the add-in could not be registered\n";
        return 1;
    }
    SetNumbering(true);
    const auto project = Generate(machine.DriveC() / "Projects" / "Bench", size);
    std::cout << "export TAMSIK_MACHINE='" << machine.Root().string() << "'\n"
              << "# " << project.sources.size() << " files, " << project.lines << " lines, " << project.bytes
              << " bytes\n"
              << Quoted(IdeCommand(project, Run::Insert)) << "\n"
              << Quoted(AwkCommand(project, TAMSIK_TWIN_AWK)) << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--prepare") == 0)
        return Prepare(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
