/*
 * Reads scripts of actions, one per line, checks them against a table of verbs and runs them with
 * the dialog replies that follow each one. ParseActions, ReadActionsFile and
 * ParseCommandLineAction split lines with SplitWords and tag each action with where it came from,
 * such as file:3 or --do. Runner::Run checks the whole script first, so a bad line anywhere stops
 * the run before any action runs. It then loads each action's answers into m_answers for the
 * console user and fails if one was left unused. Failures leave as ActionError.
 */
#include "platform/tools/actions/Actions.h"

#include "platform/com/CreateObject.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/win/Files.h"
#include "platform/win/Messages.h"

#include <algorithm>
#include <charconv>
#include <istream>
#include <iterator>
#include <ostream>

namespace actions {

// Words are split on blanks, tabs and CRs. A word that starts with a double quote runs to the
// closing quote, keeps its blanks, and reads a doubled quote as one. A quote inside an unquoted
// word stays as text, and text right after a closing quote starts a new word. Only an unclosed
// quote throws.
std::vector<std::string> SplitWords(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] != '"') {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
            words.push_back(std::move(word));
            continue;
        }
        for (++i;; ++i) {
            if (i >= line.size())
                throw std::invalid_argument("a quote is not closed");
            if (line[i] != '"') {
                word += line[i];
                continue;
            }
            if (i + 1 < line.size() && line[i + 1] == '"') {
                word += '"';
                ++i;
                continue;
            }
            ++i;
            break;
        }
        words.push_back(std::move(word));
    }
    return words;
}

// Returns the line after its first count words, with leading blanks skipped and the rest kept as
// written. A quote toggles blank-skipping, so a quoted word with blanks counts as one. For
// example, with count 1, type  "a b" c d gives "a b" c d.
std::string_view RestAfterWords(std::string_view line, std::size_t count) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::size_t i = 0;
    for (std::size_t word = 0; word <= count; ++word) {
        while (i < line.size() && blank(line[i]))
            ++i;
        if (word == count)
            break;
        bool quoted = false;
        for (; i < line.size() && (quoted || !blank(line[i])); ++i)
            if (line[i] == '"')
                quoted = !quoted;
    }
    return line.substr(i);
}

// Blank lines and # comments are skipped but still counted, so where names the line in the file.
// The loop runs while start <= size so that the text after the last newline is read, and an empty
// last line is skipped.
std::vector<Action> ParseActions(std::string_view text, const std::string& source) {
    std::vector<Action> actions;
    long number = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        const std::string where = source + ":" + std::to_string(number);
        try {
            actions.push_back({SplitWords(line), where, std::string(line)});
        } catch (const std::invalid_argument& e) {
            throw ActionError(where + ": " + e.what());
        }
    }
    return actions;
}

// Any vb::Error from reading, including one for a file over kMaxScriptBytes, becomes an
// ActionError naming the file.
std::vector<Action> ReadActionsFile(const std::string& file) {
    std::string bytes;
    try {
        bytes = win::TakeBytes(win::ReadBoundedFile(file, kMaxScriptBytes),
                               {"not a regular file", "larger than " + win::SizeInWords(kMaxScriptBytes)});
    } catch (const vb::Error& e) {
        throw ActionError(file + ": " + e.Description());
    }
    return ParseActions(bytes, file);
}

Action ParseCommandLineAction(const std::string& line) {
    try {
        return {SplitWords(line), "--do", line};
    } catch (const std::invalid_argument& e) {
        throw ActionError(std::string("--do: ") + e.what());
    }
}

// Accepts only a whole word that from_chars reads in base 10: an optional minus sign and digits. A
// plus sign, blanks, trailing text such as 12x, or a value out of long's range all throw.
long Number(const std::string& word) {
    long value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size())
        throw std::invalid_argument("\"" + win::CutForMessage(word) + "\" is not a number");
    return value;
}

std::size_t Choice(std::string_view word, std::initializer_list<std::string_view> choices) {
    return Choice(word, std::span<const std::string_view>(choices.begin(), choices.size()));
}

// Returns the index of the first choice equal to word, ignoring ASCII case, so Yes against {no,
// yes} gives 1. On no match, the message lists every choice in order.
std::size_t Choice(std::string_view word, std::span<const std::string_view> choices) {
    std::size_t place = 0;
    std::string names;
    for (const auto choice : choices) {
        if (vb::EqualsAsciiNoCase(choice, word))
            return place;
        names += (place++ == 0 ? "" : ", ") + std::string(choice);
    }
    throw std::invalid_argument("\"" + win::CutForMessage(word) + "\" is not one of: " + names);
}

