// pilvex: the add-in's program. Started by hand, it registers the add-in's COM server (the library
// "Pilvex.so" beside it) and runs the add-in's entry, which enters the add-in in the development
// environment's add-in list; then it ends, since no client holds an object of it.
// Exit code 0, or 1 when the server could not be registered (or the machine folder made) or an error
// report was answered Abort.
#include "addin/ide/AddIn.h"
#include "addin/server/PilvexClasses.h"
#include "platform/ui/ConsoleUser.h"
#include "platform/vb/App.h"
#include "platform/win/CodePage.h"
#include "platform/win/Machine.h"
#include "platform/win/Messages.h"
#include "platform/win/Paths.h"
#include "shared/ErrorReport.h"

#include <filesystem>
#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    if (argc > 1) {
        // Help asked for is success and goes to standard output; anything else is a bad command line.
        const bool help =
            argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h");
        if (!help)
            std::cerr << "pilvex: unexpected argument '" << win::CutForMessage(argv[1]) << "'\n";
        (help ? std::cout : std::cerr) << "usage: pilvex\n  Registers the Pilvex add-in and enters it in the "
                                          "add-in list (vbaddin.ini) of the\n"
                                          "  machine folder named by TAMSIK_MACHINE.\n";
        return help ? 0 : 2;
    }
    auto user = ui::ConsoleUser::ForTerminal();
    ui::UserScope scope(user);
    vb::App().SetTitle("Pilvex");
    vb::App().SetMajor(1);

    const auto library = std::filesystem::canonical("/proc/self/exe").parent_path() / kPilvexLibrary;
    if (!std::filesystem::exists(library)) {
        std::cerr << "pilvex: " << library.string() << " is missing\n";
        return 1;
    }
    try {
        win::MachineFolder(); // the registry and the add-in list live there
    } catch (const win::MachineFolderError& error) {
        std::cerr << "pilvex: " << win::LinesForTerminal(error.what()) << '\n';
        return 1;
    }
    if (com::server::Register(PilvexClasses(), library) != com::S_OK) {
        std::cerr << "pilvex: the add-in could not be registered\n";
        return 1;
    }
    std::cout << "Registered Pilvex.Connect (" << win::ToWindows(library) << ")\n";
    AddIn::Main();
    if (const std::string aborted = ErrorReport::FirstAbort(); !aborted.empty()) {
        std::cerr << "pilvex: the run was abandoned at an error report: " << win::LinesForTerminal(aborted)
                  << '\n';
        return 1;
    }
    return 0;
}
