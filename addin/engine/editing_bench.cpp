// Whole-project source editing through the engine on the stand-in's code modules: insertion, removal,
// numbering and un-numbering of a generated project of N modules with 50 procedures each (about 1,500
// lines a module; N = 200 is about 300,000 lines), beside a one-pass awk script that inserts a
// comparable header and footer into the same modules written as files.
//
//   tamsik_editing_bench --benchmark_counters_tabular=true
//
// Wall-clock times (awk runs in a child process). Growth from 100 to 200 to 400 modules must be
// linear: the time divided by the lines counter stays the same.
#include "addin/engine/AddInGlobals.h"
#include "addin/engine/BenchProject.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/clsMessages.h"
#include "platform/vbide/CodeModule.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kProceduresPerModule = 50;

bench::DiskMachine& Machine() {
    static bench::DiskMachine machine;
    return machine;
}

void Configure(CPilvex& engine) {
    engine.SetDefaultTemplate("Bench");
    engine.SetHeaderText("On Error GoTo %ProcName%_ErrorHandler");
    engine.SetFooterText(
        "%ProcName%_ErrorHandler:\r\n    Debug.Print \"%ProcName% failed\"\r\n    Resume Next");
    engine.SetBodyCode(true);
    engine.SetAutoExit(true);
    engine.SetLineDelimiter(" ");
    engine.SetStartLine(10);
    engine.SetLineIncrement(10);
}

struct Project {
    std::vector<std::unique_ptr<vbide::CodeModule>> modules;
    long lines = 0;
};

Project MakeProject(int count) {
    Project project;
    for (int i = 0; i < count; ++i) {
        const std::string name = "modGen" + std::to_string(i);
        auto module =
            std::make_unique<vbide::CodeModule>(name, bench::ModuleLines(name, kProceduresPerModule));
        project.lines += module->CountOfLines();
        project.modules.push_back(std::move(module));
    }
    return project;
}

enum class Operation { Insert, Remove, Number, UnNumber };

void Run(CPilvex& engine, Project& project, Operation operation) {
    for (auto& module : project.modules) {
        switch (operation) {
        case Operation::Insert:
            engine.InsertModuleErrorCode(module.get(), module->Name(), nullptr, false, false);
            break;
        case Operation::Remove:
            engine.RemoveModuleErrorCode(module.get(), false);
            break;
        case Operation::Number:
            engine.NumberModule(module.get(), false);
            break;
        case Operation::UnNumber:
            engine.UnNumberModule(module.get(), false);
            break;
        }
    }
}

void BM_Engine(benchmark::State& state, Operation operation) {
    Machine();
    CPilvex& engine = EnsureEngine();
    EnsureMessages();
    Configure(engine);
    long lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Project project = MakeProject(static_cast<int>(state.range(0)));
        lines = project.lines;
        if (operation == Operation::Remove || operation == Operation::UnNumber)
            Run(engine, project, operation == Operation::Remove ? Operation::Insert : Operation::Number);
        state.ResumeTiming();
        Run(engine, project, operation);
        state.PauseTiming();
        project = {};
        state.ResumeTiming();
    }
    state.counters["lines"] = static_cast<double>(lines);
}

// The same modules as files, through one awk process that adds a header after each declaration and a
// footer before each End line.
void BM_Awk(benchmark::State& state) {
    const auto project = bench::WriteProject(Machine().Path() / ("awk-" + std::to_string(state.range(0))),
                                             {static_cast<int>(state.range(0)), 0, 0, kProceduresPerModule});
    for (auto _ : state) {
        if (!bench::RunAwkPass(project, TAMSIK_EDITING_AWK))
            state.SkipWithError("awk failed");
    }
    state.counters["lines"] = static_cast<double>(project.lines);
}

void Sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
}

BENCHMARK_CAPTURE(BM_Engine, insert, Operation::Insert)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Engine, remove, Operation::Remove)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Engine, number, Operation::Number)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Engine, unnumber, Operation::UnNumber)->Apply(Sizes);
BENCHMARK(BM_Awk)->Apply(Sizes);

} // namespace

BENCHMARK_MAIN();
