#pragma once
// frmBuilder: the build manager's main window. Everything the build manager does happens here or in
// a dialog opened from here: the project tree (tvwProjects), the selected project's references
// (lvwData) and information panel (picProjInfo), the build queue (lvwQueue), the status bar and
// the menus. It owns the state its procedures share for the life of the process.
//
// Start-up (Form_Load) reads the recent files, window position, source-control login and the
// location of the VB program from the registry, loads the options and, given a build project file
// on the command line (Command), opens and builds it before the window is first shown. Closing asks
// to save a changed build project (Yes, No, Cancel); the window stays open when the user cancels or
// the save fails.
//
// The three splitters are created by their class "TamsikSplitter.tqvSplitter2" when the window
// loads; when that class cannot be created the user is told and the views keep their own places.
//
// Choices of this implementation:
//   - Every change that Save would write marks the build project changed (mbDirty): adding, removing
//     and dropping projects, every change of the queue's rows, order or check marks.
//   - A stored window position with fewer than four fields is passed over (the designed size stays).
//   - A registered VB command that does not start with a quoted path gives the text after its first
//     character.
//   - Opening a build project file that cannot be read leaves the title and the current file as they
//     were and says so in the status bar.
//   - The information panel shows a user control or class item's project like the other member items.
//   - The queue refuses a project already queued whatever the case of its path.
//   - While a build waits for the compiler (the build run, or a single build), the commands that
//     would change the queue, the open build project or the shared build log are disabled: New,
//     Open, the recent files, another build, and the queue's and tree's removing, moving and build
//     entries. Each comes back as it was when the wait ends, however it ends.
//   - Registering a reference's component runs RegSvr32 on its path, a relative path taken from the
//     project's folder, started from an argument list; a RegSvr32 that cannot be started counts as a
//     failed registration, and a failed unregistration says "Failed to Unregister".
//   - Mail build requests (MailRequests.h) are served only for the senders named in the options; the
//     File menu's Build entry is disabled during a look at the mail and comes back as it was. When the
//     request folder cannot be read, watching stops (the entry loses its check mark).
//   - Pointing a reference at another component file (its Browse entry) replaces the path only in
//     the line of the selected reference. A project not bound to source control is never rewritten;
//     a bound one only after its check-out succeeded, so that without a login the command reports a
//     failed check-out. A failed check-out or check-in, or a failed write of the checked-out file,
//     leaves the row's path as it was. A reference without a component path (a project of the group)
//     is not repointed; a reference no longer in the checked-out file is checked in unchanged and
//     reported. The file is written back byte for byte apart from the replaced path.
//   - The build run's changes to a project file (compatibility, debug settings, references, version)
//     are checked: one that cannot be written, or a version number of the project that does not fit
//     a Long, fails that row before its compile, with the file and the reason; the queue goes on.
//   - A debug build records the project's own OptimizationType and CodeViewDebugInfo in the registry
//     (HKEY_CURRENT_USER\Software\Harvel\Plindor\Debug Builds, a value named by the project file's
//     full path, with the recording process's id, start and boot: win::ProcessIdentity, so that an
//     id given again, or process 1 of a container, is not taken for it) before it switches them, and
//     drops the record when they are back; a key the project does not have is neither switched nor
//     put back. A build interrupted in between (kill -9) leaves the record: the next compile of that
//     project, in any process, puts back, key by key, each value that still holds what the debug
//     build wrote, once the recording process has ended, and says so in the event log; values the
//     user has changed since stay. A debug build of a project whose debug build another live
//     process has under way fails its row, naming that process: the file holds that build's values,
//     not the project's own. The project file itself is compiled in place, as before: a copy would
//     change what the compiler names and what source control binds.
//   - A build run without a VB program fails every checked row ("no VB program is set") and says how
//     to register one; "No projects checked for build" only when none is checked.
//   - A build run that an error report ends (Abort) marks the row that was building as failed.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "builder/BuildProjectFile.h"
#include "builder/clsMember.h"
#include "builder/clsOptions.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Menu.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TreeView.h"
#include "platform/vb/Error.h"
#include "platform/vb/Variant.h"

