#pragma once
// ui::ConsoleUser: the user of the programs when they run in a terminal.
//
// Message boxes and input boxes are printed on the output stream. In Interactive mode the person answers
// on the input stream: a message box takes a button's name or its first letters ("y", "retry") or its
// number, an empty line takes the default button; an input box takes a line (empty: the default text);
// a file dialog takes a path (empty: cancel); a modal form is answered with Enter (its default button),
// Esc (its cancel button), a control's name (a click on it) or any user command (UserCommand.h: "click
// tvwProjects node 2", "key Ctrl+Tab", "drop files C:\a.vbp on tvwProjects"...); a pop-up menu with the
// number of an entry. In Defaults mode, and whenever the input has ended, it takes the defaults
// without waiting: the default button, the default text, Cancel for file dialogs, and for a modal form
// its default button when enabled, else its cancel button.
//
// In Answers mode the replies come from a script, one line each, and nothing waits once they have run
// out (the defaults are taken, as in Defaults mode). Each reply is written after its prompt and the line
// ended, as a person's typing would show.
//
// Text typed into a box that masks its text (PasswordChar) is shown masked (ShownCommand, UserCommand.h):
// in the echo of a scripted reply, and at a terminal, where the terminal's own echo is off while a form
// that holds such a box reads a line, which is then written back as it may be shown. A signal that ends
// the program meanwhile (Ctrl+C, a hang-up, a kill) puts the terminal's echo back before it ends it.
//
// A reply may name the dialog it is for: "<dialog>=<reply>". The text before its first "=" names a
// dialog when, case aside, it is the start of the dialog's title or prompt (a form's caption or name)
// and ends where a word of it ends; a part of a word never names a dialog. One word names a dialog
// only when it is the whole of that text but for punctuation after it ("PLINDOR=No" for the title
// "Plindor", "Expression=x" for the prompt "Expression:"): a single word is too short a start to be
// sure of, and "x=1" would otherwise be taken for the input box "X position". A longer start is whole
// words: "You are attempting=Yes" and "Error Building=Cancel" name those questions, "e=mc2.0" names no
// dialog whose prompt is "Enter version...". A reply has that form only when the text before its
// first "=" holds no double quote and does not start with a form command's word (IsUserCommand:
// click, type, key, select...): type txtUrl "a.asp?b=c" is a command. A dialog whose title starts
// with a command's word ("Select ...") is named by its prompt or its form's name. A reply that starts
// with "=" names no dialog: "=a=b" replies "a=b".
// A reply that starts with "if asked:" (any case) stands only if its dialog is asked at its turn:
// "if asked: You have not yet selected=Yes". A dialog it names takes it as above; a dialog that lets
// a named reply pass (below) lets it pass too; any other dialog drops it and takes the reply after
// it. One left over when no dialog asked for it is no mistake (IsOptionalReply). Without a dialog's
// name it is taken by whichever dialog comes next, if one does.
// Where a reply in that form goes:
//   - a dialog it names takes the text after "=", except a notice (a message box with only one
//     button, such as a message that a control is missing), which takes it only when it is empty or
//     its button, so that "Plindor=No" is not taken by a notice that merely shares that title;
//   - a notice lets any other such reply pass to the next dialog, and takes its button;
//   - an input box or a file dialog that it does not name takes the whole line as typed ("x=1",
//     "C:\Data\a=b.txt") unless the text before "=" reads as a dialog's name: words separated by
//     blanks, each perhaps followed by punctuation, other than one word of one or two letters. Such a
//     reply is for the dialog it names: it passes, as past a notice, and this dialog takes what it
//     takes without a reply (an input box and a file dialog are cancelled). "PLINDOR=No" passes a
//     file dialog asking for a program to reach the question it names;
//   - a pop-up menu takes the whole line (an entry's caption may hold "=");
//   - a message box with several buttons or a modal form that it does not name refuses it (none of
//     their replies holds "=").
//
// A reply the dialog does not take (not one of a message box's buttons, a control of a modal form that
// is disabled, hidden or missing, a pop-up menu entry that is not offered, a reply named for another
// dialog) is refused: "(refused)" is printed and ReplyRefused is thrown out of the dialog, so that
// nothing the dialog would start runs (a modal form is left hidden, as its show ends).
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/User.h"

namespace ui {

// Thrown out of a dialog whose scripted reply was refused; what() says why. It is no VB run-time error:
// no "On Error" of the program's code takes it.
class ReplyRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ConsoleUser : public User {
public:
    enum class Mode { Interactive, Defaults, Answers };

    ConsoleUser(Mode mode, std::istream& in, std::ostream& out);
    // Interactive when a person is at the terminal (PersonAtTerminal), Defaults otherwise; prints on
    // standard output.
    static ConsoleUser ForTerminal();
    // Whether a person can both see a question and answer it: standard input and standard output are
    // both a terminal. With the output redirected to a file or a pipe, a question would wait for an
    // answer that nobody knows is wanted.
    static bool PersonAtTerminal();
    // Whether a scripted reply stands only if its dialog is asked ("if asked: ..."), so that it may be
    // left over when none was.
    static bool IsOptionalReply(std::string_view line);
    // A reply as a message about it may show it, where no form tells which of its boxes mask their
    // text (a reply left over, or refused by a dialog that is not a form): what a command in it types
    // is masked (ShownCommand, UserCommand.h), the rest shown as written.
    static std::string ShownReply(std::string_view line);

    int MessageBox(const MessageRequest& request) override;
    std::optional<std::string> InputBox(const InputRequest& request) override;
    std::optional<std::string> FileDialog(const FileRequest& request) override;
    void ShowModal(Form& form) override;
    Menu* PopupMenu(Form& form, Menu& menu) override;
    void ShowHelp(const HelpRequest& request) override;

private:
    // What a scripted reply may name a dialog by, and what the dialog does with a reply named for
    // another dialog: a notice lets it pass, a dialog that takes free text takes the whole line as
    // typed (or, but for a menu, lets it pass when it reads as a name), any other refuses it.
    struct Dialog {
        std::vector<std::string> names;
        std::optional<int> notice{}; // the only button of a notice
        bool freeText = false;       // an input box, a file dialog, a pop-up menu
        bool menu = false;           // a pop-up menu
    };

    // The next line typed or scripted, nothing when none comes (the dialog takes its default). In
    // Answers mode, a reply named for the dialog loses its name; one named for another dialog goes
    // as the Dialog says.
    std::optional<std::string> ReadLine(const Dialog& dialog);
    [[noreturn]] void Refuse(const std::string& message);
    // Writes a reply read in Answers mode after its prompt.
    void Echo(const std::string& reply);
    // Clicks the control a reply names; false when the reply names no control of the form.
    bool Click(Form& form, const std::string& name);
    void Follow(Form& form, const std::string& command);

    Mode m_mode;
    std::istream& m_in;
    std::ostream& m_out;
};

} // namespace ui
