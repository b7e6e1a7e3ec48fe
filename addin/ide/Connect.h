#pragma once
// Connect: the add-in's connection object ("Pilvex.Connect"). The development environment creates it
// and drives it through IDTExtensibility; it holds one command-bar event sink per menu entry and
// toolbar button, and each sink's Click runs the handler of the same name followed by "_Click".
//
// Its work is split by concern:
//   Connect.cpp          construction, OnConnection, OnDisconnection, destruction
//   Connect_menus.cpp    the context-menu entries and the "Controls" entries
//   Connect_toolbar.cpp  the floating toolbar "Pilvex", its place in the registry, and its own buttons
//                        (wizard, code repository, to-do list, help)
//   Connect_windows.cpp  window, option, information and tool commands, the toolbar's forwarders
//   Connect_commands.cpp the error-handling, numbering and comment commands
//   Connect_controls.cpp the "Controls" entries: the property copier and the control templates
//   Connect_events.cpp   the environment's event sinks: the project and component the user works
//                        on, control prefixes, renamed event procedures, backups and the build
//                        manager's offer
//
// Every handler ends a run-time error in the standard error report (ErrorReport.h) or in a message
// of its own, so that no error reaches the environment; the forwarders leave that to the handler they
// call. Procedures that may run while the splash window is shown (connection, menus, toolbar) unload
// it before they show a message, so that it cannot hide the message.
//
// One connection object serves one connection. OnDisconnection ends the add-in as if its process
// ended: every shared instance, window and timer of the add-in is released (AddIn::EndAddIn), and
// the object itself does no more work afterwards, its destructor included.
#include "platform/com/Dispatch.h"
#include "platform/vbide/AddIn.h"
#include "platform/vbide/CommandBarEvents.h"
#include "platform/vbide/Events.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vbide {
class CodeModule;
class CommandBar;
class CommandBarControls;
class SelectedVBControls;
class VBComponent;
class VBProject;
} // namespace vbide

class Connect : public com::Dispatch, public vbide::IDTExtensibility {
public:
    using Sink = std::shared_ptr<vbide::CommandBarEvents>;
    using ControlRef = std::shared_ptr<vbide::CommandBarControl>;

    Connect();
    ~Connect() override;

    void OnConnection(std::shared_ptr<vbide::VBE> Application, vbide::vbext_ConnectMode ConnectMode,
                      vb::ObjectRef AddInInst, std::vector<vb::Variant>& custom) override;
    void OnDisconnection(vbide::vbext_DisconnectMode RemoveMode, std::vector<vb::Variant>& custom) override;
    void OnStartupComplete(std::vector<vb::Variant>& custom) override;
    void OnAddInsUpdate(std::vector<vb::Variant>& custom) override;

    // ---- Menus (Connect_menus.cpp) ----
    // Deletes the add-in's old entries, adds the entries of the project-window and code-window
    // context menus, makes a new HTML generator and hooks the active project's file events. A bar
    // that is missing is skipped; an error ends the procedure with its own message.
    void CreateContextMenus();
    // Adds the entries of the "Controls" menu; "Copy Properties" is disabled while the
    // property-copier option is off.
    void CreateTemplateMenu();
    // Deletes every control that carries one of the add-in's tags, wherever it is.
    void RemoveContextMenus();

    // ---- Toolbar (Connect_toolbar.cpp) ----
    void CreateToolbar();
    void RemoveToolbar();
    void RestoreToolbarPos(vbide::CommandBar& Bar);
    void SaveToolbarPos(vbide::CommandBar& Bar);

    // ---- State the handlers share ----
    // The project whose file events the add-in listens to, and the component that the
    // environment's component events reported last (at connection: the active project's first form).
    const std::shared_ptr<vbide::VBProject>& CurrentProject() const noexcept { return moCurrentProject; }
    const std::shared_ptr<vbide::VBComponent>& CurrentComponent() const noexcept {
        return moCurrentComponent;
    }
    void SetCurrentComponent(std::shared_ptr<vbide::VBComponent> component) {
        moCurrentComponent = std::move(component);
    }
    // The to-do list component while one is open.
    const vb::ObjectRef& ToDo() const noexcept { return moToDo; }

