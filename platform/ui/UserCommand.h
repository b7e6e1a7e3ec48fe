#pragma once
// User commands: one line of what a person does on a form, in words. The console user takes them from
// the terminal and the scripted user from a test's script (ScriptedUser::Step::Command), so that both
// can do everything the toolkit's controls let a person do.
//
// A control is named as on its form ("cmdOK", "optMode(2)", or "ctlBar.imgGrab" for a constituent of a
// user control). A node, item, tab or panel is named by a number (its index), or by a text in double
// quotes ("" for a quote inside) that is its key or, failing that, its text or caption. Modifiers for
// clicks and keys: "with Ctrl", "with Shift+Ctrl".
//
//   click cmdOK                          press and release on a control (UserClick)
//   click tvwProjects node "x)C:\a.vbp"  a node, an item, a column, a tab, a status bar panel
//   click lvwQueue item 3 with Ctrl      (right-click: the right button)
//   double-click lstItems
//   check tvwProjects node "r-1"         the check box of a node or item, or a check box (toggles)
//   check chkLineNumbers off             set or cleared, whichever it shows now ("on" or "off")
//   edit tvwTemplates node 2 to "Main"   a label edit begun by the user
//   label tvwTemplates "Main"            the text for a label edit begun by code (StartLabelEdit)
//   type txtName "some text"             typing into a text box, rich text box or combo box
//   select cboScripts "Default.vbs"      an entry of a list or combo box
//   expand tvwProjects node 1            (collapse: the same)
//   key Ctrl+Tab                         a key, with its modifiers (Keys.h)
//   drag imgGrab from 1500,50 to 1500,-700              the mouse between two points of a control
//   drag tvwProjects node "x)C:\a.vbp" to lvwQueue      from a control (at a node or item) to another
//   drag lvwQueue item 3 to tvwProjects node "root"
//   drop files "C:\a.vbp" "C:\b.vbp" on tvwProjects     files dragged from the shell
//   close                                the close box
//
// RunUserCommand raises error 5 with a message that says what is wrong for a command it cannot follow
// (an unknown word, a control, node or item that does not exist); the control's own errors pass through.
#include <optional>
#include <string>
#include <string_view>

namespace ui {

class Control;
class Form;
class Host;

void RunUserCommand(Form& form, std::string_view command);
// True when the line starts with a command's word above ("click", "type"...; any case), followed by a
// blank or the line's end: RunUserCommand takes it as that command.
bool IsUserCommand(std::string_view line);

// The command as it may be shown (echoed, or named in a message): the text that "type" puts into a
// text box that masks its text (PasswordChar) is shown as the box shows it, one mask character for each
// character typed, also when the command cannot be read; a "key" that gives a character (or is no key)
// while such a box has the focus is shown as "key" and one mask character. Any other command is shown
// as it is.
std::string ShownCommand(Host& form, std::string_view command);
// A command as it may be shown where no form tells which boxes mask their text (a reply that no
// dialog took): the text of every "type" is masked as above with "*", and so is every "key" that
// gives a character.
std::string ShownCommand(std::string_view command);
// Whether the form, or a user control on it, holds a text box that masks its text.
bool HoldsMaskedBox(const Host& form);

// A control of the host or of the user controls on it: "ctlBar.imgGrab" names a constituent of ctlBar;
// a plain name not found on the host is looked for in its user controls. nullptr when there is none.
Control* FindUserControl(Host& host, const std::string& name, std::optional<int> index = {});

} // namespace ui
