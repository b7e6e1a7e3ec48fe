#pragma once
// ui::User: the person in front of the program.
//
// Everything that waits for a person goes through the current user: message boxes, input boxes, the
// common file dialogs, folder browsing, pop-up menus and every modal Show of a form. The programs install
// a ConsoleUser (ConsoleUser.h); tests install a ScriptedUser through ui::TestUser (TestUser.h), which
// answers from a list of expected interactions and fails the test on anything else.
//
// When nobody has installed a user, a quiet console user takes every default (the default button of a
// message box, the default text of an input box, Cancel for file dialogs) and prints what it was shown on
// standard error: nothing ever waits for input that cannot come.
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Form;
class Menu;

// VB's answer numbers.
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbAbort = 3;
inline constexpr int vbRetry = 4;
inline constexpr int vbIgnore = 5;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

// VB's message box style numbers: buttons + icon + default button + modality.
inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbAbortRetryIgnore = 2;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbRetryCancel = 5;
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbDefaultButton3 = 512;
inline constexpr int vbSystemModal = 4096;

struct MessageRequest {
    std::string Prompt;
    int Style{0};
    std::string Title; // already resolved: never empty when the toolkit asks
};

struct InputRequest {
    std::string Prompt;
    std::string Title;
    std::string Default;
};

struct HelpRequest {
    std::string File;      // the help file, as the program named it
    unsigned Command{0};   // WinHelp's command (HELP_CONTEXT 1, HELP_FINDER 11, HELP_FORCEFILE 9...)
    unsigned long Data{0}; // the command's data: a topic number, or 0
};

enum class FileDialogKind { Open, Save, Folder };

struct FileRequest {
    FileDialogKind Kind{FileDialogKind::Open};
    std::string Title;
    std::string Filter; // "Text (*.txt)|*.txt|All (*.*)|*.*"
    int FilterIndex{0};
    std::string InitDir;
    std::string FileName; // the name proposed
    std::string DefaultExt;
    long Flags{0};
};

class User {
public:
    virtual ~User() = default;

    // Answers one of the buttons the style offers (MessageButtons).
    virtual int MessageBox(const MessageRequest& request) = 0;
    // The text typed, or nothing when the user cancels.
    virtual std::optional<std::string> InputBox(const InputRequest& request) = 0;
    // The chosen path (a Windows path, as the program uses it), or nothing when the user cancels.
    virtual std::optional<std::string> FileDialog(const FileRequest& request) = 0;
    // The form is loaded and visible; return once the person is done with it. If the form is still visible
    // afterwards, the toolkit hides it (a headless modal show must end).
    virtual void ShowModal(Form& form) = 0;
    // The entry chosen from a pop-up menu, or nullptr when the menu is dismissed.
    virtual Menu* PopupMenu(Form& form, Menu& menu) = 0;
    // A help file opened for the person (WinHelp.h); nobody waits for it.
    virtual void ShowHelp(const HelpRequest& request) { (void)request; }
};

// The current user (never null); the quiet default one when none was installed.
User& CurrentUser();
// Installs a user (nullptr: back to the quiet default) and answers the one it replaces.
User* SetCurrentUser(User* user);

// Installs a user for the lifetime of the scope and puts the previous one back.
class UserScope {
public:
    explicit UserScope(User& user) : m_previous(SetCurrentUser(&user)) {}
    ~UserScope() { SetCurrentUser(m_previous); }
    UserScope(const UserScope&) = delete;
    UserScope& operator=(const UserScope&) = delete;

private:
    User* m_previous;
};

// The buttons a message box of this style offers, in their order on screen. Error 5 for a style whose
// button part is not 0..5.
std::vector<int> MessageButtons(int style);
// The answer of the default button (vbDefaultButton2/3 pick the second or third; the first otherwise).
int DefaultAnswer(int style);
// "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No".
std::string AnswerName(int answer);

} // namespace ui
