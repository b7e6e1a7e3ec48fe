// The add-in's entries in the environment's context menus and in its "Controls" menu. The entries
// are not temporary: the environment keeps them until they are deleted, so old ones are deleted by
// their tags before new ones are added, and again at disconnection.
#include "addin/ide/Connect.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/TamsikCommon.h"
#include "addin/ide/frmSplash.h"
#include "addin/tools/clsASPGenerator.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/App.h"
#include "platform/vb/Error.h"
#include "platform/vbide/CommandBars.h"
#include "platform/vbide/VBE.h"
#include "shared/ErrorReport.h"

#include <utility>

namespace {

using vbide::msoControlButton;
using vbide::msoControlPopup;

// Every entry carries one of these tags so RemoveContextMenus can find it again; a tag is shared
// by several entries, such as kNumberTag on the line-number buttons, the VBScript/HTML conversion
// and nothing else, and all entries with a tag are deleted together.
constexpr const char* kInsertTag = "Pilvex_Insert";
constexpr const char* kRemoveTag = "Pilvex_Remove";
constexpr const char* kNumberTag = "Pilvex_Number";
constexpr const char* kOptionsTag = "Pilvex_Options";
constexpr const char* kInfoTag = "Pilvex_Info";
constexpr const char* kCloseWindowsTag = "Pilvex_CloseWindows";
constexpr const char* kPropertyTag = "Pilvex_Property";
constexpr const char* kControlTemplatesTag = "Pilvex_ControlTemplates";

// Help context ids given to the entries; AddEntry sets none when the id is 0, so entries passed 0
// keep the environment's default.
constexpr long kInsertHelp = 6;
constexpr long kRemoveHelp = 7;
constexpr long kOptionsHelp = 10;
constexpr long kInfoHelp = 15;

// Used only on the error paths, before the message box, so the box is not left behind the splash
// window; nothing happens when the splash is not loaded.
void UnloadSplash() {
    if (TamsikCommon::FormLoaded("frmSplash", false))
        ui::Default<frmSplash>().Unload();
}

// Without the environment object this raises instead of dereferencing null, and the raise ends the
// menu work in the caller's error handling.
vbide::CommandBars& Bars() {
    if (!goVBE)
        vb::Raise(vb::err::ObjectVariableNotSet);
    return *goVBE->CommandBars();
}

// The popup's controls, found again by a key that matches its caption without regard to case.
vbide::CommandBarControls& PopupControls(vbide::CommandBarControls& parent, const std::string& key) {
    return *parent.Item(key)->Controls();
}

} // namespace

// Binds the control's click event to a member function of this object; the handler gets the
// clicked control and the two flags by reference, so it can set them for the environment. The
// lambda captures this, so the object must outlive the returned sink.
Connect::Sink Connect::SinkFor(const ControlRef& control, Handler handler) {
    auto sink = goVBE->Events()->CommandBarEvents(control);
    sink->OnClick([this, handler](const ControlRef& clicked, bool& handled, bool& cancelDefault) {
        (this->*handler)(clicked, handled, cancelDefault);
    });
    return sink;
}

// The tag is set before anything else can fail, so even a half-made entry can be found and deleted
// by RemoveContextMenus. The control is returned so a caller can change it further, as
// CreateTemplateMenu disables the copy entry.
Connect::ControlRef Connect::AddEntry(vbide::CommandBarControls& parent, long type, bool beginGroup,
                                      const std::string& tag, Sink* sink, Handler handler,
                                      const std::string& caption, long helpContextId) {
    auto control = parent.Add(type);
    control->SetBeginGroup(beginGroup);
    control->SetTag(tag);
    // Popups pass no sink and no handler: they only open their submenus and take no clicks.
    if (sink)
        *sink = SinkFor(control, handler);
    control->SetCaption(caption);
    if (helpContextId != 0)
        control->SetHelpContextId(helpContextId);
    return control;
}

// Only the first entry begins a group, which sets the add-in's three entries apart from the
// environment's own entries above them.
void Connect::AddProjectEntries(vbide::CommandBarControls& bar) {
    AddEntry(bar, msoControlButton, true, kInsertTag, &hWndProjectInsert, &Connect::hWndProjectInsert_Click,
             "Insert error handling into entire project.", kInsertHelp);
    AddEntry(bar, msoControlButton, false, kRemoveTag, &hWndProjectDelete, &Connect::hWndProjectDelete_Click,
             "Remove error handling from entire project.", kRemoveHelp);
    AddEntry(bar, msoControlButton, false, kOptionsTag, &hWndProjectOptions,
             &Connect::hWndProjectOptions_Click, "Pilvex Options", kOptionsHelp);
}

