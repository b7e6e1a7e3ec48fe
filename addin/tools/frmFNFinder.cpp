/*
 * Lets the user load a VB component file into the active project, or reuse one already there, and
 * list its members in lvwProcs. Clicking a row appends that member's source to rtfCode, which can
 * then be copied to the clipboard. moComponent is the component currently listed. moAdded holds
 * only the components this form actually added, and Form_Unload offers to remove each of them. The
 * flow runs from cmdBrowse_Click to GetFNs, which fills the list, then to lvwProcs_ItemClick,
 * which appends code, and to txtCode_Change, which enables Copy.
 */
#include "addin/tools/frmFNFinder.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/modResize.h"
#include "addin/tools/ToolEnvironment.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/WindowServices.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBProject.h"
#include "shared/ErrorReport.h"

#include <algorithm>

using tools::ActiveProject;
using tools::CodeOf;

namespace {

// Anything that is neither a Method nor a Property is labelled "Event". GetFNs filters out
// variables and constants before calling this.
const char* KindWord(long type) {
    switch (type) {
    case vbide::vbext_mt_Method:
        return "Method";
    case vbide::vbext_mt_Property:
        return "Property";
    default:
        return "Event";
    }
}

} // namespace

frmFNFinder::frmFNFinder() : Form("frmFNFinder", {"Tahoma", 8.25}) {
    SetCaption("Pilvex Function Finder");
    SetClientSize(7335, 6615);
    lblHeading.Move(120, 120, 7095, 615);
    lblHeading.SetCaption(
        "This screen will allow you to select a visual basic component (file) in which there is a "
        "function/procedure you wish to use. You can then select the function want to use and "
        "pass it to the current module.");
    lblComponent.Move(120, 900, 1095, 255);
    lblComponent.SetCaption("&Component :");
    lblFilename.Move(1260, 900, 4695, 255);
    lblFilename.SetCaption("<none>");
    cmdBrowse.Move(6000, 840, 1215, 375);
    cmdBrowse.SetCaption("&Browse");
    lblItems.Move(120, 1320, 2295, 255);
    lblItems.SetCaption("Available Items :");
    lvwProcs.Move(120, 1560, 7095, 2055);
    lvwProcs.SetView(3);
    lvwProcs.SetFullRowSelect(true);
    lvwProcs.SetLabelEdit(ui::lvwManual);
    // The row text holds the member name, subitem 1 holds the kind word and subitem 2 the
    // description, matching these three headers in order.
    for (const char* column : {"Component", "Type", "Description"})
        lvwProcs.GetColumnHeaders().Add({}, {}, column);
    lblCode.Move(120, 3720, 2295, 255);
    lblCode.SetCaption("Code :");
    rtfCode.Move(120, 3960, 7095, 2055);
    cmdClear.Move(3480, 6120, 1215, 375);
    cmdClear.SetCaption("C&lear");
    cmdCopy.Move(4740, 6120, 1215, 375);
    cmdCopy.SetCaption("&Copy");
    // Stays disabled until txtCode_Change sees non-blank text.
    cmdCopy.SetEnabled(false);
    cmdClose.Move(6000, 6120, 1215, 375);
    cmdClose.SetCaption("&Close");
    cmdClose.SetCancel(true);

    cmdBrowse.Click.Handle(this, &frmFNFinder::cmdBrowse_Click);
    lvwProcs.ItemClick.Handle(this, &frmFNFinder::lvwProcs_ItemClick);
    // The rich text box's Change event drives the Copy button's enabled state.
    rtfCode.Change.Handle(this, &frmFNFinder::txtCode_Change);
    cmdCopy.Click.Handle(this, &frmFNFinder::cmdCopy_Click);
    cmdClear.Click.Handle(this, &frmFNFinder::cmdClear_Click);
    cmdClose.Click.Handle(this, &frmFNFinder::cmdClose_Click);
}

void frmFNFinder::Form_Load() {
    ui::Screen().SetMousePointer(ui::vbDefault);
}

void frmFNFinder::Form_Resize() {
    modResize::ResizeForm(*this, false, "");
}

// Walks the 1-based component collection and compares each component's first file name with path,
// ignoring case. Returns the first match, or null when none matches.
std::shared_ptr<vbide::VBComponent> frmFNFinder::ComponentOfFile(const std::string& path) const {
    auto components = ActiveProject()->VBComponents();
    const long count = components->Count();
    for (long i = 1; i <= count; ++i) {
        auto component = components->Item(i);
        if (vb::EqualsNoCase(component->FileNames(1), path))
            return component;
    }
    return nullptr;
}

void frmFNFinder::cmdBrowse_Click() {
    // With CancelError set, cancelling the dialog raises a vb::Error, which the catch below treats
    // as "do nothing".
    dlgBrowse.SetCancelError(true);
    dlgBrowse.SetDialogTitle("Select a VB component to load");
    dlgBrowse.SetFilter("VB Files (*.frm,*.cls,*.bas,*.ctl)|*.frm;*.cls;*.bas;*.ctl|All Files (*.*)|*.*");
    dlgBrowse.SetFlags(ui::cdlOFNFileMustExist);
    try {
        dlgBrowse.ShowOpen();
    } catch (const vb::Error&) {
        return; // cancelled: everything stays as it was
    }
    const std::string path = dlgBrowse.FileName();
    try {
        // Only components added here go into moAdded, so a component found through ComponentOfFile
        // is never offered for removal on unload.
        auto added = ActiveProject()->VBComponents()->AddFile(path, false);
        moComponent = added;
        moAdded.push_back(std::move(added));
    } catch (const vb::Error& e) {
        std::shared_ptr<vbide::VBComponent> existing;
        // Only these two errors trigger a lookup of the already-present component. Errors during
        // the lookup are swallowed, which leaves existing null and leads to the original error's
        // description being shown.
        if (e.Number() == vbide::kErrFileAlreadyInProject || e.Number() == vbide::kErrNameConflict) {
            vb::ResumeNext([&] { existing = ComponentOfFile(path); });
        }
        if (!existing) {
            ui::MsgBox(e.Description(), ui::vbOKOnly);
            return;
        }
        moComponent = std::move(existing);
    }
    lblFilename.SetCaption(moComponent->Name());
    GetFNs();
}

