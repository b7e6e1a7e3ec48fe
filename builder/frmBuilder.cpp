/*
 * Runs the build manager's main window: the constructor lays out the menus, the project tree, the
 * reference and queue lists, and the status bar, then connects every handler. Form_Load builds the
 * splitters and restores the recent-file menu, window position, settings and VB path; it can then
 * open a project named on the command line and build it. Open and recent-file clicks go through
 * SaveChangesFirst, then LoadProject, which reads a .bpf file into the tree, queue, colMembers and
 * moOptions. Save and Save As go through SaveProject, which writes the file whole, shifts the MRU
 * registry entries and clears mbDirty. The Save item's tag holds the current file's path, and
 * m_saveFailed tells SaveChangesFirst whether a save it asked for worked.
 */
#include "builder/frmBuilder.h"

#include <algorithm>

#include "builder/BuildProjectFile.h"
#include "builder/Compiler.h"
#include "builder/EventLog.h"
#include "builder/FileNames.h"
#include "builder/Icons.h"
#include "builder/ProjectNodes.h"
#include "builder/frmAbout.h"
#include "builder/frmLogs.h"
#include "builder/frmOptions.h"
#include "builder/frmSelectControl.h"
#include "platform/ui/ControlClasses.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/StateScopes.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"
#include "platform/win/Files.h"
#include "platform/win/Messages.h"
#include "platform/win/Paths.h"
#include "platform/win/Timers.h"
#include "shared/ErrorReport.h"
#include "shared/RegistryTools.h"

namespace {

// The registry key under which the window keeps its INI path, user, recent files and window
// position.
const std::string kSettings = clsOptions::SettingsKey;
// Raised by LoadProject when a file is not a build project, before anything already loaded is
// cleared.
constexpr long kInvalidFileFormat = 321;
// The lines a message about a build project's lines names; the event log has them all.
constexpr std::size_t kProblemsShown = 10;
// Sets the shortcut only when one is given, so separators and plain items pass just a caption.
void SetMenu(ui::Menu& menu, const char* caption, const char* shortcut = "") {
    menu.SetCaption(caption);
    if (*shortcut)
        menu.SetShortcut(shortcut);
}

} // namespace

// The menus and views must exist before WireEvents attaches handlers to them.
frmBuilder::frmBuilder() : Form("frmBuilder", {"Tahoma", 8.25}) {
    SetCaption("Plindor");
    SetClientSize(16305, 8730);
    DesignMenus();
    DesignViews();
    WireEvents();
}

frmBuilder::~frmBuilder() = default;

void frmBuilder::DesignMenus() {
    SetMenu(mnuFile, "File");
    SetMenu(mnuFileNew, "&New Project");
    SetMenu(mnuFileOpen, "&Open Build Project", "Ctrl+O");
    SetMenu(mnuFileSep1, "-");
    SetMenu(mnuFileSave, "&Save Build Project", "Ctrl+S");
    SetMenu(mnuFileSaveAs, "&Save Project As...", "Ctrl+A");
    SetMenu(mnuFileSep2, "-");
    SetMenu(mnuFileBuild, "&Build", "Ctrl+B");
    SetMenu(mnuFileGenScript, "&Generate VBScript");
    mnuFileGenScript.SetEnabled(false);
    SetMenu(mnuFileSep3, "-");
    SetMenu(mnuFileExit, "E&xit", "Ctrl+X");
    SetMenu(mnuFileSepMRU, "-");
    mnuFileSepMRU.SetVisible(false);
    // Element 0 of the recent-file array stays hidden with the caption "MRU". Form_Load loads the
    // real entries after the highest index and compares each against the last caption.
    auto& mru = mnuFileMRU.Add(0);
    mru.SetCaption("MRU");
    mru.SetVisible(false);

    SetMenu(mnuTools, "Tools");
    SetMenu(mnuToolsBuildOptions, "Build Options...");
    SetMenu(mnuToolsSep1, "-");
    SetMenu(mnuToolsDependancies, "Check References");
    SetMenu(mnuToolsSep2, "-");
    SetMenu(mnuToolsVersion, "Version &Components..");
    SetMenu(mnuToolsSep3, "-");
    SetMenu(mnuToolsLogin, "Select VSS Source");
    SetMenu(mnuToolsLabel, "&Label this release...");
    SetMenu(mnuToolsGetLatest, "Get Latest");
    SetMenu(mnuToolsGetLatestALL, "All Projects");
    SetMenu(mnuToolsGetLatestChanged, "Changed Projects");
    SetMenu(mnuToolsHighlight, "&Highlight Changed Projects");
    SetMenu(mnuToolsSep4, "-");
    SetMenu(mnuToolsInBox, "Watch InBox");

    SetMenu(mnuWindow, "&Window");
    SetMenu(mnuWindowMinimize, "Minimi&ze");
    SetMenu(mnuWindowMax, "Maximize");
    SetMenu(mnuWindowSep1, "-");
    SetMenu(mnuWindowViewErrors, "View Build Errors");
    SetMenu(mnuWindowViewLogs, "View Log");
    SetMenu(mnuHelp, "&Help");
    SetMenu(mnuHelpContents, "&Contents");
    mnuHelpContents.SetEnabled(false);
    SetMenu(mnuHelpSep1, "-");
    SetMenu(mnuHelpAbout, "&About...");

    SetMenu(mnuTreePopup, "TreePopup1");
    SetMenu(mnuTreePopupAddProject, "&Add Project");
    SetMenu(mnuTreePopupRemoveProject, "&Remove Project");
    SetMenu(mnuTreePopupSep1, "-");
    SetMenu(mnuTreePopupDependancies, "Check Project Dependancies");
    SetMenu(mnuTreePopupSep2, "-");
    SetMenu(mnuTreePopupGetLatest, "Get Latest Version..");
    SetMenu(mnuTreePopupSep3, "-");
    SetMenu(mnuTreePopupBuildNow, "Build Now");
    SetMenu(mnuTreePopupBuildNowDefault, "Default Location");
    SetMenu(mnuTreePopupBuildNowNewLocation, "Specified Location...");
    SetMenu(mnuQueue, "QueuePopup");
    SetMenu(mnuQueueMoveUp, "Move Up");
    SetMenu(mnuQueueMoveDown, "Move Down");
    SetMenu(mnuQueueSep1, "-");
    SetMenu(mnuQueueRemove, "Remove from Queue");
    SetMenu(mnuQueueEmpty, "Empty Queue");
    SetMenu(mnuQueueSep2, "-");
    SetMenu(mnuQueueArrange, "Arrange Queued Items");
    SetMenu(mnuQueueMarkAll, "Mark ALL for Build");
    SetMenu(mnuQueueUnMarkAll, "UnMark ALL for Build");
    SetMenu(mnuQueueSep3, "-");
    SetMenu(mnuQueueBuild, "Build  this component");
    SetMenu(mnuQueueTest, "Test Component");
    SetMenu(mnuDataPopup, "DataPopup");
    SetMenu(mnuDataPopupReg, "Register VBP Component");
    SetMenu(mnuDataPopupUnReg, "Un-Register VBP Component");
    SetMenu(mnuDataPopupSep1, "-");
    SetMenu(mnuDataPopupBrowse, "&Browse for component");
}

