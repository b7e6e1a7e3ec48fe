/*
 * Runs a four-page wizard that collects a template, a routine filter and a set of components, then
 * drives the engine to insert error handlers into those components. Form_Load picks the first page
 * from the stored introduction flag, and each Next or Back goes through NextStep. NextStep shows
 * one frame, sets the navigation buttons, and refills the page's tree or list. The choices live in
 * msTemplate, msInsertOption and moFiles, and the listed project is held weakly in moProject.
 * Finish stores the flag and calls StartProcessing, which checks that the project is still open
 * and the template readable before changing any code.
 */
#include "addin/tools/frmWizard.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/Templates.h"
#include "addin/engine/clsMessages.h"
#include "addin/module/AddInModule.h"
#include "addin/tools/ToolEnvironment.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/WinHelp.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBProject.h"
#include "shared/ErrorReport.h"
#include "shared/RegistryTools.h"

#include <cmath>

using tools::ActiveProject;

namespace {

// Indexes into cmdNav, matching the order of the captions and left positions built in the
// constructor.
enum NavButton { kHelp = 0, kCancel = 1, kBack = 2, kNext = 3, kFinish = 4 };

// Position of "Specified Events." in cboInsertOpts; choosing it shows the event combo, whose text
// becomes the insert option.
constexpr int kSpecifiedEvents = 4;
constexpr const char* CrLf = "\r\n";

// The engine's "Insert Into" filter for the routine choice (an event ending passes unchanged).
std::string InsertIntoFor(const std::string& option) {
    // The checks run in this order on the lowercased text, so "Subs Only." gives "SUB" and
    // "Functions Only." gives "FUNCTION".
    const std::string lower = vb::LCase(option);
    if (lower.find("sub") != std::string::npos)
        return "SUB";
    if (lower.find("function") != std::string::npos)
        return "FUNCTION";
    if (lower.find("properties") != std::string::npos)
        return "PROPERTY";
    // "ALL Code." matches none of the earlier words, so it reaches this check and gives an empty
    // filter.
    if (lower.find("all ") != std::string::npos)
        return "";
    return option;
}

} // namespace

