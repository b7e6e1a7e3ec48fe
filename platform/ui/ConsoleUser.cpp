#include "platform/ui/ConsoleUser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <csignal>
#include <functional>
#include <iostream>
#include <termios.h>
#include <unistd.h>
#include <utility>

#include "platform/ui/ControlNames.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"
#include "platform/ui/UserCommand.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/win/CodePage.h"
#include "platform/win/Messages.h"

namespace ui {
namespace {

// Text from the program or its files as the terminal gets it: control characters escaped, so that a
// name read from a file cannot act on the terminal.
std::string Shown(std::string_view text) {
    return win::LinesForTerminal(text);
}

// The terminal's mode to put back if a signal ends the program while the echo is off. Only the
// handler reads it, and only while the handlers are in place.
termios g_terminalToRestore{};

// The signals that end a program at a terminal: Ctrl+C, its quit key, a hang-up, a kill.
constexpr std::array<int, 4> kEndingSignals{SIGINT, SIGQUIT, SIGHUP, SIGTERM};

// Puts the terminal's mode back, then ends the program as the signal would have: async-signal-safe
// calls only.
void RestoreTerminalAndEnd(int signal) {
    tcsetattr(STDIN_FILENO, TCSANOW, &g_terminalToRestore);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal); // delivered, with its default action, when the handler returns
}

// The terminal's echo switched off while it lives, when wanted and the input is a terminal: a line
// typed then is not shown as typed, and the reader shows it as it may be shown. However the program
// ends meanwhile on a signal that ends it by default, the terminal gets its mode back; a signal the
// program ignores or handles itself is left as it is.
class QuietTerminal {
public:
    explicit QuietTerminal(bool wanted) {
        if (!wanted || tcgetattr(STDIN_FILENO, &m_saved) != 0)
            return;
        g_terminalToRestore = m_saved;
        CatchEndingSignals();
        termios quiet = m_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        m_quiet = tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
        if (!m_quiet)
            ReleaseEndingSignals();
    }
    ~QuietTerminal() {
        if (!m_quiet)
            return;
        tcsetattr(STDIN_FILENO, TCSANOW, &m_saved);
        ReleaseEndingSignals();
    }
    QuietTerminal(const QuietTerminal&) = delete;
    QuietTerminal& operator=(const QuietTerminal&) = delete;

    bool Quiet() const noexcept { return m_quiet; }

private:
    void CatchEndingSignals() {
        struct sigaction restore {};
        restore.sa_handler = RestoreTerminalAndEnd;
        sigemptyset(&restore.sa_mask);
        for (const int signal : kEndingSignals)
            sigaddset(&restore.sa_mask, signal); // one handler at a time
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
            struct sigaction& before = m_before.at(i);
            m_caught.at(i) = sigaction(kEndingSignals.at(i), nullptr, &before) == 0 &&
                             before.sa_handler == SIG_DFL && (before.sa_flags & SA_SIGINFO) == 0 &&
                             sigaction(kEndingSignals.at(i), &restore, nullptr) == 0;
        }
    }
    void ReleaseEndingSignals() {
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
            if (m_caught.at(i))
                sigaction(kEndingSignals.at(i), &m_before.at(i), nullptr);
    }

    termios m_saved{};
    bool m_quiet = false;
    std::array<struct sigaction, kEndingSignals.size()> m_before{};
    std::array<bool, kEndingSignals.size()> m_caught{};
};

} // namespace

ConsoleUser::ConsoleUser(Mode mode, std::istream& in, std::ostream& out)
    : m_mode(mode), m_in(in), m_out(out) {}

ConsoleUser ConsoleUser::ForTerminal() {
    return ConsoleUser(PersonAtTerminal() ? Mode::Interactive : Mode::Defaults, std::cin, std::cout);
}

