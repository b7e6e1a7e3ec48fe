// The source-changing commands: error handling in and out of a component, the lines of a code pane's
// selection, the procedure at the cursor or every component of every open project; line numbers in
// and out; the comment block.
//
// Each follows one pattern: guard (a template chosen, and its files readable, where one is needed; the
// component writable), show the progress window and set it busy, clear the engine's Cancel, run the
// engine, read Cancel after each engine step, put the outcome into the window's heading and set it
// finished. The window is set finished on every way out, an error report's Abort included, so that its
// OK button and the toolbar never stay disabled. The engine is handed the component's own project,
// which in a project group need not be the active one.
#include "addin/ide/Connect.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/Templates.h"
#include "addin/engine/clsMessages.h"
#include "addin/ide/AddIn.h"
#include "addin/options/frmInsertOptions.h"
#include "addin/options/frmOptions.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/App.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/CodePane.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBProject.h"
#include "shared/ErrorReport.h"

namespace {

// Most commands use this as their cancel heading; only hWndCodeNumber_Click passes its own text.
constexpr const char* kCancelled = "Operation was cancelled by user.";
constexpr const char* kNoTemplate = "Please select a template to use before continuing";

// Raises ObjectVariableNotSet when goVBE is null, so a step inside ErrorReport::RunSteps fails
// through the error report instead of dereferencing a null pointer.
vbide::VBE& Environment() {
    if (!goVBE)
        vb::Raise(vb::err::ObjectVariableNotSet);
    return *goVBE;
}

// Raises when the environment reports no selected component, so a later step never works on a null
// component.
std::shared_ptr<vbide::VBComponent> SelectedComponent() {
    auto component = Environment().SelectedVBComponent();
    if (!component)
        vb::Raise(vb::err::ObjectVariableNotSet);
    return component;
}

// Raises when the component has no code module, so every engine call below gets a real module.
vbide::CodeModule& CodeOf(vbide::VBComponent& component) {
    auto* module = component.CodeModule();
    if (!module)
        vb::Raise(vb::err::ObjectVariableNotSet);
    return *module;
}

// A module without procedures has only its declarations section; nothing to insert or number.
bool HasProcedures(const vbide::CodeModule& module) {
    // Counting example: a module with 5 declaration lines and 5 lines in all answers false, and
    // one with 12 lines in all answers true. Only the project-wide insert uses this check.
    return module.CountOfLines() > module.CountOfDeclarationLines();
}

// False (after telling the user) when no default template is chosen.
bool TemplateChosen() {
    // Only a non-empty default template name counts as chosen. Whether its files can be read is
    // checked separately by TemplateReadable, which callers call after this.
    if (!EnsureEngine().DefaultTemplate().empty())
        return true;
    // The box carries the application's title, as do the other guard messages in this file.
    ui::MsgBox(kNoTemplate, ui::vbOKOnly, vb::App().Title());
    return false;
}

// Callers keep their own `shown` flag where the point of showing varies, so that the window is
// shown once per command.
void ShowProgress() {
    EnsureMessages().Show(true);
}

} // namespace

// ---- Single components ----

struct Connect::ComponentCommand {
    // Selects which engine calls step 60 of RunComponentCommand makes.
    enum class Kind { Insert, Remove, Number, UnNumber };
    // When the progress window is shown and set busy, and when the read-only check runs.
    enum class Order {
        ShowBusyCheck, // module and form members: Show, busy, check
        BusyCheckShow, // code-window insert, number, un-number: busy, check, Show after it
        BusyShowCheck, // the removals with the insert mode dialog: busy, Show, check, dialog
    };
    // A label handed to ErrorReport::RunSteps that names the command in its error reports.
    std::string_view source;
    Kind kind;
    // Only the Insert commands set this. Removing and numbering run without a template.
    bool needsTemplate;
    // When true and the code pane has a non-empty selection, the insert options dialog asks
    // whether to work on the selection only.
    bool dialog;
    Order order;
    // Heading shown while the engine runs. Remove writes its own two headings, which is why the
    // removal commands pass an empty string.
    const char* busyText;
    const char* doneText;
    // Outcome heading when FileSkip refuses the component. It is written through finish, so the
    // engine never runs.
    const char* readOnlyText;
    const char* cancelText;
};

