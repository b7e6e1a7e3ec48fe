// The environment's event sinks: which project and component the user works on, the prefix of new
// controls, the event procedures of renamed controls, backups before the environment writes a file,
// and the offer of the build manager when a project's compiled file is about to be written.
//
// Each sink member holds one event source; assigning a new one drops the old, so file and component
// events come from one project at a time and control events from one form designer at a time.
#include "addin/ide/Connect.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/TamsikCommon.h"
#include "addin/engine/clsMessages.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBForm.h"
#include "platform/vbide/VBProject.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/Process.h"
#include "platform/win/Timers.h"
#include "shared/ErrorReport.h"

#include <algorithm>
#include <sstream>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kBuildManager = "Plindor.exe";

vbide::Events& EnvironmentEvents() {
    if (!goVBE)
        vb::Raise(vb::err::ObjectVariableNotSet);
    return *goVBE->Events();
}

// A Windows path as the file system resolves it: trailing dots and blanks of the name are dropped.
std::string ResolvedPath(std::string path) {
    while (!path.empty() && (path.back() == '.' || path.back() == ' '))
        path.pop_back();
    return path;
}

// Whether two Windows paths name one file, as the file system resolves them.
bool SamePath(const std::string& a, const std::string& b) {
    return vb::EqualsNoCase(ResolvedPath(a), ResolvedPath(b));
}

// A line in the message window's status list, the window shown if it is not.
void ShowStatus(const std::string& line) {
    auto& messages = EnsureMessages();
    if (!TamsikCommon::FormLoaded("frmMessage", true))
        messages.Show(false);
    messages.AddStatus(line);
}

// Whether the text before "Sub " on a line makes it a procedure's declaration: only blanks and the
// words Private, Public, Friend and Static.
bool DeclarationStart(std::string_view before) {
    std::istringstream words{std::string(before)};
    for (std::string word; words >> word;) {
        const std::string lower = vb::LCase(word);
        if (lower != "private" && lower != "public" && lower != "friend" && lower != "static")
            return false;
    }
    return true;
}

// The line with the control's name in its event procedure's declaration replaced: only the name
// between "Sub " and "_" changes, and only when it matches letter for letter. The line itself when
// it declares no procedure of the control (a comment, a string, another capitalisation).
std::string RenameDeclaration(const std::string& line, const std::string& oldName,
                              const std::string& newName) {
    const std::string target = "Sub " + oldName + "_";
    const auto at = line.find(target);
    if (at == std::string::npos || !DeclarationStart(std::string_view(line).substr(0, at)))
        return line;
    return line.substr(0, at) + "Sub " + newName + "_" + line.substr(at + target.size());
}

// The declaration targets of the form's other controls whose names begin with "<oldName>_": their
// event procedures contain the renamed control's target too and are not its own.
std::vector<std::string> LongerTargets(vbide::VBForm* form, const vbide::VBControl& renamed,
                                       const std::string& oldName) {
    std::vector<std::string> targets;
    if (!form)
        return targets;
    const std::string prefix = vb::LCase(oldName + "_");
    for (const auto& control : form->AllControls()) {
        if (control.get() == &renamed)
            continue;
        const std::string name = control->Node()->name;
        if (vb::LCase(name).starts_with(prefix))
            targets.push_back(vb::LCase("Sub " + name + "_"));
    }
    return targets;
}

// The first line from `from` on holding the target (without regard to case), with the column where
// it starts; 0 when there is none.
long FindTarget(const vbide::CodeModule& module, const std::string& target, long from, long& column) {
    long line = from, endLine = -1, endColumn = -1;
    column = 1;
    return module.Find(target, line, column, endLine, endColumn, false, false, false) ? line : 0;
}

// Whether the line holds one of the (lower-case) targets.
bool MentionsAny(const std::string& line, const std::vector<std::string>& lowerTargets) {
    const std::string lower = vb::LCase(line);
    return std::any_of(lowerTargets.begin(), lowerTargets.end(),
                       [&](const std::string& t) { return lower.find(t) != std::string::npos; });
}

} // namespace

// ---- Projects ----

