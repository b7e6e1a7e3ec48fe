#include "platform/win/Machine.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace win {
namespace {

[[noreturn]] void FailMaking(const std::filesystem::path& folder, const std::string& reason) {
    throw MachineFolderError("cannot make the machine folder " + folder.string() + ": " + reason);
}

std::filesystem::path ConfiguredFolder() {
    if (const char* machine = std::getenv("TAMSIK_MACHINE"); machine && *machine) {
        std::error_code ec;
        auto folder = std::filesystem::absolute(machine, ec);
        if (ec)
            FailMaking(machine, ec.message());
        return folder.lexically_normal();
    }
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "tamsik" / "machine";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "tamsik" / "machine";
    std::error_code ec;
    auto temporary = std::filesystem::temp_directory_path(ec);
    if (ec)
        FailMaking("tamsik-machine", "no folder for temporary files: " + ec.message());
    return temporary / "tamsik-machine";
}

} // namespace

std::filesystem::path MachineFolder() {
    // The layout is made once per folder and process; every registry call asks for the folder.
    static std::filesystem::path laidOut;
    auto folder = ConfiguredFolder();
    if (folder == laidOut)
        return folder;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        FailMaking(folder, ec.message());
    const std::filesystem::path windows = std::filesystem::path("drive_c") / "Windows";
    std::filesystem::create_directories(folder / windows, ec);
    if (ec)
        FailMaking(folder, windows.string() + ": " + ec.message());
    laidOut = folder;
    return folder;
}

std::filesystem::path MachineFolderPath() {
    return ConfiguredFolder();
}

std::filesystem::path DriveC() {
    return MachineFolder() / "drive_c";
}

std::filesystem::path WindowsFolder() {
    return MachineFolder() / "drive_c" / "Windows";
}

} // namespace win
