#include "platform/tools/vb6ide/Actions.h"

#include "platform/com/CreateObject.h"
#include "platform/ui/ConsoleUser.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Lists.h"
#include "platform/ui/UserCommand.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"
#include "platform/vbide/CodePane.h"
#include "platform/vbide/VBForm.h"
#include "platform/win/Messages.h"
#include "platform/win/Paths.h"
#include "platform/win/Timers.h"

#include <charconv>
#include <chrono>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <thread>

namespace vb6ide {

namespace {

long Number(const std::string& word) {
    long value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size())
        throw std::invalid_argument("\"" + word + "\" is not a number");
    return value;
}

void NeedWords(const Action& action, std::size_t least, std::size_t most, const char* usage) {
    const std::size_t count = action.words.size() - 1;
    if (count < least || count > most)
        throw std::invalid_argument(std::string("usage: ") + usage);
}

std::shared_ptr<vbide::VBProject> FindProject(vbide::VBE& vbe, const std::string& name) {
    for (const auto& project : *vbe.VBProjects())
        if (vb::EqualsNoCase(project->Name(), name))
            return project;
    throw std::invalid_argument("no project \"" + name + "\" is open");
}

std::shared_ptr<vbide::VBComponent> FindComponent(const vbide::VBProject& project, const std::string& name) {
    for (const auto& component : *const_cast<vbide::VBProject&>(project).VBComponents())
        if (vb::EqualsNoCase(component->Name(), name))
            return component;
    return nullptr;
}

// The component by name: in the named project, else in the active project, then in the others.
std::shared_ptr<vbide::VBComponent> FindComponent(vbide::VBE& vbe, const std::string& name,
                                                  const std::string& project) {
    if (!project.empty()) {
        if (auto found = FindComponent(*FindProject(vbe, project), name))
            return found;
        throw std::invalid_argument("project " + project + " has no component \"" + name + "\"");
    }
    if (const auto active = vbe.ActiveVBProject())
        if (auto found = FindComponent(*active, name))
            return found;
    for (const auto& each : *vbe.VBProjects())
        if (auto found = FindComponent(*each, name))
            return found;
    throw std::invalid_argument("no open project has a component \"" + name + "\"");
}

std::shared_ptr<vbide::VBComponent> Selected(vbide::VBE& vbe) {
    auto component = vbe.SelectedVBComponent();
    if (!component)
        throw std::invalid_argument("no component is selected");
    return component;
}

// The form's designer, opened as the user opens it (which activates the component) when it is
// closed, so that whoever listens to the designer's control events hears the edits that follow.
std::shared_ptr<vbide::VBForm> OpenDesigner(vbide::VBE& vbe, const std::string& form, std::ostream& out,
                                            bool always) {
    const auto component = FindComponent(vbe, form, {});
    auto designer = component->Designer();
    if (!designer)
        throw std::invalid_argument(form + " has no designer");
    if (always || !component->HasOpenDesigner()) {
        component->Activate();
        out << "Opened the designer of " << component->Name() << '\n';
    }
    return designer;
}

// A control of a designer by name, or "name(index)" for an element of a control array.
std::shared_ptr<vbide::VBControl> DesignerControl(vbide::VBForm& form, const std::string& word) {
    const auto open = word.find('(');
    if (open == std::string::npos || word.back() != ')')
        return form.VBControls()->Item(word);
    const auto name = word.substr(0, open);
    const long index = Number(word.substr(open + 1, word.size() - open - 2));
    for (const auto& control : form.VBControls()->All())
        if (vb::EqualsNoCase(control->ControlObject()->Name(), name) && control->Index() == index)
            return control;
    throw std::invalid_argument(form.Parent()->Name() + " has no control " + word);
}

std::vector<std::shared_ptr<vbide::VBProject>> ProjectsNamed(vbide::VBE& vbe, const Action& action) {
    if (action.words.size() > 1)
        return {FindProject(vbe, action.words[1])};
    std::vector<std::shared_ptr<vbide::VBProject>> all(vbe.VBProjects()->begin(), vbe.VBProjects()->end());
    return all;
}

const char* TypeName(vbide::vbext_ComponentType type) {
    switch (type) {
    case vbide::vbext_ct_StdModule:
        return "module";
    case vbide::vbext_ct_ClassModule:
        return "class";
    case vbide::vbext_ct_VBForm:
        return "form";
    case vbide::vbext_ct_VBMDIForm:
        return "MDI form";
    case vbide::vbext_ct_UserControl:
        return "user control";
    case vbide::vbext_ct_PropPage:
        return "property page";
    case vbide::vbext_ct_DocObject:
        return "user document";
    case vbide::vbext_ct_ActiveXDesigner:
        return "designer";
    case vbide::vbext_ct_ResFile:
        return "resource file";
    case vbide::vbext_ct_RelatedDocument:
        return "related document";
    case vbide::vbext_ct_MSForm:
        return "MS form";
    }
    return "component";
}

void PrintControl(std::ostream& out, const vbide::CommandBarControl& control, int depth) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << (control.BeginGroup() ? "| " : "")
        << (control.Type() == vbide::msoControlPopup ? "> " : "- ")
        << (control.Caption().empty() ? "(" + control.TooltipText() + ")"
                                      : vbide::StripAccelerators(control.Caption()));
    if (!control.Tag().empty())
        out << "  [" << control.Tag() << "]";
    if (control.Type() == vbide::msoControlButton && control.FaceId() != 0)
        out << "  face " << control.FaceId();
    if (control.HelpContextId() != 0)
        out << "  help " << control.HelpContextId();
    if (!control.Enabled())
        out << "  (disabled)";
    out << '\n';
    if (control.Type() == vbide::msoControlPopup)
        for (const auto& inner : *control.Controls())
            PrintControl(out, *inner, depth + 1);
}