void Connect::CreateEventProcs() {
    ErrorReport::RunSteps(": Connect.CreateEventProcs",
                          {
                              {10,
                               [&] {
                                   hWndVBProjEvents = EnvironmentEvents().VBProjectsEvents();
                                   hWndVBProjEvents->ItemActivated = [this](const vbide::VBProjectRef& p) {
                                       hWndVBProjEvents_ItemActivated(p);
                                   };
                                   hWndVBProjEvents->ItemAdded = [this](const vbide::VBProjectRef& p) {
                                       hWndVBProjEvents_ItemAdded(p);
                                   };
                                   hWndVBProjEvents->ItemRenamed = [this](const vbide::VBProjectRef& p,
                                                                          const std::string& oldName) {
                                       hWndVBProjEvents_ItemRenamed(p, oldName);
                                   };
                                   hWndVBProjEvents->ItemRemoved = [this](const vbide::VBProjectRef& p) {
                                       hWndVBProjEvents_ItemRemoved(p);
                                   };
                               }},
                              {20,
                               [&] {
                                   if (const auto project = goVBE->ActiveVBProject())
                                       HookProject(project);
                               }},
                          });
}

void Connect::HookFileEvents(const vbide::VBProjectRef& project) {
    hWndVBFileEvents = EnvironmentEvents().FileControlEvents(project);
    hWndVBFileEvents->RequestWriteFile = [this](const vbide::VBProjectRef& p, const std::string& fileName,
                                                bool& cancel) {
        hWndVBFileEvents_RequestWriteFile(p, fileName, cancel);
    };
}

void Connect::HookProject(const vbide::VBProjectRef& project) {
    moCurrentProject = project;
    HookFileEvents(project);
    hWndComponentEvents = EnvironmentEvents().VBComponentsEvents(project);
    auto& events = *hWndComponentEvents;
    events.ItemActivated = [this](const vbide::VBComponentRef& c) { hWndComponentEvents_ItemActivated(c); };
    events.ItemAdded = [this](const vbide::VBComponentRef& c) { hWndComponentEvents_ItemAdded(c); };
    events.ItemReloaded = [this](const vbide::VBComponentRef& c) { hWndComponentEvents_ItemReloaded(c); };
    events.ItemSelected = [this](const vbide::VBComponentRef& c) { hWndComponentEvents_ItemSelected(c); };
    events.ItemRenamed = [this](const vbide::VBComponentRef& c, const std::string& oldName) {
        hWndComponentEvents_ItemRenamed(c, oldName);
    };
}

void Connect::hWndVBProjEvents_ItemActivated(const vbide::VBProjectRef& VBProject) {
    ErrorReport::RunSteps(": Connect.hWndVBProjEvents_ItemActivated", {{10, [&] {
                                                                            if (VBProject)
                                                                                HookProject(VBProject);
                                                                        }}});
}

void Connect::hWndVBProjEvents_ItemAdded(const vbide::VBProjectRef& VBProject) {
    hWndVBProjEvents_ItemActivated(VBProject);
}

void Connect::hWndVBProjEvents_ItemRenamed(const vbide::VBProjectRef& VBProject, const std::string&) {
    hWndVBProjEvents_ItemActivated(VBProject);
}

void Connect::hWndVBProjEvents_ItemRemoved(const vbide::VBProjectRef&) {
    ErrorReport::RunSteps(": Connect.hWndVBProjEvents_ItemRemoved",
                          {{10, [&] {
                                if (!goVBE)
                                    vb::Raise(vb::err::ObjectVariableNotSet);
                                if (const auto active = goVBE->ActiveVBProject())
                                    HookProject(active);
                                else
                                    moCurrentProject.reset();
                            }}});
}

// ---- Components ----

void Connect::hWndComponentEvents_ItemActivated(const vbide::VBComponentRef& VBComponent) {
    ErrorReport::RunSteps(
        ": Connect.hWndComponentEvents_ItemActivated",
        {
            {10,
             [&] {
                 if (!VBComponent)
                     vb::Raise(vb::err::ObjectVariableNotSet);
                 // Only standard forms: MDI forms, user controls and the other designers are not hooked.
                 if (VBComponent->Type() != vbide::vbext_ct_VBForm || !VBComponent->HasOpenDesigner())
                     return;
                 hWndControlEvents =
                     EnvironmentEvents().VBControlsEvents(moCurrentProject, VBComponent->Designer());
                 auto& events = *hWndControlEvents;
                 events.ItemAdded = [this](const vbide::VBControlRef& c) { hWndControlEvents_ItemAdded(c); };
                 events.ItemRemoved = [this](const vbide::VBControlRef& c) {
                     hWndControlEvents_ItemRemoved(c);
                 };
                 events.ItemRenamed = [this](const vbide::VBControlRef& c, const std::string& oldName,
                                             int oldIndex) {
                     hWndControlEvents_ItemRenamed(c, oldName, oldIndex);
                 };
             }},
            {20, [&] { moCurrentComponent = VBComponent; }},
        });
}