void frmFNFinder::GetFNs() {
    ErrorReport::RunSteps(
        ": frmFNFinder.GetFNs",
        {
            {10,
             [&] {
                 ui::Screen().SetMousePointer(ui::vbHourglass);
                 // Suppresses redraw while the list is rebuilt. The unlock and pointer reset at
                 // the end run after RunSteps returns, whichever step it stopped at.
                 ui::LockWindowUpdate(lvwProcs.hWnd());
                 lvwProcs.GetListItems().Clear();
             }},
            {20,
             [&] {
                 if (!moComponent)
                     vb::Raise(vb::err::ObjectVariableNotSet);
                 const auto members = CodeOf(*moComponent).Members();
                 const long count = members.Count();
                 for (long i = 1; i <= count; ++i) {
                     const auto& member = members.Item(i);
                     // Variables and constants are not listed; only procedures, properties and
                     // events get rows.
                     if (member.Type == vbide::vbext_mt_Variable || member.Type == vbide::vbext_mt_Const)
                         continue;
                     // The key is the name followed by the decimal type value, so same-named
                     // members of different types get distinct keys.
                     auto& row = lvwProcs.GetListItems().Add({}, member.Name + std::to_string(member.Type),
                                                             member.Name);
                     row.SetSubItems(1, KindWord(member.Type));
                     row.SetSubItems(2, member.Description.empty() ? "<none>" : member.Description);
                 }
             }},
        });
    ui::LockWindowUpdate(0);
    ui::Screen().SetMousePointer(ui::vbDefault);
}

void frmFNFinder::lvwProcs_ItemClick(ui::ListItem& Item) {
    std::string code;
    const bool read =
        ErrorReport::RunSteps(": frmFNFinder.lvwProcs_ItemClick",
                              {
                                  {10,
                                   [&] {
                                       if (!moComponent)
                                           vb::Raise(vb::err::ObjectVariableNotSet);
                                       auto& module = CodeOf(*moComponent);
                                       // The member is looked up by the row's text, which is its
                                       // name.
                                       const auto member = module.Members().Item(Item.Text());
                                       const std::string first =
                                           vb::UCase(module.Lines(member.CodeLocation, 1));
                                       long kind = vbide::vbext_pk_Proc;
                                       // For properties the first line decides the procedure kind.
                                       // "Public Property Get Value() As Long" upper-cased
                                       // contains " GET " and gives Get. A line with " SET " gives
                                       // Set, and anything else gives Let.
                                       if (member.Type == vbide::vbext_mt_Property) {
                                           if (first.find(" GET ") != std::string::npos)
                                               kind = vbide::vbext_pk_Get;
                                           else if (first.find(" SET ") != std::string::npos)
                                               kind = vbide::vbext_pk_Set;
                                           else
                                               kind = vbide::vbext_pk_Let;
                                       }
                                       // The start line and line count for that name and kind
                                       // delimit the block copied into code.
                                       const long start = module.ProcStartLine(member.Name, kind);
                                       code = module.Lines(start, module.ProcCountLines(member.Name, kind));
                                   }},
                              });
    // The code is appended only when the step succeeded, and each click adds to the existing text
    // rather than replacing it.
    if (read)
        rtfCode.SetText(rtfCode.Text() + code);
}

void frmFNFinder::txtCode_Change() {
    ErrorReport::RunSteps(": frmFNFinder.txtCode_Change",
                          {{10, [&] { cmdCopy.SetEnabled(!vb::Trim(rtfCode.Text()).empty()); }}});
}

void frmFNFinder::cmdCopy_Click() {
    ErrorReport::RunSteps(": frmFNFinder.cmdCopy_Click", {{10, [&] {
                                                               // The clipboard is cleared first, so only the code
                                                               // text remains on it.
                                                               ui::Clipboard().Clear();
                                                               ui::Clipboard().SetText(rtfCode.Text());
                                                           }}});
}

void frmFNFinder::cmdClear_Click() {
    rtfCode.SetText("");
}

void frmFNFinder::cmdClose_Click() {
    Unload();
}

void frmFNFinder::Form_Unload(int& Cancel) {
    (void)Cancel;
    // Cancel is never set, so the unload always proceeds. Each added component that is still in an
    // open project gets its own removal prompt.
    ErrorReport::RunSteps(
        ": frmFNFinder.Form_Unload",
        {
            {10,
             [&] {
                 for (const auto& component : moAdded) {
                     auto project = component->Project();
                     if (!project)
                         continue; // its project was closed meanwhile
                     auto components = project->VBComponents();
                     if (std::find(components->begin(), components->end(), component) == components->end())
                         continue; // removed meanwhile
                     if (ui::MsgBox("Do you wish to remove the added component from the project?",
                                    ui::vbYesNo | ui::vbQuestion) == ui::vbYes)
                         components->Remove(component);
                 }
             }},
        });
    // Releases the tracked components, so a later load of the form starts with nothing to offer
    // for removal.
    moAdded.clear();
    moComponent.reset();
}