frmWizard::frmWizard() : Form("frmWizard", {"Tahoma", 8.25}) {
    SetCaption("Pilvex Template Wizard");
    SetBorderStyle(ui::vbFixedDialog);
    SetClientSize(7335, 6300);
    for (const char* key : {"templates", "template", "default", "header"})
        imlTemplates.GetListImages().Add({}, key, ui::Picture{"BM..", "bmp"});

    // Each page has up to two texts: a top caption and an optional lower one. A null entry means
    // the page has no lower caption.
    const char* texts[][2] = {
        {"Welcome to the Pilvex Wizard. This wizard will guide you through the steps needed to insert error "
         "handling into your application, as well as some of the options which are available to you.",
         "Any options which you have set in the options screen will OVERWRITE anything which has been set "
         "here."},
        {"First of all, please select which of the following templates you'd like to use when inserting "
         "error "
         "handlers into your application. Then click on the \"&Next\" button to continue.",
         nullptr},
        {"Pilvex will allow you to select what type of routines to add error-handling into. Please select "
         "from "
         "the list below which type of routines you wish to create error-handlers for.",
         "You don't have to insert error-handling into every component in the project either. Please select "
         "which components you wish to insert error-handlers into."},
        {"That's it, you're all set and ready to go. Please review the options below before you click on the "
         "\"&Finish\" button to start inserting your error-handlers.",
         nullptr},
    };
    // Runs across all pages, so lblSteps indices stay dense: the six non-null texts become labels
    // 0 to 5.
    int label = 0;
    for (int page = 0; page < 4; ++page) {
        auto& frame = frameWizard.Add(page);
        frame.Move(0, 0, 7335, 5580);
        frame.SetCaption("");
        auto& picture = picStep.Add(page);
        picture.SetContainer(&frame);
        picture.Move(120, 240, 1815, 5175);
        for (const char* text : texts[page]) {
            if (!text)
                continue;
            auto& caption = lblSteps.Add(label++);
            caption.SetContainer(&frame);
            // The first text of a page goes at the top (240) and the second lower down (2760).
            caption.Move(2040, text == texts[page][0] ? 240 : 2760, 5175, 855);
            caption.SetCaption(text);
        }
    }
    // The page controls are placed on frameWizard(0) to (3), so the page order here must match
    // NextStep's switch.
    chkShowIntro.SetContainer(&frameWizard(0));
    chkShowIntro.Move(2040, 5040, 5175, 255);
    chkShowIntro.SetCaption("Show this screen next-time I start the wizard.");
    tvwTemplates.SetContainer(&frameWizard(1));
    tvwTemplates.Move(2040, 1200, 5175, 4215);
    tvwTemplates.SetImageList(&imlTemplates);
    cboInsertOpts.SetContainer(&frameWizard(2));
    cboInsertOpts.Move(2040, 1140, 2535, 315);
    cboInsertOpts.SetStyle(2);
    for (const char* item :
         {"ALL Code.", "Subs Only.", "Functions Only.", "Properties Only.", "Specified Events."})
        cboInsertOpts.AddItem(item);
    lblEventType.SetContainer(&frameWizard(2));
    lblEventType.Move(4680, 900, 2535, 255);
    lblEventType.SetCaption("Event Type");
    lblEventType.SetVisible(false);
    cboEventType.SetContainer(&frameWizard(2));
    cboEventType.Move(4680, 1140, 2535, 315);
    cboEventType.SetStyle(2);
    cboEventType.SetVisible(false);
    lvwComponents.SetContainer(&frameWizard(2));
    lvwComponents.Move(2040, 3660, 5175, 1755);
    lvwComponents.SetView(3);
    lvwComponents.SetMultiSelect(true);
    lvwComponents.SetFullRowSelect(true);
    lvwComponents.SetLabelEdit(ui::lvwManual);
    for (const char* column : {"Component", "Code Lines", "Type"})
        lvwComponents.GetColumnHeaders().Add({}, {}, column);
    lblVerifyOptions.SetContainer(&frameWizard(3));
    lblVerifyOptions.Move(2040, 1200, 5175, 4215);

    picNav.Move(0, 5640, 7335, 660);
    const char* buttons[] = {"Help", "Cancel", "< &Back", "&Next >", "&Finish"};
    const double lefts[] = {120, 2280, 3540, 4800, 6060};
    for (int i = 0; i < 5; ++i) {
        auto& button = cmdNav.Add(i);
        button.SetContainer(&picNav);
        button.Move(lefts[i], 120, 1155, 375);
        button.SetCaption(buttons[i]);
    }
    cmdNav(kCancel).SetCancel(true);
    // Finish starts disabled; only NextStep's case 3 enables it.
    cmdNav(kFinish).SetEnabled(false);

    // Every button's Click goes to one handler with its array index, which cmdNav_Click matches
    // against NavButton.
    cmdNav.OnEach([this](ui::CommandButton& b) { b.Click.Handle([this, &b] { cmdNav_Click(b.Index()); }); });
    cboInsertOpts.Click.Handle(this, &frmWizard::cboInsertOpts_Click);
    cboEventType.Click.Handle(this, &frmWizard::cboEventType_Click);
    tvwTemplates.NodeClick.Handle(this, &frmWizard::tvwTemplates_NodeClick);
    lvwComponents.ItemClick.Handle(this, &frmWizard::lvwComponents_ItemClick);
    lvwComponents.LostFocus.Handle(this, &frmWizard::lvwComponents_LostFocus);
}

void frmWizard::Form_Load() {
    ErrorReport::RunSteps(": frmWizard.Form_Load",
                          {
                              {10,
                               [&] {
                                   miStep = 0;
                                   NextStep(miStep);
                               }},
                              {20,
                               [&] {
                                   // Runs from the last page to the first, so ZOrder(0) leaves
                                   // page 0 in front. It also moves every frame to the origin and
                                   // every step picture to page 0's position.
                                   for (int page = PageCount() - 1; page >= 0; --page) {
                                       frameWizard(page).ZOrder(0);
                                       frameWizard(page).Move(0, 0);
                                       picStep(page).Move(picStep(0).Left(), picStep(0).Top());
                                   }
                               }},
                              {30,
                               [&] {
                                   // Fills the event list before any option is selected, so
                                   // choosing "Specified Events." can read a real event name.
                                   AddIn::BuildEventList(cboEventType);
                                   cboEventType.SetListIndex(0);
                               }},
                              {40, [&] { Move(Left(), Top(), 7455, 6780); }},
                              {50, [&] { cboInsertOpts.SetListIndex(0); }},
                              {60,
                               [&] {
                                   const std::string stored =
                                       vb::Trim(RegistryTools::fnsGetRegistryValue(OptionsKey, IntroValue));
                                   // A missing value shows the introduction. Otherwise the leading
                                   // number decides: " 2 " trims to 2 and shows it, while "0" or
                                   // "abc" (Val gives 0) starts on page 1 with the box unchecked.
                                   const bool show = stored.empty() || std::nearbyint(vb::Val(stored)) != 0;
                                   miStep = show ? 0 : 1;
                                   chkShowIntro.SetValue(show ? 1 : 0);
                               }},
                              {70, [&] { NextStep(miStep); }},
                          });
}

