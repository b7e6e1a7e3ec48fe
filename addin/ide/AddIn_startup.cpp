// The add-in's entry, the add-in list entry, the start-up of a connection and the end of the add-in.
#include "addin/ide/AddIn.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/TamsikCommon.h"
#include "addin/engine/Templates.h"
#include "addin/engine/clsMessages.h"
#include "addin/engine/colTemplates.h"
#include "addin/ide/frmSplash.h"
#include "addin/tools/frmInfo.h"
#include "platform/com/CreateObject.h"
#include "platform/script/ScriptControlClass.h"
#include "platform/sourcesafe/Automation.h"
#include "platform/ui/Form.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/App.h"
#include "platform/vb/ResumeNext.h"
#include "platform/win/Files.h"
#include "platform/win/Profile.h"
#include "shared/ErrorReport.h"
#include "shared/RegistryTools.h"

#include <optional>
#include <vector>

namespace AddIn {
namespace {

constexpr const char* kAddInFile = "vbaddin.ini";
constexpr const char* kAddInSection = "Add-Ins32";
constexpr const char* kProgId = "Pilvex.Connect";
constexpr int kMajorVersion = 1;
constexpr int kMinorVersion = 0;

// The environment's App values while the add-in runs inside its process (StartInHost).
struct HostApp {
    std::string title;
    std::string path;
    std::string helpFile;
    int major{0};
    int minor{0};
};
std::optional<HostApp>& SavedHostApp() {
    static std::optional<HostApp> saved;
    return saved;
}

// The classes Main made creatable in this process. Their code is the add-in's, so they go at its
// end; a class the program had made creatable itself is the program's and stays.
std::vector<com::GUID>& OwnClasses() {
    static std::vector<com::GUID> classes;
    return classes;
}

void RegisterOwnClasses() {
    if (!com::HasFactory(script::ScriptControlClsid())) {
        script::RegisterScriptControlClass();
        OwnClasses().push_back(script::ScriptControlClsid());
    }
    if (!com::HasFactory(sourcesafe::DatabaseClassId())) {
        sourcesafe::RegisterAutomation();
        OwnClasses().push_back(sourcesafe::DatabaseClassId());
        OwnClasses().push_back(sourcesafe::DatabaseIndependentClassId());
    }
}

void RevokeOwnClasses() {
    for (const auto& clsid : OwnClasses())
        com::RevokeFactory(clsid);
    OwnClasses().clear();
}

} // namespace

void Main() {
    ErrorReport::RunSteps(": AddIn.Main", {
                                              {10, [] { RegisterOwnClasses(); }},
                                              {20, [] { AddToINI(); }},
                                          });
}

void AddToINI() {
    ErrorReport::RunSteps(
        ": AddIn.AddToINI",
        {
            {10,
             [] {
                 const std::string value =
                     win::GetPrivateProfileString(kAddInSection, kProgId, "", 254, kAddInFile);
                 return value.empty();
             }},
            {20, [] { win::WritePrivateProfileString(kAddInSection, kProgId, "0", kAddInFile); }},
            {30,
             [] {
                 ui::MsgBox(vb::App().Title() + " has been added to your VB AddIns List.",
                            ui::vbInformation + ui::vbOKOnly, "Pilvex");
             }},
        });
}

bool IsRunningInHost() {
    return SavedHostApp().has_value();
}

void StartInHost(const std::string& folder) {
    if (SavedHostApp())
        return; // started already, and not ended since
    SavedHostApp() = HostApp{vb::App().Title(), vb::App().Path(), vb::App().HelpFile(), vb::App().Major(),
                             vb::App().Minor()};
    vb::App().SetTitle("Pilvex");
    vb::App().SetMajor(kMajorVersion);
    vb::App().SetMinor(kMinorVersion);
    vb::App().SetPath(folder);
    Main();
}

void InitialiseAddIn() {
    SetAutoSaveRoutine(DoAutoSave); // before the settings arm the timer
    EnsureMessages();
    EnsureTemplates().populate();
    vb::App().SetHelpFile(TamsikCommon::AppPath() + "Pilvex.hlp");
    EnsureEngine().LoadSettings();

    const std::string disableSplash =
        RegistryTools::fnsGetRegistryValue(CPilvex::SettingsKey, "DisableSplash", "BOOL");
    if (!TamsikCommon::StringToBoolean(disableSplash)) {
        auto& splash = ui::Default<frmSplash>();
        splash.Show(ui::vbModeless);
        splash.Refresh();
        TamsikCommon::Form_Topmost(splash, true);
    }

    auto finish = [] {
        goMessages->SetCaption(vb::App().Title());
        goMessages->SetProgressBar(false);
        goMessages->SetMaxWidth(4600);
        ApplyTemplate("");
    };
    const std::string templatePath = goEngine->TemplatePath();
    if (templatePath.empty()) {
        goEngine->SetTemplatePath(TamsikCommon::AppPath() + "Templates\\");
    } else if (!win::FolderExists(templatePath)) {
        // From here on errors are ignored: a folder that cannot be made (its parent is missing, say)
        // is no reason to refuse the connection.
        vb::ResumeNext([&] { win::MkDir(templatePath); });
        vb::ResumeNext([&] { finish(); });
        return;
    }
    finish();
}

void EndAddIn() {
    // The add-in runs inside the environment's process, which goes on: what the end of the add-in's
    // own process would take away is taken here, so that a later connection starts from nothing.
    frmInfo::CloseAll();
    ui::ReleaseDefaultFormsOf(reinterpret_cast<const void*>(&EndAddIn)); // every form class of the add-in
    goSourceSafe = nullptr;
    ReleaseSharedObjects(); // the engine last: it stops the auto-save timer
    SetAutoSaveRoutine({});
    RevokeOwnClasses();
    if (auto& saved = SavedHostApp()) {
        vb::App().SetTitle(saved->title);
        vb::App().SetPath(saved->path);
        vb::App().SetHelpFile(saved->helpFile);
        vb::App().SetMajor(saved->major);
        vb::App().SetMinor(saved->minor);
        saved.reset();
    }
}

} // namespace AddIn