// The template guard runs before RunSteps, so a missing or unreadable template returns before the
// window is shown or set busy. Steps 10 to 70 run in order. Each step after 30 checks `finished`,
// so a read-only component or a cancelled dialog skips the engine and keeps its own heading.
void Connect::RunComponentCommand(const ComponentCommand& command) {
    using Kind = ComponentCommand::Kind;
    using Order = ComponentCommand::Order;
    // Short-circuit: TemplateChosen's message comes first, and readability is checked only once a
    // template is chosen.
    if (command.needsTemplate && (!TemplateChosen() || !TemplateReadable()))
        return;

    std::shared_ptr<vbide::VBComponent> component;
    bool selectionOnly = false;
    bool finished = false; // the outcome is in the window: the remaining steps are skipped
    // Whether the progress window has been shown yet, so that finish and step 50 show it at most
    // once whatever the Order.
    bool shown = false;
    // Used for the early outcomes (read-only component, cancelled dialog). It shows the window if
    // the Order has not yet done so, writes the heading and marks the rest as skipped.
    auto finish = [&](const std::string& text) {
        if (!shown)
            ShowProgress();
        shown = true;
        goMessages->SetMessageText(text);
        finished = true;
    };

    ErrorReport::RunSteps(
        command.source,
        {
            {10, [&] { component = SelectedComponent(); }},
            {20,
             [&] {
                 // SetButtonState(0) is the busy state, and 1 at the end of the method is the
                 // finished one.
                 auto& messages = EnsureMessages();
                 // ShowBusyCheck shows the window before setting it busy. The other orders set
                 // busy first. BusyShowCheck then shows at once, while BusyCheckShow leaves
                 // showing to finish or step 50.
                 if (command.order == Order::ShowBusyCheck) {
                     ShowProgress();
                     shown = true;
                     messages.SetButtonState(0);
                 } else {
                     messages.SetButtonState(0);
                     if (command.order == Order::BusyShowCheck) {
                         ShowProgress();
                         shown = true;
                     }
                 }
             }},
            {30,
             [&] {
                 // A true FileSkip means the component cannot be changed. With BusyCheckShow,
                 // finish is what first shows the window here.
                 if (AddIn::FileSkip(*component))
                     finish(command.readOnlyText);
             }},
            {40,
             [&] {
                 // The dialog step does nothing once an outcome is set or when the command takes
                 // no dialog. selectionOnly then stays false and the whole module is worked on.
                 if (finished || !command.dialog)
                     return;
                 // The form's default instance is loaded here and unloaded below on each run, so
                 // no state carries from one command to the next.
                 auto& dialog = ui::Default<frmInsertOptions>();
                 dialog.Load();
                 long startLine = 0, startColumn = 0, endLine = 0, endColumn = 0;
                 CodeOf(*component).CodePane().GetSelection(startLine, startColumn, endLine, endColumn);
                 if (startLine < endLine || startColumn < endColumn) {
                     // Option 2 is preselected, and its value after the modal dialog closes
                     // becomes selectionOnly, so leaving it as is works on the selection.
                     dialog.optInertDest(2).SetValue(true);
                     dialog.Show(ui::vbModal);
                     selectionOnly = dialog.optInertDest(2).Value();
                 }
                 // Read while the form is still loaded. When no dialog was shown, this is still
                 // read before Unload.
                 const bool cancelled = dialog.Cancelled();
                 dialog.Unload();
                 if (cancelled)
                     finish(kCancelled);
             }},
            {50,
             [&] {
                 // Here BusyCheckShow commands first show the window. Cancel is cleared just
                 // before the engine runs, so a cancel left from an earlier command does not stop
                 // this one.
                 if (finished)
                     return;
                 if (!shown)
                     ShowProgress();
                 shown = true;
                 goEngine->SetCancel(false);
             }},
            {60,
             [&] {
                 if (finished)
                     return;
                 // Each step is a separate lambda, so the module is looked up again from the
                 // component kept in step 10.
                 auto& module = CodeOf(*component);
                 switch (command.kind) {
                 case Kind::Insert:
                     goMessages->SetMessageText(command.busyText);
                     goEngine->InsertModuleErrorCode(&module, component->Name(), component->Project().get(),
                                                     selectionOnly, false);
                     // Numbering follows insertion over the same range unless the engine's
                     // SkipNumbering option is set or the insertion was cancelled. Either way,
                     // step 70 reads Cancel afterwards.
                     if (goEngine->SkipNumbering() || goEngine->Cancel())
                         break;
                     goMessages->SetMessageText("Adding line-numbers, please wait...");
                     goEngine->NumberModule(&module, selectionOnly);
                     break;
                 case Kind::Remove:
                     // The whole module's line numbers go first, also when only a selection is chosen.
                     goMessages->SetMessageText("Removing line-numbers, please wait...");
                     goEngine->UnNumberModule(&module, false);
                     // When the line-number removal was cancelled, the error code stays in place
                     // and step 70 reports the cancel.
                     if (goEngine->Cancel())
                         break;
                     goMessages->SetMessageText("Removing Error Code, please wait...");
                     goEngine->RemoveModuleErrorCode(&module, selectionOnly);
                     break;
                 case Kind::Number:
                     goMessages->SetMessageText(command.busyText);
                     // Numbering is limited to the selection when the dialog chose it, and covers
                     // the whole module otherwise.
                     goEngine->NumberModule(&module, selectionOnly);
                     break;
                 case Kind::UnNumber:
                     goMessages->SetMessageText(command.busyText);
                     goEngine->UnNumberModule(&module, selectionOnly);
                     break;
                 }
             }},
            {70,
             [&] {
                 if (finished)
                     return;
                 // Cancel is read once after the engine's last step. A cancel puts cancelText in
                 // the heading and skips compiling.
                 if (goEngine->Cancel()) {
                     goMessages->SetMessageText(command.cancelText);
                     return;
                 }
                 // Only insertion compiles, and only when the engine's BuildProject option is set.
                 // CompileProject reports its own failure as a status line, and doneText still
                 // follows.
                 if (command.kind == Kind::Insert && goEngine->BuildProject())
                     CompileProject();
                 goMessages->SetMessageText(command.doneText);
             }},
        });
    // This sits after RunSteps, so it runs after any early outcome and after an aborted error
    // report, leaving the OK button and toolbar enabled.
    EnsureMessages().SetButtonState(1);
}