    // The handlers, public so that a test can run one as the environment's click would.
#define PILVEX_HANDLER(name)                                                                                 \
    void name##_Click(const ControlRef& CommandBarControl, bool& handled, bool& CancelDefault)
    // Project window: project
    PILVEX_HANDLER(hWndProjectInsert);
    PILVEX_HANDLER(hWndProjectDelete);
    PILVEX_HANDLER(hWndProjectOptions);
    // Project window: modules and classes
    PILVEX_HANDLER(hWndModuleInsert);
    PILVEX_HANDLER(hWndModuleDelete);
    PILVEX_HANDLER(hWndModuleNumber);
    PILVEX_HANDLER(hWndModuleUnNumber);
    PILVEX_HANDLER(hWndModuleOptions);
    PILVEX_HANDLER(hWndModuleInfo);
    // Project window: forms
    PILVEX_HANDLER(hWndFormInsert);
    PILVEX_HANDLER(hWndFormDelete);
    PILVEX_HANDLER(hWndFormNumber);
    PILVEX_HANDLER(hWndFormUnNumber);
    PILVEX_HANDLER(hWndFormToASP);
    PILVEX_HANDLER(hWndFormOptions);
    PILVEX_HANDLER(hWndFormInfo);
    // Code window
    PILVEX_HANDLER(hWndCodeInsert);
    PILVEX_HANDLER(hWndModuleFNInsert);
    PILVEX_HANDLER(hWndCodeNumber);
    PILVEX_HANDLER(hWndInsertComment);
    PILVEX_HANDLER(hWndCodeDelete);
    PILVEX_HANDLER(hWndModuleFNDelete);
    PILVEX_HANDLER(hWndCodeUnNumber);
    PILVEX_HANDLER(hWndCodeFinder);
    PILVEX_HANDLER(hWndCodeOptions);
    PILVEX_HANDLER(hWndWindowCloseCode);
    PILVEX_HANDLER(hWndWindowCloseForms);
    PILVEX_HANDLER(hWndWindowCloseAll);
    // "Controls"
    PILVEX_HANDLER(hWndControlCopy);
    PILVEX_HANDLER(hWndCTemplateEdit);
    PILVEX_HANDLER(hWndCTemplateView);
    // Toolbar
    PILVEX_HANDLER(hWndToolbarInsert);
    PILVEX_HANDLER(hWndToolbarRemove);
    PILVEX_HANDLER(hWndToolbarOptions);
    PILVEX_HANDLER(hWndToolbarWizard);
    PILVEX_HANDLER(hWndToolbarFNFinder);
    PILVEX_HANDLER(hWndToolbarToDo);
    PILVEX_HANDLER(hWndToolbarHelp);
#undef PILVEX_HANDLER

    // The to-do component's event.
    void moToDo_Unloaded();

    // ---- Environment events (Connect_events.cpp) ----
    // Hooks the environment's project events and the active project's file and component events.
    // Called once at connection, after the menus and the toolbar, for every connect mode but the
    // command line.
    void CreateEventProcs();

    // Projects: activating, adding or renaming one moves the file and component hooks to it;
    // removing one moves them to the active project (none left: the hooks stay, the current
    // project is cleared).
    void hWndVBProjEvents_ItemActivated(const vbide::VBProjectRef& VBProject);
    void hWndVBProjEvents_ItemAdded(const vbide::VBProjectRef& VBProject);
    void hWndVBProjEvents_ItemRenamed(const vbide::VBProjectRef& VBProject, const std::string& OldName);
    void hWndVBProjEvents_ItemRemoved(const vbide::VBProjectRef& VBProject);

    // Components of the hooked project: the component becomes the current one; a standard form
    // whose designer is open also gets its control events hooked.
    void hWndComponentEvents_ItemActivated(const vbide::VBComponentRef& VBComponent);
    void hWndComponentEvents_ItemAdded(const vbide::VBComponentRef& VBComponent);
    void hWndComponentEvents_ItemReloaded(const vbide::VBComponentRef& VBComponent);
    void hWndComponentEvents_ItemSelected(const vbide::VBComponentRef& VBComponent);
    void hWndComponentEvents_ItemRenamed(const vbide::VBComponentRef& VBComponent,
                                         const std::string& OldName);

    // Controls of the hooked form designer.
    // AutoPrefix: the first entry of the prefix table whose class matches the new control's class
    // (without regard to case) puts its prefix, in lower case, before the control's name unless the
    // name already begins with it (with regard to case): CommandButton=CMD makes Command1
    // cmdCommand1 and leaves cmdOK alone.
    void hWndControlEvents_ItemAdded(const vbide::VBControlRef& VBControl);
    // DeleteEvents: asks "Do you wish to remove all code for this control also?" (Yes/No); Yes removes
    // the control's event procedures from its form's module: the whole procedure of every declaration
    // holding "Sub <name>_" (without regard to case, as VB names are), but not those of another
    // control whose name begins with "<name>_", and nothing while other elements of the control's
    // array remain on the form.
    void hWndControlEvents_ItemRemoved(const vbide::VBControlRef& VBControl);
    // AutoRename: in the module of the control's own form, every declaration line holding
    // "Sub <OldName>_" (found without regard to case) gets the new name in place of the old one
    // between "Sub " and "_", and nothing else of the line changes. The old name must match letter
    // for letter there; a line belonging to another control whose name begins with "<OldName>_"
    // (cmdA_2 when cmdA is renamed) is left alone.
    void hWndControlEvents_ItemRenamed(const vbide::VBControlRef& VBControl, const std::string& OldName,
                                       int OldIndex);

