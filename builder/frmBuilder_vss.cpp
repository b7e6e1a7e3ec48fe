// Source control: the login (once per run of the program), getting the latest sources of one
// project, of all, or of those marked as changed, marking changed projects, and labelling a release.
#include "builder/EventLog.h"
#include "builder/SourceControl.h"
#include "builder/frmBuilder.h"
#include "builder/frmLabel.h"
#include "builder/frmLogin.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/StateScopes.h"
#include "platform/vb/ResumeNext.h"
#include "shared/ErrorReport.h"

namespace {

// Image name for a project node whose files differ from source control; it is set by the highlight
// scan and cleared by a successful get.
constexpr const char* kChanged = "projectwarning";

} // namespace

void frmBuilder::SetSourceControlMenus(bool loggedIn) {
    // Success disables the login entry. Failure leaves it as it was, so the user can try again.
    if (loggedIn)
        mnuToolsLogin.SetEnabled(false);
    for (ui::Menu* entry : {&mnuToolsLabel, &mnuToolsGetLatest, &mnuToolsHighlight})
        entry->SetEnabled(loggedIn);
}

void frmBuilder::LoginSourceSafe() {
    vb::ResumeNext([&] {
        // The database object is created once, before the early return, so it exists even when the
        // login is skipped.
        if (!moVSS)
            moVSS = vss::CreateDatabase();
    });
    // After a login, or an explicit skip, this returns at once, so the prompt appears at most once
    // per run in those cases.
    if (mbLoggedIn || mbLoginSkipped)
        return;
    if (msINIPath.empty()) {
        // With no database file chosen, the file dialog is shown, and it calls back into this
        // method after a choice. Cancelling the dialog ends the attempt.
        mnuToolsLogin_Click();
        return;
    }
    vb::ResumeNext([&] {
        auto& login = ui::Default<frmLogin>();
        login.LoginSucceeded = false;
        login.txtUserName.SetText(msUser);
        login.ShowLogin(moVSS, msINIPath);
        if (login.LoginSucceeded) {
            msUser = login.txtUserName.Text();
            SetStatus("Logged into VSS Successfully");
            mbLoggedIn = true;
            SetSourceControlMenus(true);
        } else {
            ui::MsgBox("Source-Control will be disabled for this session", ui::vbOKOnly);
            // Only an explicit skip stops later prompts; a login that just fails asks again on the
            // next call.
            mbLoginSkipped = login.Skiped;
            SetStatus("ERROR Logging into source-safe");
            SetSourceControlMenus(false);
            mbLoggedIn = false;
        }
        login.Unload();
    });
}

void frmBuilder::mnuToolsLogin_Click() {
    try {
        cdlBrowse.SetDefaultExt("*.ini");
        cdlBrowse.SetDialogTitle("Open SourceSafe database");
        cdlBrowse.SetFlags(ui::cdlOFNFileMustExist);
        cdlBrowse.SetFilter("INI FIles (*.ini)|*.ini");
        // The database in use, or nothing: the dialog is shared, and would propose the build project.
        cdlBrowse.SetFileName(msINIPath);
        cdlBrowse.SetCancelError(true);
        cdlBrowse.ShowOpen();
    } catch (const vb::Error&) {
        return;
    }
    // The chosen path is stored even when already logged in, and in that case LoginSourceSafe
    // returns without using it.
    msINIPath = cdlBrowse.FileName();
    LoginSourceSafe();
}

bool frmBuilder::GetLatestVersion(const std::string& path) {
    std::shared_ptr<clsMember> member;
    // The member is read in a step, so a missing path or collection makes this return false with
    // no get attempted.
    const bool found = ErrorReport::RunSteps(": frmBuilder.GetLatestVersion",
                                             {
                                                 {10, [&] { LoginSourceSafe(); }},
                                                 {20,
                                                  [&] {
                                                      if (!colMembers)
                                                          vb::Raise(vb::err::ObjectVariableNotSet);
                                                      member = colMembers->Item(path);
                                                      SetStatus("Getting " + member->VSSProject());
                                                  }},
                                             });
    if (!found || !member)
        return false;
    // A project with no source-control project has nothing to get and counts as a success.
    if (member->VSSProject().empty())
        return true;
    vb::ObjectRef item;
    try {
        item = vss::Item(moVSS, member->VSSProject());
    } catch (const vb::Error& error) {
        // Each failure leaves its description in the status bar before returning false, and
        // mnuToolsGetLatestALL_Click reads it back from there.
        vb::ResumeNext([&] { SetStatus("Failed GET : " + error.Description()); });
        return false;
    }
    try {
        vss::Get(item, vss::LocalSpec(item), vss::GetFlags);
    } catch (const vb::Error& error) {
        vb::ResumeNext([&] { SetStatus(error.Description()); });
        return false;
    }
    return true;
}

