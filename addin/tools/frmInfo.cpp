/*
 * Fills and shows the component information window, and keeps each shown window alive after its
 * caller's pointer goes away. Display runs numbered steps through ErrorReport::RunSteps, so a
 * failure in any step, such as a component without a code module, goes to the error report and the
 * window is not shown. Windows that Display showed are held as shared pointers in one
 * function-local static list. Each Display drops the unloaded ones from that list, and CloseAll
 * unloads whatever remains. StatusText and MemberLine are static formatters that Display uses and
 * the tests call directly.
 */
#include "addin/tools/frmInfo.h"

#include "addin/engine/TamsikCommon.h"
#include "addin/tools/ToolEnvironment.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/VBComponent.h"
#include "shared/ErrorReport.h"

#include <algorithm>
#include <vector>

using tools::CodeOf;

namespace {
// The windows Display showed; closed ones are dropped at the next Display.
std::vector<std::shared_ptr<frmInfo>>& OpenWindows() {
    // The list is created at first use and lives until the program ends, so windows in it outlive
    // the call that showed them.
    static std::vector<std::shared_ptr<frmInfo>> windows;
    return windows;
}

void KeepOpen(std::shared_ptr<frmInfo> window) {
    auto& windows = OpenWindows();
    // Unloaded windows are pruned before the new one is added, so closed windows are released here
    // and the list does not grow with each Display.
    std::erase_if(windows, [](const auto& each) { return !each->IsLoaded(); });
    // The pointer is null when the window is not owned by a shared_ptr, and nothing is kept. The
    // find check stops a window from being listed twice when Display runs again on the same
    // instance.
    if (window && std::find(windows.begin(), windows.end(), window) == windows.end())
        windows.push_back(std::move(window));
}
} // namespace

void frmInfo::CloseAll() {
    // The list is moved out and then cleared, because a moved-from vector is only valid, not
    // guaranteed empty. The loop then walks a local copy, and the static list is empty afterwards.
    auto windows = std::move(OpenWindows());
    OpenWindows().clear();
    for (const auto& window : windows)
        window->Unload();
}

// Lays out the controls. Labels sit 420 apart starting at 150, and the three text boxes start at
// 120, so each box lines up with its label.
frmInfo::frmInfo() : Form("frmInfo", {"Tahoma", 8.25}) {
    SetCaption("Component Information");
    SetBorderStyle(ui::vbFixedToolWindow);
    SetClientSize(5535, 5055);

    const char* captions[] = {"Component Name :", "Filename :", "Lines of code :", "Source Control :"};
    ui::Label* labels[] = {&lblCompName, &lblFilename, &lblLines, &lblVSS};
    for (int i = 0; i < 4; ++i) {
        labels[i]->Move(120, 150 + i * 420, 1455, 255);
        labels[i]->SetCaption(captions[i]);
    }
    for (ui::TextBox* field : {&txtCompName, &txtFilename, &txtLines}) {
        field->SetLocked(true);
        // The row comes from which box this is. For example, txtLines is row 2, at 120 + 840 =
        // 960, and txtCompName is row 0, at 120.
        field->Move(1680, 120 + 420 * (field == &txtFilename ? 1 : field == &txtLines ? 2 : 0), 3735, 285);
    }
    chkVSSControl.Move(1680, 1380, 255, 255);
    chkVSSControl.SetCaption("");
    chkVSSControl.SetEnabled(false);
    lblVSSStatus.Move(1980, 1410, 3435, 255);
    fraMembers.Move(120, 1800, 5295, 2595);
    fraMembers.SetCaption("Component Members");
    lbFunctions.SetContainer(&fraMembers);
    lbFunctions.Move(120, 240, 5055, 2235);
    lbFunctions.SetFont({"Courier New", 8.25});
    Command1.Move(4200, 4560, 1215, 375);
    Command1.SetCaption("&Close");
    // As the Cancel button, Close is also pressed by Escape and unloads the window.
    Command1.SetCancel(true);
    Command1.Click.Handle(this, &frmInfo::Command1_Click);
}

