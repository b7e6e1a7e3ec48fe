// regsvr32: registers or unregisters a server in the machine's registry, as Windows' RegSvr32 does:
// a component built by the compiler stand-in, or a server library (a shared library with the COM
// stand-in's DllRegisterServer and DllUnregisterServer entries, such as a control library).
//
//   regsvr32 [/s] [/u] <file>      (switches with "/" or "-", any case)
//
// Exit codes: 0 done, 1 the machine folder cannot be made, 2 a bad command line (an unknown switch,
// no file or two; the usage is printed), and RegSvr32's own for failures: 3 the file could not be
// loaded (missing, unreadable, or neither a built component nor a library), 4 a library without the
// entry point, 5 the registration itself failed. Without /s the outcome is also printed (RegSvr32
// shows it in a message box).
#include "platform/com/BuiltFile.h"
#include "platform/com/BuiltObject.h"
#include "platform/com/Server.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/win/CodePage.h"
#include "platform/win/Machine.h"
#include "platform/win/Messages.h"
#include "platform/win/Paths.h"

#include <dlfcn.h>

#include <filesystem>
#include <iostream>
#include <string>

namespace {

constexpr const char* Usage = "Usage: regsvr32 [/s] [/u] <file>\n"
                              "  /s  silent: print nothing\n"
                              "  /u  unregister the file's classes, interfaces and type library\n";

// The outcome names the file and may quote what it holds: its control characters are escaped.
void Print(bool silent, const std::string& text) {
    if (!silent)
        std::cout << win::LinesForTerminal(text) << '\n';
}

// The library's own entry does the work; it writes into the same registry hive as this program.
int RegisterLibrary(const std::string& file, const char* entryName, bool silent) {
    void* library = ::dlopen(win::ToNative(file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        Print(silent,
              "LoadLibrary(\"" + file + "\") failed - the module could not be found or is not a library.");
        return 3;
    }
    // The entries return an HRESULT (32 bits): called through any other type, the result's upper
    // bits would be whatever the register held.
    const auto entry = reinterpret_cast<com::RegisterServerFunction>(::dlsym(library, entryName));
    if (!entry) {
        Print(silent, file + " was loaded, but the " + entryName + " entry point was not found.");
        ::dlclose(library);
        return 4;
    }
    const com::HRESULT result = entry();
    ::dlclose(library);
    if (result != 0) {
        Print(silent, std::string(entryName) + " in " + file +
                          " failed.\nReturn code was: " + std::to_string(result));
        return 5;
    }
    Print(silent, std::string(entryName) + " in " + file + " succeeded.");
    return 0;
}

// A word that looks like a switch ("-x", "--bogus", "/bogus") but is none of ours. A native absolute
// path ("/home/a/x.ocx") holds a second "/" and is a file.
bool IsUnknownSwitch(const std::string& arg) {
    if (arg.size() < 2)
        return false;
    return arg[0] == '-' || (arg[0] == '/' && arg.find('/', 1) == std::string::npos);
}

int Run(int argc, char** argv) {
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
        } else if (IsUnknownSwitch(arg)) {
            std::cerr << "regsvr32: unknown switch '" << win::CutForMessage(arg) << "'\n" << Usage;
            return 2;
        } else if (file.empty())
            file = win::FromCommandLine(arg);
        else {
            std::cerr << "regsvr32: unexpected argument '" << win::CutForMessage(arg) << "'\n" << Usage;
            return 2;
        }
    }
    if (file.empty()) {
        std::cerr << "regsvr32: no file named\n" << Usage;
        return 2;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    const auto native = win::ToNative(file);
    std::error_code ignored;
    if (std::filesystem::is_regular_file(native, ignored) && !com::IsBuiltFile(native))
        return RegisterLibrary(file, entry, silent);
    com::BuiltFile built;
    try {
        built = com::BuiltFile::Read(file);
    } catch (const vb::Error& error) {
        Print(silent, "LoadLibrary(\"" + file + "\") failed - " + error.Description());
        return 3;
    }
    try {
        if (unregister)
            com::UnregisterBuiltFile(built);
        else
            com::RegisterBuiltFile(built, file);
    } catch (const vb::Error& error) {
        Print(silent,
              std::string(entry) + " in " + file + " failed.\nReturn code was: " + error.Description());
        return 5;
    }
    Print(silent, std::string(entry) + " in " + file + " succeeded.");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const win::MachineFolderError& error) { // where the file and the registry are
        std::cerr << "regsvr32: " << win::LinesForTerminal(error.what()) << '\n';
        return 1;
    }
}