std::string frmBuilder::GetVSSLocalPath(const std::string& spec) {
    LoginSourceSafe();
    // Returns an empty path when not logged in, or when the item lookup fails under ResumeNext.
    if (!mbLoggedIn)
        return {};
    std::string local;
    vb::ResumeNext([&] {
        if (const vb::ObjectRef item = vss::Item(moVSS, spec))
            local = vss::LocalSpec(item);
    });
    return local;
}

void frmBuilder::mnuToolsGetLatestALL_Click() {
    LoginSourceSafe();
    if (!colMembers) {
        ui::MsgBox("No projects loaded", ui::vbOKOnly);
        return;
    }
    std::string failure;
    // Collection positions start at 1. Every project is still fetched after a failure; only the
    // first failure's status text is kept.
    for (int position = 1; position <= colMembers->Count(); ++position) {
        const std::string path = colMembers->Item(position)->path();
        WriteLog("Getting Latest for " + path);
        if (!GetLatestVersion(path) && failure.empty())
            failure = stbStatus.GetPanels().Item(1).Text();
    }
    // "Get completed" only when every get succeeded; else the first failure stays in view.
    SetStatus(failure.empty() ? "Get completed" : failure);
}

void frmBuilder::mnuToolsGetLatestChanged_Click() {
    ui::MousePointerScope hourglass(*this, ui::vbHourglass);
    LoginSourceSafe();
    if (!colMembers) {
        ui::MsgBox("No projects loaded", ui::vbOKOnly);
        return;
    }
    bool failed = false;
    // Stops at the first failed get. Each project fetched before it loses its changed mark.
    for (auto* node : tvwProjects.GetNodes().Items()) {
        if (node->Image() != kChanged)
            continue;
        if (!GetLatestVersion(node->Text())) {
            failed = true;
            break;
        }
        node->SetImage("vbproject");
    }
    // A failed get keeps its own status text, and the projects from it on keep their mark.
    if (!failed)
        SetStatus("Changed projects now up to date");
}

void frmBuilder::mnuToolsHighlight_Click() {
    LoginSourceSafe();
    std::string user;
    // The user name is empty when there is no database or the call fails; then, or with no
    // projects, the scan quietly does nothing.
    vb::ResumeNext([&] { user = moVSS ? vss::UserName(moVSS) : std::string(); });
    if (user.empty() || !colMembers)
        return;
    SetStatus("Checking for Project Changes..");
    ui::MousePointerScope hourglass(*this, ui::vbHourglass);
    for (int position = 1; position <= colMembers->Count(); ++position) {
        const auto member = colMembers->Item(position);
        if (member->VSSProject().empty())
            continue;
        vb::ResumeNext([&] {
            const vb::ObjectRef project = vss::Item(moVSS, member->VSSProject());
            if (!project)
                return;
            bool changed = false;
            // Only direct children of type FileItem are compared, and one differing file is
            // enough. Marks are only added here, never cleared.
            for (const auto& child : vss::Children(project))
                if (vss::Type(child) == vss::FileItem && vss::IsDifferent(child)) {
                    changed = true;
                    break;
                }
            if (changed)
                if (auto* node = FindNode("x)" + member->path()))
                    node->SetImage(kChanged);
        });
    }
    SetStatus("Finished scanning for changes");
}

void frmBuilder::mnuTreePopupGetLatest_Click() {
    ErrorReport::RunSteps(": frmBuilder.mnuTreePopupGetLatest_Click",
                          {
                              {10,
                               [&] {
                                   ui::Node* node = tvwProjects.SelectedItem();
                                   if (!node)
                                       return;
                                   // The mark goes only when the project is up to date.
                                   if (GetLatestVersion(node->Text()))
                                       node->SetImage("vbproject");
                               }},
                          });
}

void frmBuilder::mnuToolsLabel_Click() {
    ErrorReport::RunSteps(": frmBuilder.mnuToolsLabel_Click",
                          {
                              {10,
                               [&] {
                                   // With no projects this step returns false after the warning.
                                   if (!colMembers || colMembers->Count() == 0) {
                                       ui::MsgBox("No Projects to Label!!", ui::vbOKOnly);
                                       return false;
                                   }
                                   return true;
                               }},
                              {20,
                               [&] {
                                   auto& dialog = ui::Default<frmLabel>();
                                   // The label dialog gets the source-control project of the first
                                   // member only.
                                   dialog.Display(moVSS, colMembers->Item(1)->VSSProject());
                                   dialog.Unload();
                               }},
                          });
}