class BuildLog;

class frmBuilder : public ui::Form {
public:
    static constexpr const char* SplitterClass = "TamsikSplitter.tqvSplitter2";
    static constexpr const char* VBCommandKey =
        "HKEY_CLASSES_ROOT\\VisualBasic.Project\\shell\\open\\command";

    ui::TreeView tvwProjects{this, "tvwProjects"};
    ui::ListView lvwData{this, "lvwData"};
    ui::ListView lvwQueue{this, "lvwQueue"};
    ui::PictureBox picProjInfo{this, "picProjInfo"};
    ui::ControlArray<ui::Label> lblHeading{this, "lblHeading"};
    ui::Label lblProjectName{this, "lblProjectName"};
    ui::Label lblFilename{this, "lblFilename"};
    ui::Label lblVersion{this, "lblVersion"};
    ui::Label lblCompatability{this, "lblCompatability"};
    ui::Label lblBinary{this, "lblBinary"};
    ui::TextBox txtLogFile{this, "txtLogFile"};
    ui::StatusBar stbStatus{this, "stbStatus"};
    ui::ImageList imlIconsSmall{this, "imlIconsSmall"};
    ui::CommonDialog cdlBrowse{this, "cdlBrowse"};
    ui::Timer tmrOutlook{this, "tmrOutlook"};

