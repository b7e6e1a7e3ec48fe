#include "platform/tools/vb6ide/CommandLineMake.h"

#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBProject.h"
#include "platform/win/CodePage.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

#include <iostream>
#include <stdexcept>

namespace vb6ide {
namespace {

void WriteLog(const std::string& log, const std::string& text) {
    if (log.empty()) { // the terminal: names from the projects' files have their controls escaped
        std::cout << win::LinesForTerminal(text);
        return;
    }
    // A stream ("-", /dev/stdout) gets the lines at its descriptor, after what it holds already.
    win::WriteFileOrStream(log, text);
}

} // namespace

std::optional<VbCommandLine> ParseVbCommandLine(const std::vector<std::string>& args) {
    VbCommandLine command;
    std::string outputSwitch; // the first of /out and /outdir given, which need /make
    auto valueAfter = [&](std::size_t& i, const char* name) {
        if (i + 1 >= args.size())
            throw std::invalid_argument(std::string("/") + name + " needs a value");
        return win::OutputFromCommandLine(args[++i]); // its links are the writer's to check
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto& arg = args[i];
        if (win::IsSwitch(arg, "make"))
            command.make = true;
        else if (win::IsSwitch(arg, "run"))
            command.run = true;
        else if (win::IsSwitch(arg, "out") || win::IsSwitch(arg, "outdir")) {
            const bool log = win::IsSwitch(arg, "out");
            if (outputSwitch.empty())
                outputSwitch = log ? "/out" : "/outdir";
            // A stream named as the log is kept as named, never resolved as a path.
            if (log && i + 1 < args.size() && win::NamesStream(args[i + 1]))
                command.log = args[++i];
            else
                (log ? command.log : command.outdir) = valueAfter(i, log ? "out" : "outdir");
        } else if (command.project.empty() && !arg.empty() && arg[0] != '-' && arg[0] != '/')
            command.project = win::FromCommandLine(arg);
        else if (command.project.empty() && !arg.empty() && arg[0] == '/' &&
                 arg.find('/', 1) != std::string::npos)
            command.project = win::FromCommandLine(arg); // a native absolute path
    }
    // /run makes nothing: the output switches need /make with it or without it.
    if (!command.make && !outputSwitch.empty())
        throw std::invalid_argument(outputSwitch + " is given without /make");
    if (!command.make && !command.run)
        return std::nullopt;
    if (command.project.empty())
        throw std::invalid_argument("/make and /run need a project file");
    return command;
}

int RunVbCommandLine(const VbCommandLine& given) {
    VbCommandLine command = given;
    std::string target = command.project;
    std::string log; // one line for each project made
    try {
        // A relative output folder is relative to the current folder, as the project file is.
        if (!command.outdir.empty())
            command.outdir = win::ToWindowsAsNamed(win::ToNative(command.outdir));
        auto vbe = vbide::VBE::Create();
        // Nobody answers a make: a component that cannot be loaded fails it.
        vbe->SetUnattended(command.make);
        const auto projects = vbe->VBProjects()->AddFromFile(command.project);
        if (projects.empty())
            vb::Raise(vb::err::InvalidProcedureCall, {}, "'" + command.project + "' holds no project");
        if (!command.make)
            return 0;
        // A group makes every project in the group's order, as the environment's group build does,
        // and stops at the first that fails.
        for (const auto& project : projects) {
            for (const auto& passedOver : project->PassedOver())
                log += passedOver + "\r\n";
            target = project->CompiledFileName(command.outdir);
            project->MakeCompiledFile(command.outdir);
            log += "Build of '" + target + "' succeeded.\r\n";
        }
        WriteLog(command.log, log);
        return 0;
    } catch (const vb::Error& error) {
        try {
            WriteLog(command.log,
                     log + error.Description() + "\r\n" +
                         (command.make ? "Build of '" + target + "' failed.\r\n" : std::string()));
        } catch (const vb::Error& logError) {
            std::cerr << "vb6ide: cannot write the log " << win::TextForTerminal(command.log) << ": "
                      << win::LinesForTerminal(logError.Description()) << '\n';
        }
        return 1;
    }
}

} // namespace vb6ide