// The state is compared for exact equality. A combination of flags, such as 3 or 6 in the tests,
// matches no case and falls to the unknown text.
std::string frmInfo::StatusText(long iconState) {
    switch (iconState) {
    case vbide::vbext_scc_NotControlled:
        return "- File is not under source code control.";
    case vbide::vbext_scc_Controlled:
        return "- File is under source code control.";
    case vbide::vbext_scc_CheckedOut:
        return "- File is checked out to current user.";
    case vbide::vbext_scc_OutOther:
        return "- File is checked out to another user.";
    case vbide::vbext_scc_OutOfDate:
        return "- The file is out of date.";
    case vbide::vbext_scc_Shared:
        return "- The file is shared between projects.";
    default:
        return "- File under source code control (Status unknown).";
    }
}

std::string frmInfo::MemberLine(const vbide::Member& member) {
    static const char* const kinds[] = {"Method", "Property", "Variable", "Event", "Constant"};
    // Type 1 to 5 picks a kind, for example 1 gives Method and 5 gives Constant. Any other value
    // gives an empty kind, as in "()\t - X(Public)".
    const std::string kind = member.Type >= 1 && member.Type <= 5 ? kinds[member.Type - 1] : "";
    // Any scope other than Private prints as Public, so a Friend function such as Total shows
    // "(Public)".
    return "(" + kind + ")\t - " + member.Name + "(" +
           (member.Scope == vbide::vbext_Private ? "Private)" : "Public)");
}

void frmInfo::Display(vbide::VBComponent* Component) {
    // The steps run in order under the ": frmInfo.Display" label. When a component has no code,
    // the test shows the failure reported as error 91 and the window left unshown.
    ErrorReport::RunSteps(
        ": frmInfo.Display",
        {
            {10, [&] { ui::Screen().SetMousePointer(ui::vbHourglass); }},
            {20,
             [&] {
                 // A null component is raised as ObjectVariableNotSet, so it reaches the same
                 // error report as any other failing step.
                 if (!Component)
                     vb::Raise(vb::err::ObjectVariableNotSet);
                 txtCompName.SetText(Component->Name());
             }},
            {30,
             [&] {
                 // FileNames(1) is the component's first file. A blank name after trimming means
                 // the component was never saved.
                 const std::string file = vb::Trim(Component->FileNames(1));
                 txtFilename.SetText(file.empty() ? "<Not yet saved>" : TamsikCommon::GetFile(file));
             }},
            {40, [&] { txtLines.SetText(std::to_string(CodeOf(*Component).CountOfLines())); }},
            {50,
             [&] {
                 const long state = Component->IconState();
                 // Every state other than NotControlled ticks the box, unknown combinations
                 // included.
                 chkVSSControl.SetValue(state == vbide::vbext_scc_NotControlled ? 0 : 1);
                 lblVSSStatus.SetCaption(StatusText(state));
             }},
            {60,
             [&] {
                 const auto members = CodeOf(*Component).Members();
                 const long count = members.Count();
                 // Members is 1-based, so the loop runs from 1 through Count. An empty module adds
                 // no lines.
                 for (long i = 1; i <= count; ++i)
                     lbFunctions.AddItem(MemberLine(members.Item(i)));
             }},
            {70,
             [&] {
                 TamsikCommon::form_center(*this);
                 ui::Screen().SetMousePointer(ui::vbDefault);
                 Show(ui::vbModeless);
                 // The lock yields a pointer only for windows made through ui::New. Registering it
                 // keeps the modeless window alive after the caller's pointer is gone.
                 KeepOpen(weak_from_this().lock());
             }},
        });
    // The pointer is reset again after RunSteps, because step 70 does not run when an earlier step
    // fails, and the hourglass would otherwise stay.
    ui::Screen().SetMousePointer(ui::vbDefault);
}

void frmInfo::Command1_Click() {
    Unload();
}
