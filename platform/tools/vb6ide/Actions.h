#pragma once
// The environment's actions: what a user does in the environment, given on the command line or in a
// script file, one action per line (platform/tools/actions/Actions.h: words, quotes, answers). The
// table of verbs in Actions.cpp is the one place that names them, their words and their help, which
// `vb6ide --help` prints. Control names take "name(index)" for an element of a control array.
// An action that fails stops the run with "<where>: <message>", where is "file:line" or "--do".
#include "platform/tools/actions/Actions.h"
#include "platform/tools/vb6ide/Ide.h"
#include "platform/ui/ConsoleUser.h"
#include "platform/win/Timers.h"

#include <string>
#include <vector>

namespace vb6ide {

using actions::Action;
using actions::ActionError;
using actions::ParseActions;
using actions::ParseCommandLineAction;

// While it exists, the runner is the program's user: dialogs are answered from the "answer" lines
// of the running action (their defaults when there are none, as before the first action), or at
// the terminal in an interactive run.
class ActionRunner {
public:
    // interactive: dialogs are answered on standard input instead of by "answer" actions.
    // clock: time as the "wait" action moves it; nullptr waits in real time.
    ActionRunner(Ide& ide, bool interactive, win::VirtualClock* clock = nullptr);
    ActionRunner(const ActionRunner&) = delete;
    ActionRunner& operator=(const ActionRunner&) = delete;

    // Runs every action in order; throws ActionError at the first that fails.
    void Run(const std::vector<Action>& actions);
    // The actions' usage and help, for --help.
    static std::string Help();
    // Throws ActionError for the first action that is unknown, has the wrong number of words or a
    // word its verb refuses (actions::CheckActions), before anything has been done.
    static void Check(const std::vector<Action>& actions);

private:
    // The verbs; their handlers act on self (none when the table only gives the help).
    static actions::Verbs Table(ActionRunner* self);
    void List();
    void PrintPanes();
    void PrintBar(const std::string& name);
    void PrintAddedEntries();
    void PrintWindows();
    void PrintAddIns();

    void Wait(long milliseconds);

    Ide& m_ide;
    win::VirtualClock* m_clock;
    actions::Verbs m_verbs;
    actions::Runner m_runner;
    ui::ConsoleUser m_terminal;
    ui::UserScope m_scope;
};

} // namespace vb6ide
