// libFuzzer target: arbitrary bytes as a form file (.frm, .ctl, .pag, .dob). The designer block
// (from "Begin" to its "End") either reads, and then writes back to the very lines it was read
// from, or is refused with "Invalid file format" (321); nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/vbide/DesignerBlock.h"
#include "platform/vbide/SourceText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto text = vbide::SourceText::Parse(bytes);
    if (text.Serialize() != bytes)
        __builtin_trap();
    const auto& lines = text.Lines();
    for (std::size_t first = 0; first < lines.size(); ++first) {
        if (!vb::StartsWithNoCase(vb::TrimBlanks(lines[first].text), "Begin "))
            continue;
        try {
            std::size_t next = 0;
            const auto root = vbide::ParseDesigner(lines, first, next, "fuzz.frm");
            if (next <= first || next > lines.size())
                __builtin_trap();
            const auto written = vbide::SerializeDesigner(*root);
            if (written.size() != next - first)
                __builtin_trap();
            for (std::size_t i = 0; i < written.size(); ++i)
                if (written[i].text != lines[first + i].text)
                    __builtin_trap();
        } catch (const vb::Error& error) {
            if (error.Number() != 321)
                __builtin_trap();
        }
        break; // a form file has one designer block, at its top
    }
    return 0;
}