// Shows the page in step and sets the buttons that page needs; step is only read. Back is enabled
// by cmdNav_Click and disabled only here on page 0.
void frmWizard::NextStep(short& step) {
    ErrorReport::RunSteps(": frmWizard.NextStep",
                          {
                              {10,
                               [&] {
                                   // Each page after the introduction gets page 0's step picture.
                                   if (step > 0)
                                       picStep(step).SetPicture(picStep(0).GetPicture());
                                   for (int page = 0; page < PageCount(); ++page)
                                       frameWizard(page).SetVisible(page == step);
                                   frameWizard(step).ZOrder(0);
                                   // Disabled on every change so that only the summary page can
                                   // enable Finish.
                                   cmdNav(kFinish).SetEnabled(false);
                               }},
                              {20,
                               [&] {
                                   switch (step) {
                                   case 0:
                                       cmdNav(kBack).SetEnabled(false);
                                       cmdNav(kNext).SetEnabled(true);
                                       break;
                                   case 1:
                                       // Next waits for a template node click. The tree is rebuilt
                                       // each time this page is entered.
                                       cmdNav(kNext).SetEnabled(false);
                                       AddIn::PopulateTree(tvwTemplates);
                                       break;
                                   case 2:
                                       // Next waits for a component click. PopulateList clears the
                                       // list, so coming back to this page drops the earlier
                                       // selection.
                                       cmdNav(kNext).SetEnabled(false);
                                       PopulateList();
                                       break;
                                   case 3:
                                       // The summary reads the current selection, so it reflects
                                       // any change made before Next.
                                       ShowSummary();
                                       cmdNav(kFinish).SetEnabled(true);
                                       break;
                                   }
                               }},
                          });
}

void frmWizard::cmdNav_Click(int Index) {
    ErrorReport::RunSteps(": frmWizard.cmdNav_Click",
                          {{10, [&] {
                                switch (Index) {
                                case kHelp:
                                    // Opens the add-in's help file for this window through
                                    // WinHelp.
                                    ui::WinHelp(hWnd(), vb::App().HelpFile(), 9, 17);
                                    break;
                                case kCancel:
                                    // Closes the wizard only on Yes. Cancel never writes the
                                    // introduction flag.
                                    if (ui::MsgBox("Are you sure you wish to cancel the wizard?",
                                                   ui::vbYesNo | ui::vbQuestion,
                                                   vb::App().Title()) == ui::vbYes)
                                        Unload();
                                    break;
                                case kBack:
                                    if (miStep > 0) {
                                        --miStep;
                                        NextStep(miStep);
                                    }
                                    break;
                                case kNext:
                                    // Below the last page, Next moves on and enables Back. On
                                    // reaching the last page it disables itself.
                                    if (miStep < PageCount() - 1) {
                                        ++miStep;
                                        NextStep(miStep);
                                        cmdNav(kBack).SetEnabled(true);
                                        if (miStep == PageCount() - 1)
                                            cmdNav(kNext).SetEnabled(false);
                                    } else {
                                        cmdNav(kNext).SetEnabled(false);
                                    }
                                    break;
                                case kFinish:
                                    // Stores the check box value ("0" or "1") before processing,
                                    // so the flag is saved even when StartProcessing refuses.
                                    RegistryTools::subSetRegistryValue(OptionsKey, IntroValue,
                                                                       std::to_string(chkShowIntro.Value()));
                                    StartProcessing();
                                    break;
                                }
                            }}});
}

void frmWizard::cboInsertOpts_Click() {
    ErrorReport::RunSteps(": frmWizard.cboInsertOpts_Click",
                          {{10, [&] {
                                // Takes the combo text, such as "Subs Only.", which InsertIntoFor
                                // later turns into the engine's filter.
                                msInsertOption = cboInsertOpts.Text();
                                const bool events = cboInsertOpts.ListIndex() == kSpecifiedEvents;
                                cboEventType.SetVisible(events);
                                lblEventType.SetVisible(events);
                                // With "Specified Events.", the option becomes the event name (for
                                // example "_Click"), which InsertIntoFor passes through unchanged.
                                if (events)
                                    msInsertOption = cboEventType.Text();
                            }}});
}