void Connect::hWndComponentEvents_ItemAdded(const vbide::VBComponentRef& VBComponent) {
    hWndComponentEvents_ItemActivated(VBComponent);
}

void Connect::hWndComponentEvents_ItemReloaded(const vbide::VBComponentRef& VBComponent) {
    hWndComponentEvents_ItemActivated(VBComponent);
}

void Connect::hWndComponentEvents_ItemSelected(const vbide::VBComponentRef& VBComponent) {
    hWndComponentEvents_ItemActivated(VBComponent);
}

void Connect::hWndComponentEvents_ItemRenamed(const vbide::VBComponentRef& VBComponent, const std::string&) {
    hWndComponentEvents_ItemActivated(VBComponent);
}

// ---- Controls ----

void Connect::hWndControlEvents_ItemAdded(const vbide::VBControlRef& VBControl) {
    ErrorReport::RunSteps(": Connect.hWndControlEvents_ItemAdded",
                          {
                              {10, [&] { return EnsureEngine().AutoPrefix(); }},
                              {20,
                               [&] {
                                   if (!VBControl)
                                       vb::Raise(vb::err::ObjectVariableNotSet);
                                   const std::string className = vb::LCase(VBControl->ClassName());
                                   const auto prefixes = goEngine->Prefixes();
                                   for (long i = 1; i <= prefixes->Count(); ++i) {
                                       const std::string entry = vb::LCase(prefixes->Item(i));
                                       if (className != TamsikCommon::GetField(entry, "=", 1))
                                           continue;
                                       const std::string prefix = TamsikCommon::GetField(entry, "=", 2);
                                       const auto object = VBControl->ControlObject();
                                       const std::string name = object->Name();
                                       if (name.substr(0, prefix.size()) != prefix)
                                           object->SetName(prefix + name);
                                       return;
                                   }
                               }},
                          });
}

void Connect::hWndControlEvents_ItemRemoved(const vbide::VBControlRef& VBControl) {
    ErrorReport::RunSteps(": Connect.hWndControlEvents_ItemRemoved",
                          {
                              {10, [&] { return EnsureEngine().DeleteEvents() && VBControl != nullptr; }},
                              {20,
                               [&] {
                                   return ui::MsgBox("Do you wish to remove all code for this control also?",
                                                     ui::vbYesNo + ui::vbQuestion,
                                                     vb::App().Title()) == ui::vbYes;
                               }},
                              {30, [&] { RemoveEventProcedures(*VBControl); }},
                          });
}

void Connect::RemoveEventProcedures(const vbide::VBControl& control) {
    const std::string name = control.Node()->name;
    const auto form = control.Parent();
    const auto component = form ? form->Parent() : nullptr;
    auto* module = component ? component->CodeModule() : nullptr;
    if (!module)
        return;
    // The other elements of a control array share the name and its event procedures.
    for (const auto& other : form->AllControls())
        if (vb::LCase(other->Node()->name) == vb::LCase(name))
            return;
    const std::string target = "Sub " + name + "_";
    const auto others = LongerTargets(form.get(), control, name);
    for (long from = 1; from <= module->CountOfLines();) {
        long column = 0;
        const long line = FindTarget(*module, target, from, column);
        if (line == 0)
            return;
        const std::string text = module->Lines(line, 1);
        long kind = 0;
        const std::string procedure = module->ProcOfLine(line, kind);
        if (MentionsAny(text, others) || procedure.empty() ||
            !DeclarationStart(std::string_view(text).substr(0, static_cast<std::size_t>(column - 1)))) {
            from = line + 1;
            continue;
        }
        from = module->ProcStartLine(procedure, kind);
        module->DeleteLines(from, module->ProcCountLines(procedure, kind));
    }
}

