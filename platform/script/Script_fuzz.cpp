// libFuzzer entry: arbitrary text as a script, as an expression and as the argument of Process.
// The control must answer with a vb::Error or a value, never crash, hang or leak.
#include "platform/script/ScriptControl.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    script::ScriptControl sc;
    sc.SetLanguage("VBScript");
    sc.SetAllowUI(false);
    sc.SetMemoryLimit(64u << 20);
    // A clock that moves with the work done, so the time-out ends runaway inputs after a fixed
    // amount of work whatever the machine's speed.
    auto ticks = std::make_shared<long>(0);
    sc.SetClock([ticks] { return std::chrono::milliseconds(++*ticks); });
    sc.SetTimeout(2000);
    try {
        sc.AddCode(text);
    } catch (const vb::Error&) {
    }
    try {
        sc.Eval(text);
    } catch (const vb::Error&) {
    }
    for (const char* name : {"Process", "Main", "F"}) {
        try {
            sc.Run(name, {vb::Variant(text)});
        } catch (const vb::Error&) {
        }
    }
    return 0;
}
