/*
 * Carries out scripted actions, each a verb followed by words, against the environment's object
 * model (projects, components, designers, command bars) and against the open windows of add-ins.
 * Table builds one row per verb, holding the smallest and largest number of words after the verb,
 * the usage, the help, a handler and an optional checker that validates the words without touching
 * anything. Run hands the actions to m_runner, which idles the environment between actions. Help
 * and Check build the table with a null self; that is only sound because they never call a
 * handler. The lookup helpers match names case-insensitively and throw std::invalid_argument with
 * a message naming what was missing, and echoed names go through CutForMessage or TextForTerminal.
 */
#include "platform/tools/vb6ide/Actions.h"

#include "platform/com/CreateObject.h"
#include "platform/ui/ConsoleUser.h"
#include "platform/ui/ControlNames.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Lists.h"
#include "platform/ui/UserCommand.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"
#include "platform/vbide/CodePane.h"
#include "platform/vbide/VBForm.h"
#include "platform/win/CodePage.h"
#include "platform/win/Messages.h"
#include "platform/win/Paths.h"
#include "platform/win/Timers.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <thread>

namespace vb6ide {

namespace {

// Throws instead of returning null, so callers never need a null check; the first project in
// collection order wins.
std::shared_ptr<vbide::VBProject> FindProject(vbide::VBE& vbe, const std::string& name) {
    for (const auto& project : *vbe.VBProjects())
        if (vb::EqualsNoCase(project->Name(), name))
            return project;
    throw std::invalid_argument("no project \"" + win::CutForMessage(name) + "\" is open");
}

// VBComponents is reached through a non-const reference. A miss returns null so that each caller
// can phrase its own error.
std::shared_ptr<vbide::VBComponent> FindComponent(const vbide::VBProject& project, const std::string& name) {
    for (const auto& component : *const_cast<vbide::VBProject&>(project).VBComponents())
        if (vb::EqualsNoCase(component->Name(), name))
            return component;
    return nullptr;
}

// The component by name: in the named project, else in the active project, then in the others.
std::shared_ptr<vbide::VBComponent> FindComponent(vbide::VBE& vbe, const std::string& name,
                                                  const std::string& project) {
    // When a project is named, only that project is searched and there is no fallback to the
    // others.
    if (!project.empty()) {
        if (auto found = FindComponent(*FindProject(vbe, project), name))
            return found;
        throw std::invalid_argument("project " + win::CutForMessage(project) + " has no component \"" +
                                    win::CutForMessage(name) + "\"");
    }
    // ActiveVBProject may be null. When two projects share a component name, the active project's
    // component wins. The loop below scans every project, the active one again included, in
    // collection order.
    if (const auto active = vbe.ActiveVBProject())
        if (auto found = FindComponent(*active, name))
            return found;
    for (const auto& each : *vbe.VBProjects())
        if (auto found = FindComponent(*each, name))
            return found;
    throw std::invalid_argument("no open project has a component \"" + win::CutForMessage(name) + "\"");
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
    // An empty project name means the search order of FindComponent: the active project first,
    // then the others.
    const auto component = FindComponent(vbe, form, {});
    auto designer = component->Designer();
    if (!designer)
        throw std::invalid_argument(win::CutForMessage(form) + " has no designer");
    // "open-designer" passes always = true and so reactivates and announces even an open designer.
    // The editing verbs pass false and only open a closed one, which keeps their output free of
    // extra lines.
    if (always || !component->HasOpenDesigner()) {
        component->Activate();
        out << "Opened the designer of " << win::TextForTerminal(component->Name()) << '\n';
    }
    return designer;
}

// A control of a designer by name, or "name(index)" for an element of a control array.
std::shared_ptr<vbide::VBControl> DesignerControl(vbide::VBForm& form, const std::string& word) {
    // A plain name has no index and is looked up whole through Item. For "optMode(2)", the loop
    // needs a control named optMode (in any case) whose Index is 2.
    const auto named = ui::ParseControlName(word);
    if (!named.index)
        return form.VBControls()->Item(word);
    for (const auto& control : form.VBControls()->All())
        if (vb::EqualsNoCase(control->ControlObject()->Name(), named.name) &&
            control->Index() == *named.index)
            return control;
    throw std::invalid_argument(form.Parent()->Name() + " has no control " + win::CutForMessage(word));
}

// words[1], when present, names one project and a missing one throws. Without it, every open
// project is returned in collection order.
std::vector<std::shared_ptr<vbide::VBProject>> ProjectsNamed(vbide::VBE& vbe, const Action& action) {
    if (action.words.size() > 1)
        return {FindProject(vbe, action.words[1])};
    std::vector<std::shared_ptr<vbide::VBProject>> all(vbe.VBProjects()->begin(), vbe.VBProjects()->end());
    return all;
}

// Any value not listed, including one outside the enumeration, prints as "component".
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

// Indents two spaces per depth level. "| " marks the start of a group, "> " a popup and "- " any
// other control. For example, a button at depth 1 with caption "&Save" and tag T prints "  - Save
// [T]". A control without a caption shows its tooltip in parentheses, and popups recurse one level
// deeper.
void PrintControl(std::ostream& out, const vbide::CommandBarControl& control, int depth) {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << (control.BeginGroup() ? "| " : "")
        << (control.Type() == vbide::msoControlPopup ? "> " : "- ")
        << win::TextForTerminal(control.Caption().empty() ? "(" + control.TooltipText() + ")"
                                                          : vbide::StripAccelerators(control.Caption()));
    if (!control.Tag().empty())
        out << "  [" << win::TextForTerminal(control.Tag()) << "]";
    // The face is printed only for buttons and only when it is not 0; help and disabled follow the
    // same only-when-set pattern.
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
    // A caption match comes first. Only when it fails are caption-less controls compared by
    // tooltip, case-insensitively.
    if (auto control = controls.Find(caption))
        return control;
    for (const auto& control : controls)
        if (control->Caption().empty() && vb::EqualsNoCase(control->TooltipText(), caption))
            return control;
    return nullptr;
}

// Selects text in the selected component's code pane (a cursor when both ends are one place).
std::shared_ptr<vbide::VBComponent> SelectText(vbide::VBE& vbe, long line1, long column1, long line2,
                                               long column2) {
    // Throws when nothing is selected or the component has no code module. The pane is made active
    // first so that ActiveCodePane returns this component's pane.
    auto component = Selected(vbe);
    if (!component->CodeModule())
        throw std::invalid_argument(component->Name() + " has no code");
    vbe.SetActiveCodePane(component);
    vbe.ActiveCodePane()->SetSelection(line1, column1, line2, column2);
    return component;
}

// A command bar by name; an unknown name is said as such (the bars' Item only says error 5).
std::shared_ptr<vbide::CommandBar> Bar(vbide::VBE& vbe, const std::string& name) {
    auto bar = vbe.CommandBars()->Find(name);
    if (!bar)
        throw std::invalid_argument("no command bar \"" + win::CutForMessage(name) + "\"");
    return bar;
}

// Clicks a command bar entry: words are "click", the bar, then the captions down through its popups.
void Click(vbide::VBE& vbe, std::ostream& out, const std::vector<std::string>& words) {
    // words[1] is the bar and each later word goes one level down. The table asks for at least two
    // words, so the loop runs at least once and control is set before Execute. For example, "click
    // Bar File Save" builds the path "Bar > File > Save", and File must be a popup because another
    // word follows it.
    auto controls = Bar(vbe, words[1])->Controls();
    std::shared_ptr<vbide::CommandBarControl> control;
    std::string path = words[1];
    for (std::size_t k = 2; k < words.size(); ++k) {
        control = FindEntry(*controls, words[k]);
        if (!control)
            throw std::invalid_argument("\"" + win::CutForMessage(path) + "\" has no entry \"" +
                                        win::CutForMessage(words[k]) + "\"");
        // The path shows the caption without accelerators, or the tooltip for a caption-less
        // button. Only the part of the path built so far goes into error messages.
        path += " > " + (control->Caption().empty() ? control->TooltipText()
                                                    : vbide::StripAccelerators(control->Caption()));
        if (k + 1 < words.size()) {
            if (control->Type() != vbide::msoControlPopup)
                throw std::invalid_argument("\"" + path + "\" is not a menu");
            controls = control->Controls();
        }
    }
    // Printed before Execute, so anything the click itself prints or asks comes after this line.
    out << "Clicked " << win::TextForTerminal(path) << '\n';
    control->Execute();
}

// A visible form by name.
ui::Form& VisibleForm(const std::string& formName) {
    // Hidden forms are skipped, so a hidden form whose name matches is treated as missing; the
    // first visible match wins.
    for (ui::Form* form : ui::Forms())
        if (vb::EqualsNoCase(form->Name(), formName) && form->Visible())
            return *form;
    throw std::invalid_argument("no window " + win::CutForMessage(formName) + " is open");
}

// Clicks a control of a visible form: "cmdOK", or "optMode(2)" for an element of a control array. A
// person cannot click a hidden or disabled control: that is an error naming it.
void PressControl(const std::string& formName, const std::string& controlName) {
    ui::Form& form = VisibleForm(formName);
    const auto named = ui::ParseControlName(controlName);
    ui::Control* control = form.FindControl(named.name, named.index);
    if (!control)
        throw std::invalid_argument("the window " + form.Name() + " has no control \"" +
                                    win::CutForMessage(controlName) + "\"");
    // A control that is both hidden and disabled is reported as hidden.
    if (!control->Visible() || !control->Enabled())
        throw std::invalid_argument("the control " + win::CutForMessage(controlName) + " of the window " +
                                    form.Name() + " is " + (control->Visible() ? "disabled" : "hidden"));
    control->UserClick();
}

// Checks that the action's words from first up to (not including) end are whole numbers.
void CheckNumbers(const Action& action, std::size_t first, std::size_t end = SIZE_MAX) {
    // Each word is parsed only so that actions::Number can reject it; the value is dropped. The
    // default end of SIZE_MAX means up to the last word.
    for (std::size_t k = first; k < std::min(end, action.words.size()); ++k)
        actions::Number(action.words[k]);
}

bool Shown(const std::string& word) {
    // Choice gives the index of the matching choice, so "shown" is true and "hidden" is false.
    return actions::Choice(word, {"shown", "hidden"}) == 0;
}

// The time of a "wait": at least 0, and at most what the clock moves in one step.
long Milliseconds(const std::string& word) {
    // The upper bound is UINT32_MAX because Wait passes the value to the clock as a std::uint32_t.
    // The negative test comes first, so the cast to unsigned only sees values of 0 or more;
    // 4294967296, for example, is rejected.
    const long milliseconds = actions::Number(word);
    if (milliseconds < 0 || static_cast<unsigned long>(milliseconds) > UINT32_MAX)
        throw std::invalid_argument("usage: wait <milliseconds>");
    return milliseconds;
}

const char* WindowTypeName(vbide::vbext_WindowType type) {
    switch (type) {
    case vbide::vbext_wt_CodeWindow:
        return "Code window";
    case vbide::vbext_wt_Designer:
        return "Designer";
    default:
        return "Window";
    }
}

} // namespace

// The table is built with this runner as self, and m_runner runs with those verbs. m_scope binds
// to the console in interactive mode and otherwise to the runner's scripted user. Because m_runner
// takes m_verbs and m_scope takes m_terminal or m_runner.User(), those members must be declared
// ahead of the ones that use them.
ActionRunner::ActionRunner(Ide& ide, bool interactive, win::VirtualClock* clock)
    : m_ide(ide), m_clock(clock), m_verbs(Table(this)),
      m_runner(m_verbs, ide.Out(), [] { win::DoEvents(); }), // the environment idles between two actions
      m_terminal(ui::ConsoleUser::Mode::Interactive, std::cin, ide.Out()),
      m_scope(interactive ? m_terminal : m_runner.User()) {}

void ActionRunner::Run(const std::vector<Action>& actions) {
    m_runner.Run(actions);
}

// With a null self, only the texts and the checkers are used; running a handler would dereference
// null.
std::string ActionRunner::Help() {
    return Table(nullptr).Help();
}

void ActionRunner::Check(const std::vector<Action>& actions) {
    // Applies the word counts and the checker of each row without touching the environment, since
    // no handler runs.
    actions::CheckActions(Table(nullptr), actions);
}

// NOLINTNEXTLINE(readability-function-size): a designed table, one row per verb
actions::Verbs ActionRunner::Table(ActionRunner* self) {
    // The environment, its output and the action's words, for the handlers below.
    auto vbe = [self]() -> vbide::VBE& { return *self->m_ide.Vbe(); };
    auto out = [self]() -> std::ostream& { return self->m_ide.Out(); };
    using W = const Action&;
    return actions::Verbs({
        {"open", 1, 1, "open <file>", "open a project (.vbp) or a group (.vbg)",
         [self](W a) { self->m_ide.Open(win::FromCommandLine(a.words[1])); }},
        {"select", 1, 2, "select <component> [<project>]",
         "select a component in the project window\n(the active project is searched first)",
         [=](W a) {
             // The optional third word restricts the search to that project; without it the active
             // project is searched first.
             const auto component = FindComponent(vbe(), a.words[1], a.words.size() > 2 ? a.words[2] : "");
             // The component's project is made active before the component is selected within it.
             vbe().SetActiveVBProject(component->Project());
             vbe().SetSelectedVBComponent(component);
             out() << "Selected "
                   << win::TextForTerminal(component->Project()->Name() + "." + component->Name()) << '\n';
         }},
        {"cursor", 1, 2, "cursor <line> [<column>]", "put the cursor in the selected component's code pane",
         [=](W a) {
             const long line = actions::Number(a.words[1]);
             const long column = a.words.size() > 2 ? actions::Number(a.words[2]) : 1;
             // Both ends at the same place make a cursor rather than a selection.
             const auto component = SelectText(vbe(), line, column, line, column);
             out() << "Cursor at " << win::TextForTerminal(component->Name()) << " line " << line
                   << ", column " << column << '\n';
         },
         [](W a) { CheckNumbers(a, 1); }},
        {"selection", 4, 4, "selection <line1> <column1> <line2> <column2>", "select text in that code pane",
         [=](W a) {
             const long line1 = actions::Number(a.words[1]);
             const long column1 = actions::Number(a.words[2]);
             const long line2 = actions::Number(a.words[3]);
             const long column2 = actions::Number(a.words[4]);
             const auto component = SelectText(vbe(), line1, column1, line2, column2);
             out() << "Selected text in " << win::TextForTerminal(component->Name()) << " line " << line1
                   << ", column " << column1 << " to line " << line2 << ", column " << column2 << '\n';
         },
         [](W a) { CheckNumbers(a, 1); }},
        {"click", 2, 16, "click <bar> <caption> [<caption>...]",
         "click a command bar entry, through its popups by caption, e.g.\n"
         "click \"Project Window Module/Class Folder\" \"Insert Test Comment\"\n"
         "(a toolbar button without caption by its tooltip:\nclick Pilvex \"To-Do List\")",
         [=](W a) { Click(vbe(), out(), a.words); }},
        actions::AnswerVerb("answers the next dialog of the action above it\n"
                            "(\"Yes\", \"No\", \"OK\", \"Cancel\"... or an input box's text;\n"
                            "for a form shown modally, the control to click: answer cmdGo);\n"
                            "a dialog without an answer takes its default button."),
        {"open-designer", 1, 1, "open-designer <form>",
         "open a form's designer, as a double click in the project\nwindow does (the form is activated)",
         [=](W a) { OpenDesigner(vbe(), a.words[1], out(), true); }},
        {"rename-control", 3, 3, "rename-control <form> <old name> <new name>", "rename a control on a form",
         [=](W a) {
             const auto& w = a.words;
             // The designer opens only when closed. The checker validates the syntax of the old
             // name alone, because the form and the new name are not parsed.
             DesignerControl(*OpenDesigner(vbe(), w[1], out(), false), w[2])->ControlObject()->SetName(w[3]);
             out() << "Renamed " << win::TextForTerminal(w[1] + "." + w[2]) << " to "
                   << win::TextForTerminal(w[3]) << '\n';
         },
         [](W a) { ui::ParseControlName(a.words[2]); }},
        {"add-control", 2, 3, "add-control <form> <class> [<name>]",
         "add a control (\"VB.CommandButton\" or \"CommandButton\")",
         [=](W a) {
             const auto& w = a.words;
             // The name is optional and is passed as an empty string when absent. The printed name
             // is read back from the new control.
             const auto control =
                 OpenDesigner(vbe(), w[1], out(), false)->VBControls()->Add(w[2], w.size() > 3 ? w[3] : "");
             out() << "Added " << win::TextForTerminal(control->ProgID()) << " "
                   << win::TextForTerminal(control->ControlObject()->Name()) << " to "
                   << win::TextForTerminal(w[1]) << '\n';
         }},
        {"select-controls", 2, 64, "select-controls <form> <control> [<control>...]",
         "select controls on a form's designer, in that order\n"
         "(these three open the form's designer first when it is closed)",
         [=](W a) {
             const auto form = OpenDesigner(vbe(), a.words[1], out(), false);
             std::vector<std::shared_ptr<vbide::VBControl>> selection;
             // The first unknown name throws before SetSelection, so a bad list leaves the
             // designer's selection as it was.
             for (std::size_t k = 2; k < a.words.size(); ++k)
                 selection.push_back(DesignerControl(*form, a.words[k]));
             form->SetSelection(selection);
             out() << "Selected " << a.words.size() - 2 << " control(s) on "
                   << win::TextForTerminal(a.words[1]) << '\n';
         },
         [](W a) {
             for (std::size_t k = 2; k < a.words.size(); ++k)
                 ui::ParseControlName(a.words[k]);
         }},
        {"save", 0, 1, "save [<project>]", "save the projects (or one) and their changed components",
         [=](W a) {
             // Each project is saved and reported in turn, so a failure part way leaves the
             // earlier projects saved.
             for (const auto& project : ProjectsNamed(vbe(), a)) {
                 project->Save();
                 out() << "Saved " << win::TextForTerminal(project->Name()) << " ("
                       << win::TextForTerminal(project->FileName()) << ")\n";
             }
         }},
        {"compile", 0, 1, "compile [<project>]", "make the compiled file of the active (or named) project",
         [=](W a) {
             // With no name, the active project is used and may be null. A named project that is
             // missing throws inside FindProject.
             auto project = a.words.size() > 1 ? FindProject(vbe(), a.words[1]) : vbe().ActiveVBProject();
             if (!project)
                 throw std::invalid_argument("no project is open");
             project->MakeCompiledFile();
             out() << "Compiled " << win::TextForTerminal(project->Name()) << " to "
                   << win::TextForTerminal(project->BuildFileName()) << '\n';
         }},
        {"list", 0, 0, "list", "print the projects and their components", [self](W) { self->List(); }},
        {"panes", 0, 0, "panes", "print the environment's open code windows and designers",
         [self](W) { self->PrintPanes(); }},
        {"bar", 1, 1, "bar <name>", "print a command bar's entries",
         [self](W a) { self->PrintBar(a.words[1]); }},
        {"bars", 0, 0, "bars",
         "print the bars add-ins made and the entries they added\nto the environment's own bars",
         [self](W) { self->PrintAddedEntries(); }},
        {"addins", 0, 0, "addins", "print the add-in list and what is connected",
         [self](W) { self->PrintAddIns(); }},
        {"windows", 0, 0, "windows", "print the open windows of the add-ins (captions, labels, lists)",
         [self](W) { self->PrintWindows(); }},
        {"press", 2, 2, "press <window> <control>",
         "click a control of an open window, e.g. press frmMessage cmdOK\n"
         "(\"name(index)\" for an element of a control array)",
         [=](W a) {
             PressControl(a.words[1], a.words[2]);
             out() << "Pressed " << win::TextForTerminal(a.words[1] + "." + a.words[2]) << '\n';
         },
         [](W a) { ui::ParseControlName(a.words[2]); }},
        {"use", 2, 64, "use <window> <user command>",
         "act on an open window as a person does, e.g.\n"
         "use frmOptions click tabOptions tab 7\n"
         "use frmOptions type txtAutoSave \"15\"\n"
         "typing goes in at the caret: to replace a box's text, select\n"
         "it first (Ctrl+A, or Home then Shift+End):\n"
         "use frmOptions click txtStartLine\n"
         "use frmOptions key Ctrl+A",
         [=](W a) {
             // The raw text after the first two words is kept as typed, so the quoting and spacing
             // of the user command reach RunUserCommand intact.
             const std::string command(actions::RestAfterWords(a.text, 2));
             ui::RunUserCommand(VisibleForm(a.words[1]), command);
             out() << "Used " << win::TextForTerminal(a.words[1]) << ": " << win::TextForTerminal(command)
                   << '\n';
         }},
        {"scc-status", 2, 2, "scc-status <component> <state>",
         "the source-control state the component's icon shows",
         [=](W a) {
             const auto component = FindComponent(vbe(), a.words[1], "");
             // The state is read back from the component after being set, so the output shows what
             // the component holds.
             component->SetIconState(actions::Number(a.words[2]));
             out() << "Source-control state of " << win::TextForTerminal(component->Name()) << ": "
                   << component->IconState() << '\n';
         },
         [](W a) { CheckNumbers(a, 2); }},
        {"load-addin", 1, 2, "load-addin <ProgID> [command-line]",
         "connect an add-in (connect mode 0, or 3 with command-line,\nas when the environment runs from its "
         "command line); one connected already stays so",
         [self](W a) {
             // As the Add-In Manager, which just shows such an add-in as loaded: connected at
             // start-up (vbaddin.ini) or earlier in the run, it stays as it is.
             if (self->m_ide.IsConnected(a.words[1])) {
                 // Returns before Connect so that an add-in already connected is not connected a
                 // second time.
                 self->m_ide.Out() << "Add-in " << win::TextForTerminal(a.words[1])
                                   << " is connected already\n";
                 return;
             }
             // A second word means command-line mode; the checker has already required it to be
             // "command-line" in any case.
             self->m_ide.Connect(a.words[1], a.words.size() > 2 ? vbide::vbext_cm_CommandLine
                                                                : vbide::vbext_cm_AfterStartup);
         },
         [](W a) {
             if (a.words.size() > 2 && vb::LowerAscii(a.words[2]) != "command-line")
                 throw std::invalid_argument("usage: load-addin <ProgID> [command-line]");
         }},
        {"unload-addin", 1, 1, "unload-addin <ProgID>", "disconnect it",
         [self](W a) { self->m_ide.Disconnect(a.words[1], vbide::vbext_dm_UserClosed); }},
        {"place-bar", 5, 5, "place-bar <bar> <position> <left> <top> shown|hidden",
         "move a toolbar (position 1 top, 3 bottom, 4 floating...),\nshow or hide it",
         [=](W a) {
             // The checker has validated words 2 to 4 as numbers and word 5 as shown or hidden, so
             // only the bar name can still fail here.
             const auto bar = Bar(vbe(), a.words[1]);
             bar->SetPosition(actions::Number(a.words[2]));
             bar->SetLeft(actions::Number(a.words[3]));
             bar->SetTop(actions::Number(a.words[4]));
             bar->SetVisible(Shown(a.words[5]));
             out() << "Placed " << win::TextForTerminal(bar->Name()) << '\n';
         },
         [](W a) {
             CheckNumbers(a, 2, 5);
             Shown(a.words[5]);
         }},
        {"wait", 1, 1, "wait <milliseconds>",
         "idle that long while timers fire (with --virtual-clock the\n"
         "clock moves at once: wait 60000 is one minute of timers)",
         [=](W a) {
             // The same parse serves as the checker, so an out-of-range value fails before any
             // action runs.
             const long milliseconds = Milliseconds(a.words[1]);
             self->Wait(milliseconds);
             out() << "Waited " << milliseconds << " ms\n";
         },
         [](W a) { Milliseconds(a.words[1]); }},
    });
}

// With a virtual clock, time jumps forward at once and the timers it passes are left to the clock.
// Otherwise events are pumped about every 10 ms until the deadline, followed by one last pump so
// that timers due at the very end still fire. For example, "wait 25" pumps at about 0, 10 and 20
// ms, then once more after 30.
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

// Prints the group file only when one is open. The active project is marked by comparing pointers,
// only the first file name of a component is shown, and only components with a code module get a
// line count.
void ActionRunner::List() {
    auto& vbe = *m_ide.Vbe();
    auto& out = m_ide.Out();
    if (!vbe.GroupFileName().empty())
        out << "Group " << win::TextForTerminal(vbe.GroupFileName()) << '\n';
    if (vbe.VBProjects()->Count() == 0)
        out << "No project is open.\n";
    const auto active = vbe.ActiveVBProject();
    for (const auto& project : *vbe.VBProjects()) {
        out << "Project " << win::TextForTerminal(project->Name()) << (project == active ? " (active)" : "")
            << ": " << win::TextForTerminal(project->FileName()) << '\n';
        for (const auto& component : *project->VBComponents()) {
            out << "  " << TypeName(component->Type()) << " " << win::TextForTerminal(component->Name());
            if (component->FileCount() > 0)
                out << ": " << win::TextForTerminal(component->FileNames(1));
            if (auto* module = component->CodeModule())
                out << " (" << module->CountOfLines() << " lines)";
            out << '\n';
        }
    }
}

// Only code windows and designers are listed. A window without a component is named by its caption
// instead.
void ActionRunner::PrintPanes() {
    auto& out = m_ide.Out();
    bool any = false;
    for (const auto& window : *m_ide.Vbe()->Windows()) {
        const auto type = window->Type();
        if (type != vbide::vbext_wt_CodeWindow && type != vbide::vbext_wt_Designer)
            continue;
        any = true;
        const auto component = window->Component();
        out << WindowTypeName(type) << " "
            << (component ? win::TextForTerminal(component->Project()->Name() + "." + component->Name())
                          : win::TextForTerminal(window->Caption()))
            << (window->Visible() ? "" : " (hidden)") << '\n';
    }
    if (!any)
        out << "No code window or designer is open.\n";
}

void ActionRunner::PrintBar(const std::string& name) {
    const auto bar = Bar(*m_ide.Vbe(), name);
    // The count covers the top-level entries only, while the listing below goes into the popups.
    m_ide.Out() << "Command bar " << win::TextForTerminal(bar->Name()) << " (" << bar->Controls()->Count()
                << " entries)\n";
    PrintControls(m_ide.Out(), *bar->Controls(), 1);
}

void ActionRunner::PrintWindows() {
    auto& out = m_ide.Out();
    bool any = false;
    // Only visible forms and their visible controls are shown. Labels with a caption are printed
    // through LinesForTerminal so that multi-line captions stay readable, and each list item gets
    // its own "| " line.
    for (ui::Form* form : ui::Forms()) {
        if (!form->Visible())
            continue;
        any = true;
        out << "Window " << win::TextForTerminal(form->Name()) << " ["
            << win::LinesForTerminal(form->Caption()) << "]\n";
        for (ui::Control* control : form->Controls()) {
            if (!control->Visible())
                continue;
            if (auto* label = dynamic_cast<ui::Label*>(control); label && !label->Caption().empty())
                out << "  " << win::LinesForTerminal(label->Caption()) << '\n';
            if (auto* list = dynamic_cast<ui::ListBox*>(control))
                for (int i = 0; i < list->ListCount(); ++i)
                    out << "  | " << win::TextForTerminal(list->List(i)) << '\n';
        }
    }
    if (!any)
        out << "No window is open.\n";
}

// On a built-in bar, only controls that are not built in count as added. An add-in's own bar lists
// every control and is printed even when empty, along with its visibility, position, left and top.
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
        out << "Command bar " << win::TextForTerminal(bar->Name());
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
    // Each listed ProgID is marked connected when it matches any connected one, ignoring case.
    const auto connected = m_ide.Connected();
    const auto list = m_ide.AddInList();
    if (list.empty())
        out << "No add-in is listed.\n";
    for (const auto& entry : list) {
        const bool on = std::any_of(connected.begin(), connected.end(),
                                    [&](const auto& c) { return vb::EqualsNoCase(c, entry.progId); });
        out << "Add-in " << win::TextForTerminal(entry.progId) << "=" << win::TextForTerminal(entry.value)
            << (on ? " (connected)" : "") << '\n';
    }
}

} // namespace vb6ide
