// The auto-save timer's routine: one save attempt of the active project per tick.
#include "addin/ide/AddIn.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/TamsikCommon.h"
#include "addin/engine/clsMessages.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/App.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/Error.h"
#include "platform/vb/Format.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBProject.h"

#include <functional>

namespace AddIn {
namespace {

constexpr const char* kDialogTitle = "Pilvex AutoSave";

// The Save As dialog's file type for a component kind.
struct FileKind {
    const char* description;
    const char* pattern;
};

FileKind FileKindOf(vbide::vbext_ComponentType type) {
    switch (type) {
    case vbide::vbext_ct_StdModule:
        return {"Basic Files", "*.bas"};
    case vbide::vbext_ct_ClassModule:
        return {"Class Files", "*.cls"};
    case vbide::vbext_ct_MSForm:
    case vbide::vbext_ct_VBForm:
    case vbide::vbext_ct_VBMDIForm:
        return {"Form Files", "*.frm"};
    case vbide::vbext_ct_PropPage:
        return {"Propety Page Files", "*.pag"};
    case vbide::vbext_ct_UserControl:
        return {"User Defined Control Files", "*.ctl"};
    case vbide::vbext_ct_DocObject:
        return {"User Document Files", "*.dob"};
    case vbide::vbext_ct_ActiveXDesigner:
        return {"Designer Files", "*.dsr"};
    default:
        return {"All Files", "*.*"};
    }
}

// A dialog filter in the Windows form: each description and pattern followed by a NUL character.
std::string Filter(std::initializer_list<FileKind> kinds) {
    std::string filter;
    for (const auto& kind : kinds)
        filter += std::string(kind.description) + '\0' + kind.pattern + '\0';
    return filter;
}

// The extension the dialog adds to a name typed without one: the pattern's, "" for "*.*".
std::string DefaultExtension(const std::string& pattern) {
    const std::string extension = pattern.substr(pattern.find('.') + 1);
    return extension == "*" ? std::string() : extension;
}

// The item's file, or the one the user chooses for an item never saved ("" when cancelled).
std::string FileToSave(const std::string& current, const std::string& filter, const std::string& name,
                       const std::string& pattern) {
    if (!vb::Trim(current).empty())
        return current;
    return TamsikCommon::GetSavedFilename(filter, name, "", kDialogTitle, DefaultExtension(pattern));
}

bool InDesignMode() {
    return vb::LCase(goVBE->MainWindow()->Caption()).find(" [design]") != std::string::npos;
}

// One item's save; a failure is told in a status line and the tick goes on with the next item.
struct SaveOutcome {
    long saved{0};
    long failed{0};
};

void SaveItem(const std::string& name, const std::function<void()>& save, SaveOutcome& outcome) {
    try {
        save();
        ++outcome.saved;
    } catch (const vb::Error& e) {
        EnsureMessages().AddStatus("AutoSave could not save " + name + ": " + e.Description());
        ++outcome.failed;
    }
}

// The tick's last status line: when it ended, and how many items failed (each named above it).
std::string Summary(const SaveOutcome& outcome) {
    const std::string when = vb::Format(vb::Now(), "hh:nn dd/mmm/yyyy");
    if (outcome.failed == 0)
        return "AutoSave Finished " + when;
    const long tried = outcome.saved + outcome.failed;
    return "AutoSave could not save " + std::to_string(outcome.failed) + " of " + std::to_string(tried) +
           (tried == 1 ? " item " : " items ") + when;
}

void SaveActiveProject() {
    auto& messages = EnsureMessages();
    // The caption is this window's only: the next command's window shows the add-in's own again.
    const std::string caption = messages.Caption();
    messages.SetCaption("Saving Project");
    messages.SetMessageText("Saving your project, please wait..");
    messages.Show(false);
    messages.SetCaption(caption);
    messages.SetButtonState(1);

    SaveOutcome outcome;
    if (const auto project = goVBE->ActiveVBProject()) {
        if (project->IsDirty()) {
            const std::string file =
                FileToSave(project->FileName(), Filter({{"Project Files", "*.VBP"}, {"All Files", "*.*"}}),
                           project->Name(), "*.VBP");
            if (!vb::Trim(file).empty())
                SaveItem(
                    project->Name(), [&] { project->SaveAs(file); }, outcome);
        }
        for (const auto& component : *project->VBComponents()) {
            if (!component->IsDirty())
                continue;
            const FileKind kind = FileKindOf(component->Type());
            const std::string file = FileToSave(component->FileCount() > 0 ? component->FileNames(1) : "",
                                                Filter({kind}), component->Name(), kind.pattern);
            if (!vb::Trim(file).empty())
                SaveItem(
                    component->Name(), [&] { component->SaveAs(file); }, outcome);
        }
    }
    if (outcome.saved + outcome.failed > 0)
        messages.AddStatus(Summary(outcome));
    else
        messages.Hide();
}

// Starts the timer again, unless auto-saving was switched off meanwhile.
void RestartTimer() {
    if (goEngine && goEngine->AutoSave())
        goEngine->SetAutoSave(true);
}

// One tick of the timer. Answers False where the tick has dealt with the timer itself (started it
// again, or switched auto-saving off), True where the timer is still to be started again.
bool AutoSaveTick() {
    if (goEngine->TimerID() != 0)
        win::KillTimer(0, static_cast<win::UINT_PTR>(goEngine->TimerID()));
    if (!goVBE) {
        goEngine->SetAutoSave(false); // not connected: no new timer
        return false;
    }
    // A command is running and pumps messages: its window and list are not ours to take.
    if (goMessages && goMessages->Busy()) {
        RestartTimer();
        return false;
    }
    if (!InDesignMode()) {
        RestartTimer();
        return false;
    }
    if (goEngine->ConfirmSave()) {
        const int answer = ui::MsgBox("Pilvex is about to autosave your project, do you wish to continue?",
                                      ui::vbYesNoCancel + ui::vbQuestion, vb::App().Title());
        if (answer == ui::vbCancel) {
            goEngine->SetAutoSave(false); // until the option is set again; the stored one stays
            return false;
        }
        if (answer == ui::vbNo) {
            RestartTimer();
            return false;
        }
    }
    SaveActiveProject();
    return true;
}

} // namespace

void DoAutoSave(win::HWND, win::UINT, win::UINT_PTR, std::uint32_t) {
    if (!goEngine)
        return;
    bool restart = true;
    // Not reported: the next tick tries again.
    vb::ResumeNext([&] { restart = AutoSaveTick(); });
    if (restart)
        RestartTimer();
}

} // namespace AddIn
