#pragma once
// PlindorHost: the program around the main window. It shows frmBuilder with the program's command
// line, runs the actions of a script or of --do options against it as a person would (menus, the
// tree, the queue), prints what the window shows, and closes the window at the end.
//
// The actions (platform/tools/actions/Actions.h for words, quotes and answers) are the table of verbs
// in PlindorHost.cpp, which `plindor --help` prints. Dialogs of an action without answers take their
// defaults (a file dialog is cancelled). A project is named by its path as the tree shows it (compared
// without regard to case) or by its file name.
#include <iosfwd>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

#include "builder/frmBuilder.h"
#include "platform/tools/actions/Actions.h"
#include "platform/ui/ConsoleUser.h"
#include "platform/ui/Keys.h"

class PlindorHost {
public:
    // out: where the window's lists and the dialogs are printed. terminal: where a person answers the
    // dialogs outside actions (at start-up and at close) when no answers are scripted for them; without
    // it they take the answers given to Start, or their defaults.
    explicit PlindorHost(std::ostream& out, std::istream* terminal = nullptr);
    ~PlindorHost();
    PlindorHost(const PlindorHost&) = delete;
    PlindorHost& operator=(const PlindorHost&) = delete;

    // Shows the main window for the command line (quotes around it are removed); answers, in order,
    // reply to the dialogs that come outside actions (at start-up and at close). Throws
    // actions::ActionError ("--answer: ...") when a dialog refused its answer: start-up stops there.
    void Start(const std::string& commandLine, const std::vector<std::string>& answers);
    // The actions' usage and help, for --help.
    static std::string Help();
    // Throws actions::ActionError for the first action that is unknown, has the wrong number of words
    // or a word its verb refuses (actions::CheckActions), before anything has been done.
    static void Check(const std::vector<actions::Action>& actions);
    // False when the build project of the command line could not be opened (the window said so).
    bool OpenedCommandLineProject() const;
    // The projects of the queue whose last build failed (their rows show "builderror"), each with why
    // it failed ("" when that is not known).
    struct FailedBuild {
        std::string Project;
        std::string Reason;
    };
    std::vector<FailedBuild> FailedBuilds() const;
    // Runs the actions in order; throws actions::ActionError at the first that fails.
    void Run(const std::vector<actions::Action>& actions);
    // Reads actions from the terminal until "exit" or the end of input, answering dialogs there.
    void RunInteractive(std::istream& in);
    // Closes the window if it is open; false when it stayed open (the user cancelled the save).
    // Throws actions::ActionError ("--answer: ...") when a dialog refused its answer.
    bool Close();
    // After Close: throws actions::ActionError ("--answer: no dialog asked for the answer ...") when
    // an answer given to Start is left, as an "answer" that no dialog took is an error. Not after a
    // refused answer: that error stands for the answers after it.
    void CheckAnswersTaken();

    frmBuilder& Window() const;

private:
    // The verbs; their handlers act on self (none when the table only gives the help).
    static actions::Verbs Table(PlindorHost* self);
    // The window, which the actions but "list" need loaded.
    frmBuilder& LoadedWindow() const;
    void Click(const std::vector<std::string>& words);
    void Select(const std::vector<std::string>& words);
    // view: 0 the tree, 1 the references, 2 the queue.
    void Key(std::size_t view, const ui::KeyStroke& key);
    // realTime: for count seconds of real time, else count looks on a virtual clock.
    void Watch(bool realTime, int count);
    // what: the place of list's word among its words (tree, references, queue...).
    void List(std::size_t what);
    void ListMenu();
    void ListOptions();
    void StartWatching();
    void StopWatching();
    void WatchInboxTicks(int ticks);
    void WatchInboxFor(int seconds);
    ui::Node& ProjectNode(const std::string& project);
    ui::ListItem& QueueRowNamed(const std::string& row);

    std::ostream& m_out;
    actions::Verbs m_verbs;
    actions::Runner m_runner;
    std::stringstream m_outside;
    bool m_outsideRefused = false;
    ui::ConsoleUser m_outsideUser;
    ui::UserScope m_scope;
};
