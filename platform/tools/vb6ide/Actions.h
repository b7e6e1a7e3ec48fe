#pragma once
// The host's actions: what a user does in the environment, given on the command line or in a
// script file, one action per line.
//
// A line is words separated by blanks; a word with blanks is written in double quotes, a quote
// inside it doubled (VB's rule). Empty lines and lines starting with "#" are skipped.
//
//   open <file>                          open a project (.vbp) or group (.vbg)
//   select <component> [<project>]       select a component (the active project is searched first)
//   cursor <line> [<column>]             put the cursor in the selected component's code pane
//   selection <line1> <col1> <line2> <col2>
//   click <bar> <caption> [<caption>...] click a command bar entry, through its popups by caption
//                                        (a button without a caption by its tooltip)
//   answer <reply>                       answers the next dialog of the action before it: a button
//                                        ("Yes", "OK"...), or the text for an input box
//   open-designer <form>                 open a form's designer (activating the form)
//   rename-control <form> <old> <new>    rename a control on a form's designer
//   add-control <form> <class> [<name>]  add a control ("VB.CommandButton" or "CommandButton")
//   select-controls <form> <control> [<control>...]
//                                        select controls on a form's designer, in that order
//                                        ("name(index)" for an element of a control array)
//                                        (these three open the designer first when it is closed)
//   save [<project>]                     save the projects (or one) and their changed components
//   compile [<project>]                  make the compiled file of the active (or named) project
//   list                                 print the projects and their components
//   bar <name>                           print a command bar's entries
//   bars                                 print the bars add-ins made and the entries they added
//                                        to the environment's own bars
//   addins                               print the add-in list and what is connected
//   windows                              print the visible forms: caption, labels, list entries
//   press <form> <control>               click a control of a visible form (by name, "name(index)"
//                                        for an element of a control array)
//   scc-status <component> <state>       the source-control state the component's icon shows
//   use <form> <user command>            what a person does on a visible form, in the words of
//                                        ui::RunUserCommand: use frmOptions type txtAutoSave "15",
//                                        use frmOptions click tabOptions tab 7
//   load-addin <ProgID> [command-line] / unload-addin <ProgID>
//                                        (command-line: connected as when the environment runs
//                                        from its command line, connect mode 3)
//   place-bar <bar> <position> <left> <top> shown|hidden
//                                        the user moves a toolbar (position 0 to 4), shows or hides it
//   wait <milliseconds>                  the environment idles that long, its timers firing (on the
//                                        virtual clock when the runner has one, else in real time)
//
// An action that fails stops the run with "<where>: <message>", where is "file:line" or "--do".
// Answers that no dialog asked for are an error too.
#include "platform/tools/vb6ide/Ide.h"
#include "platform/ui/ConsoleUser.h"
#include "platform/win/Timers.h"

#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vb6ide {

struct Action {
    std::vector<std::string> words;
    std::string where;
    std::string text{}; // the line as written (the "use" action hands its end to the window)
};

// Thrown for an action that cannot be read or that failed; what() says where and why.
class ActionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The words of one line; throws std::invalid_argument for an unclosed quote.
std::vector<std::string> SplitWords(std::string_view line);
// The text after the first count words of a line (blanks before it skipped).
std::string_view RestAfterWords(std::string_view line, std::size_t count);
// The actions of a script; source names it in the messages.
std::vector<Action> ParseActions(std::string_view text, const std::string& source);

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

private:
    void RunOne(const Action& action);
    void List();
    void PrintBar(const std::string& name);
    void PrintAddedEntries();
    void PrintWindows();
    void PrintAddIns();

    void Wait(long milliseconds);

    Ide& m_ide;
    win::VirtualClock* m_clock;
    std::stringstream m_answers;
    ui::ConsoleUser m_scripted;
    ui::ConsoleUser m_terminal;
    ui::UserScope m_scope;
};

} // namespace vb6ide