void frmWizard::cboEventType_Click() {
    // Keeps the option in step with a new event choice made while "Specified Events." is selected.
    msInsertOption = cboEventType.Text();
}

void frmWizard::tvwTemplates_NodeClick(ui::Node& Node) {
    ErrorReport::RunSteps(": frmWizard.tvwTemplates_NodeClick", {{10, [&] {
                                                                      // The "root" node is the tree's top node, not a
                                                                      // template. Clicking it disables Next, while any
                                                                      // other node makes its text the template.
                                                                      if (Node.Key() != "root") {
                                                                          msTemplate = Node.Text();
                                                                          cmdNav(kNext).SetEnabled(true);
                                                                      } else {
                                                                          cmdNav(kNext).SetEnabled(false);
                                                                      }
                                                                  }}});
}

void frmWizard::lvwComponents_ItemClick(ui::ListItem& Item) {
    (void)Item;
    // Any item click allows Next; LostFocus withdraws it again if nothing ends up selected.
    cmdNav(kNext).SetEnabled(true);
}

void frmWizard::lvwComponents_LostFocus() {
    ErrorReport::RunSteps(": frmWizard.lvwComponents_LostFocus", {{10, [&] {
                                                                       // Rebuilds moFiles from the current selection and
                                                                       // disables Next when it is empty.
                                                                       BuildFileList();
                                                                       if (moFiles.empty())
                                                                           cmdNav(kNext).SetEnabled(false);
                                                                   }}});
}

void frmWizard::PopulateList() {
    ErrorReport::RunSteps(
        ": frmWizard.PopulateList",
        {
            {10,
             [&] {
                 ui::Screen().SetMousePointer(ui::vbHourglass);
                 // Clearing first lets each visit to page 2 list the project as it is now.
                 lvwComponents.GetListItems().Clear();
             }},
            {20,
             [&] {
                 const auto project = ActiveProject();
                 // Held weakly so that StartProcessing can tell whether this project has since
                 // been closed, and so that Finish uses this project even if another becomes
                 // active.
                 moProject = project;
                 msProjectName = project->Name();
                 for (const auto& component : *project->VBComponents()) {
                     auto* code = component->CodeModule();
                     if (!code)
                         continue; // resource files and related documents hold no procedures
                     // The component name is both the key and the text. BuildFileList reads the
                     // text and FileInList compares it with names at Finish.
                     auto& row = lvwComponents.GetListItems().Add({}, component->Name(), component->Name());
                     row.SetSubItems(1, std::to_string(code->CountOfLines()));
                     // The component type is shown as its numeric value.
                     row.SetSubItems(2, std::to_string(static_cast<int>(component->Type())));
                 }
             }},
        });
    // Reset outside RunSteps so the hourglass is cleared even when a step fails.
    ui::Screen().SetMousePointer(ui::vbDefault);
}

void frmWizard::BuildFileList() {
    // Starts empty each time so that deselected components drop out.
    moFiles.clear();
    auto& items = lvwComponents.GetListItems();
    // ListItems is indexed from 1 to Count.
    for (int i = 1; i <= items.Count(); ++i)
        if (items.Item(i).Selected())
            moFiles.push_back(items.Item(i).Text());
}

void frmWizard::ShowSummary() {
    ErrorReport::RunSteps(": frmWizard.ShowSummary",
                          {{10, [&] {
                                // Re-reads the selection so the summary shows exactly what Finish
                                // will process.
                                BuildFileList();
                                std::string text =
                                    std::string("Ready to insert Pilvex templates into "
                                                "project.") +
                                    CrLf + std::string(51, '-') + CrLf + CrLf +
                                    "Using Template : " + msTemplate + CrLf + CrLf +
                                    "You wish to insert error-handling into : " + msInsertOption + CrLf +
                                    CrLf + "In the following file(s) :" + CrLf;
                                // One "* name" line for each selected component, in list order.
                                for (const auto& name : moFiles)
                                    text += "* " + name + CrLf;
                                text += "Please click on &Finish to complete the process";
                                lblVerifyOptions.SetCaption(text);
                            }}});
}

bool frmWizard::FileInList(const std::string& name) const {
    // Compared without regard to case, so a component named "module1" matches a listed "Module1".
    for (const auto& file : moFiles)
        if (vb::EqualsNoCase(file, name))
            return true;
    return false;
}

