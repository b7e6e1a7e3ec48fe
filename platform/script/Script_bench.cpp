// The interpreter's speed on four small programs, to compare with another interpreter running the
// same programs (Script_bench.py does them in Python): building a text with "&", a numeric loop,
// Split/Join/InStr over a 300,000-line text, and calls of a small function. The text building runs
// at two sizes: its time should grow in proportion to the rounds. One workload against Python in
// turn: --benchmark_filter=FunctionCalls and "python3 Script_bench.py FunctionCalls".
#include <benchmark/benchmark.h>

#include "platform/script/ScriptControl.h"

#include <string>

namespace {

script::ScriptControl& Control(const std::string& code) {
    static script::ScriptControl sc;
    sc.SetLanguage("VBScript");
    sc.SetTimeout(-1);
    sc.AddCode(code);
    return sc;
}

void TextBuilding(benchmark::State& state) {
    auto& sc =
        Control("Function Build(n)\r\n  s = \"\"\r\n  For i = 1 To n\r\n    s = s & \"x\"\r\n  Next\r\n"
                "  Build = Len(s)\r\nEnd Function\r\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(sc.Run("Build", {vb::Variant(static_cast<long>(state.range(0)))}));
}
BENCHMARK(TextBuilding)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void NumericLoop(benchmark::State& state) {
    auto& sc =
        Control("Function Sum(n)\r\n  t = 0\r\n  For i = 1 To n\r\n    t = t + (i * 2) Mod 7\r\n  Next\r\n"
                "  Sum = t\r\nEnd Function\r\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(sc.Run("Sum", {vb::Variant(1000000L)}));
}
BENCHMARK(NumericLoop)->Unit(benchmark::kMillisecond);

void SplitJoinInStr(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 300000; ++i)
        text += "line " + std::to_string(i) + " of the text\n";
    auto& sc = Control("Function Work(text)\r\n  lines = Split(text, vbLf)\r\n  n = 0\r\n"
                       "  For Each l In lines\r\n    If InStr(l, \"77\") > 0 Then n = n + 1\r\n  Next\r\n"
                       "  Work = Len(Join(lines, \",\")) + n\r\nEnd Function\r\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(sc.Run("Work", {vb::Variant(text)}));
}
BENCHMARK(SplitJoinInStr)->Unit(benchmark::kMillisecond);

void FunctionCalls(benchmark::State& state) {
    auto& sc =
        Control("Function Add(a, b)\r\n  Add = a + b\r\nEnd Function\r\nFunction Calls(n)\r\n  t = 0\r\n"
                "  For i = 1 To n\r\n    t = Add(t, i)\r\n  Next\r\n  Calls = t\r\nEnd Function\r\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(sc.Run("Calls", {vb::Variant(static_cast<long>(state.range(0)))}));
}
BENCHMARK(FunctionCalls)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
