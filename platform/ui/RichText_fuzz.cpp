// libFuzzer target: arbitrary bytes through the rich text box's RTF reader. Whatever the reader makes of
// them, writing that and reading it back must give the same text and formats.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ui/Rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ui::RichText first = ui::ReadRtf(bytes);
    if (first.Formats.size() != first.Text.size())
        __builtin_trap();
    const ui::RichText second = ui::ReadRtf(ui::WriteRtf(first));
    if (!(second == first))
        __builtin_trap();
    return 0;
}
