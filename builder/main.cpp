// plindor: the build manager.
//
// It shows the main window for its command line (nothing, "show", or a build project file, which is
// opened and built while the window loads), runs the actions of a script file and of --do options,
// and closes the window. Without actions it reads actions at the terminal when a person is there
// (standard input and output both a terminal), and otherwise closes the window right after start-up.
// At such a terminal without --answer, the dialogs of start-up and close are answered there too; with
// the output redirected, they take their defaults. Exit code 0 when everything worked, 1 when an
// action failed, the build project could not be opened, a build failed, an error report was answered
// Abort (which ends what was running) or the window stayed open, 2 for
// a bad command line (an unknown action or a bad word of one among them: every action is checked
// before the window opens).
#include <CLI/CLI.hpp>

#include <iostream>

#include "builder/MailRequests.h"
#include "builder/PlindorHost.h"
#include "platform/com/GuidReader.h"
#include "platform/mail/Outlook.h"
#include "platform/sourcesafe/Automation.h"
#include "platform/ui/ConsoleUser.h"
#include "platform/ui/Form.h"
#include "platform/vb/App.h"
#include "platform/vb/Error.h"
#include "platform/win/CodePage.h"
#include "platform/win/Paths.h"
#include "shared/ErrorReport.h"

namespace {

constexpr const char* kUsage =
    "usage: plindor [--script <file>] [--do <action>]... [--answer <reply>]... [show | <build project>]";

constexpr const char* kFooter =
    R"(The command line: nothing, "show" (shows where the VB program is registered), or a build
project file (.bpf, native or Windows path), which is opened and built before the window shows.

Actions (in a script, one per line; "#" starts a comment line):
)";

constexpr const char* kFooterEnd =
    R"(Projects and rows are named by their path as the tree shows it, or by their file name.

Questions are asked at the terminal only when standard input and output are both a terminal. With
the output redirected or piped (plindor Demo.bpf --do "list queue" > build.log), nothing waits: the
dialogs outside actions take their --answer replies or their defaults, and without actions the
window closes right after start-up.

--answer replies to the dialogs outside actions: at start-up and when the window closes at the end
(at a terminal without --answer, they are asked there).
A reply may name its dialog by the start of its title or prompt, "<dialog>=<reply>", as an "answer"
does (above): it then holds whether or not a message with only an OK button (the splitter control
missing) comes before it, and such a message takes nothing but OK, even when named by its title:
  plindor Demo.bpf --answer "You are attempting=No" --answer "Save your Builder project?=Yes"
  plindor Demo.bpf --answer "Plindor=No"      (the build's question, also titled Plindor)
A form command (type, click...) or a text before "=" with a quote names no dialog; "=a=b" replies
"a=b". A reply holds one line, and a reply that no dialog takes is an error.
Settings live in the registry of the machine folder named by TAMSIK_MACHINE; the event log is
written to the folder "Logs" beside the program.)";

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"plindor: the build manager for sets of Visual Basic 6 projects"};
    app.footer(kFooter + PlindorHost::Help() + kFooterEnd);
    std::vector<std::string> command;
    std::string script;
    std::vector<std::string> doActions;
    std::vector<std::string> answers;
    app.add_option("command", command, "Nothing, \"show\", or a build project file");
    app.add_option("-s,--script", script, "A file of actions to run")->check(CLI::ExistingFile);
    // Each --do and --answer takes one word, so that the command line may follow them.
    app.add_option("-d,--do", doActions, "An action to run after the script's (repeatable)")
        ->allow_extra_args(false);
    app.add_option("-a,--answer", answers, "A reply to a dialog outside the actions (repeatable)")
        ->allow_extra_args(false);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "plindor: " << e.what() << '\n' << kUsage << '\n';
        return 2;
    }

    vb::App().SetTitle("Plindor");
    mail::RegisterOutlookAutomation();
    vb::App().SetMajor(1);
    vb::App().SetMinor(1);
    vb::App().SetRevision(11);
    // The outside components the build manager creates: source control and the type-library reader.
    sourcesafe::RegisterAutomation();
    com::RegisterGuidReader();
    std::string commandLine;
    for (const auto& word : command)
        commandLine += (commandLine.empty() ? "" : " ") + word;

    int exitCode = 0;
    try {
        // Inside: the path needs the machine folder, which may not be there to be made.
        if (!commandLine.empty() && commandLine != "show")
            commandLine = win::FromCommandLine(commandLine);
        // At a terminal, without --answer, the questions of start-up and close are asked there; only
        // where the person sees them, though: with the output redirected they take their defaults.
        const bool personAtTerminal = ui::ConsoleUser::PersonAtTerminal();
        const bool askAtTerminal = answers.empty() && personAtTerminal;
        PlindorHost host(std::cout, askAtTerminal ? &std::cin : nullptr);
        std::vector<actions::Action> planned;
        try {
            if (!script.empty())
                planned = actions::ReadActionsFile(script);
            for (const auto& action : doActions)
                planned.push_back(actions::ParseCommandLineAction(action));
            for (const auto& answer : answers)
                actions::CheckReply(answer, "--answer");
            PlindorHost::Check(planned); // before the command line's build project is built
        } catch (const std::exception& e) {
            std::cerr << "plindor: " << win::LinesForTerminal(e.what()) << '\n';
            return 2;
        }
        try {
            host.Start(commandLine, answers);
            if (!host.OpenedCommandLineProject())
                exitCode = 1; // the window has said that it could not open it
            if (!planned.empty())
                host.Run(planned);
            else if (personAtTerminal)
                host.RunInteractive(std::cin);
        } catch (const actions::ActionError& e) {
            std::cerr << "plindor: " << win::LinesForTerminal(e.what()) << '\n';
            exitCode = 1;
        }
        if (const std::string aborted = ErrorReport::FirstAbort(); !aborted.empty()) {
            std::cerr << "plindor: the run was abandoned at an error report: "
                      << win::LinesForTerminal(aborted) << '\n';
            exitCode = 1;
        }
        for (const auto& failed : host.FailedBuilds()) {
            std::cerr << "plindor: the build of " << EscapeControls(failed.Project) << " failed"
                      << (failed.Reason.empty() ? "" : ": " + EscapeControls(failed.Reason)) << '\n';
            exitCode = 1;
        }
        try {
            if (!host.Close()) {
                std::cerr << "plindor: the window stayed open: the build project was not saved\n";
                exitCode = 1;
            }
            host.CheckAnswersTaken();
        } catch (const actions::ActionError& e) {
            std::cerr << "plindor: " << win::LinesForTerminal(e.what()) << '\n';
            exitCode = 1;
        }
        // The windows go while the toolkit they belong to is still there.
        ui::ReleaseDefaultForms();
    } catch (const std::exception& e) {
        std::cerr << "plindor: " << win::LinesForTerminal(e.what()) << '\n';
        return 1;
    }
    return exitCode;
}