void Connect::AddModuleEntries(vbide::CommandBarControls& bar) {
    AddEntry(bar, msoControlButton, true, kInsertTag, &hWndModuleInsert, &Connect::hWndModuleInsert_Click,
             "Insert Error Handling into Class/Module", kInsertHelp);
    AddEntry(bar, msoControlButton, false, kRemoveTag, &hWndModuleDelete, &Connect::hWndModuleDelete_Click,
             "Remove Error Handling from Class/Module", kRemoveHelp);
    AddEntry(bar, msoControlButton, true, kNumberTag, &hWndModuleNumber, &Connect::hWndModuleNumber_Click,
             "Insert Line-Numbers into Class/Module", 0);
    AddEntry(bar, msoControlButton, false, kNumberTag, &hWndModuleUnNumber,
             &Connect::hWndModuleUnNumber_Click, "Remove Line-Numbers form Class/Module", 0);
    AddEntry(bar, msoControlButton, true, kOptionsTag, &hWndModuleOptions, &Connect::hWndModuleOptions_Click,
             "Pilvex Options", kOptionsHelp);
    AddEntry(bar, msoControlButton, true, kInfoTag, &hWndModuleInfo, &Connect::hWndModuleInfo_Click,
             "Component Information", kInfoHelp);
}

void Connect::AddFormEntries(vbide::CommandBarControls& bar) {
    AddEntry(bar, msoControlButton, true, kInsertTag, &hWndFormInsert, &Connect::hWndFormInsert_Click,
             "Insert Error Handling into form.", kInsertHelp);
    AddEntry(bar, msoControlButton, false, kRemoveTag, &hWndFormDelete, &Connect::hWndFormDelete_Click,
             "Remove Error Handling from form.", kRemoveHelp);
    AddEntry(bar, msoControlButton, true, kNumberTag, &hWndFormNumber, &Connect::hWndFormNumber_Click,
             "Insert Line-Numbers into form.", 0);
    AddEntry(bar, msoControlButton, false, kNumberTag, &hWndFormUnNumber, &Connect::hWndFormUnNumber_Click,
             "Remove Line-Numbers form form.", 0);
    // This entry carries kNumberTag, so it is deleted along with the line-number entries.
    AddEntry(bar, msoControlButton, false, kNumberTag, &hWndFormToASP, &Connect::hWndFormToASP_Click,
             "Convert to VBScript/HTML", 0);
    // A new generator replaces the previous one each time the form folder's bar is filled; it is
    // not made when that bar is missing.
    goASPGenerator = std::make_shared<clsASPGenerator>();
    AddEntry(bar, msoControlButton, true, kOptionsTag, &hWndFormOptions, &Connect::hWndFormOptions_Click,
             "Pilvex Options", kOptionsHelp);
    AddEntry(bar, msoControlButton, true, kInfoTag, &hWndFormInfo, &Connect::hWndFormInfo_Click,
             "Component Information", kInfoHelp);
}

void Connect::AddCodeEntries(vbide::CommandBarControls& bar) {
    AddEntry(bar, msoControlPopup, true, kInsertTag, nullptr, nullptr, "Pilvex insert", 0);
    auto& insert = PopupControls(bar, "Pilvex Insert");
    AddEntry(insert, msoControlPopup, true, kInsertTag, nullptr, nullptr, "Default template", 0);
    auto& insertTemplate = PopupControls(insert, "Default Template");
    AddEntry(insertTemplate, msoControlButton, false, kInsertTag, &hWndCodeInsert,
             &Connect::hWndCodeInsert_Click, "Into this module", kInsertHelp);
    AddEntry(insertTemplate, msoControlButton, false, kInsertTag, &hWndModuleFNInsert,
             &Connect::hWndModuleFNInsert_Click, "Into this proc/function", kInsertHelp);
    AddEntry(insert, msoControlButton, true, kNumberTag, &hWndCodeNumber, &Connect::hWndCodeNumber_Click,
             "Line numbers", 0);
    AddEntry(insert, msoControlButton, false, kNumberTag, &hWndInsertComment,
             &Connect::hWndInsertComment_Click, "Comment block", 0);

    AddEntry(bar, msoControlPopup, false, kRemoveTag, nullptr, nullptr, "Pilvex remove", 0);
    auto& remove = PopupControls(bar, "Pilvex Remove");
    AddEntry(remove, msoControlPopup, true, kRemoveTag, nullptr, nullptr, "Default template", 0);
    auto& removeTemplate = PopupControls(remove, "Default Template");
    AddEntry(removeTemplate, msoControlButton, false, kRemoveTag, &hWndCodeDelete,
             &Connect::hWndCodeDelete_Click, "From this module", kRemoveHelp);
    AddEntry(removeTemplate, msoControlButton, false, kRemoveTag, &hWndModuleFNDelete,
             &Connect::hWndModuleFNDelete_Click, "From this proc/function", kRemoveHelp);
    AddEntry(remove, msoControlButton, true, kNumberTag, &hWndCodeUnNumber, &Connect::hWndCodeUnNumber_Click,
             "Line numbers", 0);

    // The Function Finder carries kOptionsTag and is removed with the options entries.
    AddEntry(bar, msoControlButton, true, kOptionsTag, &hWndCodeFinder, &Connect::hWndCodeFinder_Click,
             "Function Finder", 0);
    AddEntry(bar, msoControlButton, true, kOptionsTag, &hWndCodeOptions, &Connect::hWndCodeOptions_Click,
             "Pilvex Options", kOptionsHelp);
    AddEntry(bar, msoControlPopup, true, kCloseWindowsTag, nullptr, nullptr, "Close Windows", 0);
    auto& close = PopupControls(bar, "Close Windows");
    AddEntry(close, msoControlButton, false, kCloseWindowsTag, &hWndWindowCloseCode,
             &Connect::hWndWindowCloseCode_Click, "Close Code Windows", 0);
    AddEntry(close, msoControlButton, false, kCloseWindowsTag, &hWndWindowCloseForms,
             &Connect::hWndWindowCloseForms_Click, "Close Designer Windows", 0);
    AddEntry(close, msoControlButton, false, kCloseWindowsTag, &hWndWindowCloseAll,
             &Connect::hWndWindowCloseAll_Click, "Close Both", 0);
}