namespace {
using Kind = Connect::ComponentCommand::Kind;
using Order = Connect::ComponentCommand::Order;
} // namespace

void Connect::hWndModuleInsert_Click(const ControlRef&, bool&, bool&) {
    // A module-level insert: a template is needed, there is no selection dialog, and the window is
    // shown before the busy state.
    RunComponentCommand({": Connect.hWndModuleInsert_Click", Kind::Insert, true, false, Order::ShowBusyCheck,
                         "Adding Error Code, please wait...", "Pilvex Error trapping added to module.",
                         "Cannot insert error handling into read-only modules.", kCancelled});
}

void Connect::hWndFormInsert_Click(const ControlRef&, bool&, bool&) {
    RunComponentCommand({": Connect.hWndFormInsert_Click", Kind::Insert, true, false, Order::ShowBusyCheck,
                         "Adding Error Code, please wait...", "Pilvex Error trapping added to form.",
                         "Cannot add error-trapping to read-only forms.", kCancelled});
}

// The code-window insert is the one insert with the selection dialog, and it shows the window only
// after the read-only check.
void Connect::hWndCodeInsert_Click(const ControlRef&, bool&, bool&) {
    RunComponentCommand({": Connect.hWndCodeInsert_Click", Kind::Insert, true, true, Order::BusyCheckShow,
                         "Adding Error Handler, please wait...", "Pilvex Error trapping added to component.",
                         "Cannot add error-trapping to read-only components.", kCancelled});
}

// The module removal asks about the selection, unlike the form removal below, which always removes
// from the whole form.
void Connect::hWndModuleDelete_Click(const ControlRef&, bool&, bool&) {
    RunComponentCommand({": Connect.hWndModuleDelete_Click", Kind::Remove, false, true, Order::BusyShowCheck,
                         "", "Removed error trapping code from module.",
                         "Cannot remove error handling from read-only modules.", kCancelled});
}

void Connect::hWndFormDelete_Click(const ControlRef&, bool&, bool&) {
    RunComponentCommand({": Connect.hWndFormDelete_Click", Kind::Remove, false, false, Order::ShowBusyCheck,
                         "", "Removed error trapping code from form.",
                         "Cannot remove handling from read-only forms.", kCancelled});
}

void Connect::hWndCodeDelete_Click(const ControlRef&, bool&, bool&) {
    RunComponentCommand({": Connect.hWndCodeDelete_Click", Kind::Remove, false, true, Order::BusyShowCheck,
                         "", "Removed Error trapping code from component.",
                         "Cannot remove handling from read-only components", kCancelled});
}

