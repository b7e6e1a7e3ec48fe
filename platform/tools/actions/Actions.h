#pragma once
// The actions of the hosts (vb6ide, plindor): what a user does in a program, given on the command line
// or in a script file, one action per line, and the loop that runs them.
//
// A line is words separated by blanks; a word with blanks is written in double quotes, a quote inside
// it doubled (VB's rule). Empty lines and lines starting with "#" are skipped.
//
// A host names its verbs in one table (name, least and most words after it, usage, help, handler, and
// the check of its words that needs no project); the table checks the words, runs the handler and
// prints the host's --help. "answer <reply>" lines after
// an action are the replies to its dialogs, in order; the runner's user (ui::ConsoleUser in Answers
// mode) takes them. A dialog without an answer takes its default button (a file dialog is cancelled).
// Every action is checked before the first runs (its verb known, its number of words right, the words
// its verb checks without a project, each "answer" after an action): a script with a bad line does
// nothing at all. An action that fails
// stops the run with "<where>: <message>", where is "file:line" or "--do"; so do a reply the dialog
// does not take (the action stops at that dialog: nothing the dialog would start runs) and an answer
// that no dialog asked for. A reply may name its dialog ("<dialog>=<reply>", ui::ConsoleUser).
#include "platform/ui/ConsoleUser.h"

#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace actions {

struct Action {
    std::vector<std::string> words;
    std::string where;
    std::string text{}; // the line as written (an action may hand its end on as it is)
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
// The actions of a script; source names it in the messages. Throws ActionError for a bad line.
std::vector<Action> ParseActions(std::string_view text, const std::string& source);
// The actions of a script file (a native path, as the command line gives it). Only a regular file of
// at most kMaxScriptBytes is read: a pipe or a device is refused at once, without waiting or reading
// on. Throws ActionError "<file>: <why>" when it cannot be read, as ParseActions for a bad line.
inline constexpr std::size_t kMaxScriptBytes = std::size_t{16} << 20;
std::vector<Action> ReadActionsFile(const std::string& file);
// One action of the command line (--do); throws ActionError for a bad line.
Action ParseCommandLineAction(const std::string& line);

// A whole number as an action's word; throws std::invalid_argument naming the word.
long Number(const std::string& word);
// The place of word among choices, compared without regard to case; throws std::invalid_argument
// naming the word and the choices ("\"maybe\" is not one of: on, off").
std::size_t Choice(std::string_view word, std::initializer_list<std::string_view> choices);
std::size_t Choice(std::string_view word, std::span<const std::string_view> choices);

struct Verb {
    std::string name;
    std::size_t least = 0; // words after the verb
    std::size_t most = 0;
    std::string usage; // "open <file>"
    std::string help;  // what it does, lines broken with "\n"
    std::function<void(const Action&)> run;
    // Checks the words that can be checked without a project (a word from a fixed set, a number...),
    // throwing std::invalid_argument as the handler would; none when the verb has no such words. It
    // runs before every action of a run is started, and again before the handler.
    std::function<void(const Action&)> check{};
};

class Verbs {
public:
    explicit Verbs(std::vector<Verb> verbs);

    // Runs the action's verb (compared without regard to case). Throws std::invalid_argument for an
    // unknown verb ("unknown action ..."), a wrong number of words ("usage: ...") and a word the
    // verb's check refuses.
    void Run(const Action& action) const;
    // Throws as Run does for an unknown verb, a wrong number of words or a word the verb's check
    // refuses, without running it.
    void Check(const Action& action) const;
    // The verbs' usage and help, one per line with the help beside it, for --help.
    std::string Help() const;
    // The usage of a verb, "" when there is none of that name.
    std::string UsageOf(std::string_view name) const;

private:
    const Verb* Find(std::string_view name) const;

    std::vector<Verb> m_verbs;
};

// The "answer" line of a help text: every host takes answers the same way. help: what the host's
// dialogs take; the rule for replies that name their dialog is added to it.
Verb AnswerVerb(std::string help);

// Throws ActionError "<where>: ..." for a reply that holds a line break: one reply answers one dialog,
// and the replies are handed to the dialogs one line each.
void CheckReply(std::string_view reply, const std::string& where);
// Throws ActionError "<where>: no dialog asked for the answer ..." when a reply is left unread, but
// for one that stands only if asked (ui::ConsoleUser::IsOptionalReply).
void CheckRepliesTaken(std::istream& replies, const std::string& where);

// Checks every action as the runner would before running it (Verbs::Check, and each "answer" after
// an action with one reply of one line); throws ActionError "<where>: <why>" for the first that is
// wrong.
void CheckActions(const Verbs& verbs, const std::vector<Action>& actions);

// Runs actions with their answers. While an action runs, its answers are the replies of the runner's
// user; a host that has a user of its own for the actions (a terminal) installs that instead.
class Runner {
public:
    // out: where the dialogs are printed. idle: run after each action, before its unused answers are
    // counted (the environment idles between two actions of the user, and a timer may ask then).
    Runner(const Verbs& verbs, std::ostream& out, std::function<void()> idle = {});
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // The user that answers the running action's dialogs from its "answer" lines.
    ui::ConsoleUser& User() { return m_user; }
    // Checks every action (CheckActions), then runs them in order; throws ActionError at the first
    // that is wrong or fails.
    void Run(const std::vector<Action>& actions);

private:
    void RunOne(const Action& action);
    // Throws the exception being handled as the action's ActionError.
    [[noreturn]] static void Rethrow(const Action& action);

    const Verbs& m_verbs;
    std::function<void()> m_idle;
    std::stringstream m_answers;
    ui::ConsoleUser m_user;
};

} // namespace actions
