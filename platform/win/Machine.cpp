#include "platform/win/Machine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace win {
namespace {

[[noreturn]] void FailMaking(const std::filesystem::path& folder, const std::string& reason) {
    throw MachineFolderError("cannot make the machine folder " + folder.string() + ": " + reason);
}

[[noreturn]] void RefuseUsing(const std::filesystem::path& folder, const std::string& reason) {
    throw MachineFolderError("cannot use the machine folder " + folder.string() + ": " + reason);
}

// The last resort when no home is known: a folder of this user's own among the temporary files,
// named with the user id.
std::filesystem::path TemporaryFolder() {
    std::error_code ec;
    auto temporary = std::filesystem::temp_directory_path(ec);
    if (ec)
        FailMaking("tamsik-machine", "no folder for temporary files: " + ec.message());
    return temporary / ("tamsik-machine-" + std::to_string(::geteuid()));
}

// Another user may have made the temporary folder's name first, in a folder open to all: it is made
// for this user alone, and used only as a folder (not a link) of this user that nobody else may write.
void MakeOwnFolder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        FailMaking(folder, std::generic_category().message(errno));
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        FailMaking(folder, std::generic_category().message(errno));
    if (!S_ISDIR(info.st_mode))
        RefuseUsing(folder, "it is not a folder (a link or a file has that name)");
    if (info.st_uid != ::geteuid())
        RefuseUsing(folder, "it belongs to another user (user id " + std::to_string(info.st_uid) + ")");
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        RefuseUsing(folder, "other users may write it");
}

struct Configured {
    std::filesystem::path folder;
    bool temporary = false; // the fallback among the temporary files
};

Configured ConfiguredFolder() {
    if (const char* machine = std::getenv("TAMSIK_MACHINE"); machine && *machine) {
        std::error_code ec;
        auto folder = std::filesystem::absolute(machine, ec);
        if (ec)
            FailMaking(machine, ec.message());
        return {folder.lexically_normal()};
    }
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return {std::filesystem::path(data) / "tamsik" / "machine"};
    // A relative home would put the machine wherever the program was started.
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return {std::filesystem::path(home) / ".local" / "share" / "tamsik" / "machine"};
    return {TemporaryFolder(), true};
}

} // namespace

std::filesystem::path MachineFolder() {
    // The layout is made once per folder and process; every registry call asks for the folder.
    static std::filesystem::path laidOut;
    const auto [folder, temporary] = ConfiguredFolder();
    if (folder == laidOut)
        return folder;
    std::error_code ec;
    if (temporary)
        MakeOwnFolder(folder);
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
    return ConfiguredFolder().folder;
}

std::filesystem::path DriveC() {
    return MachineFolder() / "drive_c";
}

std::filesystem::path WindowsFolder() {
    return MachineFolder() / "drive_c" / "Windows";
}

} // namespace win