void frmBuilder::DesignViews() {
    tvwProjects.Move(120, 120, 4418, 6110);
    lvwData.Move(4598, 120, 11707, 3710);
    // Both lists use view 3 with full-row selection. The queue adds check boxes, which SaveProject
    // stores as each row's build mark.
    lvwData.SetView(3);
    lvwData.SetFullRowSelect(true);
    auto& dataColumns = lvwData.GetColumnHeaders();
    dataColumns.Add({}, "", "GUID", 3480);
    dataColumns.Add({}, "", "Version", 840);
    dataColumns.Add({}, "", "Project Path to Ref.", 2940);
    dataColumns.Add({}, "", "Registry Path to Ref.", 3000);
    dataColumns.Add({}, "", "Description", 2235);
    dataColumns.Add({}, "", "Comments", 2400);
    lvwQueue.Move(120, 6290, 16065, 2200);
    lvwQueue.SetView(3);
    lvwQueue.SetCheckboxes(true);
    lvwQueue.SetFullRowSelect(true);
    auto& queueColumns = lvwQueue.GetColumnHeaders();
    // The queue's sub-items are used by index elsewhere: 1 is the project name that keys
    // colMembers, 2 the dependency, 3 the compatibility text and 4 the built file's time.
    queueColumns.Add({}, "", "Order", 700);
    queueColumns.Add({}, "", "Project", 5415);
    queueColumns.Add({}, "", "Dependancy", 5775);
    queueColumns.Add({}, "", "Compatability", 1560);
    queueColumns.Add({}, "", "Last Updated", 1515);

    picProjInfo.Move(4598, 3870, 11707, 2360);
    const char* headings[] = {
        "Project Name :", "Filename :", "Version :", "Compatable with :", "Binary File :"};
    ui::Label* values[] = {&lblProjectName, &lblFilename, &lblVersion, &lblCompatability, &lblBinary};
    // Each heading sits 360 apart down the panel, so heading 4 is at 120 + 360 * 4 = 1560. Its
    // value label starts at 2055, which is the heading's 120 + 1815 plus a 120 gap.
    for (int i = 0; i < 5; ++i) {
        auto& heading = lblHeading.Add(i);
        heading.SetContainer(&picProjInfo);
        heading.SetCaption(headings[i]);
        heading.SetFont({"Tahoma", 8.25, true});
        heading.Move(120, 120 + 360 * i, 1815, 255);
        values[i]->SetContainer(&picProjInfo);
        values[i]->SetCaption("<none>");
        values[i]->Move(2055, 120 + 360 * i, 9000, 255);
    }
    // The log box shares picProjInfo with the labels and stays hidden until View Build Errors
    // shows it over them.
    txtLogFile.SetContainer(&picProjInfo);
    txtLogFile.SetMultiLine(true);
    txtLogFile.SetScrollBars(2);
    txtLogFile.SetFont({"Courier", 9.75});
    txtLogFile.SetVisible(false);

    auto& panels = stbStatus.GetPanels();
    panels.Add({}, "", "");
    // Panel 1 springs to take the spare width and holds SetStatus text. Panel 2 shows the build
    // folder that LoadProject sets, and panels 3 and 4 show the date and time.
    panels.Item(1).SetAutoSize(ui::sbrSpring);
    panels.Add({}, "", "");
    panels.Add({}, "", "", ui::sbrDate);
    panels.Add({}, "", "", ui::sbrTime);

    imlIconsSmall.SetImageWidth(16);
    imlIconsSmall.SetImageHeight(16);
    // Pixels of this colour in the 16 icons become transparent; the icon keys come from IconKeys
    // in the same order as IconPicture.
    imlIconsSmall.SetMaskColor(0xC0C0C0);
    for (int i = 0; i < 16; ++i)
        imlIconsSmall.GetListImages().Add({}, IconKeys[i], IconPicture(i));
    // The timer stays off until it is started; Form_Load and Build Options set its interval.
    tmrOutlook.SetEnabled(false);
}

