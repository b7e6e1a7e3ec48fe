// libFuzzer entry: arbitrary text as a script, as an expression and as the argument of Process.
// The control must answer with a vb::Error or a value, never crash, hang or leak.
#include "platform/script/ScriptControl.h"

#include <chrono>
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
    // The clock runs at least one millisecond per reading (every few hundred steps) besides real
    // time: tight loops end after a fixed amount of work, slow ones after half a second.
    auto ticks = std::make_shared<long>(0);
    sc.SetClock([ticks] {
        const auto real = std::chrono::steady_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::milliseconds>(real) +
               std::chrono::milliseconds(++*ticks);
    });
    sc.SetTimeout(500);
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
