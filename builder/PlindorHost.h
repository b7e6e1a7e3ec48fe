#pragma once
// PlindorHost: the program around the main window. It shows frmBuilder with the program's command
// line, runs the actions of a script or of --do options against it as a person would (menus, the
// tree, the queue), prints what the window shows, and closes the window at the end.
//
// Actions, one per line; words with blanks in double quotes (a quote inside doubled):
//   click <menu> <entry> [<entry>...]   choose a menu entry by its captions ("&" may be left out),
//                                       e.g. click File "Open Build Project"
//   select <project> [<item>]           press a project's node in the tree, or one of its items by
//                                       text ("References", a reference line...)
//   drop <file> [<file>...]             drop files from the shell on the tree (".vbp" files are added)
//   queue-add <project>                 drag a project from the tree onto the build queue
//   queue <entry> <row>                 right-click a queue row (its number or project) and choose an
//                                       entry of the pop-up menu, e.g. queue "Move Up" 3
//   check <row> on|off                  tick or clear a queue row's check box
//   key <view> <key>                    press a key in "tree", "references" or "queue" ("F5", "Ctrl+Up")
//   watch inbox [<ticks>]               serve mail build requests: watch the inbox for a number of
//                                       looks at the mail (1 when not given) on a virtual clock
//   watch inbox for <seconds>           ... or in real time for so many seconds
//   list tree|references|queue|info|status|title|menu
//   close                               close the window with its close box
//   answer <reply>                      answers the next dialog of the action above it: a button
//                                       ("Yes", "No", "Cancel", "OK") or a file name
// Dialogs of an action without answers take their defaults (a file dialog is cancelled). A project is
// named by its path as the tree shows it (compared without regard to case) or by its file name.
#include <iosfwd>
#include <sstream>
#include <string>
#include <vector>

#include "builder/frmBuilder.h"
#include "platform/tools/vb6ide/Actions.h"
#include "platform/ui/ConsoleUser.h"

class PlindorHost {
public:
    // out: where the window's lists and the dialogs are printed.
    explicit PlindorHost(std::ostream& out);
    ~PlindorHost();
    PlindorHost(const PlindorHost&) = delete;
    PlindorHost& operator=(const PlindorHost&) = delete;

    // Shows the main window for the command line (quotes around it are removed); answers, in order,
    // reply to the dialogs that come outside actions (at start-up and at close).
    void Start(const std::string& commandLine, const std::vector<std::string>& answers);
    // Runs the actions in order; throws vb6ide::ActionError at the first that fails.
    void Run(const std::vector<vb6ide::Action>& actions);
    // Reads actions from the terminal until "exit" or the end of input, answering dialogs there.
    void RunInteractive(std::istream& in);
    // Closes the window if it is open; false when it stayed open (the user cancelled the save).
    bool Close();

    frmBuilder& Window() const;

private:
    void RunOne(const vb6ide::Action& action);
    void List(const std::string& what);
    static int ParseCount(const std::string& text, const char* what);
    void StartWatching();
    void StopWatching();
    void WatchInboxTicks(int ticks);
    void WatchInboxFor(int seconds);
    ui::Node& ProjectNode(const std::string& project);
    ui::ListItem& QueueRowNamed(const std::string& row);

    std::ostream& m_out;
    std::stringstream m_answers;
    std::stringstream m_outside;
    ui::ConsoleUser m_scripted;
    ui::ConsoleUser m_outsideUser;
    ui::UserScope m_scope;
};