void frmBuilder::WireEvents() {
    mnuFileNew.Click.Handle(this, &frmBuilder::mnuFileNew_Click);
    mnuFileOpen.Click.Handle(this, &frmBuilder::mnuFileOpen_Click);
    mnuFileSave.Click.Handle(this, &frmBuilder::mnuFileSave_Click);
    mnuFileSaveAs.Click.Handle(this, &frmBuilder::mnuFileSaveAs_Click);
    mnuFileBuild.Click.Handle(this, &frmBuilder::mnuFileBuild_Click);
    mnuFileExit.Click.Handle(this, &frmBuilder::mnuFileExit_Click);
    // Each recent-file item passes its own array index, so one handler serves every entry.
    mnuFileMRU.OnEach([this](ui::Menu& m) { m.Click.Handle([this, &m] { mnuFileMRU_Click(m.Index()); }); });
    mnuToolsDependancies.Click.Handle(this, &frmBuilder::mnuToolsDependancies_Click);
    mnuToolsBuildOptions.Click.Handle(this, &frmBuilder::mnuToolsBuildOptions_Click);
    mnuToolsVersion.Click.Handle(this, &frmBuilder::mnuToolsVersion_Click);
    mnuQueueTest.Click.Handle(this, &frmBuilder::mnuQueueTest_Click);
    mnuToolsInBox.Click.Handle(this, &frmBuilder::mnuToolsInBox_Click);
    mnuDataPopupReg.Click.Handle(this, &frmBuilder::mnuDataPopupReg_Click);
    mnuDataPopupUnReg.Click.Handle(this, &frmBuilder::mnuDataPopupUnReg_Click);
    tmrOutlook.TimerEvent.Handle(this, &frmBuilder::tmrOutlook_Timer);
    mnuFileGenScript.Click.Handle(this, &frmBuilder::mnuFileGenScript_Click);
    mnuQueueBuild.Click.Handle(this, &frmBuilder::mnuQueueBuild_Click);
    mnuTreePopupBuildNowDefault.Click.Handle(this, &frmBuilder::mnuTreePopupBuildNowDefault_Click);
    mnuTreePopupBuildNowNewLocation.Click.Handle(this, &frmBuilder::mnuTreePopupBuildNowNewLocation_Click);
    mnuToolsLogin.Click.Handle(this, &frmBuilder::mnuToolsLogin_Click);
    mnuToolsLabel.Click.Handle(this, &frmBuilder::mnuToolsLabel_Click);
    mnuToolsGetLatestALL.Click.Handle(this, &frmBuilder::mnuToolsGetLatestALL_Click);
    mnuToolsGetLatestChanged.Click.Handle(this, &frmBuilder::mnuToolsGetLatestChanged_Click);
    mnuToolsHighlight.Click.Handle(this, &frmBuilder::mnuToolsHighlight_Click);
    mnuTreePopupGetLatest.Click.Handle(this, &frmBuilder::mnuTreePopupGetLatest_Click);
    mnuDataPopupBrowse.Click.Handle(this, &frmBuilder::mnuDataPopupBrowse_Click);
    mnuWindowMinimize.Click.Handle(this, &frmBuilder::mnuWindowMinimize_Click);
    mnuWindowMax.Click.Handle(this, &frmBuilder::mnuWindowMax_Click);
    mnuWindowViewErrors.Click.Handle(this, &frmBuilder::mnuWindowViewErrors_Click);
    mnuWindowViewLogs.Click.Handle(this, &frmBuilder::mnuWindowViewLogs_Click);
    mnuHelpAbout.Click.Handle(this, &frmBuilder::mnuHelpAbout_Click);

    tvwProjects.NodeClick.Handle(this, &frmBuilder::tvwProjects_NodeClick);
    tvwProjects.MouseDown.Handle(this, &frmBuilder::tvwProjects_MouseDown);
    tvwProjects.KeyDown.Handle(this, &frmBuilder::tvwProjects_KeyDown);
    mnuTreePopupAddProject.Click.Handle(this, &frmBuilder::mnuTreePopupAddProject_Click);
    mnuTreePopupRemoveProject.Click.Handle(this, &frmBuilder::mnuTreePopupRemoveProject_Click);

    lvwData.ColumnClick.Handle(this, &frmBuilder::lvwData_ColumnClick);
    lvwData.ItemClick.Handle(this, &frmBuilder::lvwData_ItemClick);
    lvwData.KeyDown.Handle(this, &frmBuilder::lvwData_KeyDown);
    lvwData.MouseDown.Handle(this, &frmBuilder::lvwData_MouseDown);

    lvwQueue.ColumnClick.Handle(this, &frmBuilder::lvwQueue_ColumnClick);
    lvwQueue.DblClick.Handle(this, &frmBuilder::lvwQueue_DblClick);
    lvwQueue.ItemClick.Handle(this, &frmBuilder::lvwQueue_ItemClick);
    lvwQueue.ItemCheck.Handle(this, &frmBuilder::lvwQueue_ItemCheck);
    lvwQueue.KeyDown.Handle(this, &frmBuilder::lvwQueue_KeyDown);
    lvwQueue.MouseDown.Handle(this, &frmBuilder::lvwQueue_MouseDown);
    lvwQueue.DragDrop.Handle(this, &frmBuilder::lvwQueue_DragDrop);
    mnuQueueMoveUp.Click.Handle(this, &frmBuilder::mnuQueueMoveUp_Click);
    mnuQueueMoveDown.Click.Handle(this, &frmBuilder::mnuQueueMoveDown_Click);
    mnuQueueRemove.Click.Handle(this, &frmBuilder::mnuQueueRemove_Click);
    mnuQueueEmpty.Click.Handle(this, &frmBuilder::mnuQueueEmpty_Click);
    mnuQueueArrange.Click.Handle(this, &frmBuilder::mnuQueueArrange_Click);
    mnuQueueMarkAll.Click.Handle(this, &frmBuilder::mnuQueueMarkAll_Click);
    mnuQueueUnMarkAll.Click.Handle(this, &frmBuilder::mnuQueueUnMarkAll_Click);
}

// ---- Start-up and shut-down ----