bool ConsoleUser::PersonAtTerminal() {
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

namespace {

// A scripted reply in the form "<dialog>=<reply>": the text before the first "=" may name a dialog
// only when it holds no quote and is no form command (what a person types may hold "=": "x=1",
// type txtUrl "a?b=c"). Both parts trimmed; an empty name names no dialog.
struct NamedReply {
    std::string_view dialog;
    std::string_view reply;
};

// A reply that stands only if its dialog is asked: "if asked: " (any case) before it.
constexpr std::string_view kIfAsked = "if asked:";

std::optional<NamedReply> SplitNamedReply(std::string_view line) {
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    const std::string_view name = vb::TrimSpace(line.substr(0, equals));
    if (name.find('"') != std::string_view::npos || IsUserCommand(name))
        return std::nullopt;
    return NamedReply{name, vb::TrimSpace(line.substr(equals + 1))};
}

// A letter or digit of a word (any byte of a character beyond ASCII counts as a letter).
bool InWord(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) != 0 || c == '_' || byte >= 0x80;
}

// The words of a name, up to 2.
int WordsUpToTwo(std::string_view text) {
    int words = 0;
    for (std::size_t i = 0; i < text.size() && words < 2; ++i)
        if (InWord(text[i]) && (i == 0 || !InWord(text[i - 1])))
            ++words;
    return words;
}

// Whether name names the dialog of this title, prompt or form name (the rule is stated in
// ConsoleUser.h): its start, case aside, that ends where a word of it ends, of two words or more or
// else the whole of its words.
bool Names(std::string_view text, std::string_view name) {
    if (!vb::StartsWithNoCase(text, name))
        return false;
    const std::string_view rest = text.substr(name.size());
    if (!rest.empty() && InWord(rest.front()) && InWord(name.back()))
        return false; // ends inside a word
    return WordsUpToTwo(name) >= 2 || std::none_of(rest.begin(), rest.end(), InWord);
}

// Whether the text before "=" reads as a dialog's name rather than as typed text: words separated by
// blanks, each perhaps followed by punctuation ("Save your Builder project?", "PLINDOR"), and not a
// single word of one or two letters ("x=1"). "C:\Data\a" and "Text1.Text" do not.
bool ReadsAsAName(std::string_view name) {
    std::size_t words = 0;
    std::size_t firstWord = 0;
    std::size_t i = 0;
    while (i < name.size()) {
        if (std::isspace(static_cast<unsigned char>(name[i])) != 0) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < name.size() && InWord(name[i]))
            ++i;
        if (i == start)
            return false; // punctuation before a word
        if (words++ == 0)
            firstWord = i - start;
        for (; i < name.size() && std::isspace(static_cast<unsigned char>(name[i])) == 0; ++i)
            if (InWord(name[i]))
                return false; // a word after punctuation: "C:\Data", "Text1.Text"
    }
    return words >= 2 || (words == 1 && firstWord >= 3);
}

// The button of a message box that a typed reply names (its name or first letters, or its number).
std::optional<int> ButtonFor(const std::vector<int>& buttons, std::string_view typed) {
    for (int button : buttons)
        if (vb::StartsWithNoCase(AnswerName(button), typed) || typed == std::to_string(button))
            return button;
    return std::nullopt;
}

} // namespace

bool ConsoleUser::IsOptionalReply(std::string_view line) {
    return vb::StartsWithNoCase(vb::TrimSpace(line), kIfAsked);
}

std::string ConsoleUser::ShownReply(std::string_view line) {
    std::string_view reply = vb::TrimSpace(line);
    if (IsOptionalReply(reply))
        reply = vb::TrimSpace(reply.substr(kIfAsked.size()));
    if (const auto named = SplitNamedReply(reply))
        reply = named->reply;
    const auto start = static_cast<std::size_t>(reply.data() - line.data());
    return std::string(line.substr(0, start)) + ShownCommand(reply) +
           std::string(line.substr(start + reply.size()));
}

std::optional<std::string> ConsoleUser::ReadLine(const Dialog& dialog) {
    if (m_mode == Mode::Defaults)
        return std::nullopt;
    for (;;) { // once more for each reply that stands only for a dialog that was not asked
        const auto start = m_mode == Mode::Answers ? m_in.tellg() : std::istream::pos_type(-1);
        std::string line;
        if (!std::getline(m_in, line))
            return std::nullopt;
        std::string_view text = vb::TrimSpace(line);
        const bool optional = m_mode == Mode::Answers && IsOptionalReply(text);
        if (optional)
            text = vb::TrimSpace(text.substr(kIfAsked.size()));
        const std::string reply(text);
        const auto named = m_mode == Mode::Answers ? SplitNamedReply(reply) : std::nullopt;
        if (!named)
            return reply;
        if (named->dialog.empty())
            return std::string(named->reply);
        const bool namesThis = std::any_of(dialog.names.begin(), dialog.names.end(),
                                           [&](const auto& n) { return Names(n, named->dialog); });
        // A notice takes only its own button: a reply it cannot take is for a dialog after it that
        // shares its title or the start of its prompt.
        const bool taken = namesThis && (!dialog.notice || named->reply.empty() ||
                                         ButtonFor({*dialog.notice}, named->reply));
        if (taken)
            return std::string(named->reply);
        // Its dialog was not asked at its turn: a dialog that lets a named reply pass lets it pass too,
        // for a dialog after it; any other drops it and takes the next reply.
        const bool passes = dialog.notice || (dialog.freeText && !dialog.menu && ReadsAsAName(named->dialog));
        if (optional && !passes)
            continue;
        // Typed text that holds "=" is taken whole by a dialog that takes text: by a menu always (an
        // entry's caption may hold "="), by an input box or a file dialog unless it reads as a name.
        if (dialog.freeText && (dialog.menu || !ReadsAsAName(named->dialog)))
            return reply;
        if (dialog.notice || dialog.freeText) { // left for the dialog it names; this one takes its default
            m_in.clear();
            m_in.seekg(start);
            return std::nullopt;
        }
        Refuse("the reply \"" + win::CutForMessage(ShownReply(reply)) + "\" is for another dialog");
    }
}