    ui::Menu mnuFile{this, "mnuFile"};
    ui::Menu mnuFileNew{this, "mnuFileNew", &mnuFile};
    ui::Menu mnuFileOpen{this, "mnuFileOpen", &mnuFile};
    ui::Menu mnuFileSep1{this, "mnuFileSep1", &mnuFile};
    ui::Menu mnuFileSave{this, "mnuFileSave", &mnuFile};
    ui::Menu mnuFileSaveAs{this, "mnuFileSaveAs", &mnuFile};
    ui::Menu mnuFileSep2{this, "mnuFileSep2", &mnuFile};
    ui::Menu mnuFileBuild{this, "mnuFileBuild", &mnuFile};
    ui::Menu mnuFileGenScript{this, "mnuFileGenScript", &mnuFile};
    ui::Menu mnuFileSep3{this, "mnuFileSep3", &mnuFile};
    ui::Menu mnuFileExit{this, "mnuFileExit", &mnuFile};
    ui::Menu mnuFileSepMRU{this, "mnuFileSepMRU", &mnuFile};
    ui::ControlArray<ui::Menu> mnuFileMRU{this, "mnuFileMRU", &mnuFile};
    ui::Menu mnuTools{this, "mnuTools"};
    ui::Menu mnuToolsBuildOptions{this, "mnuToolsBuildOptions", &mnuTools};
    ui::Menu mnuToolsSep1{this, "mnuToolsSep1", &mnuTools};
    ui::Menu mnuToolsDependancies{this, "mnuToolsDependancies", &mnuTools};
    ui::Menu mnuToolsSep2{this, "mnuToolsSep2", &mnuTools};
    ui::Menu mnuToolsVersion{this, "mnuToolsVersion", &mnuTools};
    ui::Menu mnuToolsSep3{this, "mnuToolsSep3", &mnuTools};
    ui::Menu mnuToolsLogin{this, "mnuToolsLogin", &mnuTools};
    ui::Menu mnuToolsLabel{this, "mnuToolsLabel", &mnuTools};
    ui::Menu mnuToolsGetLatest{this, "mnuToolsGetLatest", &mnuTools};
    ui::Menu mnuToolsGetLatestALL{this, "mnuToolsGetLatestALL", &mnuToolsGetLatest};
    ui::Menu mnuToolsGetLatestChanged{this, "mnuToolsGetLatestChanged", &mnuToolsGetLatest};
    ui::Menu mnuToolsHighlight{this, "mnuToolsHighlight", &mnuTools};
    ui::Menu mnuToolsSep4{this, "mnuToolsSep4", &mnuTools};
    ui::Menu mnuToolsInBox{this, "mnuToolsInBox", &mnuTools};
    ui::Menu mnuWindow{this, "mnuWindow"};
    ui::Menu mnuWindowMinimize{this, "mnuWindowMinimize", &mnuWindow};
    ui::Menu mnuWindowMax{this, "mnuWindowMax", &mnuWindow};
    ui::Menu mnuWindowSep1{this, "mnuWindowSep1", &mnuWindow};
    ui::Menu mnuWindowViewErrors{this, "mnuWindowViewErrors", &mnuWindow};
    ui::Menu mnuWindowViewLogs{this, "mnuWindowViewLogs", &mnuWindow};
    ui::Menu mnuHelp{this, "mnuHelp"};
    ui::Menu mnuHelpContents{this, "mnuHelpContents", &mnuHelp};
    ui::Menu mnuHelpSep1{this, "mnuHelpSep1", &mnuHelp};
    ui::Menu mnuHelpAbout{this, "mnuHelpAbout", &mnuHelp};
    ui::Menu mnuTreePopup{this, "mnuTreePopup"};
    ui::Menu mnuTreePopupAddProject{this, "mnuTreePopupAddProject", &mnuTreePopup};
    ui::Menu mnuTreePopupRemoveProject{this, "mnuTreePopupRemoveProject", &mnuTreePopup};
    ui::Menu mnuTreePopupSep1{this, "mnuTreePopupSep1", &mnuTreePopup};
    ui::Menu mnuTreePopupDependancies{this, "mnuTreePopupDependancies", &mnuTreePopup};
    ui::Menu mnuTreePopupSep2{this, "mnuTreePopupSep2", &mnuTreePopup};
    ui::Menu mnuTreePopupGetLatest{this, "mnuTreePopupGetLatest", &mnuTreePopup};
    ui::Menu mnuTreePopupSep3{this, "mnuTreePopupSep3", &mnuTreePopup};
    ui::Menu mnuTreePopupBuildNow{this, "mnuTreePopupBuildNow", &mnuTreePopup};
    ui::Menu mnuTreePopupBuildNowDefault{this, "mnuTreePopupBuildNowDefault", &mnuTreePopupBuildNow};
    ui::Menu mnuTreePopupBuildNowNewLocation{this, "mnuTreePopupBuildNowNewLocation", &mnuTreePopupBuildNow};
    ui::Menu mnuQueue{this, "mnuQueue"};
    ui::Menu mnuQueueMoveUp{this, "mnuQueueMoveUp", &mnuQueue};
    ui::Menu mnuQueueMoveDown{this, "mnuQueueMoveDown", &mnuQueue};
    ui::Menu mnuQueueSep1{this, "mnuQueueSep1", &mnuQueue};
    ui::Menu mnuQueueRemove{this, "mnuQueueRemove", &mnuQueue};
    ui::Menu mnuQueueEmpty{this, "mnuQueueEmpty", &mnuQueue};
    ui::Menu mnuQueueSep2{this, "mnuQueueSep2", &mnuQueue};
    ui::Menu mnuQueueArrange{this, "mnuQueueArrange", &mnuQueue};
    ui::Menu mnuQueueMarkAll{this, "mnuQueueMarkAll", &mnuQueue};
    ui::Menu mnuQueueUnMarkAll{this, "mnuQueueUnMarkAll", &mnuQueue};
    ui::Menu mnuQueueSep3{this, "mnuQueueSep3", &mnuQueue};
    ui::Menu mnuQueueBuild{this, "mnuQueueBuild", &mnuQueue};
    ui::Menu mnuQueueTest{this, "mnuQueueTest", &mnuQueue};
    ui::Menu mnuDataPopup{this, "mnuDataPopup"};
    ui::Menu mnuDataPopupReg{this, "mnuDataPopupReg", &mnuDataPopup};
    ui::Menu mnuDataPopupUnReg{this, "mnuDataPopupUnReg", &mnuDataPopup};
    ui::Menu mnuDataPopupSep1{this, "mnuDataPopupSep1", &mnuDataPopup};
    ui::Menu mnuDataPopupBrowse{this, "mnuDataPopupBrowse", &mnuDataPopup};

