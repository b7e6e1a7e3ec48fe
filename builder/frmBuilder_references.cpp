// The reference view's pop-up commands that act on a reference's component: registering and
// unregistering it with RegSvr32, and pointing the reference at another component file.
#include <optional>

#include "builder/Compiler.h"
#include "builder/FileNames.h"
#include "builder/SourceControl.h"
#include "builder/VBProjectFile.h"
#include "builder/frmBuilder.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/StateScopes.h"
#include "platform/vb/App.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "shared/ErrorReport.h"

namespace {

// A path with a drive or starting at a root; anything else is relative.
bool IsRootedPath(const std::string& path) {
    return (path.size() >= 2 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

} // namespace

std::string frmBuilder::ReferenceComponentPath(const ui::ListItem& row) const {
    std::string path = row.SubItems(2);
    if (path.empty() || IsRootedPath(path))
        return path;
    // The project file wrote it relative to its own folder.
    const std::string folder = StripPath(m_referencesPath);
    return folder.empty() ? path : folder + "\\" + path;
}

void frmBuilder::RunRegSvr32(bool unregister) {
    ui::ListItem* row = nullptr;
    std::string path;
    bool registered = false;
    ErrorReport::RunSteps(
        unregister ? ": frmBuilder.mnuDataPopupUnReg_Click" : ": frmBuilder.mnuDataPopupReg_Click",
        {
            {10,
             [&] {
                 row = lvwData.SelectedItem();
                 if (!row)
                     vb::Raise(91);
                 path = ReferenceComponentPath(*row);
             }},
            {20,
             [&] {
                 // An argument list: the path reaches RegSvr32 as one word, whatever it holds.
                 registered = unregister ? ShellAndWait({"RegSvr32", "-u", "/s", path})
                                         : ShellAndWait({"RegSvr32", "/s", path});
             }},
            {30,
             [&] {
                 if (!registered)
                     ui::MsgBox((unregister ? "Failed to Unregister " : "Failed to Register ") + path,
                                ui::vbOKOnly);
                 else
                     lvwData_ItemClick(*row);
             }},
        });
}

void frmBuilder::mnuDataPopupReg_Click() {
    RunRegSvr32(false);
}

void frmBuilder::mnuDataPopupUnReg_Click() {
    RunRegSvr32(true);
}

void frmBuilder::mnuDataPopupBrowse_Click() {
    ui::ListItem* row = lvwData.SelectedItem();
    if (!row)
        return;
    const std::string oldPath = row->SubItems(2);
    // A project of the group or an object without a file name: there is no path to replace.
    if (oldPath.empty()) {
        vb::ResumeNext([&] { SetStatus("No component file in this reference, reference not changed"); });
        return;
    }
    try {
        cdlBrowse.SetFileName(oldPath);
        cdlBrowse.SetDialogTitle("Search for component");
        cdlBrowse.SetFlags(ui::cdlOFNFileMustExist);
        cdlBrowse.SetFilter("Objects (*.EXE, *.DLL,*.OCX)|*.EXE;*.DLL;*.OCX|All Files(*.*)|*.*");
        cdlBrowse.SetCancelError(true);
    } catch (const vb::Error&) {
        return;
    }
    ui::MousePointerScope hourglass(*this, ui::vbHourglass);
    std::string newPath;
    try {
        cdlBrowse.ShowOpen();
        newPath = cdlBrowse.FileName();
    } catch (const vb::Error&) {
        return;
    }
    if (newPath.empty())
        return;
    LoginSourceSafe();

    std::shared_ptr<clsMember> member;
    vb::ResumeNext([&] { member = colMembers ? colMembers->Item(m_referencesPath) : nullptr; });
    std::optional<vb::Error> failure;
    if (!mbLoggedIn && ui::MsgBox("Attempt to override read-only attribute?", ui::vbYesNo + ui::vbQuestion,
                                  vb::App().Title()) == ui::vbYes) {
        try {
            win::SetAttr(member ? member->path() : m_referencesPath, win::vbArchive);
        } catch (const vb::Error& error) {
            failure = error;
        }
    }
    if (!member || member->VSSProject().empty()) {
        vb::ResumeNext([&] { SetStatus("Could not check-out project, reference not changed"); });
        return;
    }
    const std::string project = member->path();

    // A bound project is rewritten only once it is checked out.
    vb::ObjectRef item;
    if (mbLoggedIn) {
        vb::ResumeNext([&] { SetStatus("Checking out project " + project); });
        try {
            item = vss::Item(moVSS, member->VSSProject() + "/" + GetFileFromPath(project));
            vss::Checkout(item, "Builder Ref Changed");
        } catch (const vb::Error& error) {
            failure = error;
        }
    } else if (!failure) {
        failure = vb::Error(vb::err::ObjectVariableNotSet, "Not logged in to source control");
    }
    if (failure) {
        vb::ResumeNext([&] {
            SetStatus("Failed to check out" + project);
            ui::MsgBox("Failed to check-out & apply changes " + vb::vbCrLf + failure->Description(),
                       ui::vbOKOnly);
        });
        return;
    }

    vb::ResumeNext([&] { SetStatus("Checked Out" + project); });
    std::optional<std::string> changed;
    try {
        changed = RepointReference(win::ReadFileBytes(win::ToNative(project), kMaxProjectFileSize),
                                   row->Key(), oldPath, newPath);
        if (changed)
            win::WriteFileAtomic(win::ToNative(project), *changed);
    } catch (const vb::Error& error) {
        // Still checked out: the user can put it right and check it in.
        vb::ResumeNext(
            [&] { SetStatus("WARNING : Failed to write project " + project + ": " + error.Description()); });
        return;
    }
    try {
        // Without a change the check-in only ends the check-out.
        vss::Checkin(item, "Builder ammended ref " + oldPath + " to " + newPath);
    } catch (const vb::Error&) {
        vb::ResumeNext([&] { SetStatus("WARNING : Failed to check-in project"); });
        return;
    }
    if (!changed) {
        vb::ResumeNext([&] { SetStatus("Reference not found in project, reference not changed"); });
        return;
    }
    vb::ResumeNext([&] {
        SetStatus("Project ammended OK");
        row->SetSubItems(2, newPath);
        lvwData_ItemClick(*row);
    });
}
