// tamsik-reg: looks into and changes the registry hive of a machine folder.
//
//   tamsik-reg import FILE...                   imports .reg files
//   tamsik-reg export KEY [FILE] [--v5]         writes KEY and its subtree as .reg text (FILE "-" or
//                                               none: standard output; /dev/stdout, /dev/fd/N:
//                                               that stream, as text)
//   tamsik-reg query KEY [NAME]                 lists a key's values and subkeys, or one value
//   tamsik-reg set KEY NAME DATA [--type T]     sets a value (NAME "" is the default value)
//   tamsik-reg readonly KEY [--off]             marks a key and its subtree read-only for the user
//
// KEY is a full key path such as "HKEY_CURRENT_USER\Software\Tamsik". --machine DIR chooses the
// machine folder (else TAMSIK_MACHINE, else the per-user default). FILE may be a native or a
// Windows path. Exit codes: 0 done, 1 failed, 2 a bad command line, 3 imported with lines skipped.
// Lines the narrow code page cannot hold are imported with "?" and named in a warning.
#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <stdlib.h>

#include <iostream>

#include "platform/vb/Error.h"
#include "platform/win/CodePage.h"
#include "platform/win/Files.h"
#include "platform/win/Messages.h"
#include "platform/win/Paths.h"
#include "platform/win/Registry.h"
#include "platform/win/tools/UnknownWord.h"