    frmBuilder();
    ~frmBuilder() override;

    // The program's command line: empty, "show", or a build project file (quotes are removed).
    std::string Command;

    // Window-wide state.
    std::unique_ptr<MemberCollection> colMembers; // null until a build project is loaded
    std::string msVBPath;
    std::string msINIPath;
    std::string msUser;
    std::string msBuildPath;
    bool mbDirty{false};
    bool mbByteOrderMark{false}; // the open build project's file began with one: a save keeps it
    std::string msScript;
    bool mbLoggedIn{false};
    bool mbLoginSkipped{false};
    std::string msLogFile;
    // Why the last MakeProject failed ("" after a success), and why the last build of each queue row's
    // project failed (by the row's path; none after a success).
    std::string msBuildFailure;
    std::map<std::string, std::string> mBuildFailures;
    std::string msLogPath;
    std::unique_ptr<clsOptions> moOptions;
    vb::ObjectRef moOutlook;   // the mail application, created when watching starts
    vb::ObjectRef moNameSpace; // its "MAPI" namespace
    vb::ObjectRef moVSS;       // the source-control database, created at the first login
    // The splitters made by class name when the window loads (empty when the class is missing).
    std::vector<ui::Control*> Splitters;

    // Operations shared by the window's procedures.
    void SetStatus(const std::string& text);
    static bool InCollection(const std::string& key, const MemberCollection* collection);
    static std::string BrowseForDir(const ui::Form* owner, const std::string& title);
    void LoadWindowPos();
    void SaveWindowPos();
    void WriteLog(const std::string& text, bool stamp = true);

    // Build project files. LoadProject refuses (error 321, before anything changes) a file that is no
    // build project; the lines it passes over, and projects that cannot be read, are told in one
    // message naming the file and each line, and written to the event log.
    void LoadProject(const std::string& path);
    bool SaveProject(const std::string& path);
    const std::string& CurrentProjectFile() const { return mnuFileSave.Tag(); }

    // Project files, references and the tree.
    // False when the project file could not be read; why then says why.
    bool AddProject(const std::string& path, std::string* why = nullptr);
    std::string GetDependantProject(const std::string& refPath, const std::string& projectPath) const;
    void ShowProjectReferences(const std::string& path);
    void ShowReference(const std::string& reference);
    void ColorItem(ui::ListItem& item, long color);
    void ShowMemberInfo(ui::Node& node);
    void RefreshQueue();
    const std::string& ShownReferencesPath() const noexcept { return m_referencesPath; }

    // Handlers (also run directly as ordinary operations).
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    void mnuFileMRU_Click(int index);
    void mnuFileBuild_Click();
    void mnuFileExit_Click();
    void mnuToolsDependancies_Click();
    void mnuWindowMinimize_Click();
    void mnuWindowMax_Click();
    void mnuWindowViewErrors_Click();
    void mnuWindowViewLogs_Click();
    void mnuHelpAbout_Click();
    void mnuToolsBuildOptions_Click();
    void mnuToolsVersion_Click();
    void mnuQueueTest_Click();

    // Registering a reference's component, and pointing the reference at another component file
    // (frmBuilder_references.cpp).
    void mnuDataPopupReg_Click();
    void mnuDataPopupUnReg_Click();
    void mnuDataPopupBrowse_Click();
    // The row's component path; a relative one is taken from the shown project's folder.
    std::string ReferenceComponentPath(const ui::ListItem& row) const;

    // Mail build requests (frmBuilder_mail.cpp).
    void mnuToolsInBox_Click();
    void tmrOutlook_Timer();
    void splSplitter_Resize();

    void tvwProjects_NodeClick(ui::Node& node);
    void tvwProjects_MouseDown(int button, int shift, double x, double y);
    void tvwProjects_KeyDown(int& keyCode, int shift);
    void tvwProjects_OLEDragDrop(const std::vector<std::string>& files);
    void mnuTreePopupAddProject_Click();
    void mnuTreePopupRemoveProject_Click();

