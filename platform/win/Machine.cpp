#include "platform/win/Machine.h"

#include <cstdlib>
#include <string>

namespace win {
namespace {

std::filesystem::path ConfiguredFolder() {
    if (const char* machine = std::getenv("TAMSIK_MACHINE"); machine && *machine)
        return std::filesystem::absolute(machine).lexically_normal();
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "tamsik" / "machine";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "tamsik" / "machine";
    return std::filesystem::temp_directory_path() / "tamsik-machine";
}

} // namespace

std::filesystem::path MachineFolder() {
    // The layout is made once per folder and process; every registry call asks for the folder.
    static std::filesystem::path laidOut;
    auto folder = ConfiguredFolder();
    if (folder == laidOut)
        return folder;
    std::filesystem::create_directories(folder / "drive_c" / "Windows");
    laidOut = folder;
    return folder;
}

std::filesystem::path DriveC() {
    return MachineFolder() / "drive_c";
}

std::filesystem::path WindowsFolder() {
    return MachineFolder() / "drive_c" / "Windows";
}

} // namespace win