void PrintControls(std::ostream& out, const vbide::CommandBarControls& controls, int depth) {
    for (const auto& control : controls)
        PrintControl(out, *control, depth);
}

// The entry of the controls with that caption or, for a button without one, that tooltip.
std::shared_ptr<vbide::CommandBarControl> FindEntry(const vbide::CommandBarControls& controls,
                                                    const std::string& caption) {
    if (auto control = controls.Find(caption))
        return control;
    for (const auto& control : controls)
        if (control->Caption().empty() && vb::EqualsNoCase(control->TooltipText(), caption))
            return control;
    return nullptr;
}

// A visible form by name.
ui::Form& VisibleForm(const std::string& formName) {
    for (ui::Form* form : ui::Forms())
        if (vb::EqualsNoCase(form->Name(), formName) && form->Visible())
            return *form;
    throw std::invalid_argument("no window " + formName + " is open");
}

// Clicks a control of a visible form: "cmdOK", or "optMode(2)" for an element of a control array.
void PressControl(const std::string& formName, const std::string& controlName) {
    for (ui::Form* form : ui::Forms()) {
        if (!vb::EqualsNoCase(form->Name(), formName) || !form->Visible())
            continue;
        std::string name = controlName;
        std::optional<int> index;
        if (const auto open = name.find('('); open != std::string::npos && name.back() == ')') {
            index = static_cast<int>(Number(name.substr(open + 1, name.size() - open - 2)));
            name.resize(open);
        }
        ui::Control* control = form->FindControl(name, index);
        if (!control)
            throw std::invalid_argument("the window " + formName + " has no control \"" + controlName + "\"");
        control->UserClick();
        return;
    }
    throw std::invalid_argument("no window " + formName + " is open");
}

// Runs a user command (UserCommand.h) on a visible form.
} // namespace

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

ActionRunner::ActionRunner(Ide& ide, bool interactive, win::VirtualClock* clock)
    : m_ide(ide), m_clock(clock), m_scripted(ui::ConsoleUser::Mode::Interactive, m_answers, ide.Out()),
      m_terminal(ui::ConsoleUser::Mode::Interactive, std::cin, ide.Out()),
      m_scope(interactive ? m_terminal : m_scripted) {}