    void lvwData_ColumnClick(ui::ColumnHeader& column);
    void lvwData_ItemClick(ui::ListItem& item);
    void lvwData_KeyDown(int& keyCode, int shift);
    void lvwData_MouseDown(int button, int shift, double x, double y);

    void lvwQueue_DragDrop(ui::Control& source, double x, double y);
    void lvwQueue_ColumnClick(ui::ColumnHeader& column);
    void lvwQueue_DblClick();
    void lvwQueue_ItemClick(ui::ListItem& item);
    void lvwQueue_ItemCheck(ui::ListItem& item);
    void lvwQueue_KeyDown(int& keyCode, int shift);
    void lvwQueue_MouseDown(int button, int shift, double x, double y);
    void mnuQueueMoveUp_Click();
    void mnuQueueMoveDown_Click();
    void mnuQueueRemove_Click();
    void mnuQueueEmpty_Click();
    void mnuQueueArrange_Click();
    void mnuQueueMarkAll_Click();
    void mnuQueueUnMarkAll_Click();

    // Compiles, the build run and the registration script (frmBuilder_build.cpp).
    // Compiles one project of the open build project into folder ("" = the current output folder);
    // msLogFile names its build log afterwards. True when the build succeeded.
    bool MakeProject(const std::string& path, const std::string& folder);
    // Whether the build log reports that the compile of the project into folder ("" = the current
    // output folder) succeeded: only result lines naming its built file (CompiledFile) count.
    bool CheckLogFile(const std::string& logFile, const std::string& path, const std::string& folder = "");
    // The start-up's search for the VB program: the registered command, else a file dialog.
    void SearchVBPath();
    // Brings the project's references up to date (ReferenceUpdate.h); answers which file could not be
    // rewritten and why, "" when every change was written.
    std::string UpdateProjectReferences(const std::string& path);
    void mnuFileGenScript_Click();
    void mnuQueueBuild_Click();
    void mnuTreePopupBuildNowDefault_Click();
    void mnuTreePopupBuildNowNewLocation_Click();
    // True while a build waits for the compiler.
    bool Busy() const noexcept { return m_busy > 0; }

    // Source control (frmBuilder_vss.cpp).
    void LoginSourceSafe();
    bool GetLatestVersion(const std::string& path);
    std::string GetVSSLocalPath(const std::string& spec);
    void mnuToolsLogin_Click();
    void mnuToolsLabel_Click();
    void mnuToolsGetLatestALL_Click();
    void mnuToolsGetLatestChanged_Click();
    void mnuToolsHighlight_Click();
    void mnuTreePopupGetLatest_Click();

protected:
    void Form_Load() override;
    void Form_Resize() override;
    void Form_QueryUnload(int& Cancel, int UnloadMode) override;
    void Form_Unload(int& Cancel) override;

private:
    // The row under the pointer. The list view here keeps no row geometry, so the row a person
    // points at is the one they selected with the press.
    static ui::ListItem* RowAt(ui::ListView& list, double x, double y);

    void DesignMenus();
    void DesignViews();
    void WireEvents();
    void CreateSplitters();
    void ClearTree();
    ui::Node* FindNode(const std::string& key);
    // Asks to save a changed build project; false when the user cancels or the save fails.
    bool SaveChangesFirst();
    // Opens a build project file; false (and the window as it was, why saying why) when it could not
    // be read.
    bool OpenNamed(const std::string& path, std::string* why = nullptr);
    void TellProblems(const std::string& path, std::vector<LineProblem> problems);
    void RunRegSvr32(bool unregister);
    void MarkAll(bool checked);
    void MoveQueueRow(int step);
    void FillQueueRowDetails(ui::ListItem& row);
    std::string QueueDependancy(const clsMember& member, const std::string& project) const;

    // The VB path of the registered command, cut out of its quotes (start-up step 12's first half).
    void CutVBPath();
    void AskForVBPath();
    void BuildNow(const std::string& folder);
    void SetSourceControlMenus(bool loggedIn);

    std::string m_referencesPath;
    std::unique_ptr<BuildLog> m_buildLog; // claimed at the first compile
    bool m_saveFailed{false};
    int m_busy{0};
    friend class BusyScope;
};