// Old entries are deleted first, so calling this again does not leave duplicates. An error on any
// bar stops the remaining bars and the file hook, unloads the splash and shows a message instead
// of reaching the environment.
void Connect::CreateContextMenus() {
    RemoveContextMenus();
    try {
        using Adder = void (Connect::*)(vbide::CommandBarControls&);
        const std::pair<const char*, Adder> bars[] = {
            {"Project Window Project", &Connect::AddProjectEntries},
            {"Project Window Module/Class Folder", &Connect::AddModuleEntries},
            {"Project Window Form Folder", &Connect::AddFormEntries},
            {"Code Window", &Connect::AddCodeEntries},
        };
        for (const auto& [name, adder] : bars) {
            const auto bar = Bars().Find(name);
            // A bar the environment does not have is skipped; the other bars still get their
            // entries.
            if (!bar)
                continue;
            (this->*adder)(*bar->Controls());
        }
        // Makes the active project current and hooks its write-file events, so backups and the
        // build manager offer work before any project event has arrived.
        if (const auto project = goVBE->ActiveVBProject()) {
            moCurrentProject = project;
            HookFileEvents(project);
        }
    } catch (const vb::Error&) {
        UnloadSplash();
        ui::MsgBox(
            "An error occured creating the menu add-ins, please check your installation,\r\nand try again.",
            ui::vbOKOnly, vb::App().Title());
    }
}

void Connect::CreateTemplateMenu() {
    std::shared_ptr<vbide::CommandBar> bar;
    // Step 20 dereferences the bar that step 10 looked up, so it depends on step 10 having found
    // the "Controls" bar.
    ErrorReport::RunSteps(
        ": Connect.CreateTemplateMenu",
        {
            {10,
             [&] {
                 bar = Bars().Find("Controls");
                 return bar != nullptr;
             }},
            {20,
             [&] {
                 auto& controls = *bar->Controls();
                 const auto copy = AddEntry(controls, msoControlButton, false, kPropertyTag, &hWndControlCopy,
                                            &Connect::hWndControlCopy_Click, "Copy Properties", 0);
                 // The copy entry is still added when property copying is off, only disabled, so
                 // the menu layout stays the same in both cases.
                 if (!EnsureEngine().PropertyCopy())
                     copy->SetEnabled(false);
                 // The two template entries share kControlTemplatesTag and begin a group of their
                 // own below the copy entry.
                 AddEntry(controls, msoControlButton, true, kControlTemplatesTag, &hWndCTemplateEdit,
                          &Connect::hWndCTemplateEdit_Click, "View Control Templates", 0);
                 AddEntry(controls, msoControlButton, false, kControlTemplatesTag, &hWndCTemplateView,
                          &Connect::hWndCTemplateView_Click, "Apply Control Templates", 0);
             }},
        });
}

// Deletes the entries of both CreateContextMenus and CreateTemplateMenu, since the property and
// control template tags are in this table too.
void Connect::RemoveContextMenus() {
    struct Removal {
        const char* tag;
        bool popups;
    };
    // The popups flag marks tags that are also used on popup entries, namely those of the insert,
    // remove and close-windows submenus in AddCodeEntries; for the other tags only buttons are
    // searched.
    static constexpr Removal removals[] = {
        {kInsertTag, true},   {kRemoveTag, true},       {kInfoTag, false},     {kNumberTag, false},
        {kOptionsTag, false}, {kCloseWindowsTag, true}, {kPropertyTag, false}, {kControlTemplatesTag, false},
    };
    try {
        auto& bars = Bars();
        for (const auto& removal : removals) {
            // Buttons are removed before popups, so buttons inside a tagged popup are gone before
            // the popup itself is deleted.
            for (const long type :
                 {static_cast<long>(msoControlButton), static_cast<long>(msoControlPopup)}) {
                if (type == msoControlPopup && !removal.popups)
                    continue;
                // Search and delete repeat until no control with the tag is found, so every copy
                // is removed, including duplicates left by earlier runs.
                while (const auto control = bars.FindControl(type, std::nullopt, std::string(removal.tag)))
                    control->Delete();
            }
        }
    } catch (const vb::Error&) {
        // An error stops all remaining removals; entries not yet deleted stay in the environment
        // until the next removal.
        UnloadSplash();
        ui::MsgBox(
            "An error has occured whilst trying to remove the context-sensitive menus.\r\nPlease close any "
            "open applications and try again.",
            ui::vbOKOnly, vb::App().Title());
    }
}