void Connect::hWndModuleNumber_Click(const ControlRef&, bool&, bool&) {
    // Numbering needs no template, so needsTemplate is false for every numbering and un-numbering
    // command.
    RunComponentCommand({": Connect.hWndModuleNumber_Click", Kind::Number, false, false, Order::ShowBusyCheck,
                         "Adding line-numbers, please wait...", "Line Numbers added to module.",
                         "Cannot insert line numbers into read-only modules.", kCancelled});
}

void Connect::hWndFormNumber_Click(const ControlRef&, bool&, bool&) {
    RunComponentCommand({": Connect.hWndFormNumber_Click", Kind::Number, false, false, Order::ShowBusyCheck,
                         "Adding Line Numbers, please wait...", "Line numbers added to form.",
                         "Cannot add line-numbers to read-only forms.", kCancelled});
}

void Connect::hWndCodeNumber_Click(const ControlRef&, bool&, bool&) {
    // The only command with a cancel heading of its own.
    RunComponentCommand({": Connect.hWndCodeNumber_Click", Kind::Number, false, true, Order::BusyCheckShow,
                         "Adding Line Numbers, please wait...", "Line Numbers added to component.",
                         "Cannot add line-numbers to read-only components.", "Processing STOPPED by user."});
}

void Connect::hWndModuleUnNumber_Click(const ControlRef&, bool&, bool&) {
    RunComponentCommand({": Connect.hWndModuleUnNumber_Click", Kind::UnNumber, false, false,
                         Order::ShowBusyCheck, "Removing Line numbers from Module, please wait...",
                         "Line Numbers removed from module.",
                         "Cannot remove line numbers from read-only modules.", kCancelled});
}

void Connect::hWndFormUnNumber_Click(const ControlRef&, bool&, bool&) {
    RunComponentCommand({": Connect.hWndFormUnNumber_Click", Kind::UnNumber, false, false,
                         Order::ShowBusyCheck, "Removing Line Numbers, please wait...",
                         "Line numbers removed from form.",
                         "Cannot remove line-numbers from read-only forms.", kCancelled});
}

void Connect::hWndCodeUnNumber_Click(const ControlRef&, bool&, bool&) {
    RunComponentCommand({": Connect.hWndCodeUnNumber_Click", Kind::UnNumber, false, true,
                         Order::BusyCheckShow, "Removing line-numbers, please wait...",
                         "Line Numbers removed from component.",
                         "Cannot remove line-numbers from read-only components.", kCancelled});
}

// ---- The procedure at the cursor ----

void Connect::RunProcedureCommand(bool inserting, std::string_view source) {
    // Removing also needs a chosen template, but only inserting checks that its files can be read.
    if (!TemplateChosen() || (inserting && !TemplateReadable()))
        return;
    std::shared_ptr<vbide::VBComponent> component;
    ErrorReport::RunSteps(
        source, {
                    {10,
                     [&] {
                         // Here the window is shown and set busy before any other step, so even a
                         // failure in finding the component leaves it visible.
                         ShowProgress();
                         goMessages->SetButtonState(0);
                     }},
                    {20,
                     [&] {
                         component = SelectedComponent();
                         auto& module = CodeOf(*component);
                         // The cursor is the first line of the pane's selection.
                         const long cursorLine = GetCursorPosition(module);
                         long startLine = 0;
                         long endLine = 0;
                         // startLine and endLine are filled here but not read again in this
                         // method.
                         goEngine->GetProcBounds(cursorLine, startLine, endLine, true);
                     }},
                    {30,
                     [&] {
                         auto& module = CodeOf(*component);
                         if (inserting) {
                             // Works on the selection only, and numbering waits for step 40, after
                             // the cancel check.
                             goEngine->InsertModuleErrorCode(&module, component->Name(),
                                                             component->Project().get(), true, false);
                             return;
                         }
                         // The procedure's numbers go before its error handling: the removal finds the
                         // inserted lines by their text, which a line number in front would hide.
                         if (!goEngine->SkipNumbering()) {
                             goMessages->SetMessageText("Remove line-numbers, please wait...");
                             goEngine->UnNumberModule(&module, true);
                         }
                         // With SkipNumbering set, the line numbers are not removed first, and the
                         // error code is removed from the procedure as it is.
                         goEngine->RemoveModuleErrorCode(&module, true);
                     }},
                    {40,
                     [&] {
                         // One cancel check covers both inserting and removing. Cancel is never
                         // cleared in this method.
                         if (goEngine->Cancel()) {
                             goMessages->SetMessageText(kCancelled);
                             return;
                         }
                         auto& module = CodeOf(*component);
                         goMessages->SetMessageText(inserting ? "Pilvex Error trapping added to Proc/FN"
                                                              : "Pilvex Error trapping removed from Proc/FN");
                         // Only inserting numbers the procedure, again limited to the selection,
                         // unless SkipNumbering is set.
                         if (inserting && !goEngine->SkipNumbering()) {
                             goMessages->SetMessageText("Adding line-numbers, please wait...");
                             goEngine->NumberModule(&module, true);
                         }
                         goMessages->SetMessageText(inserting ? "Pilvex Error trapping added succesfully"
                                                              : "Pilvex Error trapping removed succesfully");
                     }},
                });
    // Runs after RunSteps on every way out, like the single-component commands.
    EnsureMessages().SetButtonState(1);
}

