/*
 * Implements the User interface for tests as a queue of expected Steps. Expect* calls append a
 * Step through Add, which links it back to its ScriptedUser. The Step's builder methods record
 * details and, for dialogs, closures that run later on the shown form. When the code under test
 * shows something, the matching override asks Next for the front step and checks its kind and
 * content. On a match it moves the step out, pops it and answers from it. Every mismatch goes to
 * the failure function and gets a fallback answer, and a step that did not match stays queued for
 * Verify to report.
 */
#include "platform/ui/ScriptedUser.h"

#include <algorithm>

#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Menu.h"
#include "platform/ui/UserCommand.h"
#include "platform/vb/Error.h"

namespace ui {

namespace {

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string Describe(const MessageRequest& r) {
    return "message box " + Quoted(r.Prompt) + " (style " + std::to_string(r.Style) + ", title " +
           Quoted(r.Title) + ")";
}

// An entry of the menu or of its sub-menus, by name (and index) first, then by caption.
Menu* FindPopupEntry(const Menu& menu, const std::string& entry, std::optional<int> index) {
    // Depth-first by name: each entry is checked before its own sub-entries. With an index, only
    // an array element with that index matches.
    for (Menu* item : menu.Entries()) {
        if (item->Name() == entry && (!index || (item->IsArrayElement() && item->Index() == *index)))
            return item;
        if (Menu* inner = FindPopupEntry(*item, entry, index))
            return inner;
    }
    // An indexed request is matched by name only; captions are tried only without an index.
    if (index)
        return nullptr;
    // Caption lookup covers the menu itself, then the FindEntry of each direct entry.
    if (Menu* byCaption = menu.FindEntry(entry))
        return byCaption;
    for (Menu* item : menu.Entries())
        if (Menu* inner = item->FindEntry(entry))
            return inner;
    return nullptr;
}

// Whether a person can choose the entry of the pop-up menu: it and the sub-menus it lies in are visible
// and enabled (the pop-up menu itself is usually hidden), and it is neither a separator nor a heading.
bool IsChoosable(const Menu& popup, Menu& entry) {
    // An entry with entries of its own is a sub-menu heading, not a command.
    if (entry.IsSeparator() || !entry.Entries().empty())
        return false;
    // Walks from the entry up to, but not including, the pop-up menu; the pop-up itself only has
    // to be enabled, since it may be hidden.
    for (Menu* m = &entry; m && m != &popup; m = m->ParentMenu())
        if (!m->Visible() || !m->Enabled())
            return false;
    return popup.Enabled();
}

std::string KindName(FileDialogKind kind) {
    switch (kind) {
    case FileDialogKind::Open:
        return "open";
    case FileDialogKind::Save:
        return "save";
    case FileDialogKind::Folder:
        return "folder";
    }
    // Reached only for a value outside the enumerators.
    return "file";
}

} // namespace

// ---- Step ----

ScriptedUser::Step& ScriptedUser::Step::WithStyle(int style) {
    m_style = style;
    return *this;
}
ScriptedUser::Step& ScriptedUser::Step::Titled(std::string title) {
    m_title = std::move(title);
    return *this;
}
// 0 means no answer was scripted; MessageBox then uses the box's default button.
void ScriptedUser::Step::Answer(int answer) {
    m_answer = answer;
}
void ScriptedUser::Step::Answer(std::string text) {
    m_text = std::move(text);
}
// An empty m_text is returned as the cancelled answer by InputBox and FileDialog.
void ScriptedUser::Step::Cancel() {
    m_text.reset();
}

ScriptedUser::Step& ScriptedUser::Step::Do(std::function<void(Form&)> action) {
    m_actions.push_back(std::move(action));
    return *this;
}

ScriptedUser::Step& ScriptedUser::Step::On(std::string control, std::function<void(Control&)> action,
                                           std::optional<int> index) {
    return Act(std::move(control), index, {}, std::move(action));
}

ScriptedUser::Step& ScriptedUser::Step::Act(std::string control, std::optional<int> index,
                                            std::string purpose, std::function<void(Control&)> action) {
    // The control is looked up when the action runs, not now, so controls loaded by earlier
    // actions are found. owner and what are copied into the closure, and purpose (such as " to
    // click") ends the failure message.
    return Do([owner = m_owner, what = m_what, control = std::move(control), index,
               purpose = std::move(purpose), action = std::move(action)](Form& form) {
        Control* found = FindUserControl(form, control, index);
        if (!found) {
            owner->Fail("the dialog " + what + " has no control " + control +
                        (index ? "(" + std::to_string(*index) + ")" : std::string{}) + purpose);
            return;
        }
        action(*found);
    });
}

ScriptedUser::Step& ScriptedUser::Step::Click(std::string control, std::optional<int> index) {
    return Act(std::move(control), index, " to click", [](Control& c) { c.UserClick(); });
}

ScriptedUser::Step& ScriptedUser::Step::Command(std::string command) {
    return Do([owner = m_owner, what = m_what, command = std::move(command)](Form& form) {
        // A command that raises a vb::Error is reported using ShownCommand's wording of it, and
        // the dialog goes on with its next action.
        try {
            RunUserCommand(form, command);
        } catch (const vb::Error& e) {
            owner->Fail("the dialog " + what + " cannot follow \"" + ShownCommand(form, command) +
                        "\": " + e.Description());
        }
    });
}

ScriptedUser::Step& ScriptedUser::Step::DragMouse(std::string control, double x1, double y1, double x2,
                                                  double y2, int button, int shift) {
    // The control sees a press at the first point, then one move to the second point and a release
    // there.
    return On(std::move(control), [=](Control& c) {
        c.UserMouseDown(button, shift, x1, y1);
        c.UserMouseMove(button, shift, x2, y2);
        c.UserMouseUp(button, shift, x2, y2);
    });
}

ScriptedUser::Step& ScriptedUser::Step::PressKey(int keyCode, int shift) {
    return Do([keyCode, shift](Form& form) { form.PressKey(keyCode, shift); });
}

ScriptedUser::Step& ScriptedUser::Step::PressKey(const std::string& keyName) {
    // The name is parsed when the action runs, so an unknown key name is reported then and no key
    // is pressed.
    return Do([owner = m_owner, keyName](Form& form) {
        const auto key = ParseKey(keyName);
        if (!key) {
            owner->Fail("the script presses " + Quoted(keyName) + ", which is no key");
            return;
        }
        form.PressKey(key->KeyCode, key->Shift);
    });
}

ScriptedUser::Step& ScriptedUser::Step::CloseBox() {
    return Do([](Form& form) { form.UserClose(); });
}

// Without this call m_entry stays empty, and PopupMenu dismisses the menu.
void ScriptedUser::Step::Choose(std::string entry, std::optional<int> index) {
    m_entry = std::move(entry);
    m_entryIndex = index;
}

std::string ScriptedUser::Step::Describe() const {
    switch (m_kind) {
    case Kind::Message:
        return "a message box containing " + Quoted(m_what);
    case Kind::Input:
        return "an input box containing " + Quoted(m_what);
    case Kind::File:
        return "a file dialog";
    case Kind::Dialog:
        return "the dialog " + m_what;
    case Kind::Popup:
        return "the pop-up menu " + m_what;
    }
    // Reached only for a Kind outside the enumerators.
    return m_what;
}

// ---- ScriptedUser ----

ScriptedUser::ScriptedUser(Failure failure) : m_failure(std::move(failure)) {}

// m_owner is set before the reference is returned, so closures built later by the Step's builder
// methods capture it and can report failures.
ScriptedUser::Step& ScriptedUser::Add(Step::Kind kind, std::string what) {
    m_steps.push_back(Step(kind, std::move(what)));
    m_steps.back().m_owner = this;
    return m_steps.back();
}

ScriptedUser::Step& ScriptedUser::ExpectMessage(std::string promptContains) {
    return Add(Step::Kind::Message, std::move(promptContains));
}
ScriptedUser::Step& ScriptedUser::ExpectInput(std::string promptContains) {
    return Add(Step::Kind::Input, std::move(promptContains));
}
ScriptedUser::Step& ScriptedUser::ExpectFile() {
    return Add(Step::Kind::File, {});
}
ScriptedUser::Step& ScriptedUser::ExpectDialog(std::string formName) {
    return Add(Step::Kind::Dialog, std::move(formName));
}
ScriptedUser::Step& ScriptedUser::ExpectPopup(std::string menuName) {
    return Add(Step::Kind::Popup, std::move(menuName));
}

// Does not pop: the caller checks the content first and pops only on a match, so a mismatched step
// stays queued for Verify or a later interaction.
ScriptedUser::Step* ScriptedUser::Next(Step::Kind kind, const std::string& shown) {
    if (m_steps.empty()) {
        Fail("unexpected " + shown + ": the script expects nothing more");
        return nullptr;
    }
    Step& step = m_steps.front();
    if (step.m_kind != kind) {
        Fail("unexpected " + shown + ": the script expects " + step.Describe());
        return nullptr;
    }
    return &step;
}

void ScriptedUser::Verify() {
    // Each leftover step is one failure; clearing them makes a second Verify report nothing.
    for (const Step& step : m_steps)
        Fail("expected " + step.Describe() + ", which never came");
    m_steps.clear();
}

int ScriptedUser::MessageBox(const MessageRequest& request) {
    // Every message is recorded for Messages(), whether or not it matches.
    m_messages.push_back(request);
    const auto buttons = MessageButtons(request.Style);
    const bool hasCancel = std::find(buttons.begin(), buttons.end(), vbCancel) != buttons.end();
    // The fallback answer is Cancel when the box has it, otherwise the box's default.
    const int safe = hasCancel ? vbCancel : DefaultAnswer(request.Style);
    const std::string shown = Describe(request);
    Step* step = Next(Step::Kind::Message, shown);
    if (!step)
        return safe;
    // A substring match, so an empty expected text matches any prompt.
    if (request.Prompt.find(step->m_what) == std::string::npos) {
        Fail("unexpected " + shown + ": the script expects " + step->Describe());
        return safe;
    }
    // Moved out before pop_front, which destroys the queued Step.
    Step expected = std::move(*step);
    m_steps.pop_front();
    // A wrong style or title is reported, but the step still counts as matched and is answered.
    if (expected.m_style && *expected.m_style != request.Style)
        Fail(shown + " was expected with style " + std::to_string(*expected.m_style));
    if (expected.m_title && *expected.m_title != request.Title)
        Fail(shown + " was expected with title " + Quoted(*expected.m_title));
    const int answer = expected.m_answer == 0 ? DefaultAnswer(request.Style) : expected.m_answer;
    // An answer naming a button the box lacks is reported, and the fallback is returned instead.
    if (std::find(buttons.begin(), buttons.end(), answer) == buttons.end()) {
        Fail("the script answers " + AnswerName(answer) + " to " + shown + ", which has no such button");
        return safe;
    }
    return answer;
}

std::optional<std::string> ScriptedUser::InputBox(const InputRequest& request) {
    const std::string shown = "input box " + Quoted(request.Prompt);
    Step* step = Next(Step::Kind::Input, shown);
    if (!step)
        return std::nullopt;
    if (request.Prompt.find(step->m_what) == std::string::npos) {
        Fail("unexpected " + shown + ": the script expects " + step->Describe());
        return std::nullopt;
    }
    // Copied before pop_front destroys the step; an empty value answers the box as cancelled.
    auto answer = step->m_text;
    m_steps.pop_front();
    return answer;
}

std::optional<std::string> ScriptedUser::FileDialog(const FileRequest& request) {
    const std::string shown = KindName(request.Kind) + " dialog " + Quoted(request.Title);
    // Any file dialog matches the next File step; its kind and title only describe it in messages.
    Step* step = Next(Step::Kind::File, shown);
    if (!step)
        return std::nullopt;
    auto answer = step->m_text;
    m_steps.pop_front();
    return answer;
}

void ScriptedUser::ShowModal(Form& form) {
    const std::string shown = "modal dialog " + form.Name() + " (caption " + Quoted(form.Caption()) + ")";
    Step* step = Next(Step::Kind::Dialog, shown);
    if (!step)
        return;
    if (step->m_what != form.Name()) {
        Fail("unexpected " + shown + ": the script expects " + step->Describe());
        return;
    }
    Step expected = std::move(*step);
    m_steps.pop_front();
    // Actions run in order and stop once one of them unloads the form.
    for (auto& action : expected.m_actions) {
        if (!form.IsLoaded())
            break;
        try {
            action(form);
        } catch (const vb::Error& e) {
            // A run-time error stops the remaining actions and skips the still-open check below.
            Fail("run-time error " + std::to_string(e.Number()) + " (" + e.Description() +
                 ") in the dialog " + form.Name());
            return;
        }
    }
    // The scripted actions are expected to close the dialog; a form still loaded and visible
    // afterwards is a failure.
    if (form.IsLoaded() && form.Visible())
        Fail("the dialog " + form.Name() + " is still open after its scripted actions");
}

Menu* ScriptedUser::PopupMenu(Form& form, Menu& menu) {
    const std::string shown = "pop-up menu " + menu.Name() + " on " + form.Name();
    Step* step = Next(Step::Kind::Popup, shown);
    if (!step)
        return nullptr;
    if (step->m_what != menu.Name()) {
        Fail("unexpected " + shown + ": the script expects " + step->Describe());
        return nullptr;
    }
    Step expected = std::move(*step);
    m_steps.pop_front();
    // No Choose call means the script dismisses the menu, which is not a failure.
    if (!expected.m_entry)
        return nullptr;
    Menu* chosen = FindPopupEntry(menu, *expected.m_entry, expected.m_entryIndex);
    if (!chosen) {
        Fail("the pop-up menu " + menu.Name() + " has no entry " + *expected.m_entry);
        return nullptr;
    }
    // The null return dismisses the menu, here as on every other failure path.
    if (!IsChoosable(menu, *chosen)) {
        Fail("the entry " + *expected.m_entry + " of the pop-up menu " + menu.Name() +
             " cannot be chosen (hidden, disabled, a separator or a sub-menu)");
        return nullptr;
    }
    return chosen;
}

} // namespace ui