void ActionRunner::Run(const std::vector<Action>& actions) {
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const Action& action = actions[i];
        if (action.words.empty())
            continue;
        if (vb::EqualsNoCase(action.words[0], "answer"))
            throw ActionError(action.where + ": an answer must follow an action");

        std::string answers;
        std::size_t next = i + 1;
        for (; next < actions.size() && !actions[next].words.empty() &&
               vb::EqualsNoCase(actions[next].words[0], "answer");
             ++next) {
            if (actions[next].words.size() != 2)
                throw ActionError(actions[next].where + ": usage: answer <reply>");
            answers += actions[next].words[1] + "\n";
        }
        m_answers.clear();
        m_answers.str(answers);

        try {
            RunOne(action);
        } catch (const vb::Error& e) {
            std::string message = "run-time error " + std::to_string(e.Number()) + ": " + e.Description();
            if (e.Number() == vb::err::CannotCreateObject && !com::LastCreateError().empty())
                message += " (" + com::LastCreateError() + ")";
            // Names the action, as the error itself may not: "--do save: run-time error 75: ...".
            throw ActionError(action.where + " " + win::CutForMessage(vb::LowerAscii(action.words[0])) +
                              ": " + message);
        } catch (const std::exception& e) {
            throw ActionError(action.where + ": " + e.what());
        }
        win::DoEvents(); // the environment is idle between two actions of the user
        if (m_answers.peek() != std::char_traits<char>::eof())
            throw ActionError(action.where + ": no dialog asked for the answer \"" +
                              std::string(std::istreambuf_iterator<char>(m_answers), {}) + "\"");
        i = next - 1;
    }
}