void frmBuilder::CreateSplitters() {
    // Splitters is emptied first and refilled only after every step succeeds. If creation fails it
    // stays empty, and Form_Resize then leaves the panes where DesignViews put them.
    Splitters.clear();
    try {
        auto& splSplitter = AddControl(SplitterClass, "splSplitter");
        auto& spltMainVert = AddControl(SplitterClass, "spltMainVert", &splSplitter);
        auto& splSplitterInfoHz = AddControl(SplitterClass, "splSplitterInfoHz", &spltMainVert);
        // The split positions copy the designed pane sizes, so the layout looks the same with
        // splitters. The outer top of 6110 is the tree's height, the vertical left of 4418 is the
        // tree's width, and the inner top of 3710 is the reference list's height.
        splSplitter.SetProperty("SplitterOrientation", 0);
        splSplitter.SetProperty("Style", 0);
        splSplitter.SetProperty("SplitterTop", 6110);
        spltMainVert.SetProperty("SplitterOrientation", 1);
        spltMainVert.SetProperty("SplitterLeft", 4418);
        splSplitterInfoHz.SetProperty("SplitterOrientation", 0);
        splSplitterInfoHz.SetProperty("SplitterHeight", 40);
        splSplitterInfoHz.SetProperty("SplitterTop", 3710);
        // The panes are the contained controls in the window's order, the upper or left one first.
        // The splitter made here comes after the queue, which the window has had from the start, so
        // a pane tag puts it above the queue.
        spltMainVert.SetTag("Pane0");
        lvwQueue.SetContainer(&splSplitter);
        tvwProjects.SetContainer(&spltMainVert);
        lvwData.SetContainer(&splSplitterInfoHz);
        picProjInfo.SetContainer(&splSplitterInfoHz);
        for (ui::Control* splitter : {&splSplitter, &spltMainVert, &splSplitterInfoHz})
            splitter->SetVisible(true);
        // The outer splitter fills the client area with a 120 margin on every side.
        splSplitter.Move(120, 120, ScaleWidth() - 240, ScaleHeight() - 240);
        Splitters = {&splSplitter, &spltMainVert, &splSplitterInfoHz};
    } catch (const vb::Error& error) {
        ui::MsgBox("The splitter control \"" + std::string(SplitterClass) +
                       "\" could not be created:" + vb::vbCrLf + error.Description(),
                   ui::vbOKOnly + ui::vbExclamation);
    }
}

void frmBuilder::Form_Load() {
    CreateSplitters();
    WriteLog("Application Started");
    mbLoggedIn = false;
    // Reads MRU1 to MRU4 and skips empty values and any value equal to the entry loaded just
    // before. For example, MRU1 and MRU2 both "a.bpf" give one menu entry, at index 1.
    for (int n = 1; n <= 4; ++n) {
        const std::string recent = RegistryTools::fnsGetRegistryValue(kSettings, "MRU" + std::to_string(n));
        const int last = mnuFileMRU.UBound();
        if (recent.empty() || recent == mnuFileMRU(last).Caption())
            continue;
        auto& entry = mnuFileMRU.Load(last + 1);
        entry.SetCaption(recent);
        entry.SetVisible(true);
        mnuFileSepMRU.SetVisible(true);
    }
    LoadWindowPos();
    msINIPath = RegistryTools::fnsGetRegistryValue(kSettings, "INIPath");
    msUser = RegistryTools::fnsGetRegistryValue(kSettings, "User");
    mbDirty = false;
    // The VB path comes from the default value of VBCommandKey and is trimmed by CutVBPath. If it
    // is empty, the user is asked to browse for it.
    msVBPath = RegistryTools::fnsGetRegistryValue(VBCommandKey, "");
    tvwProjects.SetImageList(&imlIconsSmall);
    lvwData.SetSmallIcons(&imlIconsSmall);
    lvwQueue.SetSmallIcons(&imlIconsSmall);
    mnuTreePopup.SetVisible(false);
    mnuQueue.SetVisible(false);
    mnuDataPopup.SetVisible(false);
    ClearTree();
    // The "show" argument only shows the registry details; it is not opened as a project.
    if (Command == "show")
        ui::MsgBox("Registry VB Path details " + vb::vbCrLf + VBCommandKey + vb::vbCrLf + msVBPath,
                   ui::vbOKOnly, "Plindor");
    if (!msVBPath.empty())
        CutVBPath();
    else
        AskForVBPath();
    // The options must be loaded before a command-line project is opened, because LoadProject
    // reads and overwrites them.
    moOptions = std::make_unique<clsOptions>();
    moOptions->LoadSettings();
    // The argument is checked as a folder, then as a missing file, before it is opened. A project
    // that opens is built at once, and a failure shows the reason OpenNamed gave.
    if (!Command.empty() && Command != "show") {
        if (win::FolderExists(Command)) {
            ui::MsgBox("Could not open " + Command + " project" + vb::vbCrLf + "It is a folder, not a file.",
                       ui::vbOKOnly);
        } else if (!win::FileExists(Command)) {
            ui::MsgBox("Could not open " + Command + " project" + vb::vbCrLf + "No such file exists.",
                       ui::vbOKOnly);
        } else if (std::string why; OpenNamed(Command, &why)) {
            mnuFileBuild_Click();
        } else {
            ui::MsgBox("Could not open " + Command + " project" + vb::vbCrLf + why, ui::vbOKOnly);
        }
    }
    // The polling interval is capped at 60 seconds, so a stored 90 becomes 60 and the timer gets
    // 60000 ms.
    if (moOptions->Interval() > 60)
        moOptions->SetInterval(60);
    tmrOutlook.SetInterval(moOptions->Interval() * 1000);
    if (moOptions->AutoStart())
        mnuToolsInBox_Click();
}

// Repeats Form_Load's VB path lookup: the registry value is trimmed, or the user is asked to
// browse.
void frmBuilder::SearchVBPath() {
    msVBPath = RegistryTools::fnsGetRegistryValue(VBCommandKey, "");
    if (!msVBPath.empty())
        CutVBPath();
    else
        AskForVBPath();
}

// The value is a quoted command such as "C:\VB\VB.EXE" "%1". The search for the closing quote
// starts past the opening one; here it finds index 13, and substr(1, 12) gives C:\VB\VB.EXE.
void frmBuilder::CutVBPath() {
    const auto close = msVBPath.find('"', 2);
    // Without a closing quote, everything after the first character is kept; the min keeps substr
    // from throwing on an empty value.
    msVBPath = close == std::string::npos ? msVBPath.substr(std::min<std::size_t>(1, msVBPath.size()))
                                          : msVBPath.substr(1, close - 1);
}

