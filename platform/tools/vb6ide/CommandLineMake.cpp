#include "platform/tools/vb6ide/CommandLineMake.h"

#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBProject.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

#include <iostream>
#include <stdexcept>

namespace vb6ide {
namespace {

void WriteLog(const std::string& log, const std::string& text) {
    if (log.empty()) {
        std::cout << text;
        return;
    }
    win::WriteFileAtomic(win::ToNative(log), text);
}

} // namespace

std::optional<VbCommandLine> ParseVbCommandLine(const std::vector<std::string>& args) {
    VbCommandLine command;
    auto valueAfter = [&](std::size_t& i, const char* name) {
        if (i + 1 >= args.size())
            throw std::invalid_argument(std::string("/") + name + " needs a value");
        return win::FromCommandLine(args[++i]);
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto& arg = args[i];
        if (win::IsSwitch(arg, "make"))
            command.make = true;
        else if (win::IsSwitch(arg, "run"))
            command.run = true;
        else if (win::IsSwitch(arg, "out"))
            command.log = valueAfter(i, "out");
        else if (win::IsSwitch(arg, "outdir"))
            command.outdir = valueAfter(i, "outdir");
        else if (command.project.empty() && !arg.empty() && arg[0] != '-' && arg[0] != '/')
            command.project = win::FromCommandLine(arg);
        else if (command.project.empty() && !arg.empty() && arg[0] == '/' &&
                 arg.find('/', 1) != std::string::npos)
            command.project = win::FromCommandLine(arg); // a native absolute path
    }
    if (!command.make && !command.run)
        return std::nullopt;
    if (command.project.empty())
        throw std::invalid_argument("/make and /run need a project file");
    return command;
}

int RunVbCommandLine(const VbCommandLine& given) {
    VbCommandLine command = given;
    std::string target = command.project;
    try {
        // A relative output folder is relative to the current folder, as the project file is.
        if (!command.outdir.empty())
            command.outdir = win::ToWindows(win::ToNative(command.outdir));
        auto vbe = vbide::VBE::Create();
        vbe->VBProjects()->AddFromFile(command.project);
        auto project = vbe->ActiveVBProject();
        if (!project)
            vb::Raise(vb::err::InvalidProcedureCall, {}, "'" + command.project + "' holds no project");
        if (!command.make)
            return 0;
        target = project->CompiledFileName(command.outdir);
        project->MakeCompiledFile(command.outdir);
        WriteLog(command.log, "Build of '" + target + "' succeeded.\r\n");
        return 0;
    } catch (const vb::Error& error) {
        try {
            WriteLog(command.log,
                     error.Description() + "\r\n" +
                         (command.make ? "Build of '" + target + "' failed.\r\n" : std::string()));
        } catch (const vb::Error& logError) {
            std::cerr << "vb6ide: cannot write the log " << command.log << ": " << logError.Description()
                      << '\n';
        }
        return 1;
    }
}

} // namespace vb6ide
