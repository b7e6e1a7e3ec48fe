// The whole-project command end to end in one process: the environment opens a generated project of
// N code files (modules, classes and forms; 450 files is about 350,000 lines), the engine inserts
// error handling into every component, the environment saves every file. Beside it, the one-pass awk
// script that inserts a header and a footer into the same files (editing_bench.awk, a child process).
//
//   tamsik_project_bench --benchmark_counters_tabular=true
//
// BM_Project/end_to_end is the command; open, insert and save are also timed alone (each on a fresh
// copy of the files). Counters: awk_ms is the awk pass over the same files timed in the same
// iteration, ratio the command's time over it; files and lines the project's size; peak_MB the
// process's peak resident memory (getrusage) after the command, start_MB before its first
// iteration (end_to_end only: it runs first).
// Wall-clock times: other work on the machine moves them.
#include "addin/engine/AddInGlobals.h"
#include "addin/engine/BenchProject.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/clsMessages.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBProject.h"
#include "platform/win/Paths.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

bench::DiskMachine& Machine() {
    static bench::DiskMachine machine;
    return machine;
}

// Modules, classes and forms in the ratio 6:2:2, 26 procedures each (about 780 lines a file).
bench::ProjectShape ShapeOf(long files) {
    const int classes = static_cast<int>(files / 5);
    const int forms = static_cast<int>(files / 5);
    return {static_cast<int>(files) - classes - forms, classes, forms, 26};
}

bench::GeneratedProject Generate(long files) {
    return bench::WriteProject(Machine().Path() / ("project-" + std::to_string(files)), ShapeOf(files));
}

double PeakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double AwkMilliseconds(const bench::GeneratedProject& project) {
    const auto start = std::chrono::steady_clock::now();
    if (!bench::RunAwkPass(project, TAMSIK_EDITING_AWK))
        return 0;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Configure(CPilvex& engine) {
    engine.SetDefaultTemplate("Bench");
    engine.SetHeaderText("On Error GoTo %ProcName%_ErrorHandler");
    engine.SetFooterText(
        "%ProcName%_ErrorHandler:\r\n    Debug.Print \"%ProcName% failed\"\r\n    Resume Next");
    engine.SetBodyCode(true);
    engine.SetAutoExit(true);
}

struct Session {
    std::shared_ptr<vbide::VBE> vbe;
    std::shared_ptr<vbide::VBProject> project;
};

Session Open(const bench::GeneratedProject& files) {
    Session session{vbide::VBE::Create(), nullptr};
    session.project = session.vbe->VBProjects()->AddFromFile(win::ToWindows(files.projectFile)).front();
    return session;
}

void Insert(CPilvex& engine, const Session& session) {
    for (const auto& component : *session.project->VBComponents())
        if (auto* module = component->CodeModule())
            engine.InsertModuleErrorCode(module, component->Name(), session.project.get(), false);
}

enum class Phase { EndToEnd, Open, Insert, Save };

void BM_Project(benchmark::State& state, Phase phase) {
    Machine();
    CPilvex& engine = EnsureEngine();
    EnsureMessages();
    Configure(engine);
    const double startMegabytes = PeakMegabytes();
    bench::GeneratedProject files;
    double awk = 0;
    double command = 0;
    for (auto _ : state) {
        state.PauseTiming();
        files = Generate(state.range(0));
        awk += AwkMilliseconds(files);
        Session session;
        if (phase != Phase::Open && phase != Phase::EndToEnd)
            session = Open(files);
        if (phase == Phase::Save)
            Insert(engine, session);
        state.ResumeTiming();
        const auto timed = std::chrono::steady_clock::now();
        if (phase == Phase::Open || phase == Phase::EndToEnd)
            session = Open(files);
        if (phase == Phase::Insert || phase == Phase::EndToEnd)
            Insert(engine, session);
        if (phase == Phase::Save || phase == Phase::EndToEnd)
            session.project->Save();
        command +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - timed).count();
        state.PauseTiming();
        session = {};
        state.ResumeTiming();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["files"] = static_cast<double>(files.sources.size());
    state.counters["lines"] = static_cast<double>(files.lines);
    state.counters["awk_ms"] = awk / iterations;
    state.counters["ratio"] = awk > 0 ? command / awk : 0;
    if (phase == Phase::EndToEnd) {
        state.counters["start_MB"] = startMegabytes;
        state.counters["peak_MB"] = PeakMegabytes();
    }
}

void BM_Awk(benchmark::State& state) {
    const auto files = Generate(state.range(0));
    for (auto _ : state)
        if (!bench::RunAwkPass(files, TAMSIK_EDITING_AWK))
            state.SkipWithError("awk failed");
    state.counters["files"] = static_cast<double>(files.sources.size());
    state.counters["lines"] = static_cast<double>(files.lines);
}

void Sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(225)->Arg(450)->Arg(900)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
}

// The command first, so that its peak memory is not another phase's.
BENCHMARK_CAPTURE(BM_Project, end_to_end, Phase::EndToEnd)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Project, open, Phase::Open)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Project, insert, Phase::Insert)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Project, save, Phase::Save)->Apply(Sizes);
BENCHMARK(BM_Awk)->Apply(Sizes);

} // namespace

BENCHMARK_MAIN();