Verbs::Verbs(std::vector<Verb> verbs) : m_verbs(std::move(verbs)) {}

// The first match wins, so a later verb with the same name is never reached.
const Verb* Verbs::Find(std::string_view name) const {
    for (const auto& verb : m_verbs)
        if (vb::EqualsAsciiNoCase(verb.name, name))
            return &verb;
    return nullptr;
}

// The count excludes the verb itself, so least 1 and most 1 mean exactly one argument. Callers
// skip actions with no words before calling.
void Verbs::Check(const Action& action) const {
    const Verb* verb = Find(action.words.at(0));
    if (!verb)
        throw std::invalid_argument("unknown action \"" + win::CutForMessage(action.words[0]) + "\"");
    const std::size_t count = action.words.size() - 1;
    if (count < verb->least || count > verb->most)
        throw std::invalid_argument("usage: " + verb->usage);
    if (verb->check)
        verb->check(action);
}

// Check runs again even after CheckActions, so a direct call is still checked, and once it passes,
// Find cannot return nullptr.
void Verbs::Run(const Action& action) const {
    Check(action);
    Find(action.words[0])->run(action);
}

std::string Verbs::UsageOf(std::string_view name) const {
    const Verb* verb = Find(name);
    return verb ? verb->usage : std::string();
}

// Each usage is indented two spaces, and its help lines are padded to column 38. A head of 37
// characters or more goes on a line of its own, with its help below. For example, "answer <reply>"
// makes a 16-character head, padded with 22 spaces.
std::string Verbs::Help() const {
    constexpr std::size_t kColumn = 38; // where the help beside a usage starts
    std::string text;
    for (const auto& verb : m_verbs) {
        std::string head = "  " + verb.usage;
        if (verb.help.empty()) {
            text += head + '\n';
            continue;
        }
        if (head.size() + 1 > kColumn) {
            text += head + '\n';
            head.clear();
        }
        std::string_view help = verb.help;
        while (!help.empty()) {
            const auto end = std::min(help.find('\n'), help.size());
            head.resize(kColumn, ' ');
            text += head;
            text += help.substr(0, end);
            text += '\n';
            head.clear();
            help.remove_prefix(std::min(end + 1, help.size()));
        }
    }
    return text;
}

// CheckActions and Runner handle answer lines themselves, so this verb's run only throws. The verb
// supplies the usage, the argument count and the help.
Verb AnswerVerb(std::string help) {
    // Which reply names its dialog, as ui::ConsoleUser reads it.
    help += "\n\"<dialog>=<reply>\" names a dialog by the start of its title,\n"
            "prompt or form name, in any case and in whole words: two\n"
            "words or more (\"Error Building=Cancel\", \"You are\n"
            "attempting=Yes\"), or one word that is all of it but for\n"
            "punctuation (\"PLINDOR=No\" for the title Plindor). A part of\n"
            "a word or one word of a longer text names no dialog:\n"
            "\"e=mc2\" for \"Enter version...\" and \"x=1\" for \"X position\"\n"
            "are typed as they are. Nor does a text before \"=\" with a\n"
            "quote or a form command (type, click, key...). A dialog\n"
            "that a named reply does not name: a message with only OK\n"
            "takes OK and lets it pass; an input box or a file dialog\n"
            "lets it pass (and is cancelled) when the text before \"=\"\n"
            "reads as a name, words but not one of one or two letters\n"
            "(\"PLINDOR=No\"), and takes it whole otherwise (\"x=1\",\n"
            "\"C:\\a=b.txt\"); a menu takes it whole; other dialogs refuse\n"
            "it. \"=a=b\" replies \"a=b\". \"if asked: <dialog>=<reply>\"\n"
            "stands only if that dialog is asked: a dialog that would\n"
            "refuse it drops it and takes the next reply";
    return {"answer", 1, 1, "answer <reply>", std::move(help), [](const Action&) {
                throw std::invalid_argument("an answer must follow an action");
            }};
}