void frmBuilder::AskForVBPath() {
    try {
        cdlBrowse.SetDialogTitle("Please enter path to Visual Basic executable file");
        cdlBrowse.SetFilter("Executables (*.exe)|*.exe");
        cdlBrowse.SetFlags(ui::cdlOFNFileMustExist);
        // With CancelError set, cancelling raises a vb::Error. The catch turns that into a warning
        // and leaves msVBPath as it was.
        cdlBrowse.SetCancelError(true);
        cdlBrowse.ShowOpen();
        msVBPath = cdlBrowse.FileName();
    } catch (const vb::Error&) {
        ui::MsgBox("You must specify the VB path if you want to compile projects", ui::vbOKOnly);
    }
}

void frmBuilder::Form_QueryUnload(int& Cancel, int UnloadMode) {
    (void)UnloadMode;
    // Closing is refused when the user cancels the save question or the save that was asked for
    // fails.
    if (!SaveChangesFirst())
        Cancel = 1;
}

void frmBuilder::Form_Unload(int& Cancel) {
    (void)Cancel;
    // Each step is run under ResumeNext, so one failing registry write or settings save does not
    // stop the rest of the shutdown.
    vb::ResumeNext([&] { RegistryTools::subSetRegistryValue(kSettings, "INIPath", msINIPath); });
    vb::ResumeNext([&] { RegistryTools::subSetRegistryValue(kSettings, "User", msUser); });
    vb::ResumeNext([&] {
        // Settings are saved before moOptions is reset below; after the reset there would be
        // nothing to save.
        if (moOptions)
            moOptions->SaveSettings();
    });
    moOptions.reset();
    moNameSpace.reset();
    moOutlook.reset();
    vb::ResumeNext([] { win::DoEvents(); });
    colMembers.reset();
    Splitters.clear(); // the form's run-time controls go with it
    vb::ResumeNext([&] { SaveWindowPos(); });
    moVSS.reset();
    vb::ResumeNext([] { win::DoEvents(); });
    WriteLog("Quitting Application");
}

// Answers true when the caller may discard the current project: it is unchanged, the user said No,
// or the requested save worked.
bool frmBuilder::SaveChangesFirst() {
    if (!mbDirty)
        return true;
    switch (ui::MsgBox("Save your Builder project?", ui::vbYesNoCancel + ui::vbQuestion)) {
    case ui::vbYes:
        // Preset to failed, so a Save that turns into a cancelled Save As still counts as failed.
        // Only a successful SaveProject path clears it.
        m_saveFailed = true;
        mnuFileSave_Click();
        // SaveProject's last step clears mbDirty, so both tests must pass before the project is
        // let go.
        return !m_saveFailed && !mbDirty;
    case ui::vbNo:
        return true;
    default:
        return false;
    }
}

void frmBuilder::LoadWindowPos() {
    const std::string stored = RegistryTools::fnsGetRegistryValue(kSettings + "\\WindowPos", "Window");
    if (stored.empty())
        return;
    // The value is "Top,Left,Height,Width" as SaveWindowPos writes it. For example,
    // "1200,900,6000,8000" becomes Move(900, 1200, 8000, 6000), because Move takes left, top,
    // width, height.
    const auto fields = vb::Split(stored, ",");
    const auto field = [&](std::size_t i) { return i < fields.size() ? vb::Val(fields[i]) : 0.0; };
    // A stored value with fewer than four fields keeps the designed size.
    if (fields.size() < 4)
        return;
    Move(field(1), field(0), field(3), field(2));
}

void frmBuilder::SaveWindowPos() {
    const auto number = [](double value) { return vb::CStr(vb::Variant(value)); };
    // Written in the order LoadWindowPos reads back: top, left, height, width.
    RegistryTools::subSetRegistryValue(kSettings + "\\WindowPos", "Window",
                                       number(Top()) + "," + number(Left()) + "," + number(Height()) + "," +
                                           number(Width()));
}

void frmBuilder::WriteLog(const std::string& text, bool stamp) {
    // Keeps the log path that the shared WriteLog returns; View Log hands it to frmLogs.
    msLogPath = ::WriteLog(text, stamp);
}

// ---- Window-wide operations ----

void frmBuilder::SetStatus(const std::string& text) {
    // Panels are counted from 1, so this is the springing first panel.
    ErrorReport::RunSteps(": frmBuilder.SetStatus",
                          {
                              {10, [&] { stbStatus.GetPanels().Item(1).SetText(text); }},
                          });
}

bool frmBuilder::InCollection(const std::string& key, const MemberCollection* collection) {
    try {
        // Answers false for a null collection, a missing key, a null item, or any error raised
        // while looking it up.
        return collection && collection->Exists(key) && collection->Item(key) != nullptr;
    } catch (const vb::Error&) {
        return false;
    }
}

std::string frmBuilder::BrowseForDir(const ui::Form* owner, const std::string& title) {
    (void)owner;
    // The result is cut to 255 characters, then at the first NUL, then loses a trailing backslash.
    // "C:\Work\" becomes "C:\Work", while a three-character root such as "C:\" keeps its
    // backslash.
    std::string chosen = ui::BrowseForFolder(title);
    if (chosen.size() > 255)
        chosen.resize(255);
    if (const auto zero = chosen.find('\0'); zero != std::string::npos)
        chosen.resize(zero);
    if (chosen.size() > 3 && chosen.back() == '\\')
        chosen.pop_back();
    return chosen;
}

