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
#include "addin/engine/CPilvex.h"
#include "addin/engine/clsMessages.h"
#include "platform/vbide/CodeModule.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kProceduresPerModule = 50;

std::vector<std::string> GenerateModule(int index) {
    std::vector<std::string> lines = {"Attribute VB_Name = \"modGen" + std::to_string(index) + "\"",
                                      "Option Explicit", "", "Private mCount As Long", ""};
    for (int p = 0; p < kProceduresPerModule; ++p) {
        const std::string name = "Proc" + std::to_string(p);
        const bool function = p % 3 == 0;
        lines.push_back("' " + name + ": generated for the benchmark.");
        lines.push_back(std::string(function ? "Public Function " : "Private Sub ") + name +
                        "(ByVal a As Long, _");
        lines.push_back(std::string("                ByVal b As Long)") + (function ? " As Long" : ""));
        const char* body[] = {
            "    Dim x As Long",
            "    Dim i As Long",
            "    x = a + b",
            "    ' a comment in the body",
            "    For i = 1 To 10",
            "        x = x + i",
            "        mCount = mCount + 1",
            "    Next i",
            "    Select Case x",
            "        Case 1",
            "            x = 2",
            "        Case 2, 3",
            "            x = 4",
            "        Case Else",
            "            x = 5",
            "    End Select",
            "    If x > 1 Then",
            "        Debug.Print \"value \"; x",
            "    Else",
            "        Debug.Print \"small\"",
            "    End If",
            "    Do While x > 0",
            "        x = x - 1",
            "    Loop",
        };
        for (const char* line : body)
            lines.push_back(line);
        if (function)
            lines.push_back("    " + name + " = x");
        lines.push_back(function ? "End Function" : "End Sub");
        lines.push_back("");
    }
    lines.pop_back();
    return lines;
}

// A private machine folder for the run (nothing in the user's home).
class BenchMachine {
public:
    BenchMachine() {
        char pattern[] = "/tmp/tamsik-bench-XXXXXX";
        m_path = ::mkdtemp(pattern);
        ::setenv("TAMSIK_MACHINE", m_path.c_str(), 1);
    }
    ~BenchMachine() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

BenchMachine& Machine() {
    static BenchMachine machine;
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
        auto module = std::make_unique<vbide::CodeModule>("modGen" + std::to_string(i), GenerateModule(i));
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
    const auto folder = Machine().Path() / ("awk-" + std::to_string(state.range(0)));
    std::filesystem::create_directories(folder);
    long lines = 0;
    std::string files;
    for (int i = 0; i < state.range(0); ++i) {
        const auto file = folder / ("modGen" + std::to_string(i) + ".bas");
        std::ofstream out(file, std::ios::binary);
        for (const auto& line : GenerateModule(i)) {
            out << line << "\r\n";
            ++lines;
        }
        files += " '" + file.string() + "'";
    }
    const std::string command = std::string("awk -f '") + TAMSIK_EDITING_AWK + "'" + files;
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("awk failed");
    }
    state.counters["lines"] = static_cast<double>(lines);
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