void Connect::hWndModuleFNInsert_Click(const ControlRef&, bool&, bool&) {
    RunProcedureCommand(true, ": Connect.hWndModuleFNInsert_Click");
}

void Connect::hWndModuleFNDelete_Click(const ControlRef&, bool&, bool&) {
    RunProcedureCommand(false, ": Connect.hWndModuleFNDelete_Click");
}

long Connect::GetCursorPosition(vbide::CodeModule& CodeModule) {
    long startLine = 0, startColumn = 0, endLine = 0, endColumn = 0;
    CodeModule.CodePane().GetSelection(startLine, startColumn, endLine, endColumn);
    return startLine;
}

// Compiles the environment's active project, which is found here rather than passed in.
void Connect::CompileProject() {
    // Errors are not reported here: a build that fails is one status line, and the command goes on.
    try {
        const auto project = Environment().ActiveVBProject();
        if (!project)
            vb::Raise(vb::err::ObjectVariableNotSet);
        // A blank or whitespace-only build file name means there is nothing to compile, and the
        // method returns without a status line.
        if (vb::Trim(project->BuildFileName()).empty())
            return;
        project->MakeCompiledFile();
    } catch (const vb::Error& error) {
        // Example: a failing build adds "Could not create compiled file! (" followed by the
        // error's description and ")".
        EnsureMessages().AddStatus("Could not create compiled file! (" + error.Description() + ")");
    }
}

// ---- Every component of every open project ----

void Connect::hWndProjectInsert_Click(const ControlRef&, bool&, bool&) {
    // Without a template, the options form is opened after the message so one can be chosen. The
    // insert itself is not run, and the user starts the command again.
    if (EnsureEngine().DefaultTemplate().empty()) {
        ui::MsgBox(kNoTemplate, ui::vbOKOnly, vb::App().Title());
        ErrorReport::RunSteps(": Connect.hWndProjectInsert_Click",
                              {{10, [] {
                                    bool flag = false;
                                    ui::Default<frmOptions>().Display(flag);
                                }}});
        return;
    }
    // Checked only once a template is known to be chosen, matching TemplateChosen followed by
    // TemplateReadable elsewhere.
    if (!TemplateReadable())
        return;
    ErrorReport::RunSteps(
        ": Connect.hWndProjectInsert_Click",
        {
            {10,
             [] {
                 // The heading is set before Show, so the window never appears with an old
                 // heading.
                 auto& messages = EnsureMessages();
                 messages.SetMessageText("Adding Error Code, please wait...");
                 messages.Show(true);
                 messages.SetButtonState(0);
             }},
            {20,
             [] {
                 // Walks every component of every open project. Cancel is cleared at the start of
                 // each component, and a cancel during any component ends both loops.
                 for (const auto& project : *Environment().VBProjects()) {
                     for (const auto& component : *project->VBComponents()) {
                         goEngine->SetCancel(false);
                         const std::string name = component->Name();
                         // Before FileSkip, which would check the file out for nothing.
                         auto* code = component->CodeModule();
                         // A component with no code module is not skipped here. It goes on to
                         // FileSkip.
                         if (code && !HasProcedures(*code)) {
                             goMessages->AddStatus("Skipping component " + name + ": it has no procedures.");
                         } else if (AddIn::FileSkip(*component)) {
                             // An empty or blank name gets the generic text, since there is no
                             // name to show.
                             goMessages->AddStatus(vb::Trim(name).empty() ? "Skipping non-code component"
                                                                          : "Skipping component " + name);
                         } else {
                             auto& module = CodeOf(*component);
                             goMessages->SetMessageText("Adding to " + name + ".");
                             // The loop's own project and the whole module (selectionOnly false)
                             // are handed to the engine.
                             goEngine->InsertModuleErrorCode(&module, name, project.get(), false, false);
                             if (!goEngine->SkipNumbering() && !goEngine->Cancel()) {
                                 goMessages->SetMessageText("Adding line-numbers to " + name +
                                                            ", please wait...");
                                 goEngine->NumberModule(&module, false);
                             }
                         }
                         // Returning leaves both loops at once. Step 30 sees the same Cancel and
                         // reports it.
                         if (goEngine->Cancel())
                             return;
                     }
                 }
             }},
            {30,
             [&] {
                 if (goEngine->Cancel()) {
                     goMessages->SetMessageText(kCancelled);
                     return;
                 }
                 // Compiling runs once after all projects are processed, not once per project.
                 if (goEngine->BuildProject())
                     CompileProject();
                 goMessages->SetMessageText("Pilvex Error trapping added to project.");
             }},
        });
    EnsureMessages().SetButtonState(1);
}

