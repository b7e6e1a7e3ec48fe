/*
 * Carries out a shell verb on a file or link. A link's scheme, or a local file's registered
 * extension class, selects a command line under HKEY_CLASSES_ROOT. Expand then fills in the file
 * and the parameters, and Start launches the result without waiting. Programs ending in .exe, .com
 * or .bat skip the registry and start directly. Every failure, including an exception from the
 * lookups, comes back as an SE_ERR code instead of being thrown.
 */
#include "platform/win/ShellExecute.h"

#include <optional>
#include <string>

#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/win/Paths.h"
#include "platform/win/Process.h"
#include "platform/win/Registry.h"

namespace win {
namespace {

// "mailto:x" and "http://x" have a scheme; "C:\x" has a drive letter instead.
std::optional<std::string> Scheme(std::string_view file) {
    // A colon at index 0 or 1 is not a scheme: "C:\x" has its colon at 1 and is a drive path,
    // while "mailto:x" has it at 6 and yields "mailto".
    auto colon = file.find(':');
    if (colon == std::string_view::npos || colon < 2)
        return std::nullopt;
    for (char c : file.substr(0, colon))
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
    return std::string(file.substr(0, colon));
}

std::string Extension(std::string_view file) {
    return vb::LowerAscii(ExtensionOf(file));
}

std::string Expand(std::string command, const std::string& file, std::string_view parameters) {
    bool hasFile = false;
    // Each "%1", "%L" or "%l" becomes the file and "%*" becomes the parameters. The search resumes
    // after the inserted text, so a "%1" inside the file name is not expanded again. Any other "%"
    // is stepped over unchanged.
    for (std::size_t at = 0; (at = command.find('%', at)) != std::string::npos;) {
        std::string replacement;
        if (at + 1 < command.size() &&
            (command[at + 1] == '1' || command[at + 1] == 'L' || command[at + 1] == 'l')) {
            replacement = file;
            hasFile = true;
        } else if (at + 1 < command.size() && command[at + 1] == '*') {
            replacement = std::string(parameters);
        } else {
            ++at;
            continue;
        }
        command.replace(at, 2, replacement);
        at += replacement.size();
    }
    // For example, "prog.exe /p" has no file placeholder and becomes: prog.exe /p "C:\a.txt".
    if (!hasFile)
        command += " \"" + file + "\"";
    return command;
}

std::intptr_t Start(const std::string& commandLine) {
    try {
        Shell(commandLine, SW_SHOWNORMAL);
        // Callers read any value above 32 as success. A vb::Error from Shell maps to SE_ERR_FNF
        // for a missing file and to SE_ERR_ACCESSDENIED for anything else.
        return 42;
    } catch (const vb::Error& error) {
        return error.Number() == vb::err::FileNotFound ? SE_ERR_FNF : SE_ERR_ACCESSDENIED;
    }
}

} // namespace

std::intptr_t ShellExecute(HWND, std::string_view verb, std::string_view file, std::string_view parameters,
                           std::string_view directory, int) {
    try {
        std::string verbName = verb.empty() ? "open" : std::string(verb);
        std::string target(file);
        std::string className;
        if (auto scheme = Scheme(file)) {
            className = *scheme;
        } else {
            // A path is relative unless it starts with a drive letter ("C:") or a separator, and
            // only a relative path is joined to the directory.
            bool relative =
                !(file.size() >= 2 && file[1] == ':') && !(file.size() >= 1 && IsPathSeparator(file[0]));
            if (relative && !directory.empty())
                target = std::string(directory) + "\\" + target;
            auto native = ToNative(target);
            std::error_code ec;
            // Existence is checked on the native form of the path, and the Windows form converted
            // back from it is what the command receives.
            if (!std::filesystem::exists(native, ec))
                return SE_ERR_FNF;
            target = ToWindows(native);
            auto extension = Extension(target);
            // The extension is already lower-cased, so "SETUP.EXE" also starts directly.
            if (extension == ".exe" || extension == ".com" || extension == ".bat")
                return Start("\"" + target + "\" " + std::string(parameters));
            // The default value of the extension's key names the class; a missing or empty value
            // means there is no association.
            className = Registry::GetString(HKEY_CLASSES_ROOT, extension, "").value_or("");
            if (className.empty())
                return SE_ERR_NOASSOC;
        }
        auto command =
            Registry::GetString(HKEY_CLASSES_ROOT, className + "\\shell\\" + verbName + "\\command", "");
        if (!command || command->empty())
            return SE_ERR_NOASSOC;
        return Start(Expand(*command, target, parameters));
    } catch (const std::exception&) {
        return SE_ERR_FNF;
    }
}

} // namespace win