namespace {

using namespace win;

// File arguments may be native or Windows paths.
std::filesystem::path FileArgument(const std::string& argument) {
    return ToNative(FromCommandLine(argument));
}

std::pair<HKEY, std::string> SplitKey(const std::string& key) {
    auto slash = key.find('\\');
    HKEY root = Registry::RootFromName(key.substr(0, slash));
    if (!root)
        throw RegistryError(ERROR_BAD_PATHNAME, "unknown root key in \"" + win::CutForMessage(key) + "\"");
    return {root, slash == std::string::npos ? std::string() : key.substr(slash + 1)};
}

std::string TypeName(DWORD type) {
    switch (type) {
    case REG_SZ:
        return "REG_SZ";
    case REG_EXPAND_SZ:
        return "REG_EXPAND_SZ";
    case REG_BINARY:
        return "REG_BINARY";
    case REG_DWORD:
        return "REG_DWORD";
    case REG_MULTI_SZ:
        return "REG_MULTI_SZ";
    default:
        return fmt::format("REG_TYPE_{}", type);
    }
}

std::string DataText(const RegValue& value) {
    const auto& d = value.data;
    if ((value.type == REG_SZ || value.type == REG_EXPAND_SZ) && !d.empty() && d.back() == 0)
        return std::string(d.begin(), d.end() - 1);
    if (value.type == REG_DWORD && d.size() == 4)
        return fmt::format("0x{:x}", d[0] | (d[1] << 8) | (d[2] << 16) | (static_cast<DWORD>(d[3]) << 24));
    std::string hex;
    for (auto b : d)
        hex += fmt::format("{:02X}", b);
    return hex;
}

void PrintValue(const RegValue& value) {
    // Names and data are anyone's text: their control characters are escaped for the terminal.
    fmt::print("    {}    {}    {}\n", value.name.empty() ? "(Default)" : win::TextForTerminal(value.name),
               TypeName(value.type), win::TextForTerminal(DataText(value)));
}

std::vector<BYTE> ParseData(const std::string& type, const std::string& data, DWORD& regType) {
    if (type == "REG_SZ" || type == "REG_EXPAND_SZ") {
        regType = type == "REG_SZ" ? REG_SZ : REG_EXPAND_SZ;
        return std::vector<BYTE>(data.begin(), data.end());
    }
    if (type == "REG_DWORD") {
        regType = REG_DWORD;
        std::size_t used = 0;
        unsigned long long v = 0;
        try {
            v = std::stoull(data, &used, 0);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != data.size() || data.empty() || v > 0xFFFFFFFFull)
            throw RegistryError(ERROR_INVALID_PARAMETER,
                                "REG_DWORD data must be a number from 0 to 0xFFFFFFFF");
        return {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                static_cast<BYTE>(v >> 24)};
    }
    if (type == "REG_BINARY") {
        regType = REG_BINARY;
        if (data.size() % 2 || data.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            throw RegistryError(ERROR_INVALID_PARAMETER,
                                "REG_BINARY data must be pairs of hexadecimal digits");
        std::vector<BYTE> bytes;
        for (std::size_t i = 0; i < data.size(); i += 2)
            bytes.push_back(static_cast<BYTE>(std::stoul(data.substr(i, 2), nullptr, 16)));
        return bytes;
    }
    throw RegistryError(ERROR_INVALID_PARAMETER, "unknown type " + type);
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Looks into and changes the registry hive of a Tamsik machine folder."};
    app.footer("Exit codes: 0 done, 1 failed, 2 a bad command line, 3 imported with lines skipped.");
    app.require_subcommand(1);
    std::string machine;
    app.add_option("--machine", machine, "machine folder (default: TAMSIK_MACHINE or the per-user folder)");

    std::vector<std::string> importFiles;
    auto* import = app.add_subcommand("import", "import .reg files");
    import->add_option("files", importFiles, ".reg files")->required();

    std::string key, file, name, data, type = "REG_SZ";
    bool v5 = false, off = false;
    auto* exportCmd = app.add_subcommand("export", "write a key and its subtree as .reg text");
    exportCmd->add_option("key", key, "full key path")->required();
    exportCmd->add_option("file", file, "output file (default or \"-\": standard output)");
    exportCmd->add_flag("--v5", v5, "\"Windows Registry Editor Version 5.00\" (UTF-16) instead of REGEDIT4");

    auto* query = app.add_subcommand("query", "list a key's values and subkeys, or one value");
    query->add_option("key", key, "full key path")->required();
    auto* queryName = query->add_option("name", name, "value name (\"\" for the default value)");

    auto* set = app.add_subcommand("set", "set a value");
    set->add_option("key", key, "full key path")->required();
    set->add_option("name", name, "value name (\"\" for the default value)")->required();
    set->add_option("data", data, "value data (REG_DWORD: a number, REG_BINARY: hexadecimal pairs)")
        ->required();
    set->add_option("--type", type, "REG_SZ (default), REG_EXPAND_SZ, REG_DWORD or REG_BINARY");

    auto* readonly = app.add_subcommand("readonly", "mark a key and its subtree read-only for the user");
    readonly->add_option("key", key, "full key path")->required();
    readonly->add_flag("--off", off, "clear the mark");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help answers 0; every mistake in the command line answers 2.
        if (const auto word = UnknownWordBeforeSubcommand(app, argc, argv); !word.empty()) {
            std::cerr << "tamsik-reg: " << UnknownWordMessage(win::CutForMessage(word))
                      << "\nRun with --help for more information.\n";
            return 2;
        }
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (!machine.empty())
        ::setenv("TAMSIK_MACHINE", machine.c_str(), 1);

    try {
        if (*import) {
            int result = 0;
            for (const auto& f : importFiles) {
                auto imported = Registry::ImportRegFile(FileArgument(f));
                for (const auto& warning : imported.warnings)
                    std::cerr << "warning: " << win::TextForTerminal(warning) << '\n';
                for (const auto& problem : imported.problems)
                    std::cerr << win::TextForTerminal(problem) << '\n';
                if (!imported.problems.empty())
                    result = 3;
            }
            return result;
        }
        auto [root, path] = SplitKey(key);
        if (*exportCmd) {
            auto format = v5 ? Registry::RegFormat::Version5 : Registry::RegFormat::Regedit4;
            if (file.empty()) // standard output
                std::cout << Registry::ExportRegText(root, path, format);
            else if (win::NamesStream(file)) // "-", /dev/stdout: written at the stream's descriptor
                win::WriteToStream(file, Registry::ExportRegText(root, path, format));
            else
                Registry::ExportRegFile(ToNative(OutputFromCommandLine(file)), root, path, format);
        } else if (*query) {
            if (!Registry::KeyExists(root, path))
                throw RegistryError(ERROR_FILE_NOT_FOUND, "no such key: " + win::CutForMessage(key));
            if (*queryName) {
                auto value = Registry::GetValue(root, path, name);
                if (!value)
                    throw RegistryError(ERROR_FILE_NOT_FOUND, "no such value: " + win::CutForMessage(name));
                PrintValue(*value);
                return 0;
            }
            fmt::print("{}\n", win::TextForTerminal(key));
            for (const auto& value : Registry::Values(root, path))
                PrintValue(value);
            for (const auto& sub : Registry::SubKeys(root, path))
                fmt::print("{}\\{}\n", win::TextForTerminal(key), win::TextForTerminal(sub));
        } else if (*set) {
            DWORD regType = REG_SZ;
            auto bytes = ParseData(type, data, regType);
            Registry::SetValue(root, path, name, regType, bytes);
        } else if (*readonly) {
            Registry::SetReadOnly(root, path, !off);
        }
        return 0;
    } catch (const RegistryError& error) {
        std::cerr << "tamsik-reg: " << win::LinesForTerminal(error.what()) << '\n';
    } catch (const vb::Error& error) {
        std::cerr << "tamsik-reg: " << win::LinesForTerminal(error.Description()) << '\n';
    } catch (const std::exception& error) {
        std::cerr << "tamsik-reg: " << win::LinesForTerminal(error.what()) << '\n';
    }
    return 1;
}