// NOLINTNEXTLINE(readability-function-size): the verbs, one branch each, until they become a table
void ActionRunner::RunOne(const Action& action) {
    auto& vbe = *m_ide.Vbe();
    auto& out = m_ide.Out();
    const std::string verb = vb::LCase(action.words[0]);
    const auto& w = action.words;

    if (verb == "open") {
        NeedWords(action, 1, 1, "open <file>");
        m_ide.Open(win::FromCommandLine(w[1]));
    } else if (verb == "select") {
        NeedWords(action, 1, 2, "select <component> [<project>]");
        const auto component = FindComponent(vbe, w[1], w.size() > 2 ? w[2] : std::string());
        vbe.SetActiveVBProject(component->Project());
        vbe.SetSelectedVBComponent(component);
        out << "Selected " << component->Project()->Name() << "." << component->Name() << '\n';
    } else if (verb == "cursor" || verb == "selection") {
        const bool cursor = verb == "cursor";
        if (cursor)
            NeedWords(action, 1, 2, "cursor <line> [<column>]");
        else
            NeedWords(action, 4, 4, "selection <line1> <column1> <line2> <column2>");
        const auto component = Selected(vbe);
        if (!component->CodeModule())
            throw std::invalid_argument(component->Name() + " has no code");
        vbe.SetActiveCodePane(component);
        const long line1 = Number(w[1]);
        const long column1 = cursor ? (w.size() > 2 ? Number(w[2]) : 1) : Number(w[2]);
        const long line2 = cursor ? line1 : Number(w[3]);
        const long column2 = cursor ? column1 : Number(w[4]);
        vbe.ActiveCodePane()->SetSelection(line1, column1, line2, column2);
        out << (cursor ? "Cursor at " : "Selected text in ") << component->Name() << " line " << line1
            << ", column " << column1;
        if (!cursor)
            out << " to line " << line2 << ", column " << column2;
        out << '\n';
    } else if (verb == "click") {
        NeedWords(action, 2, 16, "click <bar> <caption> [<caption>...]");
        auto controls = vbe.CommandBars()->Item(w[1])->Controls();
        std::shared_ptr<vbide::CommandBarControl> control;
        std::string path = w[1];
        for (std::size_t k = 2; k < w.size(); ++k) {
            control = FindEntry(*controls, w[k]);
            if (!control)
                throw std::invalid_argument("\"" + path + "\" has no entry \"" + w[k] + "\"");
            path += " > " + (control->Caption().empty() ? control->TooltipText()
                                                        : vbide::StripAccelerators(control->Caption()));
            if (k + 1 < w.size()) {
                if (control->Type() != vbide::msoControlPopup)
                    throw std::invalid_argument("\"" + path + "\" is not a menu");
                controls = control->Controls();
            }
        }
        out << "Clicked " << path << '\n';
        control->Execute();
    } else if (verb == "open-designer") {
        NeedWords(action, 1, 1, "open-designer <form>");
        OpenDesigner(vbe, w[1], out, true);
    } else if (verb == "rename-control") {
        NeedWords(action, 3, 3, "rename-control <form> <old name> <new name>");
        OpenDesigner(vbe, w[1], out, false)->VBControls()->Item(w[2])->ControlObject()->SetName(w[3]);
        out << "Renamed " << w[1] << "." << w[2] << " to " << w[3] << '\n';
    } else if (verb == "add-control") {
        NeedWords(action, 2, 3, "add-control <form> <class> [<name>]");
        const auto control =
            OpenDesigner(vbe, w[1], out, false)->VBControls()->Add(w[2], w.size() > 3 ? w[3] : std::string());
        out << "Added " << control->ProgID() << " " << control->ControlObject()->Name() << " to " << w[1]
            << '\n';
    } else if (verb == "select-controls") {
        NeedWords(action, 2, 64, "select-controls <form> <control> [<control>...]");
        const auto form = OpenDesigner(vbe, w[1], out, false);
        std::vector<std::shared_ptr<vbide::VBControl>> selection;
        for (std::size_t k = 2; k < w.size(); ++k)
            selection.push_back(DesignerControl(*form, w[k]));
        form->SetSelection(std::move(selection));
        out << "Selected " << w.size() - 2 << " control(s) on " << w[1] << '\n';
    } else if (verb == "save") {
        NeedWords(action, 0, 1, "save [<project>]");
        for (const auto& project : ProjectsNamed(vbe, action)) {
            project->Save();
            out << "Saved " << project->Name() << " (" << project->FileName() << ")\n";
        }
    } else if (verb == "compile") {
        NeedWords(action, 0, 1, "compile [<project>]");
        auto project = w.size() > 1 ? FindProject(vbe, w[1]) : vbe.ActiveVBProject();
        if (!project)
            throw std::invalid_argument("no project is open");
        project->MakeCompiledFile();
        out << "Compiled " << project->Name() << " to " << project->BuildFileName() << '\n';
    } else if (verb == "list") {
        NeedWords(action, 0, 0, "list");
        List();
    } else if (verb == "bar") {
        NeedWords(action, 1, 1, "bar <name>");
        PrintBar(w[1]);
    } else if (verb == "place-bar") {
        NeedWords(action, 5, 5, "place-bar <bar> <position> <left> <top> shown|hidden");
        const auto bar = vbe.CommandBars()->Item(w[1]);
        bar->SetPosition(Number(w[2]));
        bar->SetLeft(Number(w[3]));
        bar->SetTop(Number(w[4]));
        bar->SetVisible(vb::LowerAscii(w[5]) == "shown");
        out << "Placed " << bar->Name() << '\n';
    } else if (verb == "windows") {
        NeedWords(action, 0, 0, "windows");
        PrintWindows();
    } else if (verb == "press") {
        NeedWords(action, 2, 2, "press <window> <control>");
        PressControl(w[1], w[2]);
        out << "Pressed " << w[1] << "." << w[2] << '\n';
    } else if (verb == "scc-status") {
        NeedWords(action, 2, 2, "scc-status <component> <state>");
        const auto component = FindComponent(vbe, w[1], std::string());
        component->SetIconState(Number(w[2]));
        out << "Source-control state of " << component->Name() << ": " << component->IconState() << '\n';
    } else if (verb == "wait") {
        NeedWords(action, 1, 1, "wait <milliseconds>");
        const long milliseconds = Number(w[1]);
        if (milliseconds < 0)
            throw std::invalid_argument("usage: wait <milliseconds>");
        Wait(milliseconds);
        out << "Waited " << milliseconds << " ms\n";
    } else if (verb == "use") {
        NeedWords(action, 2, 64, "use <window> <user command>");
        const std::string command(RestAfterWords(action.text, 2));
        ui::RunUserCommand(VisibleForm(w[1]), command);
        out << "Used " << w[1] << ": " << command << '\n';
    } else if (verb == "bars") {
        NeedWords(action, 0, 0, "bars");
        PrintAddedEntries();
    } else if (verb == "addins") {
        NeedWords(action, 0, 0, "addins");
        PrintAddIns();
    } else if (verb == "load-addin") {
        NeedWords(action, 1, 2, "load-addin <ProgID> [command-line]");
        if (w.size() > 2 && vb::LowerAscii(w[2]) != "command-line")
            throw std::invalid_argument("usage: load-addin <ProgID> [command-line]");
        m_ide.Connect(w[1], w.size() > 2 ? vbide::vbext_cm_CommandLine : vbide::vbext_cm_AfterStartup);
    } else if (verb == "unload-addin") {
        NeedWords(action, 1, 1, "unload-addin <ProgID>");
        m_ide.Disconnect(w[1], vbide::vbext_dm_UserClosed);
    } else {
        throw std::invalid_argument("unknown action \"" + win::CutForMessage(w[0]) + "\"");
    }
}

