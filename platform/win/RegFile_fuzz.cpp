// libFuzzer target: arbitrary bytes as a .reg file. An import may report problems or refuse the
// file; it must never crash, hang or corrupt the hive.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/win/Registry.h"
#include "platform/win/TempMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const win::TestMachine machine; // removed when the run ends
    try {
        win::Registry::ImportRegText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.reg");
        win::Registry::ExportRegText(win::HKEY_CURRENT_USER, "");
    } catch (const win::RegistryError&) {
    }
    return 0;
}
