// The add-in's floating toolbar "Pilvex": built at connection, its place kept in the registry
// between connections, and the handlers of the buttons that open the wizard, the function finder,
// the to-do list and the help file.
#include "addin/ide/Connect.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/TamsikCommon.h"
#include "addin/ide/frmSplash.h"
#include "addin/tools/frmFNFinder.h"
#include "addin/tools/frmWizard.h"
#include "platform/com/CreateObject.h"
#include "platform/com/Guid.h"
#include "platform/todo/ToDoEvents.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/WinHelp.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vbide/CommandBars.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBProject.h"
#include "shared/ErrorReport.h"
#include "shared/RegistryTools.h"

#include <cmath>

namespace {

// CreateToolbar finds and deletes a bar by this name, creates it, and then fetches it again by
// this name for each control it adds; RemoveToolbar also finds the bar through this name.
constexpr const char* kBarName = "Pilvex";
// Parsed with com::GUID::Parse and passed to com::CreateObject in step 20 of the to-do click.
constexpr const char* kToDoClass = "{69A234D1-A51B-4A14-9454-D3F7A77DDD8D}";

// The to-do component's members by dispatch position.
constexpr long kToDoDataFile = 2;
constexpr long kToDoFlag = 4;
constexpr long kToDoCaption = 5;
constexpr long kToDoShow = 6;
constexpr long kToDoUnloaded = 7;
// The click calls Load and then Show, and only after the caption, data file and flag members have
// been set.
constexpr long kToDoLoad = 8;

// Used by both error paths before they show a message box; does nothing when the splash form is
// not loaded.
void UnloadSplash() {
    if (TamsikCommon::FormLoaded("frmSplash", false))
        ui::Default<frmSplash>().Unload();
}

// A stored number: the text's leading numeric part, rounded to a whole number (0 when missing).
long StoredNumber(const char* name) {
    // Val keeps the leading number, so a stored "120.6" gives 121 and a missing or non-numeric
    // value gives 0. nearbyint follows the default rounding mode, which rounds halves to even: 2.5
    // gives 2.
    const double value = vb::Val(RegistryTools::fnsGetRegistryValue(CPilvex::SettingsKey, name));
    return static_cast<long>(std::nearbyint(value));
}

// A null reference also fails the cast, so an unset moToDo raises ObjectDoesntSupport here.
com::Dispatch& ToDoObject(const vb::ObjectRef& object) {
    auto* dispatch = dynamic_cast<com::Dispatch*>(object.get());
    if (!dispatch)
        vb::Raise(vb::err::ObjectDoesntSupport);
    return *dispatch;
}

} // namespace

void Connect::CreateToolbar() {
    // Any error from finding or deleting an old bar is skipped, so a missing bar does not stop
    // creation.
    vb::ResumeNext([&] {
        if (const auto old = goVBE->CommandBars()->Find(kBarName))
            old->Delete();
    });
    try {
        // If Add returns no bar, the method returns without any message.
        const auto bar = goVBE->CommandBars()->Add(kBarName, vbide::msoBarFloating, false);
        if (!bar)
            return;
        bar->SetEnabled(true);
        bar->SetVisible(true);
        // Runs after SetVisible(true), so the stored Visible value overrides it.
        RestoreToolbarPos(*bar);

        // The sink receives the event connection that SinkFor builds from the control and the
        // member handler.
        struct Button {
            const char* tooltip;
            long faceId;
            bool group;
            Sink* sink;
            Handler handler;
        };
        // Buttons appear in this order. Each one marked true starts a new group, which gives four
        // groups, starting at Insert, Options, Wizard, To-Do and Help in turn except that Insert
        // opens the bar.
        const Button buttons[] = {
            {"Insert Pilvex Handler", 231, false, &hWndToolbarInsert, &Connect::hWndToolbarInsert_Click},
            {"Remove Error Handler", 232, false, &hWndToolbarRemove, &Connect::hWndToolbarRemove_Click},
            {"Pilvex Options", 548, true, &hWndToolbarOptions, &Connect::hWndToolbarOptions_Click},
            {"Pilvex Wizard", 625, true, &hWndToolbarWizard, &Connect::hWndToolbarWizard_Click},
            {"Code Repository", 46, false, &hWndToolbarFNFinder, &Connect::hWndToolbarFNFinder_Click},
            {"To-Do List", 1046, true, &hWndToolbarToDo, &Connect::hWndToolbarToDo_Click},
            {"Pilvex Help", 1004, true, &hWndToolbarHelp, &Connect::hWndToolbarHelp_Click},
        };
        for (const auto& button : buttons) {
            // Each control is added through a fresh lookup by name rather than through bar.
            const auto control =
                goVBE->CommandBars()->Item(kBarName)->Controls()->Add(vbide::msoControlButton);
            // A control that fails to be created is skipped, and its sink keeps its previous
            // value.
            if (!control)
                continue;
            if (button.group)
                control->SetBeginGroup(true);
            control->SetTooltipText(button.tooltip);
            // Set by name, as on an object the environment hands out late-bound.
            control->Let("FaceId", vb::Variant(static_cast<std::int32_t>(button.faceId)));
            *button.sink = SinkFor(control, button.handler);
        }
    } catch (const vb::Error&) {
        UnloadSplash();
        ui::MsgBox(
            "An error occured creating the Pilvex toolbar, please check your installation,\r\nand try again.",
            ui::vbOKOnly, vb::App().Title());
    }
}