void frmBuilder::Form_Resize() {
    ErrorReport::RunSteps(
        ": frmBuilder.Form_Resize",
        {
            {10,
             [&] {
                 // Nothing is moved while the window is minimized or either side is 4200 or less,
                 // or when there are no splitters.
                 if (WindowState() == ui::vbMinimized || Width() <= 4200 || Height() <= 4200)
                     return false;
                 if (Splitters.empty())
                     return false;
                 const double status = stbStatus.Visible() ? stbStatus.Height() : 0;
                 // The outer splitter fills the client area less the 120 margins and the status
                 // bar. With ScaleHeight 8730 and a 300-high bar, its height is 8730 - 300 - 240 =
                 // 8190.
                 Splitters[0]->Move(120, 120, ScaleWidth() - 240, ScaleHeight() - status - 240);
                 return true;
             }},
            {20, [&] { splSplitter_Resize(); }},
        });
}

void frmBuilder::splSplitter_Resize() {
    ErrorReport::RunSteps(
        ": frmBuilder.splSplitter_Resize",
        {
            {10, [&] { txtLogFile.Move(0, 0, picProjInfo.ScaleWidth(), picProjInfo.ScaleHeight()); }},
        });
}

// ---- Window and Help menus ----

void frmBuilder::mnuFileExit_Click() {
    ErrorReport::RunSteps(": frmBuilder.mnuFileExit_Click", {
                                                                {10, [&] { Unload(); }},
                                                            });
}

void frmBuilder::mnuWindowMinimize_Click() {
    ErrorReport::RunSteps(": frmBuilder.mnuWindowMinimize_Click",
                          {
                              {10, [&] { SetWindowState(ui::vbMinimized); }},
                          });
}

void frmBuilder::mnuWindowMax_Click() {
    ErrorReport::RunSteps(": frmBuilder.mnuWindowMax_Click",
                          {
                              {10, [&] { SetWindowState(ui::vbMaximized); }},
                          });
}

void frmBuilder::mnuWindowViewErrors_Click() {
    // The check mark is set to the opposite of the current visibility first, and the visibility
    // then follows the mark, so the two always agree.
    ErrorReport::RunSteps(": frmBuilder.mnuWindowViewErrors_Click",
                          {
                              {10, [&] { mnuWindowViewErrors.SetChecked(!txtLogFile.Visible()); }},
                              {20, [&] { txtLogFile.SetVisible(mnuWindowViewErrors.Checked()); }},
                          });
}

void frmBuilder::mnuWindowViewLogs_Click() {
    try {
        // The viewer gets the path of the log file the last WriteLog used.
        auto& viewer = ui::Default<frmLogs>();
        viewer.SetLogFilePath(msLogPath);
        viewer.ShowLogs();
    } catch (const vb::Error& error) {
        ui::MsgBox("Error setting Logpath :" + error.Description(), ui::vbOKOnly);
    }
}

void frmBuilder::mnuHelpAbout_Click() {
    // Modeless, so the main window stays usable while the About box is open.
    ErrorReport::RunSteps(": frmBuilder.mnuHelpAbout_Click",
                          {
                              {10, [&] { ui::Default<frmAbout>().Show(ui::vbModeless); }},
                          });
}

void frmBuilder::mnuQueueTest_Click() {
    ErrorReport::RunSteps(": frmBuilder.mnuQueueTest_Click",
                          {
                              {10,
                               [&] {
                                   // The selected row's sub-item 1 is the project name that keys
                                   // colMembers. Error 91 is raised when no row is selected or no
                                   // members are loaded.
                                   ui::ListItem* row = lvwQueue.SelectedItem();
                                   if (!row || !colMembers)
                                       vb::Raise(91);
                                   const auto& member = colMembers->Item(row->SubItems(1));
                                   auto& harness = ui::Default<frmSelectControl>();
                                   // Step 20 releases the default frmSelectControl once Display
                                   // returns.
                                   harness.Display(member->Name(), member->UserControls());
                               }},
                              {20, [&] { ui::Release<frmSelectControl>(); }},
                          });
}

// ---- Tools menu: options and version ----

void frmBuilder::mnuToolsBuildOptions_Click() {
    // After the options dialog, the build path is copied, the interval is capped at 60 seconds,
    // and the timer is reset. A stored 120 becomes 60, or 60000 ms.
    ErrorReport::RunSteps(": frmBuilder.mnuToolsBuildOptions_Click",
                          {
                              {10, [&] { ui::Default<frmOptions>().Display(*moOptions); }},
                              {20, [&] { msBuildPath = moOptions->BuildPath(); }},
                              {30,
                               [&] {
                                   if (moOptions->Interval() > 60)
                                       moOptions->SetInterval(60);
                               }},
                              {40, [&] { tmrOutlook.SetInterval(moOptions->Interval() * 1000); }},
                          });
}

void frmBuilder::mnuToolsVersion_Click() {
    ErrorReport::RunSteps(": frmBuilder.mnuToolsVersion_Click",
                          {
                              {10,
                               [&] {
                                   std::string answer = ui::InputBox(
                                       "Enter version number for components in this build (x.x.x)." +
                                           vb::vbCrLf + "Enter nothing for project default version.",
                                       ui::ApplicationTitle(), moOptions->VersionComponents());
                                   // An answer without a dot is stored as empty, which means the
                                   // project's default version; "2" becomes "", and "1.2.3" is
                                   // kept.
                                   if (answer.find('.') == std::string::npos)
                                       answer.clear();
                                   moOptions->SetVersionComponents(answer);
                               }},
                          });
}

// ---- File menu ----