    // Before the environment writes a file of the hooked project:
    //   - BackupFiles: the file's content on disk is copied to BackupDir & its name & "." & BackupExt
    //     ("BAK" when the extension is blank); a missing file gives no backup, a failed copy does not
    //     stop the write and is told in a status line, and a backup that would be the file itself is
    //     skipped with a status line. Where that backup is already another file's (two files of one
    //     name in different folders), the file's backup is the first of BackupDir & its name & ".2."
    //     & BackupExt, ".3."... that is not, told in a status line; each file keeps its backup's
    //     name for as long as the add-in is connected;
    //   - the project's compiled file with ShowBuilderDialog on: the user is offered the build
    //     manager ("Plindor.exe" in the add-in's folder, started directly, not waited for). The
    //     write is cancelled only once it has started; when it cannot start the user is told and
    //     the file is written as usual.
    void hWndVBFileEvents_RequestWriteFile(const vbide::VBProjectRef& VBProject, const std::string& FileName,
                                           bool& Cancel);

    // How a single-component command runs (Connect_commands.cpp).
    struct ComponentCommand;

    // ---- "Controls" (Connect_controls.cpp) ----
    // The copier's filter: "Top" or "Left" answers Not flag, "Height" or "Width" answers flag, any
    // other name False. Names compare with regard to case.
    static bool PositionProperty(std::string_view PropertyName, bool flag);

private:
    using Handler = void (Connect::*)(const ControlRef&, bool&, bool&);

    // The event source of the control, with its Click running the handler.
    Sink SinkFor(const ControlRef& control, Handler handler);
    // Adds one entry to the controls: BeginGroup, Tag, the sink (when a handler is given), Caption
    // and HelpContextId (when not 0), in that order.
    ControlRef AddEntry(vbide::CommandBarControls& parent, long type, bool beginGroup, const std::string& tag,
                        Sink* sink, Handler handler, const std::string& caption, long helpContextId);
    void AddProjectEntries(vbide::CommandBarControls& bar);
    void AddModuleEntries(vbide::CommandBarControls& bar);
    void AddFormEntries(vbide::CommandBarControls& bar);
    void AddCodeEntries(vbide::CommandBarControls& bar);
    void ShowConnectError(const std::string& message);

    // Commands (Connect_commands.cpp).
    void RunComponentCommand(const ComponentCommand& command);
    void RunProcedureCommand(bool inserting, std::string_view source);
    long GetCursorPosition(vbide::CodeModule& CodeModule);
    void CompileProject();
    void ShowOptions(std::string_view source);
    void ShowInfo(std::string_view source);
    void CloseWindows(long windowType, std::string_view source);
    // Sets each control's properties that a template line names ("Name=value", matched with regard
    // to case) to the line's value; a property that refuses its value is skipped.
    void ApplyTemplate(const vbide::SelectedVBControls& selection, const std::vector<std::string>& lines);

    // Events (Connect_events.cpp).
    void HookProject(const vbide::VBProjectRef& project);
    // The file events of the project, with the write handler attached.
    void HookFileEvents(const vbide::VBProjectRef& project);
    void RemoveEventProcedures(const vbide::VBControl& control);
    void BackupBeforeWrite(const std::string& fileName);
    // The file whose backup that is, of those made while connected; nullptr when none.
    const std::string* BackupOwner(const std::string& backup) const;
    // The backup of the file: usual & "." & extension, or the first of usual & ".2." & extension,
    // ".3."... that is not another file's backup.
    std::string BackupNameFor(const std::string& fileName, const std::string& usual,
                              const std::string& extension) const;
    void OfferBuildManager(bool& cancel);

    bool mbConnected{false};
    bool mbUserInterface{false}; // menus and toolbar were made
    bool mbEnded{false};

    std::shared_ptr<vbide::VBProject> moCurrentProject;
    std::shared_ptr<vbide::VBComponent> moCurrentComponent;
    std::shared_ptr<vbide::VBProjectsEvents> hWndVBProjEvents;
    std::shared_ptr<vbide::VBComponentsEvents> hWndComponentEvents;
    std::shared_ptr<vbide::FileControlEvents> hWndVBFileEvents;
    std::shared_ptr<vbide::VBControlsEvents> hWndControlEvents;
    vb::ObjectRef moToDo;
    // The backups made while connected: the backup and the file it keeps.
    struct Backup {
        std::string backup;
        std::string file;
    };
    std::vector<Backup> mBackups;

    Sink hWndProjectInsert, hWndProjectDelete, hWndProjectOptions;
    Sink hWndModuleInsert, hWndModuleDelete, hWndModuleNumber, hWndModuleUnNumber, hWndModuleOptions,
        hWndModuleInfo;
    Sink hWndFormInsert, hWndFormDelete, hWndFormNumber, hWndFormUnNumber, hWndFormToASP, hWndFormOptions,
        hWndFormInfo;
    Sink hWndCodeInsert, hWndModuleFNInsert, hWndCodeNumber, hWndInsertComment, hWndCodeDelete,
        hWndModuleFNDelete, hWndCodeUnNumber, hWndCodeFinder, hWndCodeOptions, hWndWindowCloseCode,
        hWndWindowCloseForms, hWndWindowCloseAll;
    Sink hWndControlCopy, hWndCTemplateEdit, hWndCTemplateView;
    Sink hWndToolbarInsert, hWndToolbarRemove, hWndToolbarOptions, hWndToolbarWizard, hWndToolbarFNFinder,
        hWndToolbarToDo, hWndToolbarHelp;
};