// Removal needs no template, so there is no guard before the window is shown.
void Connect::hWndProjectDelete_Click(const ControlRef&, bool&, bool&) {
    ErrorReport::RunSteps(
        ": Connect.hWndProjectDelete_Click",
        {
            {10,
             [] {
                 auto& messages = EnsureMessages();
                 messages.SetMessageText("Removing Error Code, please wait...");
                 messages.Show(true);
                 messages.SetButtonState(0);
             }},
            {20,
             [] {
                 for (const auto& project : *Environment().VBProjects()) {
                     for (const auto& component : *project->VBComponents()) {
                         const std::string name = component->Name();
                         // Read-only components are only reported. Unlike the insert, components
                         // without procedures are not skipped beforehand.
                         if (AddIn::FileSkip(*component)) {
                             goMessages->AddStatus("Skipping component " + name);
                         } else {
                             // The numbers go first: the removal finds the inserted lines by their text,
                             // which a line number in front would hide.
                             auto& module = CodeOf(*component);
                             goMessages->SetMessageText("Removing line-numbers, please wait...");
                             // Cleared per component just before its work, so a cancel ends the
                             // loops only during the component where it happened.
                             goEngine->SetCancel(false);
                             goEngine->UnNumberModule(&module, false);
                             if (!goEngine->Cancel()) {
                                 goMessages->SetMessageText("Removing from " + name + ".");
                                 goEngine->RemoveModuleErrorCode(&module, false);
                             }
                         }
                         if (goEngine->Cancel())
                             return;
                     }
                 }
             }},
            {30,
             [] {
                 // Cancel still holds the last component's outcome, since the loops return as soon
                 // as it is set.
                 goMessages->SetMessageText(goEngine->Cancel() ? kCancelled
                                                               : "Removed error trapping code from project.");
             }},
        });
    EnsureMessages().SetButtonState(1);
}

// ---- The comment block ----

void Connect::hWndInsertComment_Click(const ControlRef&, bool&, bool&) {
    // Unlike the other commands, this one uses no progress window or button state.
    std::shared_ptr<vbide::VBComponent> component;
    long cursorLine = 0;
    std::string procName;
    long startLine = 0;
    long endLine = 0;
    std::string text;
    ErrorReport::RunSteps(
        ": Connect.hWndInsertComment_Click",
        {
            {10,
             [&] {
                 component = SelectedComponent();
                 cursorLine = GetCursorPosition(CodeOf(*component));
             }},
            {20,
             [&] {
                 long kind = 0;
                 // ProcOfLine names the procedure holding the cursor line. The kind it fills is
                 // not used. An empty name means the cursor is outside every procedure, and the
                 // step answers false after telling the user.
                 procName = CodeOf(*component).ProcOfLine(cursorLine, kind);
                 if (!procName.empty())
                     return true;
                 ui::MsgBox("Place the cursor inside a procedure to insert its comment block.",
                            ui::vbInformation);
                 return false;
             }},
            {30, [&] { EnsureEngine().GetProcBounds(cursorLine, startLine, endLine, false); }},
            {40,
             [&] {
                 auto& module = CodeOf(*component);
                 // The engine's comment template is filled with the procedure name, the module and
                 // the component's own project. The three trailing empty strings are passed as
                 // they stand.
                 text = goEngine->InsertUserVars(goEngine->CommentTemplate(), procName, &module,
                                                 component->Project().get(), "", "", "");
             }},
            {50,
             [&] {
                 auto& module = CodeOf(*component);
                 module.InsertLines(startLine, text);
                 module.InsertLines(startLine, "");
             }},
        });
}