void frmBuilder::LoadProject(const std::string& path) {
    // The hourglass is held in an optional so that it can end before the row details and messages,
    // instead of at the end of scope.
    std::optional<ui::MousePointerScope> hourglass(std::in_place, *this, ui::vbHourglass);
    // The current options go to ReadBuildProject along with the file's text.
    BuildSettings current{moOptions->StopProcessing(), moOptions->ChangeRefs(),
                          moOptions->BuildPath(),      moOptions->Compatible(),
                          moOptions->GetLatest(),      moOptions->VersionComponents()};
    constexpr std::string_view kWhat = "a build project file";
    // Leftovers of an interrupted WriteFileAtomic next to the file are removed and logged before
    // it is read.
    for (const auto& removed : RemoveLeftTemporaries(path))
        WriteLog("Removed " + removed + ", which an interrupted write left");
    const std::string text = win::ReadProjectFile(path, kWhat);
    const BuildProject project = ReadBuildProject(text, current);
    // The file is rejected before anything is cleared, so a bad or NUL-containing file leaves the
    // open project as it was.
    if (!project.Recognised || text.find('\0') != std::string::npos)
        vb::Raise(kInvalidFileFormat, {}, "'" + path + "' is not " + std::string(kWhat));
    vb::ResumeNext([&] { ClearTree(); });
    vb::ResumeNext([&] {
        lvwData.GetListItems().Clear();
        m_referencesPath.clear();
        lvwQueue.GetListItems().Clear();
    });
    // A fresh member collection replaces the old one. Each project AddProject cannot add becomes a
    // line problem with its own line number and reason.
    colMembers = std::make_unique<MemberCollection>();
    std::vector<LineProblem> problems = project.Problems;
    for (std::size_t i = 0; i < project.Projects.size(); ++i) {
        std::string why;
        if (!AddProject(project.Projects[i], &why))
            problems.push_back({project.ProjectLines[i], "project=" + project.Projects[i], why});
    }
    for (const auto& entry : project.Queue) {
        vb::ResumeNext([&] {
            // Each queue row is keyed by its project name, shows the project icon, and keeps its
            // check mark and dependency.
            auto& row = lvwQueue.GetListItems().Add({}, entry.Project, "", "", "vbproject");
            row.SetChecked(entry.Checked);
            row.SetSubItems(1, entry.Project);
            row.SetSubItems(2, entry.Dependancy);
        });
    }
    mbByteOrderMark = project.ByteOrderMark;
    const auto& settings = project.Settings;
    moOptions->SetStopProcessing(settings.StopProcessing);
    moOptions->SetChangeRefs(settings.ChangeRefs);
    moOptions->SetVersionComponents(settings.VersionComponents);
    moOptions->SetCompatible(settings.Compatible);
    moOptions->SetGetLatest(settings.GetLatest);
    // The build folder is taken from the file only when the file gives one; otherwise the current
    // build path stays.
    if (project.HasBuildDir) {
        msBuildPath = settings.BuildPath;
        moOptions->SetBuildPath(settings.BuildPath);
        vb::ResumeNext([&] { stbStatus.GetPanels().Item(2).SetText("Building to " + settings.BuildPath); });
    }
    mnuToolsDependancies_Click();
    RefreshQueue();
    // The hourglass ends here, so filling each row's built-file time and compatibility runs with
    // the normal pointer; each row is filled under ResumeNext.
    hourglass.reset();
    for (auto* row : lvwQueue.GetListItems().Items())
        vb::ResumeNext([&] { FillQueueRowDetails(*row); });
    WriteLog("Opened Project " + path);
    // Problems are told last, once the project is shown.
    TellProblems(path, problems);
}

void frmBuilder::TellProblems(const std::string& path, std::vector<LineProblem> problems) {
    if (problems.empty())
        return;
    // A stable sort orders by line and keeps problems from the same line in the order they were
    // found.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const LineProblem& a, const LineProblem& b) { return a.Line < b.Line; });
    std::string told = path + " has lines that were not read:";
    std::size_t shown = 0;
    for (const auto& problem : problems) {
        // Only the text before the first line break is shown, cut by CutForMessage.
        const std::string_view text = problem.Text;
        const std::string line = "Line " + std::to_string(problem.Line) + ": " +
                                 win::CutForMessage(text.substr(0, text.find_first_of("\r\n"))) + ": " +
                                 problem.Reason;
        WriteLog(path + " " + line);
        // Every problem is logged, but only the first kProblemsShown reach the message.
        if (++shown <= kProblemsShown)
            told += vb::vbCrLf + line;
    }
    // With 13 problems, 10 are listed, then "... and 3 more (see the log)".
    if (shown > kProblemsShown)
        told += vb::vbCrLf + "... and " + std::to_string(shown - kProblemsShown) + " more (see the log)";
    ui::MsgBox(told, ui::vbOKOnly + ui::vbExclamation);
}

void frmBuilder::FillQueueRowDetails(ui::ListItem& row) {
    // Sub-item 1 is the project name that keys colMembers.
    const auto& member = colMembers->Item(row.SubItems(1));
    std::string builtFile; // none when the project file cannot be read now: "Not Found"
    vb::ResumeNext([&] { builtFile = CompiledFile(*member, msBuildPath); });
    // Sub-item 4 gets the built file's time and sub-item 3 its compatibility text.
    row.SetSubItems(4, GetFileAmmendedTime(builtFile));
    row.SetSubItems(3, member->BinaryCompat() ? "Compatible" : "NOT Compatible!");
}

bool frmBuilder::SaveProject(const std::string& path) {
    return ErrorReport::RunSteps(
        ": frmBuilder.SaveProject",
        {
            {10,
             [&] {
                 BuildProject project;
                 project.ByteOrderMark = mbByteOrderMark;
                 // Only tree nodes whose key begins with "x)" are written as projects.
                 for (auto* node : tvwProjects.GetNodes().Items())
                     if (node->Key().rfind("x)", 0) == 0)
                         project.Projects.push_back(node->Text());
                 for (auto* row : lvwQueue.GetListItems().Items())
                     project.Queue.push_back({row->Checked(), row->SubItems(1), row->SubItems(2)});
                 project.Settings = {moOptions->StopProcessing(), moOptions->ChangeRefs(),
                                     moOptions->BuildPath(),      moOptions->Compatible(),
                                     moOptions->GetLatest(),      moOptions->VersionComponents()};
                 // The whole file is written at once; a broken write leaves temporaries that
                 // LoadProject removes.
                 win::WriteFileAtomic(win::ToNative(path), WriteBuildProject(project));
             }},
            {20,
             [&] {
                 std::array<std::string, 4> recent;
                 for (int n = 1; n <= 4; ++n)
                     recent[static_cast<std::size_t>(n - 1)] =
                         RegistryTools::fnsGetRegistryValue(kSettings, "MRU" + std::to_string(n));
                 // Slots are written from 4 down to 1, and only where the shifted list differs
                 // from the stored one. Slot 1 is always written.
                 const auto shifted = ShiftRecentFiles(recent, path);
                 for (int n = 4; n >= 1; --n)
                     if (shifted[static_cast<std::size_t>(n - 1)] !=
                             recent[static_cast<std::size_t>(n - 1)] ||
                         n == 1)
                         RegistryTools::subSetRegistryValue(kSettings, "MRU" + std::to_string(n),
                                                            shifted[static_cast<std::size_t>(n - 1)]);
             }},
            {30, [&] { SetCaption("Plindor [" + path + "]"); }},
            {40, [&] { mbDirty = false; }},
        });
}