void ConsoleUser::Refuse(const std::string& message) {
    m_out << "(refused)\n";
    throw ReplyRefused(message);
}

void ConsoleUser::Echo(const std::string& reply) {
    if (m_mode == Mode::Answers)
        m_out << Shown(reply) << "\n";
}

int ConsoleUser::MessageBox(const MessageRequest& request) {
    const auto buttons = MessageButtons(request.Style);
    const int fallback = DefaultAnswer(request.Style);
    m_out << "[" << Shown(request.Title) << "] " << Shown(request.Prompt) << "\n";
    std::string choices;
    for (int button : buttons)
        choices += (choices.empty() ? "" : "/") + AnswerName(button);
    const Dialog dialog{{request.Title, request.Prompt},
                        buttons.size() == 1 ? std::optional<int>(buttons.front()) : std::nullopt};
    for (;;) {
        m_out << "  (" << choices << ", Enter = " << AnswerName(fallback) << ") " << std::flush;
        const auto line = ReadLine(dialog);
        if (!line || line->empty()) {
            m_out << AnswerName(fallback) << "\n";
            return fallback;
        }
        const std::string& typed = *line;
        if (const auto button = ButtonFor(buttons, typed)) {
            Echo(AnswerName(*button));
            return *button;
        }
        if (m_mode == Mode::Answers)
            Refuse("\"" + win::CutForMessage(ShownReply(typed)) + "\" is not one of the dialog's replies (" +
                   choices + ")");
    }
}

std::optional<std::string> ConsoleUser::InputBox(const InputRequest& request) {
    m_out << "[" << Shown(request.Title) << "] " << Shown(request.Prompt) << "\n  [" << Shown(request.Default)
          << "] " << std::flush;
    if (m_mode == Mode::Defaults) {
        m_out << Shown(request.Default) << "\n";
        return request.Default;
    }
    const auto line = ReadLine({{request.Title, request.Prompt}, std::nullopt, true});
    if (!line) {
        if (m_mode == Mode::Answers)
            m_out << "(cancelled)\n";
        return std::nullopt;
    }
    const std::string typed = line->empty() ? request.Default : *line;
    Echo(typed);
    return typed;
}

std::optional<std::string> ConsoleUser::FileDialog(const FileRequest& request) {
    m_out << "[" << Shown(request.Title) << "] path (empty to cancel)";
    if (!request.FileName.empty())
        m_out << " [" << Shown(request.FileName) << "]";
    m_out << ": " << std::flush;
    const auto line = ReadLine({{request.Title}, std::nullopt, true});
    if (!line || line->empty()) {
        m_out << "(cancelled)\n";
        return std::nullopt;
    }
    Echo(*line);
    return *line;
}