void Connect::hWndControlEvents_ItemRenamed(const vbide::VBControlRef& VBControl, const std::string& OldName,
                                            int) {
    // No error report of its own: a rename that cannot be followed ends quietly, and no error reaches
    // the environment.
    vb::ResumeNext([&] {
        if (!goEngine || !goEngine->AutoRename() || !VBControl)
            return;
        // The control's own form: the component last reported need not be the form being designed.
        const auto form = VBControl->Parent();
        auto component = form ? form->Parent() : nullptr;
        if (!component)
            component = moCurrentComponent;
        auto* module = component ? component->CodeModule() : nullptr;
        if (!module)
            return;
        const std::string target = "Sub " + OldName + "_";
        const std::string newName = vb::CStr(VBControl->Properties()->Item("Name")->Value());
        const auto others = LongerTargets(form.get(), *VBControl, OldName);
        for (long from = 1;;) {
            long column = 0;
            const long line = FindTarget(*module, target, from, column);
            if (line == 0)
                return;
            const std::string text = module->Lines(line, 1);
            if (!MentionsAny(text, others)) {
                const std::string renamed = RenameDeclaration(text, OldName, newName);
                if (renamed != text)
                    module->ReplaceLine(line, renamed);
            }
            win::DoEvents();
            from = line + 1;
            if (from > module->CountOfLines())
                return;
        }
    });
}

// ---- Files ----

void Connect::hWndVBFileEvents_RequestWriteFile(const vbide::VBProjectRef& VBProject,
                                                const std::string& FileName, bool& Cancel) {
    // No error report of its own: whatever goes wrong here, the environment's write goes on.
    vb::ResumeNext([&] {
        if (!goEngine)
            return;
        if (goEngine->BackupFiles())
            BackupBeforeWrite(FileName);
        if (VBProject && goEngine->ShowBuilderDialog() &&
            vb::LCase(VBProject->BuildFileName()) == vb::LCase(FileName))
            OfferBuildManager(Cancel);
    });
}

const std::string* Connect::BackupOwner(const std::string& backup) const {
    const auto kept = std::find_if(mBackups.begin(), mBackups.end(),
                                   [&](const Backup& made) { return SamePath(made.backup, backup); });
    return kept == mBackups.end() ? nullptr : &kept->file;
}

std::string Connect::BackupNameFor(const std::string& fileName, const std::string& usual,
                                   const std::string& extension) const {
    std::string backup = usual + "." + extension;
    for (long n = 2;; ++n) {
        const std::string* owner = BackupOwner(backup);
        if (!owner || SamePath(*owner, fileName))
            return backup;
        backup = usual + "." + std::to_string(n) + "." + extension;
    }
}

void Connect::BackupBeforeWrite(const std::string& fileName) {
    // A backup that cannot be made does not stop the write.
    vb::ResumeNext([&] {
        if (!win::FileExists(fileName))
            return; // written for the first time: nothing to keep
        std::string extension = goEngine->BackupExt();
        if (vb::Trim(extension).empty())
            extension = "BAK";
        const std::string usual = goEngine->BackupDir() + TamsikCommon::GetFile(fileName);
        const std::string backup = BackupNameFor(fileName, usual, extension);
        if (SamePath(backup, fileName)) {
            ShowStatus("No backup of " + fileName + ": the backup would overwrite the file itself.");
            return;
        }
        if (const auto error = vb::ResumeNextReporting([&] { win::FileCopy(fileName, backup); })) {
            ShowStatus("No backup of " + fileName + ": " + error->Description());
            return;
        }
        if (!BackupOwner(backup))
            mBackups.push_back({backup, fileName});
        const std::string first = usual + "." + extension;
        if (const std::string* other = backup != first ? BackupOwner(first) : nullptr)
            ShowStatus("The backup of " + fileName + " is " + backup + ": " + first + " is that of " +
                       *other + ".");
    });
}

void Connect::OfferBuildManager(bool& cancel) {
    const std::string title = vb::App().Title();
    if (ui::MsgBox("Would you like to launch Plindor to help you create the binary file?",
                   ui::vbYesNo + ui::vbQuestion, title) != ui::vbYes)
        return;
    const std::string program = TamsikCommon::AppPath() + kBuildManager;
    try {
        // Started directly from its path, never through a shell; the quotes keep a path with blanks
        // one word.
        win::Shell("\"" + program + "\"", win::vbNormalFocus);
    } catch (const vb::Error& e) {
        ui::MsgBox("Plindor could not be started from " + program + ":\r\n" + e.Description() +
                       "\r\nThe binary file will be made as usual.",
                   ui::vbOKOnly + ui::vbExclamation, title);
        return;
    }
    cancel = true;
}
