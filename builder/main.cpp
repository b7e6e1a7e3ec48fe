// plindor: the build manager.
//
// It shows the main window for its command line (nothing, "show", or a build project file, which is
// opened and built while the window loads), runs the actions of a script file and of --do options,
// and closes the window. Without actions it reads actions at the terminal when there is one, and
// otherwise closes the window right after start-up. Exit code 0 when everything worked, 1 when an
// action failed or the window stayed open, 2 for a bad command line.
#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

#include "builder/PlindorHost.h"
#include "platform/com/GuidReader.h"
#include "platform/mail/Outlook.h"
#include "platform/sourcesafe/Automation.h"
#include "platform/ui/Form.h"
#include "platform/vb/App.h"
#include "platform/vb/Error.h"
#include "platform/win/Paths.h"

namespace {

constexpr const char* kFooter =
    R"(The command line: nothing, "show" (shows where the VB program is registered), or a build
project file (.bpf, native or Windows path), which is opened and built before the window shows.

Actions (in a script, one per line; "#" starts a comment line):
  click <menu> <entry> [<entry>...]   choose a menu entry by its captions, e.g.
                                      click File "Open Build Project"
  select <project> [<item>]           press a project's node in the tree (or one of its items)
  drop <file> [<file>...]             drop files on the tree (the ".vbp" files among them are added)
  queue-add <project>                 drag a project from the tree onto the build queue
  queue <entry> <row>                 choose an entry of a queue row's pop-up menu, e.g.
                                      queue "Arrange Queued Items" 1
  check <row> on|off                  tick or clear a queue row's check box
  key <view> <key>                    press a key in the tree, references or queue ("F5", "Ctrl+Up")
  watch inbox [<ticks>]               serve mail build requests from the inbox's "Builder" folder
                                      for so many looks (1 when not given), one per interval
  watch inbox for <seconds>           ... or for so many seconds of real time
  list tree|references|queue|info|status|title|menu
  close                               close the window (a changed build project asks to be saved)
  answer <reply>                      answers the next dialog of the action above it
                                      ("Yes", "No", "Cancel", "OK", or a file for a file dialog)
Projects and rows are named by their path as the tree shows it, or by their file name.

--answer replies to the dialogs outside actions: at start-up and when the window closes at the end.
Settings live in the registry of the machine folder named by TAMSIK_MACHINE; the event log is
written to the folder "Logs" beside the program.)";

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"plindor: the build manager for sets of Visual Basic 6 projects"};
    app.footer(kFooter);
    std::vector<std::string> command;
    std::string script;
    std::vector<std::string> actions;
    std::vector<std::string> answers;
    app.add_option("command", command, "Nothing, \"show\", or a build project file");
    app.add_option("-s,--script", script, "A file of actions to run")->check(CLI::ExistingFile);
    // Each --do and --answer takes one word, so that the command line may follow them.
    app.add_option("-d,--do", actions, "An action to run after the script's (repeatable)")
        ->allow_extra_args(false);
    app.add_option("-a,--answer", answers, "A reply to a dialog outside the actions (repeatable)")
        ->allow_extra_args(false);
    CLI11_PARSE(app, argc, argv);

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
    if (!commandLine.empty() && commandLine != "show")
        commandLine = win::FromCommandLine(commandLine);

    int exitCode = 0;
    try {
        PlindorHost host(std::cout);
        std::vector<vb6ide::Action> planned;
        try {
            if (!script.empty()) {
                std::ifstream in(script, std::ios::binary);
                std::stringstream text;
                text << in.rdbuf();
                planned = vb6ide::ParseActions(text.str(), script);
            }
            for (const auto& action : actions)
                planned.push_back({vb6ide::SplitWords(action), "--do"});
        } catch (const std::exception& e) {
            std::cerr << "plindor: " << e.what() << '\n';
            return 2;
        }
        host.Start(commandLine, answers);
        try {
            if (!planned.empty())
                host.Run(planned);
            else if (::isatty(STDIN_FILENO))
                host.RunInteractive(std::cin);
        } catch (const vb6ide::ActionError& e) {
            std::cerr << "plindor: " << e.what() << '\n';
            exitCode = 1;
        }
        if (!host.Close()) {
            std::cerr << "plindor: the window stayed open: the build project was not saved\n";
            exitCode = 1;
        }
        // The windows go while the toolkit they belong to is still there.
        ui::ReleaseDefaultForms();
    } catch (const std::exception& e) {
        std::cerr << "plindor: " << e.what() << '\n';
        return 1;
    }
    return exitCode;
}
