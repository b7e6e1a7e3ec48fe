// libFuzzer target: arbitrary bytes as a binary companion file (.frx), read through references of
// every kind. The first line of the input is the reference ("frmMain.frx":0010), the rest the
// file; a reference to nothing readable gives nothing, never a read past the end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vbide/FrxFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto newline = input.find('\n');
    const std::string_view reference = input.substr(0, newline);
    const std::string bytes(newline == std::string_view::npos ? std::string_view()
                                                              : input.substr(newline + 1));
    const auto record = vbide::frx::Record(bytes, reference);
    const auto text = vbide::frx::Text(bytes, reference);
    const auto list = vbide::frx::List(bytes, reference);
    if (record.size() > bytes.size() || text.size() > bytes.size() || list.size() > bytes.size())
        __builtin_trap();
    return 0;
}
