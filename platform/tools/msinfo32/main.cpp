// msinfo32: the System Information tool of this stand-in machine. It shows the machine's facts
// (system, processors, memory, user, the machine folder and its drive and registry) on standard
// output, as the real tool shows them in its window.
//
//   msinfo32              show the facts
//   msinfo32 --register   record where the tool is, as Windows does, so that programs find it:
//                         HKLM\SOFTWARE\Microsoft\Shared Tools\MSINFO "PATH" (this program) and
//                         HKLM\SOFTWARE\Microsoft\Shared Tools Location "MSINFO" (its folder)
#include "platform/win/Machine.h"
#include "platform/win/Paths.h"
#include "platform/win/Process.h"
#include "platform/win/Registry.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>

namespace {

void Register(const std::filesystem::path& self) {
    const std::string program = win::ToWindows(self);
    win::Registry::SetString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH",
                             program);
    win::Registry::SetString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO",
                             win::ToWindows(self.parent_path()));
    std::cout << "System Information registered as " << program << '\n';
}

void ShowFacts() {
    utsname system{};
    uname(&system);
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    std::cout << "System Information\n"
              << "  OS Name              " << system.sysname << ' ' << system.release << '\n'
              << "  System Name          " << system.nodename << '\n'
              << "  System Type          " << system.machine << '\n'
              << "  Processors           " << sysconf(_SC_NPROCESSORS_ONLN) << '\n'
              << "  Physical Memory      " << (pages > 0 && pageSize > 0 ? pages / 1024 * pageSize / 1024 : 0)
              << " KB\n"
              << "  User Name            " << win::UserName() << '\n'
              << "  Machine Folder       " << win::MachineFolder().string() << '\n'
              << "  Drive C:             " << win::DriveC().string() << '\n'
              << "  Windows Directory    " << win::ToWindows(win::WindowsFolder()) << '\n';
}

} // namespace

int main(int argc, char** argv) {
    const std::string option = argc > 1 ? argv[1] : "";
    if (option == "--help" || argc > 2 || (!option.empty() && option != "--register")) {
        (option == "--help" ? std::cout : std::cerr) << "Usage: msinfo32 [--register]\n";
        return option == "--help" ? 0 : 2;
    }
    try {
        if (option == "--register")
            Register(std::filesystem::canonical("/proc/self/exe"));
        else
            ShowFacts();
    } catch (const std::exception& e) {
        std::cerr << "msinfo32: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