void ConsoleUser::ShowModal(Form& form) {
    auto caption = [](Control* button) -> std::string { // "" when the form has no such button
        auto* command = dynamic_cast<CommandButton*>(button);
        if (!button)
            return {};
        return command && !command->Caption().empty() ? command->Caption() : button->Name();
    };
    m_out << "[" << Shown(form.Caption()) << "]\n";
    if (m_mode == Mode::Defaults) {
        Control* button = form.DefaultButton();
        const bool usable = button && button->Enabled() && button->Visible();
        form.PressKey(usable ? vbKeyReturn : vbKeyEscape);
        return;
    }
    // Enter and Esc are offered only where the form has a default or a cancel button.
    std::string keys;
    if (const std::string enter = caption(form.DefaultButton()); !enter.empty())
        keys += "Enter = " + enter + ", ";
    if (const std::string esc = caption(form.CancelButton()); !esc.empty())
        keys += "esc = " + esc + ", ";
    const Dialog dialog{{form.Caption(), form.Name()}};
    while (form.IsLoaded() && form.Visible()) {
        std::optional<std::string> line;
        bool unechoed = false;
        {
            // Text typed at the terminal into a box that masks it is shown as the box shows it.
            const QuietTerminal quiet(m_mode == Mode::Interactive && &m_in == &std::cin &&
                                      HoldsMaskedBox(form));
            m_out << "  " << keys << "a control's name to click, or a command: " << std::flush;
            line = ReadLine(dialog);
            unechoed = quiet.Quiet();
        }
        if (!line) {
            if (m_mode == Mode::Answers || unechoed) // the replies have run out: the form takes its default
                m_out << "\n";
            return;
        }
        const std::string shown = ShownCommand(form, *line);
        if (unechoed)
            m_out << Shown(shown) << "\n";
        Echo(shown);
        if (line->empty())
            form.PressKey(vbKeyReturn);
        else if (vb::EqualsNoCase(*line, "esc"))
            form.PressKey(vbKeyEscape);
        else if (!Click(form, *line))
            Follow(form, *line);
    }
}

bool ConsoleUser::Click(Form& form, const std::string& name) {
    ControlName named;
    try {
        named = ParseControlName(name);
    } catch (const std::invalid_argument&) {
        return false; // not a control's name: a user command
    }
    Control* control = form.FindControl(named.name, named.index);
    if (!control)
        return false;
    const char* state = !control->Visible() ? "hidden" : !control->Enabled() ? "disabled" : nullptr;
    if (state && m_mode == Mode::Answers)
        Refuse("the control " + win::CutForMessage(name) + " of " + form.Name() + " is " + state);
    else
        control->UserClick();
    return true;
}

void ConsoleUser::Follow(Form& form, const std::string& command) {
    try {
        RunUserCommand(form, command);
    } catch (const vb::Error& e) {
        if (m_mode == Mode::Answers)
            Refuse(e.Description());
        else
            m_out << "  " << Shown(e.Description()) << "\n";
    }
}

namespace {

// A caption as it shows: "&&" stands for "&", a lone "&" marks the access key and is not shown.
std::string CaptionWithoutAccessKey(std::string_view caption) {
    std::string shown;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && ++i == caption.size())
            break;
        shown += caption[i];
    }
    return shown;
}

} // namespace

Menu* ConsoleUser::PopupMenu(Form&, Menu& menu) {
    // Entries that can be chosen are numbered; a sub-menu shows its caption and its entries indented.
    std::vector<Menu*> shown;
    std::function<void(const Menu&, int)> list = [&](const Menu& parent, int depth) {
        for (Menu* entry : parent.Entries()) {
            if (!entry->Visible() || entry->IsSeparator())
                continue;
            const std::string indent(static_cast<std::size_t>(2 * depth + 2), ' ');
            if (!entry->Entries().empty()) {
                m_out << indent << "   " << Shown(entry->Caption()) << ":\n";
                list(*entry, depth + 1);
                continue;
            }
            if (!entry->Enabled()) {
                m_out << indent << "   (" << Shown(entry->Caption()) << ")\n";
                continue;
            }
            shown.push_back(entry);
            m_out << indent << shown.size() << ". " << Shown(entry->Caption()) << "\n";
        }
    };
    list(menu, 0);
    m_out << "  choice (empty to dismiss): " << std::flush;
    const auto line = ReadLine({{}, std::nullopt, true, true});
    if (!line || line->empty()) {
        if (m_mode == Mode::Answers)
            m_out << "(dismissed)\n";
        return nullptr;
    }
    std::size_t chosen = 0;
    const auto [end, error] = std::from_chars(line->data(), line->data() + line->size(), chosen);
    if (error == std::errc() && end == line->data() + line->size() && chosen >= 1 && chosen <= shown.size()) {
        Echo(*line);
        return shown[chosen - 1];
    }
    // An entry may also be named by its caption, in any case and without its "&".
    for (Menu* entry : shown) {
        if (vb::EqualsNoCase(CaptionWithoutAccessKey(entry->Caption()), *line)) {
            Echo(*line);
            return entry;
        }
    }
    if (m_mode == Mode::Answers)
        Refuse("\"" + win::CutForMessage(ShownReply(*line)) + "\" is not one of the menu's entries (1 to " +
               std::to_string(shown.size()) + ", or an entry's caption)");
    return nullptr;
}

void ConsoleUser::ShowHelp(const HelpRequest& request) {
    m_out << "[Help] " << Shown(request.File) << " (command " << request.Command << ", topic " << request.Data
          << ")\n";
}

} // namespace ui