// The place must be saved before Delete, because SaveToolbarPos reads it from the live bar.
void Connect::RemoveToolbar() {
    try {
        SaveToolbarPos(*goVBE->CommandBars()->Item(kBarName));
        goVBE->CommandBars()->Item(kBarName)->Delete();
    } catch (const vb::Error&) {
        UnloadSplash();
        ui::MsgBox(
            "An error has occured whilst trying to remove the Pilvex toolbar.\r\nPlease close any open "
            "applications and try again.",
            ui::vbOKOnly, vb::App().Title());
    }
}

void Connect::RestoreToolbarPos(vbide::CommandBar& Bar) {
    long top = 0;
    long left = 0;
    ErrorReport::RunSteps(
        ": Connect.RestoreToolbarPos",
        {
            {10,
             [&] {
                 // Both values are read first so that step 30 can decide between floating and
                 // docking.
                 top = StoredNumber("Top");
                 left = StoredNumber("Left");
             }},
            {20, [&] { Bar.SetPosition(StoredNumber("Position")); }},
            {30,
             [&] {
                 // Docks only when both values are 0, so a stored Left 0 with Top 150 still floats
                 // at that place.
                 if (left != 0 || top != 0) {
                     Bar.SetLeft(left);
                     Bar.SetTop(top);
                     return;
                 }
                 // A bar without a stored place (or one left at 0,0) docks instead of floating in the corner.
                 Bar.SetPosition(Bar.BuiltIn() ? vbide::msoBarTop : vbide::msoBarBottom);
             }},
            {40,
             [&] {
                 // Reads the "True"/"False" text that SaveToolbarPos writes.
                 Bar.SetVisible(TamsikCommon::StringToBoolean(
                     RegistryTools::fnsGetRegistryValue(CPilvex::SettingsKey, "Visible", "BOOL")));
             }},
        });
}

// Writes the four values that RestoreToolbarPos reads, all in one step. The numbers are stored as
// decimal text through to_string.
void Connect::SaveToolbarPos(vbide::CommandBar& Bar) {
    ErrorReport::RunSteps(
        ": Connect.SaveToolbarPos",
        {
            {10,
             [&] {
                 RegistryTools::subSetRegistryValue(CPilvex::SettingsKey, "Top", std::to_string(Bar.Top()));
                 RegistryTools::subSetRegistryValue(CPilvex::SettingsKey, "Left", std::to_string(Bar.Left()));
                 RegistryTools::subSetRegistryValue(CPilvex::SettingsKey, "Position",
                                                    std::to_string(Bar.Position()));
                 RegistryTools::subSetRegistryValue(CPilvex::SettingsKey, "Visible",
                                                    Bar.Visible() ? "True" : "False");
             }},
        });
}

// Shown modeless, so the click returns while the wizard stays open.
void Connect::hWndToolbarWizard_Click(const ControlRef&, bool&, bool&) {
    ErrorReport::RunSteps(": Connect.hWndToolbarWizard_Click",
                          {{10, [] { ui::Default<frmWizard>().Show(ui::vbModeless); }}});
}

// Opens the same default frmFNFinder instance, modeless, as hWndCodeFinder_Click does.
void Connect::hWndToolbarFNFinder_Click(const ControlRef&, bool&, bool&) {
    // No handler of its own in the original; here too an error must not reach the environment.
    ErrorReport::RunSteps(": Connect.hWndToolbarFNFinder_Click",
                          {{10, [] { ui::Default<frmFNFinder>().Show(ui::vbModeless); }}});
}

// Opens the application's help file with HELP_FORCEFILE and a window handle of 0.
void Connect::hWndToolbarHelp_Click(const ControlRef&, bool&, bool&) {
    ErrorReport::RunSteps(": Connect.hWndToolbarHelp_Click",
                          {{10, [] { ui::WinHelp(0, vb::App().HelpFile(), ui::HELP_FORCEFILE, 0); }}});
}

void Connect::hWndToolbarToDo_Click(const ControlRef&, bool&, bool&) {
    std::string folder;
    ErrorReport::RunSteps(
        ": Connect.hWndToolbarToDo_Click",
        {
            {10,
             [&] {
                 // A missing environment and a missing active project both raise
                 // ObjectVariableNotSet.
                 const auto project = goVBE ? goVBE->ActiveVBProject() : nullptr;
                 if (!project)
                     vb::Raise(vb::err::ObjectVariableNotSet);
                 folder = TamsikCommon::GetPath(project->FileName());
                 // A project never saved has no folder: the list would land at the root of the drive.
                 if (!folder.empty())
                     return true;
                 ui::MsgBox("Please save the project first: its to-do list is kept in the project's folder.",
                            ui::vbExclamation + ui::vbOKOnly);
                 // The folder is empty here, and the user has already been told why.
                 return false;
             }},
            {20, [&] { moToDo = com::CreateObject(com::GUID::Parse(kToDoClass)); }},
            {30,
             [&] {
                 if (auto* events = dynamic_cast<todo::ToDoEvents*>(moToDo.get()))
                     events->Unloaded = [this] { moToDo_Unloaded(); };
                 auto& list = ToDoObject(moToDo);
                 list.Let(list.MemberName(kToDoCaption), vb::Variant("To Do.."));
                 list.Let(list.MemberName(kToDoDataFile),
                          vb::Variant(TamsikCommon::AddEndPath(folder) + "todo.dat"));
                 list.Let(list.MemberName(kToDoFlag), vb::Variant(false));
                 list.Call(list.MemberName(kToDoLoad));
                 list.Call(list.MemberName(kToDoShow));
             }},
        });
}

// Does nothing when moToDo is null; otherwise it calls the component's member at position 7 by
// name.
void Connect::moToDo_Unloaded() {
    if (!moToDo)
        return;
    auto& list = ToDoObject(moToDo);
    list.Call(list.MemberName(kToDoUnloaded));
}
