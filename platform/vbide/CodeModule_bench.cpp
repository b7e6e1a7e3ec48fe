// Walks a large module procedure by procedure as the add-in's engine does: find the procedure at
// the current line, read its geometry, insert a header and a footer, go on after it.
#include "platform/vbide/CodeModule.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> MakeModule(int procedures) {
    std::vector<std::string> lines{"Option Explicit", ""};
    for (int p = 0; p < procedures; ++p) {
        lines.push_back("' Procedure " + std::to_string(p));
        lines.push_back("Public Sub Proc" + std::to_string(p) + "(ByVal a As Long)");
        for (int i = 0; i < 15; ++i)
            lines.push_back("    a = a + " + std::to_string(i));
        lines.push_back("End Sub");
        lines.push_back("");
    }
    return lines;
}

// header: the line inserted below each declaration; a continued one makes every insertion re-read
// the procedure around it.
void Walk(benchmark::State& state, bool continuedHeader) {
    const auto source = MakeModule(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        vbide::CodeModule module("Big", source);
        state.ResumeTiming();
        long line = module.CountOfDeclarationLines() + 1;
        while (line <= module.CountOfLines()) {
            long kind = 0;
            const std::string name = module.ProcOfLine(line, kind);
            const long start = module.ProcStartLine(name, kind);
            const long body = module.ProcBodyLine(name, kind);
            const long count = module.ProcCountLines(name, kind);
            if (continuedHeader)
                module.InsertLines(body + 1, "    On Error GoTo " + name + "_Err\r\n    Trace \"" + name +
                                                 "\", _\r\n        1");
            else
                module.InsertLines(body + 1, "    On Error GoTo " + name + "_Err");
            const long endLine = start + count; // the End line moved down by the inserted lines
            module.InsertLines(endLine - 1, "    Exit Sub\r\n" + name + "_Err:\r\n    Resume Next");
            line = module.ProcStartLine(name, kind) + module.ProcCountLines(name, kind);
        }
        benchmark::DoNotOptimize(module.CountOfLines());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
void WalkAndInsert(benchmark::State& state) {
    Walk(state, false);
}
void WalkAndInsertContinued(benchmark::State& state) {
    Walk(state, true);
}
BENCHMARK(WalkAndInsert)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkAndInsertContinued)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

// Numbers every line of every procedure, as line numbering does: many replacements, no new lines.
void NumberEveryLine(benchmark::State& state) {
    const auto source = MakeModule(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        vbide::CodeModule module("Big", source);
        state.ResumeTiming();
        long number = 10;
        for (long line = module.CountOfDeclarationLines() + 1; line <= module.CountOfLines(); ++line) {
            const std::string_view text = module.Line(line);
            if (text.rfind("    a = ", 0) == 0) {
                module.ReplaceLine(line, std::to_string(number) +
                                             std::string(text.substr(std::to_string(number).size())));
                number += 10;
            }
        }
        benchmark::DoNotOptimize(module.CountOfLines());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(NumberEveryLine)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
