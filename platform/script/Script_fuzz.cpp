// libFuzzer entry: arbitrary text as a script, as an expression and as the argument of Process,
// after a prelude that gives the text a class instance, a Dictionary and a RegExp to work on
// (o, d, re) and a With block's object. The control must answer with a vb::Error or a value,
// never crash, hang or leak. The file system object is refused: fuzzed scripts touch no files.
#include "platform/com/CreateObject.h"
#include "platform/script/ScriptControl.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

constexpr const char* kPrelude = "Class C\r\n"
                                 "  Public F, G(2)\r\n"
                                 "  Public Default Property Get V(i): V = F & i: End Property\r\n"
                                 "  Property Let V(i, x): F = x: End Property\r\n"
                                 "  Sub Class_Terminate(): F = Empty: End Sub\r\n"
                                 "End Class\r\n"
                                 "Set o = New C\r\n"
                                 "Set d = CreateObject(\"Scripting.Dictionary\")\r\n"
                                 "Set re = New RegExp\r\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    script::ScriptControl sc;
    sc.SetLanguage("VBScript");
    sc.SetAllowUI(false);
    sc.SetMemoryLimit(64u << 20);
    sc.SetObjectFactory([](const std::string& progId) -> vb::ObjectRef {
        if (vb::LCase(progId) == "scripting.filesystemobject")
            return nullptr;
        return com::CreateObject(progId);
    });
    // The clock runs at least one millisecond per reading (every few hundred steps) besides real
    // time: tight loops end after a fixed amount of work, slow ones after half a second.
    auto ticks = std::make_shared<long>(0);
    sc.SetClock([ticks] {
        const auto real = std::chrono::steady_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::milliseconds>(real) +
               std::chrono::milliseconds(++*ticks);
    });
    sc.SetTimeout(500);
    vb::ResumeNext([&] { sc.AddCode(kPrelude); });
    vb::ResumeNext([&] { sc.AddCode(text); });
    vb::ResumeNext([&] { sc.AddCode("With o\r\n" + text + "\r\nEnd With\r\n"); });
    vb::ResumeNext([&] { sc.Eval(text); });
    for (const char* name : {"Process", "Main", "F"})
        vb::ResumeNext([&] { sc.Run(name, {vb::Variant(text)}); });
    return 0;
}
