// libFuzzer target: arbitrary bytes as a project (.vbp) or project group (.vbg) file. The reader
// keeps every line: writing back what it read gives the same bytes, a changed value touches only
// its own line, and reading never crashes whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/vbide/ProjectFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto file = vbide::ProjectFile::Parse(bytes);
    if (file.Serialize() != bytes)
        __builtin_trap();
    for (const auto& entry : file.Entries())
        (void)vbide::Unquote(entry.value);
    (void)file.Values("Module");
    (void)file.Values("Project");
    file.SetValue("Name", "\"Fuzzed\"");
    file.AddEntry("Form", "frmAdded.frm");
    const auto changed = vbide::ProjectFile::Parse(file.Serialize());
    if (changed.Value("Name") != "\"Fuzzed\"")
        __builtin_trap();
    return 0;
}
