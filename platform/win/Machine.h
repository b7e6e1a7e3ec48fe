#pragma once
// The machine folder: the one place that holds this stand-in machine's state.
//
// It holds the registry hive ("registry.db"), the C: drive ("drive_c/", with "drive_c/Windows/") and
// the installed stand-in programs. Its location is the environment variable TAMSIK_MACHINE when that
// is set and not empty, else $XDG_DATA_HOME/tamsik/machine, else ~/.local/share/tamsik/machine when
// HOME is an absolute path, else the user's own "tamsik-machine-<user id>" in the folder for
// temporary files ($TMPDIR or /tmp). That last one is made 0700, and refused (MachineFolderError,
// "cannot use the machine folder <folder>: <reason>") when it is not a folder of this user that
// nobody else may write: another user could have made it first and planted programs in its registry.
// The variable is read at every call, so a test may point the process at a temporary machine
// (see TestMachine.h). The folder and its "drive_c/Windows/" are created on first use; failing to
// create them throws MachineFolderError, which every program reports as it reports its other
// failures ("<program>: cannot make the machine folder <folder>: <reason>") and exits 1.
#include <filesystem>
#include <stdexcept>

namespace win {

// The machine folder, or its "drive_c/Windows/", cannot be made: what() names the folder and why.
class MachineFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The machine folder, created when missing. Absolute.
std::filesystem::path MachineFolder();
// The same folder's path, without making it (nor its layout).
std::filesystem::path MachineFolderPath();

// <machine>/drive_c, the folder behind "C:\".
std::filesystem::path DriveC();

// <machine>/drive_c/Windows, the folder behind "C:\Windows" (bare profile-file names live here).
std::filesystem::path WindowsFolder();

} // namespace win
