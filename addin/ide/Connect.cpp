// The connection object's life: construction, connection, disconnection, destruction.
#include "addin/ide/Connect.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/TamsikCommon.h"
#include "addin/engine/clsMessages.h"
#include "addin/engine/clsScripter.h"
#include "addin/ide/AddIn.h"
#include "addin/ide/frmSplash.h"
#include "addin/tools/clsASPGenerator.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/App.h"
#include "platform/vb/Error.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBProject.h"
#include "shared/ErrorReport.h"

namespace {

// The splash is unloaded only when it is loaded, so a connection without a splash has nothing to
// do here.
void UnloadSplash() {
    if (TamsikCommon::FormLoaded("frmSplash", false))
        ui::Default<frmSplash>().Unload();
}

} // namespace

// The steps run under one report name, and step 10 must create the shared messages, engine and
// scripter before step 20 uses goEngine and step 30 uses goMessages.
Connect::Connect() {
    ErrorReport::RunSteps(": Connect.Class_Initialize", {
                                                            {10,
                                                             [] {
                                                                 EnsureMessages();
                                                                 EnsureEngine();
                                                                 EnsureScripter();
                                                             }},
                                                            {20, [] { goEngine->LoadSettings(); }},
                                                            {30,
                                                             [] {
                                                                 goMessages->SetCaption(vb::App().Title());
                                                                 goMessages->SetProgressBar(false);
                                                                 goMessages->SetResize(true);
                                                             }},
                                                        });
}

// Menus are removed in step 10, before step 20 releases the shared objects and the current
// project.
Connect::~Connect() {
    if (mbEnded || !mbConnected)
        return; // the add-in has ended (or never connected): nothing of it is left to tidy
    ErrorReport::RunSteps(": Connect.Class_Terminate", {
                                                           {10, [&] { RemoveContextMenus(); }},
                                                           {20,
                                                            [&] {
                                                                goASPGenerator.reset();
                                                                goScripter.reset();
                                                                goEngine.reset();
                                                                goMessages.reset();
                                                                moCurrentProject.reset();
                                                            }},
                                                       });
}

// InitialiseAddIn runs before goVBE is set. A null Application raises ObjectVariableNotSet, which
// the catch below turns into the connect message. mbConnected is set only after that check, so the
// destructor of an object whose connection failed does nothing.
void Connect::OnConnection(std::shared_ptr<vbide::VBE> Application, vbide::vbext_ConnectMode ConnectMode,
                           vb::ObjectRef, std::vector<vb::Variant>&) {
    try {
        AddIn::InitialiseAddIn();
        goVBE = std::move(Application);
        if (!goVBE)
            vb::Raise(vb::err::ObjectVariableNotSet);
        mbConnected = true;
        // The first form of the active project in collection order (indexes 1 to Count) becomes
        // the current component. A project without a form leaves the current component as it was.
        if (const auto project = goVBE->ActiveVBProject(); project && project->VBComponents()->Count() > 0) {
            const auto components = project->VBComponents();
            for (long i = 1; i <= components->Count(); ++i) {
                const auto component = components->Item(i);
                if (component->Type() == vbide::vbext_ct_VBForm) {
                    moCurrentComponent = component;
                    break;
                }
            }
        }
        // A command-line connection gets no menus, toolbar or event hooks; mbUserInterface stays
        // false, so OnDisconnection removes nothing.
        if (ConnectMode == vbide::vbext_cm_CommandLine)
            return;
        mbUserInterface = true;
        CreateContextMenus();
        CreateTemplateMenu();
        CreateToolbar();
        CreateEventProcs();
    } catch (const vb::Error&) {
        ShowConnectError(
            "Pilvex could not connect to your current VB IDE.\r\nPlease close your VB IDE and try again.");
    }
}

// The splash is unloaded before the box, so it cannot cover it, and once more after the box
// returns.
void Connect::ShowConnectError(const std::string& message) {
    UnloadSplash();
    ui::MsgBox(message, ui::vbOKOnly, vb::App().Title());
    UnloadSplash();
}

// mbEnded makes a second call do nothing. Each step below goes through ignoring, which swallows
// std::exception, so one failing step does not keep the later ones from running.
void Connect::OnDisconnection(vbide::vbext_DisconnectMode mode, std::vector<vb::Variant>&) {
    if (mbEnded)
        return;
    auto ignoring = [](auto&& step) {
        try {
            step();
        } catch (const std::exception&) {
        }
    };
    // The stored option stays as it is, so the next connection arms the timer again.
    ignoring([] {
        // goEngine may already be null here, for example when the engine was never created.
        if (goEngine)
            goEngine->SetAutoSave(false);
    });
    // Without menus and toolbar (a command-line connection) there is nothing to remove, and
    // removing a toolbar that was never made would only end in an error message.
    if (mbUserInterface) {
        ignoring([&] { RemoveContextMenus(); });
        ignoring([&] { RemoveToolbar(); });
    }
    // The end of the add-in's process: no event reaches this object any more, its destructor does
    // nothing, and every object, window and timer of the add-in goes.
    mbEnded = true;
    // Resetting each command-bar sink drops its event source, so a click no longer runs its
    // handler on this object.
    for (Sink* sink : {&hWndProjectInsert, &hWndProjectDelete,   &hWndProjectOptions,   &hWndModuleInsert,
                       &hWndModuleDelete,  &hWndModuleNumber,    &hWndModuleUnNumber,   &hWndModuleOptions,
                       &hWndModuleInfo,    &hWndFormInsert,      &hWndFormDelete,       &hWndFormNumber,
                       &hWndFormUnNumber,  &hWndFormToASP,       &hWndFormOptions,      &hWndFormInfo,
                       &hWndCodeInsert,    &hWndModuleFNInsert,  &hWndCodeNumber,       &hWndInsertComment,
                       &hWndCodeDelete,    &hWndModuleFNDelete,  &hWndCodeUnNumber,     &hWndCodeFinder,
                       &hWndCodeOptions,   &hWndWindowCloseCode, &hWndWindowCloseForms, &hWndWindowCloseAll,
                       &hWndControlCopy,   &hWndCTemplateEdit,   &hWndCTemplateView,    &hWndToolbarInsert,
                       &hWndToolbarRemove, &hWndToolbarOptions,  &hWndToolbarWizard,    &hWndToolbarFNFinder,
                       &hWndToolbarToDo,   &hWndToolbarHelp})
        sink->reset();
    // The environment's project, component, file and control hooks go as well, so no event reaches
    // this object after disconnection.
    hWndVBProjEvents.reset();
    hWndComponentEvents.reset();
    hWndVBFileEvents.reset();
    hWndControlEvents.reset();
    moCurrentProject.reset();
    moCurrentComponent.reset();
    moToDo = nullptr;
    goASPGenerator.reset();
    // EndAddIn runs last, after this object has dropped its own references, and its errors are
    // ignored like the steps above.
    ignoring([] { AddIn::EndAddIn(); });
    // The environment's run ends here: when a report of the add-in was answered Abort, what it was
    // doing did not get done, and the environment hears of it as a failed disconnection.
    if (mode == vbide::vbext_dm_HostShutdown)
        if (const std::string aborted = ErrorReport::FirstAbort(); !aborted.empty())
            vb::Raise(vb::err::InvalidProcedureCall, {},
                      "the add-in's run was abandoned at an error report: " + aborted);
}

// Nothing is done at start-up completion; all set-up happens in OnConnection.
void Connect::OnStartupComplete(std::vector<vb::Variant>&) {}

// Changes to the add-in list need no work from this object.
void Connect::OnAddInsUpdate(std::vector<vb::Variant>&) {}