// The project whose components are listed, nullptr once it is no longer open.
std::shared_ptr<vbide::VBProject> frmWizard::ListedProject() const {
    // Returns null if the weak pointer has expired, if there is no goVBE, or if the project is no
    // longer among the open projects. The match is by object identity, not by name.
    auto project = moProject.lock();
    if (project && goVBE)
        for (const auto& open : *goVBE->VBProjects())
            if (open == project)
                return project;
    return nullptr;
}

void frmWizard::StartProcessing() {
    // Both are fetched before the steps because several steps share them.
    auto& engine = EnsureEngine();
    auto& messages = EnsureMessages();
    bool cancelled = false;
    bool refused = false; // nothing was changed, and the user was told why
    std::shared_ptr<vbide::VBProject> project;
    ErrorReport::RunSteps(
        ": frmWizard.StartProcessing",
        {
            {10, [&] { ui::Screen().SetMousePointer(ui::vbHourglass); }},
            {15,
             [&] {
                 // Uses the listed project, not the active one. Returning false stops the
                 // remaining steps, so nothing is inserted and the wizard stays open.
                 project = ListedProject();
                 if (project)
                     return true;
                 ui::MsgBox("The project " + msProjectName + " is no longer open." + CrLf + CrLf +
                                "Nothing was changed.",
                            ui::vbOKOnly | ui::vbExclamation, vb::App().Title());
                 refused = true;
                 return false;
             }},
            {20, [&] { engine.SetInsertInto(InsertIntoFor(msInsertOption)); }},
            {30,
             [&] {
                 ApplyTemplate(msTemplate);
                 // If the chosen template cannot be read, processing stops here before the window
                 // hides. The user can then go back and pick another template.
                 refused = !TemplateReadable(msTemplate);
                 return !refused;
             }},
            {40, [&] { Hide(); }},
            {50,
             [&] {
                 messages.SetMessageText("Wizard is working, please wait...");
                 messages.Show(true);
                 // Button state 0 is set while the run is in progress; step 70 sets it to 1 once
                 // the run ends.
                 messages.SetButtonState(0);
             }},
            {60,
             [&] {
                 // A snapshot: checking a file out may reload its component.
                 const std::vector<std::shared_ptr<vbide::VBComponent>> components(
                     project->VBComponents()->begin(), project->VBComponents()->end());
                 // Only components chosen on page 2 reach FileSkip. Unchosen ones are passed over
                 // before FileSkip is called.
                 for (const auto& component : components) {
                     if (!FileInList(component->Name()) || AddIn::FileSkip(*component))
                         continue;
                     messages.SetMessageText("Processing " + component->Name() + ".");
                     // IgnoreExisting is forced on for each component and then restored to its
                     // saved value, so the user's setting survives the run.
                     const bool ignoreExisting = engine.IgnoreExisting();
                     engine.SetIgnoreExisting(true);
                     engine.InsertModuleErrorCode(component->CodeModule(), component->Name(), project.get(),
                                                  false, true);
                     // The progress window's Cancel shows up here as the engine's flag, read right
                     // after each engine call.
                     cancelled = engine.Cancel();
                     // When cancelled during insertion, this component is not numbered.
                     if (!cancelled && !engine.SkipNumbering()) {
                         messages.SetMessageText("Adding line-numbers to " + component->Name() +
                                                 ", please wait...");
                         engine.NumberModule(component->CodeModule(), false);
                         cancelled = engine.Cancel();
                     }
                     engine.SetIgnoreExisting(ignoreExisting);
                     // The component whose work was cancelled is finished, and no later component
                     // is processed.
                     if (cancelled)
                         break;
                 }
             }},
            {70,
             [&] {
                 // Reached both on completion and on cancel; the heading tells the user which one
                 // happened.
                 messages.SetMessageText(cancelled ? "Wizard was cancelled" : "Wizard has completed");
                 messages.SetButtonState(1);
             }},
        });
    // Reset outside RunSteps so the hourglass clears even when a step stops or fails.
    ui::Screen().SetMousePointer(ui::vbDefault);
    // After a refusal the wizard stays open, on the summary page, so the user can change the
    // choice.
    if (!refused)
        Unload();
}

void frmWizard::Form_Unload(int& Cancel) {
    (void)Cancel;
    // Clears the chosen files so a reloaded wizard starts with none.
    moFiles.clear();
}