// A load error goes to the status bar and, when asked, to *why, and answers false. On success the
// path is kept in the Save item's tag and the project counts as unchanged.
bool frmBuilder::OpenNamed(const std::string& path, std::string* why) {
    try {
        LoadProject(path);
    } catch (const vb::Error& error) {
        SetStatus("Could not read " + path + ": " + error.Description());
        if (why)
            *why = error.Description();
        return false;
    }
    mnuFileSave.SetTag(path);
    SetCaption("Plindor [" + path + "]");
    mbDirty = false;
    return true;
}

void frmBuilder::mnuFileNew_Click() {
    // Step 10 answers SaveChangesFirst's result; the later steps empty the tree, both lists, the
    // members and the stored path, and reset the byte-order mark.
    ErrorReport::RunSteps(": frmBuilder.mnuFileNew_Click", {
                                                               {10, [&] { return SaveChangesFirst(); }},
                                                               {20, [&] { SetCaption("Plindor"); }},
                                                               {30, [&] { ClearTree(); }},
                                                               {40,
                                                                [&] {
                                                                    lvwQueue.GetListItems().Clear();
                                                                    lvwData.GetListItems().Clear();
                                                                    m_referencesPath.clear();
                                                                }},
                                                               {50,
                                                                [&] {
                                                                    if (colMembers)
                                                                        colMembers->Clear();
                                                                }},
                                                               {60,
                                                                [&] {
                                                                    mnuFileSave.SetTag("");
                                                                    mbByteOrderMark = false;
                                                                }},
                                                           });
}

void frmBuilder::mnuFileOpen_Click() {
    // The user is asked about unsaved changes before the file dialog opens. A cancelled dialog
    // raises, because CancelError is set, and only sets the status.
    if (!SaveChangesFirst())
        return;
    try {
        cdlBrowse.SetDialogTitle("Select a Build Project to load");
        cdlBrowse.SetFilter("Builder Project Files (*.bpf)|*.bpf");
        cdlBrowse.SetFlags(ui::cdlOFNFileMustExist);
        cdlBrowse.SetCancelError(true);
        cdlBrowse.ShowOpen();
    } catch (const vb::Error&) {
        SetStatus("Cancelled");
        return;
    }
    // No reason pointer is passed, so a failed open shows only in the status bar.
    OpenNamed(cdlBrowse.FileName());
}

void frmBuilder::mnuFileSave_Click() {
    ErrorReport::RunSteps(": frmBuilder.mnuFileSave_Click", {
                                                                {10,
                                                                 [&] {
                                                                     // With no current file, Save becomes Save As, which
                                                                     // sets m_saveFailed itself.
                                                                     if (CurrentProjectFile().empty()) {
                                                                         mnuFileSaveAs_Click();
                                                                         return false;
                                                                     }
                                                                     return true;
                                                                 }},
                                                                {20,
                                                                 [&] {
                                                                     m_saveFailed =
                                                                         !SaveProject(CurrentProjectFile());
                                                                     return !m_saveFailed;
                                                                 }},
                                                                {30, [&] { SetStatus("Saved OK"); }},
                                                            });
}

void frmBuilder::mnuFileSaveAs_Click() {
    // Marked failed at the start, so every early return below leaves the save counted as failed
    // for SaveChangesFirst.
    m_saveFailed = true;
    try {
        cdlBrowse.SetDialogTitle("Save Build Project As");
        cdlBrowse.SetFilter("Builder Projects (*.bpf)|*.bpf");
        cdlBrowse.SetFileName("Untitled.bpf");
        cdlBrowse.SetFlags(ui::cdlOFNOverwritePrompt | ui::cdlOFNHideReadOnly | ui::cdlOFNPathMustExist);
        cdlBrowse.SetCancelError(true);
        cdlBrowse.ShowSave();
    } catch (const vb::Error&) {
        SetStatus("Not Saved");
        return;
    }
    const std::string path = cdlBrowse.FileName();
    // An existing file is replaced only when the user answers Yes.
    if (win::FileExists(path) &&
        ui::MsgBox(path + " already exists." + vb::vbCrLf + "Do you want to replace it?",
                   ui::vbYesNo + ui::vbExclamation) != ui::vbYes) {
        SetStatus("Not Saved");
        return;
    }
    // The flag, tag and status change only after SaveProject succeeds.
    if (!SaveProject(path))
        return;
    m_saveFailed = false;
    mnuFileSave.SetTag(path);
    SetStatus("Saved OK");
}

void frmBuilder::mnuFileMRU_Click(int index) {
    ErrorReport::RunSteps(": frmBuilder.mnuFileMRU_Click",
                          {
                              {10,
                               [&] {
                                   const std::string path = mnuFileMRU(index).Caption();
                                   // An empty caption or a missing file does nothing. Unlike
                                   // OpenNamed, a load error here is left to RunSteps' reporting.
                                   if (path.empty() || !win::FileExists(path))
                                       return false;
                                   if (!SaveChangesFirst())
                                       return false;
                                   LoadProject(path);
                                   mnuFileSave.SetTag(path);
                                   SetCaption("Plindor [" + path + "]");
                                   mbDirty = false;
                                   return true;
                               }},
                          });
}
