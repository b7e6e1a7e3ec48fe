// regsvr32: registers or unregisters a built component in the machine's registry, as Windows'
// RegSvr32 does for a server library.
//
//   regsvr32 [/s] [/u] <file>      (switches with "/" or "-", any case)
//
// Exit codes as RegSvr32's: 0 done, 1 a bad command line, 3 the file could not be loaded (missing,
// unreadable or not a built component), 5 the registration itself failed. Without /s the outcome is
// also printed (RegSvr32 shows it in a message box).
#include "platform/com/BuiltFile.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/win/Paths.h"

#include <iostream>
#include <string>

namespace {

constexpr const char* Usage = "Usage: regsvr32 [/s] [/u] <file>\n"
                              "  /s  silent: print nothing\n"
                              "  /u  unregister the file's classes, interfaces and type library\n";

} // namespace

int main(int argc, char** argv) {
    bool silent = false;
    bool unregister = false;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (win::IsSwitch(arg, "s"))
            silent = true;
        else if (win::IsSwitch(arg, "u"))
            unregister = true;
        else if (win::IsSwitch(arg, "?") || arg == "--help") {
            std::cout << Usage;
            return 0;
        } else if (file.empty())
            file = win::FromCommandLine(arg);
        else {
            std::cerr << "regsvr32: unexpected argument '" << arg << "'\n" << Usage;
            return 1;
        }
    }
    if (file.empty()) {
        std::cerr << "regsvr32: no file named\n" << Usage;
        return 1;
    }
    auto report = [&](const std::string& text) {
        if (!silent)
            std::cout << text << '\n';
    };
    com::BuiltFile built;
    try {
        built = com::BuiltFile::Read(file);
    } catch (const vb::Error& error) {
        report("LoadLibrary(\"" + file + "\") failed - " + error.Description());
        return 3;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    try {
        if (unregister)
            com::UnregisterBuiltFile(built);
        else
            com::RegisterBuiltFile(built, file);
    } catch (const vb::Error& error) {
        report(std::string(entry) + " in " + file + " failed.\nReturn code was: " + error.Description());
        return 5;
    }
    report(std::string(entry) + " in " + file + " succeeded.");
    return 0;
}
