// The add-in's project command as a user runs it: vb6ide, a process of its own with the add-in loaded
// at start-up, opens a generated project of N modules of 50 procedures (about 1,500 lines a module),
// "Insert error handling into entire project." is clicked in the project window's menu, the
// progress window's OK pressed, and the project saved. Beside it, the one-pass awk script that
// inserts a header and a footer into the same files (editing_bench.awk, one child process).
//
//   tamsik_commands_bench --benchmark_counters_tabular=true
//
// BM_Ide/insert is the whole command, files and process included, with the add-in's default options
// (which number the lines too); BM_Ide/insert_only the same with numbering off, the awk pass's work;
// BM_Ide/open runs vb6ide on the project without a command (start-up, opening, the add-in's
// connection and shutdown). Counters:
// awk_ms is the awk pass over the same files timed in the same iteration, ratio the run's time over
// it, lines the project's size, ide_peak_MB the largest peak resident memory of a child process so
// far (vb6ide's: awk is far smaller). Growth from 100 to 200 to 400 modules should be linear.
// Wall-clock times on files on disk: other work on the machine moves them.
#include "addin/engine/BenchProject.h"
#include "platform/tools/vb6ide/RunProgram.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "shared/RegistryTools.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr const char* kOptionsKey = "HKEY_CURRENT_USER\\Software\\Tamsik\\Pilvex\\Options";

// A machine folder on disk (not in memory: saving's flushes are part of the cost) with the add-in
// installed in C:\Program Files\Pilvex, registered, loaded at start-up, the Plain template chosen.
class BenchMachine {
public:
    BenchMachine() {
        const fs::path install = DriveC() / "Program Files" / "Pilvex";
        fs::create_directories(install);
        fs::copy_file(PILVEX_PROGRAM, install / "pilvex");
        fs::copy_file(PILVEX_LIBRARY, install / "Pilvex.so");
        fs::copy(fs::path(EXAMPLES_FOLDER) / "templates", install / "Templates");
        m_ready = vb6ide::test::RunProgram((install / "pilvex").string(), {}).exitCode == 0;
        win::WritePrivateProfileString("Add-Ins32", "Pilvex.Connect", "1", "vbaddin.ini");
        RegistryTools::subSetRegistryValue(kOptionsKey, "Default Template", "Plain");
        RegistryTools::subSetRegistryValue("HKEY_CURRENT_USER\\Software\\Tamsik\\Pilvex", "DisableSplash",
                                           "True");
        win::Registry::CloseHive(); // vb6ide opens it afresh
    }
    fs::path DriveC() const { return m_disk.DriveC(); }
    bool Ready() const { return m_ready; }

private:
    bench::DiskMachine m_disk;
    bool m_ready = false;
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

bench::GeneratedProject Generate(long modules) {
    return bench::WriteProject(Machine().DriveC() / "Projects" / ("Bench" + std::to_string(modules)),
                               {static_cast<int>(modules), 0, 0, 50});
}

double Milliseconds(std::chrono::steady_clock::duration elapsed) {
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

double AwkMilliseconds(const bench::GeneratedProject& project) {
    const auto start = std::chrono::steady_clock::now();
    if (!bench::RunAwkPass(project, TAMSIK_EDITING_AWK))
        return 0;
    return Milliseconds(std::chrono::steady_clock::now() - start);
}

double ChildPeakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Open: no command; Insert: the project command with the add-in's default options, which number
// the lines after inserting; InsertOnly: the same with numbering switched off (the awk pass's work).
enum class Run { Open, Insert, InsertOnly };

// The add-in reads its options at connection and writes them back at disconnection.
void SetNumbering(bool on) {
    RegistryTools::subSetRegistryValue(kOptionsKey, "Numbering", on ? "False" : "True");
    win::Registry::CloseHive();
}

std::vector<std::string> Arguments(const bench::GeneratedProject& project, Run run) {
    if (run == Run::Open)
        return {project.projectFile.string(), "--do", "list"};
    return {project.projectFile.string(),
            "--do",
            "click \"Project Window Project\" \"Insert error handling into entire project.\"",
            "--do",
            "press frmMessage cmdOK",
            "--do",
            "save"};
}

void BM_Ide(benchmark::State& state, Run run) {
    if (!Machine().Ready()) {
        state.SkipWithError("the add-in could not be registered");
        return;
    }
    bench::GeneratedProject project;
    double awk = 0;
    double ide = 0;
    for (auto _ : state) {
        state.PauseTiming();
        project = Generate(state.range(0));
        awk += AwkMilliseconds(project);
        const auto args = Arguments(project, run);
        SetNumbering(run == Run::Insert);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const auto result = vb6ide::test::RunProgram(VB6IDE_PROGRAM, args);
        ide += Milliseconds(std::chrono::steady_clock::now() - start);
        const bool saved = run == Run::Open || result.output.find("Saved Bench") != std::string::npos;
        if (result.exitCode != 0 || !saved || result.output.find("[Pilvex Error.]") != std::string::npos) {
            state.SkipWithError(("vb6ide failed: " + result.output.substr(0, 2000)).c_str());
            break;
        }
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["lines"] = static_cast<double>(project.lines);
    state.counters["awk_ms"] = iterations > 0 ? awk / iterations : 0;
    state.counters["ratio"] = awk > 0 ? ide / awk : 0;
    state.counters["ide_peak_MB"] = ChildPeakMegabytes();
}

void BM_Awk(benchmark::State& state) {
    const auto project = Generate(state.range(0));
    for (auto _ : state)
        if (!bench::RunAwkPass(project, TAMSIK_EDITING_AWK))
            state.SkipWithError("awk failed");
    state.counters["lines"] = static_cast<double>(project.lines);
}

void Sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
}

BENCHMARK_CAPTURE(BM_Ide, insert, Run::Insert)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Ide, insert_only, Run::InsertOnly)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Ide, open, Run::Open)->Apply(Sizes);
BENCHMARK(BM_Awk)->Apply(Sizes);

} // namespace

BENCHMARK_MAIN();