namespace {

bool IsAnswer(const Action& action) {
    return !action.words.empty() && vb::EqualsAsciiNoCase(action.words[0], "answer");
}

// For an answer of several words: that a reply with blanks is one word in double quotes, shown on
// the words given.
std::string QuotingHint(const std::vector<std::string>& words) {
    // Rejoins the reply words with single blanks and doubles each quote. For example, answer call
    // the client hints answer "call the client".
    if (words.size() <= 2)
        return {};
    std::string reply;
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (i > 1)
            reply += ' ';
        for (const char c : words[i])
            reply += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return "; a reply with blanks goes in double quotes: answer \"" + win::CutForMessage(reply) + "\"";
}

} // namespace

// The replies are joined by newlines for the console user, so a reply containing a break would be
// read as two.
void CheckReply(std::string_view reply, const std::string& where) {
    if (reply.find_first_of("\r\n") != std::string_view::npos)
        throw ActionError(where + ": a reply holds a line break (each reply answers one dialog)");
}

// Every reply left unread must be one that ConsoleUser counts as optional. Any other reply fails
// the action.
void CheckRepliesTaken(std::istream& replies, const std::string& where) {
    std::string unused;
    while (std::getline(replies, unused))
        if (!ui::ConsoleUser::IsOptionalReply(unused))
            throw ActionError(where + ": no dialog asked for the answer \"" +
                              win::CutForMessage(ui::ConsoleUser::ShownReply(unused)) + "\"");
}

// An answer before the first action, an answer with other than one reply, or a reply holding a
// break is refused. Every other action must pass its verb's check.
void CheckActions(const Verbs& verbs, const std::vector<Action>& actions) {
    bool afterAction = false;
    for (const Action& action : actions) {
        if (action.words.empty())
            continue;
        if (IsAnswer(action)) {
            if (!afterAction)
                throw ActionError(action.where + ": an answer must follow an action");
            if (action.words.size() != 2)
                throw ActionError(action.where + ": usage: answer <reply>" + QuotingHint(action.words));
            CheckReply(action.words[1], action.where);
            continue;
        }
        afterAction = true;
        try {
            verbs.Check(action);
        } catch (const std::invalid_argument& e) {
            throw ActionError(action.where + ": " + e.what());
        }
    }
}

Runner::Runner(const Verbs& verbs, std::ostream& out, std::function<void()> idle)
    : m_verbs(verbs), m_idle(std::move(idle)), m_user(ui::ConsoleUser::Mode::Answers, m_answers, out) {}

// Collects the answers right after each action, for example Yes and No after save as "Yes\nNo\n".
// The loop then jumps past them so that they are not run as actions.
void Runner::Run(const std::vector<Action>& actions) {
    CheckActions(m_verbs, actions);
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const Action& action = actions[i];
        if (action.words.empty())
            continue;
        std::string answers;
        std::size_t next = i + 1;
        for (; next < actions.size() && IsAnswer(actions[next]); ++next)
            answers += actions[next].words[1] + "\n";
        // clear resets the end-of-file and fail flags left by the previous action's reads, because
        // str does not reset them.
        m_answers.clear();
        m_answers.str(answers);
        RunOne(action);
        i = next - 1;
    }
}

// The idle callback runs inside the try, so dialogs it raises take this action's replies and its
// errors name this action.
void Runner::RunOne(const Action& action) {
    try {
        m_verbs.Run(action);
        if (m_idle)
            m_idle(); // what comes then (a timer's dialog) belongs to the action
    } catch (...) {
        // The replies left were the failed action's: no dialog after it (at shutdown) takes them.
        m_answers.str({});
        m_answers.clear();
        Rethrow(action);
    }
    // Reached only on success. A failure has already emptied the replies and rethrown.
    CheckRepliesTaken(m_answers, action.where);
}

// Must be called inside a catch block, where the bare throw rethrows the exception being handled.
// A vb::Error gains its number, the cause of the last create failure on CannotCreateObject, and
// the lowercased verb. Any other std::exception keeps its message.
void Runner::Rethrow(const Action& action) {
    try {
        throw;
    } catch (const vb::Error& e) {
        std::string message = "run-time error " + std::to_string(e.Number()) + ": " + e.Description();
        if (e.Number() == vb::err::CannotCreateObject && !com::LastCreateError().empty())
            message += " (" + com::LastCreateError() + ")";
        // Names the action, as the error itself may not: "--do save: run-time error 75: ...".
        throw ActionError(action.where + " " + win::CutForMessage(vb::LowerAscii(action.words[0])) + ": " +
                          message);
    } catch (const std::exception& e) {
        throw ActionError(action.where + ": " + e.what());
    }
}

} // namespace actions
