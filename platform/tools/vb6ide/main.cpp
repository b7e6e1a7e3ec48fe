// vb6ide: the stand-in for the VB6 development environment's program.
//
// It opens the projects given, connects the add-ins listed for start-up in vbaddin.ini, runs the
// actions of a script file and of --do options, disconnects the add-ins and keeps the command bars
// for the next run. Exit code 0 when everything worked, 1 when an action or an add-in failed,
// 2 for a bad command line (an unknown action or a bad word of one among them: every action is
// checked before any runs).
#include "platform/sourcesafe/SccProvider.h"
#include "platform/tools/vb6ide/Actions.h"
#include "platform/tools/vb6ide/CommandLineMake.h"
#include "platform/tools/vb6ide/Ide.h"
#include "platform/vb/Error.h"
#include "platform/win/CodePage.h"
#include "platform/win/Machine.h"
#include "platform/win/Paths.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <malloc.h>
#include <optional>

namespace {

constexpr const char* kFooterEnd = R"(
VB6's build switches are understood too: "project.vbp" /make /out "log" [/outdir "folder"], and /run;
a group (.vbg) makes each of its projects in its order.

Projects are opened first; then the add-ins marked "1" in section "Add-Ins32" of vbaddin.ini
(C:\Windows of the machine folder) are connected for start-up. Without actions, vb6ide lists
what it loaded. The machine folder is named by TAMSIK_MACHINE.)";

} // namespace

int main(int argc, char** argv) {
    // Projects load on several threads, but their code outlives the loading and is edited and freed
    // on this one. With an arena per thread, what the edits free went back to the loaders' arenas
    // and stayed resident, unused: about the project's size again. One arena reuses it.
    mallopt(M_ARENA_MAX, 1);
    // VB6's own build switches come first: a build script calls the environment as its compiler.
    try {
        if (auto command = vb6ide::ParseVbCommandLine(std::vector<std::string>(argv + 1, argv + argc)))
            return vb6ide::RunVbCommandLine(*command);
    } catch (const std::invalid_argument& e) {
        std::cerr << "vb6ide: " << win::LinesForTerminal(e.what()) << '\n';
        return 2;
    } catch (const win::MachineFolderError& e) { // the paths and a make need the machine folder
        std::cerr << "vb6ide: " << win::LinesForTerminal(e.what()) << '\n';
        return 1;
    }
    CLI::App app{"vb6ide: the Visual Basic 6 development environment, headless"};
    app.footer("Actions (in a script, one per line; \"#\" starts a comment line):\n" +
               vb6ide::ActionRunner::Help() + kFooterEnd);
    std::vector<std::string> files;
    std::string script;
    std::vector<std::string> actions;
    bool noAddIns = false;
    bool interactive = false;
    bool virtualClock = false;
    app.add_option("files", files, "Projects (.vbp) or groups (.vbg) to open, native or Windows paths");
    app.add_option("-s,--script", script, "A file of actions to run")->check(CLI::ExistingFile);
    app.add_option("-d,--do", actions, "An action to run after the script's (repeatable)");
    app.add_flag("--no-addins", noAddIns, "Do not connect the start-up add-ins");
    app.add_flag("-i,--interactive", interactive,
                 "Answer dialogs at the terminal instead of by \"answer\" actions");
    app.add_flag("--virtual-clock", virtualClock,
                 "Time stands still but for \"wait\" actions, which move it at once");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0)
            return app.exit(e); // --help
        // A bad command line, named as the program's other messages are.
        std::cerr << "vb6ide: " << win::LinesForTerminal(e.what())
                  << "\nRun with --help for more information.\n";
        return 2;
    }

    // Every action is read and checked before a project is opened: a bad one changes nothing.
    std::vector<vb6ide::Action> planned;
    try {
        if (!script.empty())
            planned = actions::ReadActionsFile(script);
        for (const auto& action : actions)
            planned.push_back(vb6ide::ParseCommandLineAction(action));
        if (planned.empty())
            planned.push_back({{"list"}, "vb6ide", "list"});
        vb6ide::ActionRunner::Check(planned);
    } catch (const vb6ide::ActionError& e) {
        std::cerr << "vb6ide: " << win::LinesForTerminal(e.what()) << '\n';
        return 2;
    }

    sourcesafe::InstallSccProvider(); // the components' source-control states
    int exitCode = 0;
    try {
        // The clock outlives the environment, whose add-ins stop their timers as they go.
        std::optional<win::VirtualClock> clock;
        if (virtualClock)
            clock.emplace();
        vb6ide::Ide ide(std::cout);
        // answers the dialogs from here on
        vb6ide::ActionRunner runner(ide, interactive, clock ? &*clock : nullptr);
        try {
            for (const auto& file : files) {
                try {
                    ide.Open(win::FromCommandLine(file));
                } catch (const vb::Error& e) {
                    throw vb6ide::ActionError(file + ": run-time error " + std::to_string(e.Number()) + ": " +
                                              e.Description());
                }
            }
            if (!noAddIns && !ide.ConnectStartupAddIns())
                exitCode = 1;
            runner.Run(planned);
        } catch (const vb6ide::ActionError& e) {
            std::cerr << "vb6ide: " << win::LinesForTerminal(e.what()) << '\n';
            exitCode = 1;
        }
        if (!ide.Shutdown())
            exitCode = 1;
    } catch (const std::exception& e) {
        std::cerr << "vb6ide: " << win::LinesForTerminal(e.what()) << '\n';
        return 1;
    }
    return exitCode;
}
