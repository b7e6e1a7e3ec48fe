#pragma once
// ui::ScriptedUser: a user that follows a script of expected interactions, for tests.
//
//     ui::TestUser user;                                   // TestUser.h: fails the GoogleTest
//     user.ExpectMessage("Save your Builder project?").WithStyle(36).Answer(ui::vbYes);
//     user.ExpectDialog("frmInsertOptions").Click("optInertDest", 1).Click("cmdGo");
//     user.ExpectInput("Name").Answer("Main");
//     user.ExpectFile().Answer("C:\\Builds\\a.bpf");
//     user.ExpectFile().Cancel();
//     user.ExpectPopup("mnuQueue").Choose("mnuQueueMoveUp");
//
// Interactions must come in the order written. A message box matches when its prompt contains the
// text (and its style and title, when given); an input box when its prompt contains the text; a dialog
// by its form's name; a pop-up by its menu's name. Anything that does not match the next expected step
// is reported through the failure function, naming what came and what was expected, and answered
// safely so that nothing hangs: a message box with Cancel if it has one, else its default button; an
// input box or file dialog as cancelled; a modal form by leaving it, which the toolkit then hides; a
// pop-up menu as dismissed. A dialog still open after its scripted actions is reported too. Verify()
// reports every expected step that never came; TestUser calls it at the end of the test.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/User.h"

namespace ui {

class Control;

class ScriptedUser : public User {
public:
    using Failure = std::function<void(const std::string&)>;

    class Step {
    public:
        // Message boxes.
        Step& WithStyle(int style);
        Step& Titled(std::string title);
        void Answer(int answer);
        // Input boxes and file dialogs.
        void Answer(std::string text);
        void Answer(const char* text) { Answer(std::string(text)); }
        void Cancel();
        // Dialogs: actions run in order on the shown form.
        Step& Do(std::function<void(Form&)> action);
        template <typename T> Step& Do(std::function<void(T&)> action);
        // An action on one control of the dialog, found by name (and index); a missing control, or one of
        // another type than T, is reported. Constituents of user controls are found too, by their own
        // name or as "ctlBar.imgGrab".
        Step& On(std::string control, std::function<void(Control&)> action, std::optional<int> index = {});
        template <typename T>
        Step& On(std::string control, std::function<void(T&)> action, std::optional<int> index = {});
        Step& Click(std::string control, std::optional<int> index = std::nullopt);
        // A user command in words (UserCommand.h): "click tvwProjects node \"x)C:\\a.vbp\"",
        // "drop files C:\\a.vbp on tvwProjects", "key Ctrl+Tab". A command that cannot be followed is
        // reported.
        Step& Command(std::string command);
        // The mouse pressed at one point of the control, moved to another (which may lie outside it, the
        // control keeping the mouse) and released there; points in twips in the control's coordinates.
        Step& DragMouse(std::string control, double x1, double y1, double x2, double y2, int button = 1,
                        int shift = 0);
        Step& PressKey(int keyCode, int shift = 0);
        // A key by its name (Keys.h): "Ctrl+Tab", "Shift+F5", "Esc".
        Step& PressKey(const std::string& keyName);
        Step& CloseBox();
        // Pop-up menus: the entry chosen (by name, or by caption), none when not called. The entry may lie
        // in a sub-menu of the pop-up menu. Choosing an entry the user cannot choose (hidden, disabled, a
        // separator or a sub-menu's heading) is reported, and the menu is dismissed.
        void Choose(std::string entry, std::optional<int> index = std::nullopt);

        std::string Describe() const;

    private:
        friend class ScriptedUser;
        enum class Kind { Message, Input, File, Dialog, Popup };
        explicit Step(Kind kind, std::string what) : m_kind(kind), m_what(std::move(what)) {}
        Step& Act(std::string control, std::optional<int> index, std::string purpose,
                  std::function<void(Control&)> action);
        Kind m_kind;
        std::string m_what;
        std::optional<int> m_style;
        std::optional<std::string> m_title;
        int m_answer{0};
        std::optional<std::string> m_text;
        std::vector<std::function<void(Form&)>> m_actions;
        std::optional<std::string> m_entry;
        std::optional<int> m_entryIndex;
        ScriptedUser* m_owner{nullptr};
    };

    explicit ScriptedUser(Failure failure);

    Step& ExpectMessage(std::string promptContains);
    Step& ExpectInput(std::string promptContains);
    Step& ExpectFile();
    Step& ExpectDialog(std::string formName);
    Step& ExpectPopup(std::string menuName);

    // Reports the steps still expected, and forgets them.
    void Verify();
    bool Done() const noexcept { return m_steps.empty(); }

    // What was shown, for assertions.
    const std::vector<MessageRequest>& Messages() const noexcept { return m_messages; }
    // Help files opened; they need no expected step.
    const std::vector<HelpRequest>& HelpShown() const noexcept { return m_help; }

    int MessageBox(const MessageRequest& request) override;
    std::optional<std::string> InputBox(const InputRequest& request) override;
    std::optional<std::string> FileDialog(const FileRequest& request) override;
    void ShowModal(Form& form) override;
    Menu* PopupMenu(Form& form, Menu& menu) override;
    void ShowHelp(const HelpRequest& request) override { m_help.push_back(request); }

private:
    Step& Add(Step::Kind kind, std::string what);
    Step* Next(Step::Kind kind, const std::string& shown);
    void Fail(const std::string& message) { m_failure(message); }

    Failure m_failure;
    std::deque<Step> m_steps;
    std::vector<MessageRequest> m_messages;
    std::vector<HelpRequest> m_help;
};

template <typename T>
ScriptedUser::Step& ScriptedUser::Step::On(std::string control, std::function<void(T&)> action,
                                           std::optional<int> index) {
    return On(
        control,
        [owner = m_owner, what = m_what, control, action](Control& found) {
            auto* typed = dynamic_cast<T*>(&found);
            if (!typed) {
                owner->Fail("the control " + control + " of the dialog " + what +
                            " is not of the type the script expects");
                return;
            }
            action(*typed);
        },
        index);
}

template <typename T> ScriptedUser::Step& ScriptedUser::Step::Do(std::function<void(T&)> action) {
    return Do([owner = m_owner, what = m_what, action](Form& form) {
        auto* typed = dynamic_cast<T*>(&form);
        if (!typed) {
            owner->Fail("the dialog " + what + " is not of the type the script expects");
            return;
        }
        action(*typed);
    });
}

} // namespace ui
