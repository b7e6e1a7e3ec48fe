// libFuzzer target: arbitrary bytes as a form file (.frm, .ctl, .pag, .dob). The designer block
// (from "Begin" to its "End") either reads, and then writes back to the very lines it was read
// from, or is refused with "Invalid file format" (321); nothing else may happen. The check that
// loading runs without building the tree agrees with the parser either way.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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
    const auto views = vbide::SplitSourceLines(bytes);
    if (views.size() != lines.size())
        __builtin_trap();
    for (std::size_t first = 0; first < lines.size(); ++first) {
        if (!vb::StartsWithNoCase(vb::TrimBlanks(lines[first].text), "Begin "))
            continue;
        // The check without the tree must say what the parser says: the same error, or the same end
        // and root.
        std::optional<std::string> checkError;
        std::size_t checkNext = 0;
        vbide::DesignerHead head;
        try {
            head = vbide::CheckDesigner(views, first, checkNext, "fuzz.frm");
        } catch (const vb::Error& error) {
            checkError = error.Description();
        }
        try {
            std::size_t next = 0;
            const auto root = vbide::ParseDesigner(lines, first, next, "fuzz.frm");
            if (checkError || checkNext != next || head.progId != root->progId || head.name != root->name)
                __builtin_trap();
            if (next <= first || next > lines.size())
                __builtin_trap();
            const auto written = vbide::SerializeDesigner(*root);
            if (written.size() != next - first)
                __builtin_trap();
            for (std::size_t i = 0; i < written.size(); ++i)
                if (written[i].text != lines[first + i].text)
                    __builtin_trap();
        } catch (const vb::Error& error) {
            if (error.Number() != 321 || checkError != error.Description())
                __builtin_trap();
        }
        break; // a form file has one designer block, at its top
    }
    return 0;
}