void ActionRunner::Wait(long milliseconds) {
    if (m_clock) {
        m_clock->Advance(static_cast<std::uint32_t>(milliseconds));
        return;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until) {
        win::DoEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    win::DoEvents();
}

void ActionRunner::List() {
    auto& vbe = *m_ide.Vbe();
    auto& out = m_ide.Out();
    if (!vbe.GroupFileName().empty())
        out << "Group " << vbe.GroupFileName() << '\n';
    if (vbe.VBProjects()->Count() == 0)
        out << "No project is open.\n";
    const auto active = vbe.ActiveVBProject();
    for (const auto& project : *vbe.VBProjects()) {
        out << "Project " << project->Name() << (project == active ? " (active)" : "") << ": "
            << project->FileName() << '\n';
        for (const auto& component : *project->VBComponents()) {
            out << "  " << TypeName(component->Type()) << " " << component->Name();
            if (component->FileCount() > 0)
                out << ": " << component->FileNames(1);
            if (auto* module = component->CodeModule())
                out << " (" << module->CountOfLines() << " lines)";
            out << '\n';
        }
    }
}

void ActionRunner::PrintBar(const std::string& name) {
    const auto bar = m_ide.Vbe()->CommandBars()->Item(name);
    m_ide.Out() << "Command bar " << bar->Name() << " (" << bar->Controls()->Count() << " entries)\n";
    PrintControls(m_ide.Out(), *bar->Controls(), 1);
}

void ActionRunner::PrintWindows() {
    auto& out = m_ide.Out();
    bool any = false;
    for (ui::Form* form : ui::Forms()) {
        if (!form->Visible())
            continue;
        any = true;
        out << "Window " << form->Name() << " [" << form->Caption() << "]\n";
        for (ui::Control* control : form->Controls()) {
            if (!control->Visible())
                continue;
            if (auto* label = dynamic_cast<ui::Label*>(control); label && !label->Caption().empty())
                out << "  " << label->Caption() << '\n';
            if (auto* list = dynamic_cast<ui::ListBox*>(control))
                for (int i = 0; i < list->ListCount(); ++i)
                    out << "  | " << list->List(i) << '\n';
        }
    }
    if (!any)
        out << "No window is open.\n";
}

void ActionRunner::PrintAddedEntries() {
    auto& out = m_ide.Out();
    bool any = false;
    for (const auto& bar : *m_ide.Vbe()->CommandBars()) {
        std::vector<std::shared_ptr<vbide::CommandBarControl>> added;
        for (const auto& control : *bar->Controls())
            if (!bar->BuiltIn() || !control->BuiltIn())
                added.push_back(control);
        if (added.empty() && bar->BuiltIn())
            continue;
        any = true;
        out << "Command bar " << bar->Name();
        if (!bar->BuiltIn())
            out << " (" << (bar->Visible() ? "shown" : "hidden") << ", position " << bar->Position()
                << ", left " << bar->Left() << ", top " << bar->Top() << ")";
        out << '\n';
        for (const auto& control : added)
            PrintControl(out, *control, 1);
    }
    if (!any)
        out << "No add-in has added entries to the command bars.\n";
}

void ActionRunner::PrintAddIns() {
    auto& out = m_ide.Out();
    const auto connected = m_ide.Connected();
    const auto list = m_ide.AddInList();
    if (list.empty())
        out << "No add-in is listed.\n";
    for (const auto& entry : list) {
        const bool on = std::any_of(connected.begin(), connected.end(),
                                    [&](const auto& c) { return vb::EqualsNoCase(c, entry.progId); });
        out << "Add-in " << entry.progId << "=" << entry.value << (on ? " (connected)" : "") << '\n';
    }
}

} // namespace vb6ide
