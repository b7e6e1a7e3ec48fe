// The connection object in-process: start-up, the splash window, the connection's error message,
// leftovers of an earlier run, the toolbar's to-do button on a project never saved, and the event
// sinks' renaming of event procedures and their following of the projects.
#include "addin/ide/Connect.h"

#include "addin/engine/CPilvex.h"
#include "addin/engine/TamsikCommon.h"
#include "addin/engine/TestEngine.h"
#include "addin/engine/clsMessages.h"
#include "addin/engine/frmMessage.h"
#include "addin/ide/frmSplash.h"
#include "addin/options/frmControlTemplate.h"
#include "platform/script/ScriptControlClass.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/TestUser.h"
#include "platform/vb/Conversion.h"
#include "platform/vbide/CodeModule.h"
#include "platform/vbide/CommandBars.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBForm.h"
#include "platform/win/Files.h"
#include "platform/win/Timers.h"
#include "shared/RegistryTools.h"

#include <filesystem>
#include <functional>
#include <map>

#include <sys/stat.h>

namespace {

// The key under the settings key where every per-option value lives; tests write Template Path,
// Auto Rename, Delete Events and the backup options here, while DisableSplash goes straight under
// CPilvex::SettingsKey.
const std::string kOptions = std::string(CPilvex::SettingsKey) + "\\Options";

// The number of controls carrying each tag, in every bar.
void CountTags(const vbide::CommandBarControls& controls, std::map<std::string, int>& counts) {
    // Walks one bar's controls depth first; a tag shown twice counts 2, which is how a doubled
    // entry shows up in the expected map.
    for (const auto& control : controls) {
        // Controls without a tag are not counted at all, so an empty map means no tagged control
        // is left in any bar.
        if (!control->Tag().empty())
            ++counts[control->Tag()];
        // A popup holds its own controls collection, so its entries are counted through recursion
        // at any depth.
        if (control->Type() == vbide::msoControlPopup)
            CountTags(*control->Controls(), counts);
    }
}

std::string Code(vbide::VBProject& project, const char* component) {
    auto* module = project.VBComponents()->Item(component)->CodeModule();
    return module->Lines(1, module->CountOfLines());
}

// Each test gets its own environment, command bars, virtual clock and template folder, so nothing
// a connection builds or removes carries over to the next test.
class ConnectTest : public engine_test::EngineTest {
protected:
    // Template Path is set and its folder made before any test connects, so a connection finds an
    // existing template folder unless a test points the option elsewhere.
    ConnectTest() {
        script::RegisterScriptControlClass();
        vbe->SetCommandBars(vbide::CommandBars::Create());
        RegistryTools::subSetRegistryValue(kOptions, "Template Path", "C:\\Pilvex\\Templates\\");
        win::MkDir("C:\\Pilvex\\Templates");
    }

    // Gathers tag counts over every command bar; Tags().empty() after a disconnect is the check
    // that every tagged entry went.
    std::map<std::string, int> Tags() const {
        std::map<std::string, int> counts;
        for (const auto& bar : *vbe->CommandBars())
            CountTags(*bar->Controls(), counts);
        return counts;
    }
    // Counts bars by name, not by tag: 1 after connecting and 0 after disconnecting are the
    // expected values, so a leftover bar would read 2 or 1.
    int BarsNamedPilvex() const {
        int count = 0;
        for (const auto& bar : *vbe->CommandBars())
            count += bar->Name() == "Pilvex" ? 1 : 0;
        return count;
    }
    // Connects with no add-in instance and an empty custom array; the mode defaults to start-up,
    // and a test passes vbext_cm_CommandLine to check a non-start-up path.
    void Connect(::Connect& connection, vbide::vbext_ConnectMode mode = vbide::vbext_cm_Startup) {
        std::vector<vb::Variant> custom;
        connection.OnConnection(vbe, mode, nullptr, custom);
    }
    // Every test disconnects with the host-shutdown mode, even one whose connection failed.
    void Disconnect(::Connect& connection) {
        std::vector<vb::Variant> custom;
        connection.OnDisconnection(vbide::vbext_dm_HostShutdown, custom);
    }

    // Time moves only when a test calls Advance, so the splash test can stop exactly one
    // millisecond short of the timeout.
    win::VirtualClock clock;
    std::shared_ptr<vbide::VBE> vbe = vbide::VBE::Create();
};

// Only the exact text "True" switches the splash off: with "" and "False" it is shown, stays at
// 4999 ms and is gone at 5000 ms; with "True" it is never loaded.
TEST_F(ConnectTest, TheSplashWindowUnloadsItselfAfterFiveSecondsUnlessSwitchedOff) {
    for (const char* disable : {"", "False", "True"}) {
        RegistryTools::subSetRegistryValue(CPilvex::SettingsKey, "DisableSplash", disable);
        // A new connection each pass, so each DisableSplash value is read at its own start-up.
        auto connection = std::make_shared<::Connect>();
        Connect(*connection);
        const bool shown = std::string(disable) != "True";
        EXPECT_EQ(TamsikCommon::FormLoaded("frmSplash", true), shown) << disable;
        // 4999 ms after connecting the splash must still be loaded when it was shown at all.
        clock.Advance(4999);
        EXPECT_EQ(TamsikCommon::FormLoaded("frmSplash", false), shown) << disable;
        // One more millisecond reaches 5000 ms, and the splash must be gone in every case.
        clock.Advance(1);
        EXPECT_FALSE(TamsikCommon::FormLoaded("frmSplash", false)) << disable;
        Disconnect(*connection);
    }
}

// A connection with no environment must end by showing exactly this message, titled Pilvex with
// style 0, leaving no splash and building no toolbar entry.
TEST_F(ConnectTest, AnErrorWhileConnectingUnloadsTheSplashAndTellsTheUser) {
    ui::TestUser user;
    user.ExpectMessage(
            "Pilvex could not connect to your current VB IDE.\r\nPlease close your VB IDE and try again.")
        .WithStyle(0)
        .Titled("Pilvex");
    auto connection = std::make_shared<::Connect>();
    std::vector<vb::Variant> custom;
    // A null VBE is what makes the connection fail here.
    connection->OnConnection(nullptr, vbide::vbext_cm_Startup, nullptr,
                             custom); // no environment to connect to
    EXPECT_FALSE(TamsikCommon::FormLoaded("frmSplash", false));
    EXPECT_TRUE(Tags().empty()) << "nothing after the error was made";
    // Disconnecting a connection that never finished must still be allowed.
    Disconnect(*connection);
}

// Plants what an earlier run could leave: a Pilvex bar holding a button, and tagged controls in
// three of the IDE's bars.
TEST_F(ConnectTest, EntriesLeftByAnEarlierRunAreReplacedNotDoubled) {
    auto bars = vbe->CommandBars();
    bars->Add("Pilvex", vbide::msoBarFloating, false)->Controls()->Add(vbide::msoControlButton);
    // A popup tagged Pilvex_Insert in the code window's menu; the expected count for Pilvex_Insert
    // stays 7, so this entry is not kept on top of the new ones.
    bars->Item("Code Window")->Controls()->Add(vbide::msoControlPopup)->SetTag("Pilvex_Insert");
    // With this planted control, Pilvex_Property would reach 2 if leftovers were kept; the map
    // expects 1.
    bars->Item("Controls")->Controls()->Add(vbide::msoControlButton)->SetTag("Pilvex_Property");
    bars->Item("Project Window Project")->Controls()->Add(vbide::msoControlButton)->SetTag("Pilvex_Options");

    auto connection = std::make_shared<::Connect>();
    Connect(*connection);
    // The number of controls per tag over every bar and popup after one clean connection; any
    // planted entry that survived would raise its count by one.
    const std::map<std::string, int> expected{
        {"Pilvex_Insert", 7},   {"Pilvex_Remove", 7},
        {"Pilvex_Number", 8},   {"Pilvex_Options", 5},
        {"Pilvex_Info", 2},     {"Pilvex_CloseWindows", 4},
        {"Pilvex_Property", 1}, {"Pilvex_ControlTemplates", 2},
    };
    EXPECT_EQ(Tags(), expected);
    // Exactly one Pilvex bar exists, and it holds exactly seven controls, so a planted button kept
    // beside the new ones would break the count.
    EXPECT_EQ(BarsNamedPilvex(), 1);
    EXPECT_EQ(bars->Item("Pilvex")->Controls()->Count(), 7);

    Disconnect(*connection);
    // Disconnecting removes the planted entries too, along with everything the connection added.
    EXPECT_TRUE(Tags().empty());
    EXPECT_EQ(BarsNamedPilvex(), 0);
}

// Only the last folder of the template path is made: C:\Pilvex exists, so C:\Pilvex\New is
// created, while C:\Missing\Deeper stays missing because its parent is missing too.
TEST_F(ConnectTest, AMissingTemplateFolderIsMadeButOneWithoutParentIsNot) {
    struct Case {
        const char* path;
        bool made;
    };
    for (const Case& c : {Case{"C:\\Pilvex\\New\\", true}, Case{"C:\\Missing\\Deeper\\", false}}) {
        RegistryTools::subSetRegistryValue(kOptions, "Template Path", c.path);
        auto connection = std::make_shared<::Connect>();
        // Command-line mode is used here; the folder is still handled at connection time.
        Connect(*connection, vbide::vbext_cm_CommandLine);
        EXPECT_EQ(win::FolderExists(c.path), c.made) << c.path;
        Disconnect(*connection);
    }
}

TEST_F(ConnectTest, TheToDoListOfAProjectNeverSavedAsksToSaveFirst) {
    vbe->VBProjects()->Add(vbide::vbext_pt_StandardExe);
    auto connection = std::make_shared<::Connect>();
    Connect(*connection);
    {
        ui::TestUser user;
        user.ExpectMessage("Please save the project first");
        bool handled = false;
        bool cancelDefault = false;
        connection->hWndToolbarToDo_Click(nullptr, handled, cancelDefault);
    }
    EXPECT_EQ(connection->ToDo(), nullptr);
    EXPECT_FALSE(win::FileExists("C:\\todo.dat"));
    Disconnect(*connection);
}

// ---- Event sinks ----

// A project with one form whose controls' names trip a careless rename: a control named like an
// event's parameter, and one whose name begins with another's name and "_".
class ConnectEventsTest : public ConnectTest {
protected:
    // Writes the project and form under the test machine's drive C, where C:\Test\Test.vbp is
    // found, loads it, and keeps the form component for the tests.
    ConnectEventsTest() {
        engine_test::Write(machine.DriveC() / "Test" / "Test.vbp",
                           "Type=Exe\r\nForm=frmTest.frm\r\nName=\"Test\"\r\n");
        engine_test::Write(machine.DriveC() / "Test" / "frmTest.frm",
                           "VERSION 5.00\r\n"
                           "Begin VB.Form frmTest \r\n"
                           "   Caption         =   \"Test\"\r\n"
                           "   Begin VB.TextBox Shift \r\n"
                           "   End\r\n"
                           "   Begin VB.CommandButton cmdA \r\n"
                           "   End\r\n"
                           "   Begin VB.CommandButton cmdA_2 \r\n"
                           "   End\r\n"
                           "End\r\n"
                           "Attribute VB_Name = \"frmTest\"\r\n"
                           "Private Sub Shift_KeyDown(KeyCode As Integer, Shift As Integer)\r\n"
                           "    Shift = 0 ' Shift\r\n"
                           "End Sub\r\n"
                           "Private Sub cmdA_Click() ' cmdA\r\n"
                           "    cmdA.Caption = \"Sub cmdA_\"\r\n"
                           "End Sub\r\n"
                           "Private Sub cmdA_2_Click()\r\n"
                           "End Sub\r\n"
                           "Private Sub CMDA_GotFocus()\r\n"
                           "End Sub\r\n");
        // Adding the project makes it the active one; the next line picks its form.
        vbe->VBProjects()->AddFromFile("C:\\Test\\Test.vbp");
        form = vbe->ActiveVBProject()->VBComponents()->Item("frmTest");
    }

    // Reads the module one line per entry, so expected listings compare line by line without line
    // ends.
    std::vector<std::string> Code() const {
        std::vector<std::string> lines;
        auto* module = form->CodeModule();
        for (long i = 1; i <= module->CountOfLines(); ++i)
            lines.push_back(module->Lines(i, 1));
        return lines;
    }

    // The form whose code and designer every event test works on.
    std::shared_ptr<vbide::VBComponent> form;
};

// With Auto Rename on, a control rename changes only the control name at the start of its own Sub
// declarations: parameters, bodies, comments, strings, cmdA_2's procedure and the upper-case
// CMDA_GotFocus all stay as written.
TEST_F(ConnectEventsTest, RenamingAControlChangesOnlyTheNameInItsOwnDeclarations) {
    // Auto Rename must be "True" for the rename to reach the code at all.
    RegistryTools::subSetRegistryValue(kOptions, "Auto Rename", "True");
    auto connection = std::make_shared<::Connect>();
    Connect(*connection);
    form->Activate(); // the designer opens: its control events are hooked
    const auto controls = form->Designer()->VBControls();
    // A control named Shift whose event has a parameter named Shift: only the procedure name
    // becomes txtShift_KeyDown.
    controls->Item("Shift")->ControlObject()->SetName("txtShift");
    // cmdA_2 begins with "cmdA_", yet only cmdA_Click follows the rename to cmdB.
    controls->Item("cmdA")->ControlObject()->SetName("cmdB");
    const std::vector<std::string> expected{
        "Private Sub txtShift_KeyDown(KeyCode As Integer, Shift As Integer)",
        "    Shift = 0 ' Shift",
        "End Sub",
        "Private Sub cmdB_Click() ' cmdA",
        "    cmdA.Caption = \"Sub cmdA_\"",
        "End Sub",
        "Private Sub cmdA_2_Click()",
        "End Sub",
        "Private Sub CMDA_GotFocus()",
        "End Sub",
    };
    EXPECT_EQ(Code(), expected);
    Disconnect(*connection);
}

// A rename before the designer is opened leaves the code alone; once opened, the form is the
// current component, removing the last project clears the hooked project, and loading one again
// hooks it.
TEST_F(ConnectEventsTest, ControlEventsAreHeardOnlyFromAnOpenDesignerOfTheHookedProject) {
    RegistryTools::subSetRegistryValue(kOptions, "Auto Rename", "True");
    auto connection = std::make_shared<::Connect>();
    Connect(*connection);
    const auto controls = form->Designer()->VBControls();
    // The designer was never activated, so the control's rename goes unheard.
    controls->Item("cmdA")->ControlObject()->SetName("cmdB"); // designer never opened: not heard
    // Index 3 is the fourth line, the cmdA_Click declaration, still under its old name.
    EXPECT_EQ(Code()[3], "Private Sub cmdA_Click() ' cmdA");

    form->Activate();
    EXPECT_EQ(connection->CurrentComponent(), form);
    vbe->VBProjects()->Remove(vbe->ActiveVBProject());
    // Removing the only project leaves the connection with no current project.
    EXPECT_EQ(connection->CurrentProject(), nullptr) << "the last project went";
    vbe->VBProjects()->AddFromFile("C:\\Test\\Test.vbp");
    EXPECT_EQ(connection->CurrentProject(), vbe->ActiveVBProject()) << "a new project is hooked again";
    Disconnect(*connection);
}

// With Delete Events off nothing is asked or removed; when on, the user is asked, and only a Yes
// removes cmdA's procedures, including CMDA_GotFocus, while cmdA_2_Click stays.
TEST_F(ConnectEventsTest, ARemovedControlsEventProceduresGoOnlyWhenTheUserSaysYes) {
    // The listing before any removal, which is also the expected result of the first two cases.
    const std::vector<std::string> before = Code();
    const std::vector<std::string> after{
        "Private Sub Shift_KeyDown(KeyCode As Integer, Shift As Integer)",
        "    Shift = 0 ' Shift",
        "End Sub",
        "Private Sub cmdA_2_Click()",
        "End Sub",
    };
    // A reference to one of the two listings above, both of which outlive the loop.
    struct Case {
        const char* deleteEvents;
        // When 0, no message is expected, so any question from the connection would fail the pass.
        int answer; // 0: not asked
        const std::vector<std::string>& code;
    };
    for (const Case& c :
         {Case{"False", 0, before}, Case{"True", ui::vbNo, before}, Case{"True", ui::vbYes, after}}) {
        RegistryTools::subSetRegistryValue(kOptions, "Delete Events", c.deleteEvents);
        // Reload puts cmdA back from the file each pass, after the previous pass removed it.
        form->Reload();
        auto connection = std::make_shared<::Connect>();
        Connect(*connection);
        form->Activate();
        {
            ui::TestUser user;
            if (c.answer != 0)
                user.ExpectMessage("Do you wish to remove all code for this control also?")
                    .WithStyle(ui::vbYesNo + ui::vbQuestion)
                    .Titled("Pilvex")
                    .Answer(c.answer);
            const auto controls = form->Designer()->VBControls();
            // Removing the control from the designer is what sets off the question.
            controls->Remove(controls->Item("cmdA"));
        }
        // Case three's after listing drops both cmdA_Click and CMDA_GotFocus, so the match on
        // removal ignores case, unlike the rename test.
        EXPECT_EQ(Code(), c.code) << c.deleteEvents << " " << c.answer;
        Disconnect(*connection);
    }
}

// Saving over its own file makes a backup named after the Backup Extension: "" gives .BAK, "old"
// gives .old, and "." is refused because the backup name would be the file itself.
TEST_F(ConnectEventsTest, ABackupNeverTakesThePlaceOfItsOwnFile) {
    const std::string original = engine_test::Read(machine.DriveC() / "Test" / "frmTest.frm");
    struct Case {
        const char* extension;
        const char* backup; // nullptr: none is made
    };
    // The order matters: the "." case counts the folder and expects the backups left by the two
    // passes before it.
    for (const Case& c : {Case{"", "frmTest.frm.BAK"}, Case{"old", "frmTest.frm.old"}, Case{".", nullptr}}) {
        RegistryTools::subSetRegistryValue(kOptions, "Backup Files", "True");
        RegistryTools::subSetRegistryValue(kOptions, "Backup Directory", "C:\\Test\\");
        RegistryTools::subSetRegistryValue(kOptions, "Backup Extension", c.extension);
        // Writes the original back each pass, so each backup is compared with the untouched text
        // and not with a previous pass's change.
        engine_test::Write(machine.DriveC() / "Test" / "frmTest.frm", original);
        form->Reload();
        auto connection = std::make_shared<::Connect>();
        Connect(*connection);
        // A change to the code module, so the save really writes something new.
        form->CodeModule()->InsertLines(1, "' changed");
        // Saving under the form's own path is what makes the backup.
        form->SaveAs("C:\\Test\\frmTest.frm");
        EXPECT_NE(engine_test::Read(machine.DriveC() / "Test" / "frmTest.frm").find("' changed"),
                  std::string::npos)
            << "the write goes on";
        if (c.backup) {
            EXPECT_EQ(engine_test::Read(machine.DriveC() / "Test" / c.backup), original) << c.extension;
        } else {
            // Four entries: Test.vbp, frmTest.frm, frmTest.frm.BAK and frmTest.frm.old; a fifth
            // would mean the "." case wrote something.
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(machine.DriveC() / "Test"),
                                    std::filesystem::directory_iterator{}),
                      4)
                << "the project, the form and the two backups above";
            // The refusal is reported in the messages window's status list, and the save still
            // goes on.
            auto& status = clsMessages::Window().lbStatus;
            ASSERT_EQ(status.ListCount(), 1);
            EXPECT_EQ(status.List(0),
                      "No backup of C:\\Test\\frmTest.frm: the backup would overwrite the file itself.");
        }
        Disconnect(*connection);
    }
}

// A backup is no more readable than its file; in a sticky folder that everybody may write, a file
// that another user put there in the backup's place is neither written into nor given the backup:
// the save goes on and says which backup was refused.
TEST_F(ConnectEventsTest, ABackupIsAsPrivateAsItsFileAndNeverGoesIntoAnotherUsersFile) {
    namespace fs = std::filesystem;
    // The form file, made readable by its owner alone; the backup must keep that mode.
    const fs::path file = machine.DriveC() / "Test" / "frmTest.frm";
    const std::string original = engine_test::Read(file);
    // Mode 0600: read and write for the owner only.
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    // A private folder, used for the first case.
    fs::create_directories(machine.DriveC() / "Backups");
    const fs::path shared = machine.DriveC() / "Shared";
    fs::create_directories(shared);
    // 01777 sets the sticky bit and lets everyone write the folder, which is the shared-folder
    // case.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    // The name a backup of frmTest.frm with extension BAK would take in the shared folder.
    const fs::path planted = shared / "frmTest.frm.BAK";
    // Only root can hand the planted file to another uid, so without root the shared case is
    // skipped.
    const bool root = ::geteuid() == 0;
    if (root) {
        engine_test::Write(planted, "");
        // Gives the planted file an owner other than the one running the test.
        ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
        // 0666 leaves the planted file writable by everyone, so only the ownership check can stop
        // a write into it.
        ASSERT_EQ(::chmod(planted.c_str(), 0666), 0);
    }
    // Backups on with extension BAK; the folder changes per case.
    RegistryTools::subSetRegistryValue(kOptions, "Backup Files", "True");
    RegistryTools::subSetRegistryValue(kOptions, "Backup Extension", "BAK");
    // The private folder expects no status message; the shared folder expects one message naming
    // the refused backup.
    const struct {
        const char* folder;
        const char* told; // nullptr: nothing
    } cases[] = {
        {"C:\\Backups\\", nullptr},
        {"C:\\Shared\\",
         "No backup of C:\\Test\\frmTest.frm: cannot write C:\\Shared\\frmTest.frm.BAK: the file "
         "C:\\Shared\\frmTest.frm.BAK belongs to another user in a folder shared by all, and is "
         "not written"},
    };
    // With umask 022 a new file would get 0644 by default, so a backup found at 0600 must take its
    // mode from the file; the old mask is restored after the loop.
    const mode_t before = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // Without root nothing was planted, so the shared case has nothing to check.
        if (!root && c.told)
            continue;
        RegistryTools::subSetRegistryValue(kOptions, "Backup Directory", c.folder);
        // Reload undoes the previous pass's inserted line before the next save.
        form->Reload();
        auto connection = std::make_shared<::Connect>();
        Connect(*connection);
        form->CodeModule()->InsertLines(1, "' changed");
        form->SaveAs("C:\\Test\\frmTest.frm");
        EXPECT_NE(engine_test::Read(file).find("' changed"), std::string::npos) << "the write goes on";
        auto& status = clsMessages::Window().lbStatus;
        // The private folder gives no message; the shared folder gives exactly one.
        EXPECT_EQ(status.ListCount(), c.told ? 1 : 0);
        // Guards List(0) against an empty list, since the count check above does not stop the
        // test.
        if (c.told && status.ListCount() > 0) {
            EXPECT_EQ(status.List(0), c.told);
        }
        // Restores the original so the next case's backup is taken from it.
        engine_test::Write(file, original);
        Disconnect(*connection);
    }
    ::umask(before);
    const fs::path backup = machine.DriveC() / "Backups" / "frmTest.frm.BAK";
    // The backup in the private folder holds the original text, not the changed one.
    EXPECT_EQ(engine_test::Read(backup), original);
    struct stat info {};
    ASSERT_EQ(::stat(backup.c_str(), &info), 0);
    // Masking with 07777 keeps the permission and special bits, so 0600 means nothing else was
    // set.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // The rest checks the planted file, which exists only when running as root.
    if (!root)
        return;
    // The planted file is still empty and still belongs to uid 65534: nothing was written into it
    // and it was not replaced.
    EXPECT_EQ(engine_test::Read(planted), "");
    ASSERT_EQ(::stat(planted.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
}

// Two modules whose files share a name: each keeps a backup of its own, the later one under a name of
// its own that the save tells; each later save overwrites each file's own backup.
TEST_F(ConnectTest, FilesOfOneNameInTwoFoldersKeepABackupEach) {
    namespace fs = std::filesystem;
    // Two modules whose files share the name util.bas, in subfolders a and b of one project.
    const fs::path two = machine.DriveC() / "Two";
    engine_test::Write(
        two / "Two.vbp",
        "Type=Exe\r\nModule=modA; a\\util.bas\r\nModule=modB; b\\util.bas\r\nName=\"Two\"\r\n");
    engine_test::Write(two / "a" / "util.bas", "Attribute VB_Name = \"modA\"\r\n' a, first\r\n");
    engine_test::Write(two / "b" / "util.bas", "Attribute VB_Name = \"modB\"\r\n' b, first\r\n");
    // Both backups go into this one folder, where their names would clash.
    fs::create_directories(machine.DriveC() / "Backups");
    RegistryTools::subSetRegistryValue(kOptions, "Backup Files", "True");
    RegistryTools::subSetRegistryValue(kOptions, "Backup Directory", "C:\\Backups\\");
    RegistryTools::subSetRegistryValue(kOptions, "Backup Extension", "BAK");
    // The splash is switched off so that no splash window plays a part in this test.
    RegistryTools::subSetRegistryValue(CPilvex::SettingsKey, "DisableSplash", "True");
    vbe->VBProjects()->AddFromFile("C:\\Two\\Two.vbp");
    auto connection = std::make_shared<::Connect>();
    Connect(*connection);
    const auto project = vbe->ActiveVBProject();
    // Replaces the first line, the module's own Attribute line, so each save has something new to
    // write.
    const auto change = [&](const char* module, const std::string& line) {
        auto* code = project->VBComponents()->Item(module)->CodeModule();
        code->ReplaceLine(1, line);
    };
    const auto backup = [&](const char* name) {
        return engine_test::Read(machine.DriveC() / "Backups" / name);
    };
    auto& status = clsMessages::Window().lbStatus;
    // The message every save that backs up modB is expected to give.
    const std::string told = "The backup of C:\\Two\\b\\util.bas is C:\\Backups\\util.bas.2.BAK: "
                             "C:\\Backups\\util.bas.BAK is that of C:\\Two\\a\\util.bas.";

    change("modA", "' a, second");
    change("modB", "' b, second");
    // First save: modA's backup takes util.bas.BAK and modB's takes util.bas.2.BAK, holding each
    // file's first text, and one message tells which is which.
    project->Save();
    EXPECT_EQ(backup("util.bas.BAK"), "Attribute VB_Name = \"modA\"\r\n' a, first\r\n");
    EXPECT_EQ(backup("util.bas.2.BAK"), "Attribute VB_Name = \"modB\"\r\n' b, first\r\n");
    // Exactly one status line per save.
    ASSERT_EQ(status.ListCount(), 1);
    EXPECT_EQ(status.List(0), told);
    goMessages->Hide(); // the user closes the window

    // Only modB changes: its backup is overwritten with its second text, modA's stays, and the
    // same message is given again.
    change("modB", "' b, third");
    project->Save();
    EXPECT_EQ(backup("util.bas.BAK"), "Attribute VB_Name = \"modA\"\r\n' a, first\r\n") << "a's, kept";
    EXPECT_EQ(backup("util.bas.2.BAK"), "Attribute VB_Name = \"modB\"\r\n' b, second\r\n");
    // Still one line, not two, after the second save.
    ASSERT_EQ(status.ListCount(), 1);
    EXPECT_EQ(status.List(0), told);
    goMessages->Hide();

    // Only modA changes: util.bas.BAK now holds a's second text; nothing is told because the plain
    // name is a's own.
    change("modA", "' a, third");
    project->Save();
    EXPECT_EQ(backup("util.bas.BAK"), "Attribute VB_Name = \"modA\"\r\n' a, second\r\n");
    EXPECT_EQ(status.ListCount(), 0) << "nothing to tell";
    // Exactly two backups, util.bas.BAK and util.bas.2.BAK, after three saves.
    EXPECT_EQ(std::distance(fs::directory_iterator(machine.DriveC() / "Backups"), fs::directory_iterator{}),
              2);
    Disconnect(*connection);
}

// Cancelling a project-wide insertion while it works in the second project leaves the first
// project processed and nothing after the cancelled component changed.
TEST_F(ConnectTest, AProjectWideRunCancelledInItsSecondProjectStopsThere) {
    namespace fs = std::filesystem;
    fs::copy(fs::path(TAMSIK_ADDIN_EXAMPLES) / "vb6", machine.DriveC() / "Projects",
             fs::copy_options::recursive);
    // The templates go into the folder the fixture made and named in Template Path.
    fs::copy(fs::path(TAMSIK_ADDIN_EXAMPLES) / "templates", machine.DriveC() / "Pilvex" / "Templates",
             fs::copy_options::overwrite_existing);
    RegistryTools::subSetRegistryValue(kOptions, "Default Template", "Plain");
    RegistryTools::subSetRegistryValue(CPilvex::SettingsKey, "DisableSplash", "True");
    vbe->VBProjects()->AddFromFile("C:\\Projects\\Demo.vbg");
    auto connection = std::make_shared<::Connect>();
    Connect(*connection);
    // Snapshots from before the run, compared with the code after the cancel.
    const auto lib = vbe->VBProjects()->Item("DemoLib");
    const std::string orderLine = Code(*lib, "COrderLine");
    const std::string utilBefore = Code(*vbe->VBProjects()->Item("DemoApp"), "modUtil");

    // The user presses Cancel once the run has reached the second project, and confirms.
    std::function<void()> watch = [&] {
        // rfind at position 0 checks for a prefix: until the status starts with "Adding to
        // COrder." the watcher posts itself again and waits for a later turn.
        if (goMessages->MessageText().rfind("Adding to COrder.", 0) != 0) {
            win::Post(watch);
            return;
        }
        // Pressing Cancel in the messages window, which leads to the confirmation expected below.
        clsMessages::Window().cmdCancel.UserClick();
    };
    win::Post(watch);
    {
        ui::TestUser user;
        // The user answers Yes to the confirmation, so the run stops.
        user.ExpectMessage("Are you sure you wish to Cancel?").Answer(ui::vbYes);
        bool handled = false;
        bool cancelDefault = false;
        // The project-wide insertion command, during which the posted watcher runs.
        connection->hWndProjectInsert_Click(nullptr, handled, cancelDefault);
    }
    EXPECT_EQ(goMessages->MessageText(), "Operation was cancelled by user.");
    // The OK button becomes enabled once the run has stopped.
    EXPECT_TRUE(clsMessages::Window().cmdOK.Enabled()) << "the window is finished";
    const auto app = vbe->VBProjects()->Item("DemoApp");
    EXPECT_NE(Code(*app, "modUtil"), utilBefore) << "the first project was processed";
    // COrderLine is in DemoLib and is left exactly as it was.
    EXPECT_EQ(Code(*lib, "COrderLine"), orderLine) << "nothing after the component that was cancelled";
    Disconnect(*connection);
}

// A module holding nothing but its Attribute line is skipped with a status line, and the run goes
// on to number and trap the next module.
TEST_F(ConnectTest, AProjectWideRunPassesOverAComponentWithoutProcedures) {
    namespace fs = std::filesystem;
    fs::copy(fs::path(TAMSIK_ADDIN_EXAMPLES) / "templates", machine.DriveC() / "Pilvex" / "Templates",
             fs::copy_options::overwrite_existing);
    RegistryTools::subSetRegistryValue(kOptions, "Default Template", "Plain");
    RegistryTools::subSetRegistryValue(CPilvex::SettingsKey, "DisableSplash", "True");
    // modEmpty is listed first, so it is met before modWork.
    engine_test::Write(machine.DriveC() / "Two" / "Two.vbp",
                       "Type=Exe\r\nModule=modEmpty; modEmpty.bas\r\nModule=modWork; modWork.bas\r\n"
                       "Name=\"Two\"\r\n");
    engine_test::Write(machine.DriveC() / "Two" / "modEmpty.bas", "Attribute VB_Name = \"modEmpty\"\r\n");
    engine_test::Write(machine.DriveC() / "Two" / "modWork.bas",
                       "Attribute VB_Name = \"modWork\"\r\nOption Explicit\r\n"
                       "Public Sub Work()\r\n    Dim a As Long\r\n    a = 1\r\n    a = a + 1\r\n"
                       "    a = a * 2\r\nEnd Sub\r\n");
    vbe->VBProjects()->AddFromFile("C:\\Two\\Two.vbp");
    auto connection = std::make_shared<::Connect>();
    Connect(*connection);
    {
        ui::TestUser user; // no dialog is expected: an error report would fail the test
        bool handled = false;
        bool cancelDefault = false;
        connection->hWndProjectInsert_Click(nullptr, handled, cancelDefault);
    }
    EXPECT_EQ(goMessages->MessageText(), "Pilvex Error trapping added to project.");
    auto& status = clsMessages::Window().lbStatus;
    ASSERT_GE(status.ListCount(), 1);
    // The skip is the first status line of the run.
    EXPECT_EQ(status.List(0), "Skipping component modEmpty: it has no procedures.");
    const auto project = vbe->VBProjects()->Item("Two");
    // The skipped module gains no lines at all.
    EXPECT_EQ(project->VBComponents()->Item("modEmpty")->CodeModule()->CountOfLines(), 0);
    const std::string work = Code(*project, "modWork");
    // A numbered statement of Work shows that the module after the skipped one was processed.
    EXPECT_NE(work.find("1     a = a + 1"), std::string::npos) << "numbered\n" << work;
    Disconnect(*connection);
}

// A template footer that is not a regular file stops both insertion commands before any code is
// touched, and once the file is restored the same command works without applying the template
// again.
TEST_F(ConnectTest, ATemplateFileThatCannotBeReadStopsTheInsertionsBeforeAnythingChanges) {
    namespace fs = std::filesystem;
    fs::copy(fs::path(TAMSIK_ADDIN_EXAMPLES) / "vb6", machine.DriveC() / "Projects",
             fs::copy_options::recursive);
    const fs::path templates = machine.DriveC() / "Pilvex" / "Templates";
    fs::copy(fs::path(TAMSIK_ADDIN_EXAMPLES) / "templates", templates,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The footer's text is kept to put back later.
    const std::string footer = engine_test::Read(templates / "Plain.ftr");
    fs::remove(templates / "Plain.ftr");
    // A FIFO under the footer's name, which the message below reports as not a regular file.
    ASSERT_EQ(::mkfifo((templates / "Plain.ftr").c_str(), 0644), 0);
    RegistryTools::subSetRegistryValue(kOptions, "Default Template", "Plain");
    RegistryTools::subSetRegistryValue(CPilvex::SettingsKey, "DisableSplash", "True");
    vbe->VBProjects()->AddFromFile("C:\\Projects\\Demo.vbg");
    auto connection = std::make_shared<::Connect>();
    // Connecting applies the default template while its footer still cannot be read.
    Connect(*connection); // applies the default template, whose footer cannot be read
    const auto app = vbe->VBProjects()->Item("DemoApp");
    const auto lib = vbe->VBProjects()->Item("DemoLib");
    const std::string util = Code(*app, "modUtil");
    const std::string order = Code(*lib, "COrder");
    // The selected component is the module insertion's target.
    vbe->SetSelectedVBComponent(app->VBComponents()->Item("modUtil"));

    using Handler = void (::Connect::*)(const ::Connect::ControlRef&, bool&, bool&);
    for (const Handler handler : {&::Connect::hWndProjectInsert_Click, &::Connect::hWndModuleInsert_Click}) {
        ui::TestUser user;
        // The expected warning names the template and the exact path, and promises that nothing
        // was changed.
        user.ExpectMessage("The template Plain cannot be read: 'C:\\Pilvex\\Templates\\Plain.ftr' is not a "
                           "regular file\r\n\r\nNothing was changed.")
            .WithStyle(48);
        bool handled = false;
        bool cancelDefault = false;
        ((*connection).*handler)(nullptr, handled, cancelDefault);
        // Neither project's code changed, under either command.
        EXPECT_EQ(Code(*app, "modUtil"), util);
        EXPECT_EQ(Code(*lib, "COrder"), order);
    }

    // Once the file is mended the same command goes on, without a new Apply.
    fs::remove(templates / "Plain.ftr");
    // The FIFO is replaced by the saved footer, a regular file again.
    engine_test::Write(templates / "Plain.ftr", footer);
    {
        ui::TestUser user;
        bool handled = false;
        bool cancelDefault = false;
        connection->hWndModuleInsert_Click(nullptr, handled, cancelDefault);
    }
    EXPECT_EQ(goMessages->MessageText(), "Pilvex Error trapping added to module.");
    // The inserted code includes the error-handler label of the procedure in modUtil.
    EXPECT_NE(Code(*app, "modUtil").find("SplitFields_ErrorHandler:"), std::string::npos)
        << "the label is there";
    Disconnect(*connection);
}

// ---- The property copier and control templates ----

// A form with a source button, three target buttons, a label and a text box, open in its designer as
// the connection's current component, and a module beside it.
class ControlsCommandsTest : public ConnectTest {
protected:
    // Loads a project with the form and a module, connects, and opens the form's designer, so each
    // test starts with the form as the current component.
    ControlsCommandsTest() {
        RegistryTools::subSetRegistryValue(CPilvex::SettingsKey, "DisableSplash", "True");
        engine_test::Write(
            machine.DriveC() / "Copy" / "Copy.vbp",
            "Type=Exe\r\nForm=frmCopy.frm\r\nModule=modCopy; modCopy.bas\r\nName=\"Copy\"\r\n");
        engine_test::Write(machine.DriveC() / "Copy" / "modCopy.bas", "Attribute VB_Name = \"modCopy\"\r\n");
        engine_test::Write(machine.DriveC() / "Copy" / "frmCopy.frm",
                           "VERSION 5.00\r\n"
                           "Begin VB.Form frmCopy \r\n"
                           "   Caption         =   \"Copy\"\r\n"
                           "   ClientHeight    =   3000\r\n"
                           "   ClientWidth     =   4000\r\n"
                           "   Begin VB.CommandButton cmdSource \r\n"
                           "      Caption         =   \"Source\"\r\n"
                           "      Height          =   500\r\n"
                           "      Left            =   100\r\n"
                           "      TabIndex        =   0\r\n"
                           "      ToolTipText     =   \"tip\"\r\n"
                           "      Top             =   200\r\n"
                           "      Width           =   1500\r\n"
                           "   End\r\n" +
                               Button("cmdA", 1) + Button("cmdB", 2) + Button("cmdC", 3) +
                               "   Begin VB.Label lblTarget \r\n"
                               "      Caption         =   \"Label\"\r\n"
                               "      Height          =   255\r\n"
                               "      Left            =   120\r\n"
                               "      TabIndex        =   4\r\n"
                               "      Top             =   2400\r\n"
                               "      Width           =   1000\r\n"
                               "   End\r\n"
                               "   Begin VB.TextBox txtSource \r\n"
                               "      Height          =   285\r\n"
                               "      Left            =   1320\r\n"
                               "      MaxLength       =   40\r\n"
                               "      TabIndex        =   5\r\n"
                               "      Text            =   \"typed\"\r\n"
                               "      ToolTipText     =   \"text tip\"\r\n"
                               "      Top             =   2400\r\n"
                               "      Width           =   2175\r\n"
                               "   End\r\n"
                               "End\r\n"
                               "Attribute VB_Name = \"frmCopy\"\r\n");
        vbe->VBProjects()->AddFromFile("C:\\Copy\\Copy.vbp");
        form = vbe->ActiveVBProject()->VBComponents()->Item("frmCopy");
        // connection is built with the fixture object before this body runs, so it can connect
        // here.
        Connect(*connection);
        form->Activate();
    }
    // Disconnects after every test, including ones that end on a failed assertion.
    ~ControlsCommandsTest() override { Disconnect(*connection); }

    // All three target buttons share Left 2000, Top 1000, Width 900 and Height 300, which differ
    // from the source's 100, 200, 1500 and 500; the caption is the button's name.
    static std::string Button(const char* name, int tabIndex) {
        return std::string("   Begin VB.CommandButton ") + name + " \r\n" + "      Caption         =   \"" +
               name + "\"\r\n" + "      Height          =   300\r\n" + "      Left            =   2000\r\n" +
               "      TabIndex        =   " + std::to_string(tabIndex) + "\r\n" +
               "      Top             =   1000\r\n" + "      Width           =   900\r\n" + "   End\r\n";
    }

    std::shared_ptr<vbide::VBControl> Control(const std::string& name) const {
        return form->Designer()->VBControls()->Item(name);
    }
    // Reads a property through CStr, so tests compare every value as text.
    static std::string Value(vbide::VBControl& control, const char* property) {
        return vb::CStr(control.Properties()->Item(property)->Value());
    }
    // The names of the form's controls, in file order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& control : form->Designer()->VBControls()->All())
            names.push_back(control->ControlObject()->Name());
        return names;
    }
    // Sets the designer selection in the given order; the first name is the copy's source and the
    // rest its targets.
    std::vector<std::shared_ptr<vbide::VBControl>> Select(const std::vector<std::string>& names) const {
        std::vector<std::shared_ptr<vbide::VBControl>> controls;
        controls.reserve(names.size());
        for (const auto& name : names)
            controls.push_back(Control(name));
        form->Designer()->SetSelection(controls);
        return controls;
    }
    // Position and dimensions switch copying Left/Top and Width/Height; discard picks what happens
    // to names; silent defaults to true so no question is asked.
    void SetCopier(bool position, bool dimensions, short discard, bool silent = true) {
        auto& engine = EnsureEngine();
        engine.SetCopierPosition(position);
        engine.SetCopierDimensions(dimensions);
        engine.SetCopierDiscard(discard);
        engine.SetCopierSilent(silent);
    }
    void Copy() {
        // Runs the copy command as a toolbar click would, with no control reference.
        bool handled = false, cancelDefault = false;
        connection->hWndControlCopy_Click(nullptr, handled, cancelDefault);
    }
    void ApplyTemplate() {
        bool handled = false, cancelDefault = false;
        connection->hWndCTemplateView_Click(nullptr, handled, cancelDefault);
    }

    // Created along with the fixture, before the constructor body runs.
    std::shared_ptr<::Connect> connection = std::make_shared<::Connect>();
    std::shared_ptr<vbide::VBComponent> form;
};

// With discard 1 and three targets, cmdA becomes cmdSource, cmdB becomes cmdAold, cmdC becomes
// cmdBold and the source becomes cmdCold; discard 0 removes the source instead; 2 and other values
// keep every name.
TEST_F(ControlsCommandsTest, TheSourcesNameTravelsDownTheTargetsAsTheDiscardOptionSays) {
    using NameList = std::vector<std::string>;
    const NameList others{"lblTarget", "txtSource"};
    // Adds the label and text box, which no case renames, to the end of each expected list.
    auto with = [&](NameList names) {
        names.insert(names.end(), others.begin(), others.end());
        return names;
    };
    struct Case {
        short discard;
        int targets;
        // Every target takes the previous control's name: the first target takes the source's
        // name, the rest take their predecessor's name with "old" added.
        NameList after; // every control of the form, in file order
    };
    const Case cases[] = {
        {0, 1, with({"cmdSource", "cmdB", "cmdC"})},
        {1, 1, with({"cmdAold", "cmdSource", "cmdB", "cmdC"})},
        {2, 1, with({"cmdSource", "cmdA", "cmdB", "cmdC"})},
        {0, 3, with({"cmdSource", "cmdAold", "cmdBold"})},
        {1, 3, with({"cmdCold", "cmdSource", "cmdAold", "cmdBold"})},
        {2, 3, with({"cmdSource", "cmdA", "cmdB", "cmdC"})},
        {7, 3, with({"cmdSource", "cmdA", "cmdB", "cmdC"})}, // an unknown value leaves names alone
    };
    const NameList all{"cmdSource", "cmdA", "cmdB", "cmdC"};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "discard " << c.discard << ", " << c.targets << " targets");
        // Reload and Activate restore the original six controls and their names for each case.
        form->Reload();
        form->Activate();
        SetCopier(false, false, c.discard);
        // The source plus the first c.targets buttons.
        const auto selected = Select(NameList(all.begin(), all.begin() + 1 + c.targets));
        Copy();
        EXPECT_EQ(Names(), c.after);
        for (std::size_t target = 1; target < selected.size(); ++target)
            EXPECT_EQ(Value(*selected[target], "Caption"), "Source");
    }
}

// When a control already has the name the source would take, no name moves and nothing is removed,
// but the other properties are still copied.
TEST_F(ControlsCommandsTest, TheSourceStaysWhenItsNameCouldNotBeHandedOn) {
    // With discard 0 the source would be named cmdAold, and this label already holds that name.
    form->Designer()->VBControls()->Add("VB.Label", "cmdAold"); // the name the source would take
    SetCopier(false, false, 0);
    const auto selected = Select({"cmdSource", "cmdA"});
    Copy();
    EXPECT_EQ(selected[0]->ControlObject()->Name(), "cmdSource");
    EXPECT_EQ(selected[1]->ControlObject()->Name(), "cmdA");
    EXPECT_EQ(Value(*selected[1], "Caption"), "Source") << "the other properties were copied";
    // Six controls from the file plus the added label: nothing was removed.
    EXPECT_EQ(Names().size(), 7u) << "nothing was removed";
}

// Left and Top are copied only with position on, Width and Height only with dimensions on; the
// target otherwise keeps its own 2000, 1000, 900 and 300.
TEST_F(ControlsCommandsTest, PositionAndSizeAreCopiedOnlyWhenTheirOptionsAreOn) {
    struct Case {
        bool position, dimensions;
        const char *left, *top, *width, *height;
    };
    for (const Case& c :
         {Case{false, false, "2000", "1000", "900", "300"}, Case{true, false, "100", "200", "900", "300"},
          Case{false, true, "2000", "1000", "1500", "500"}, Case{true, true, "100", "200", "1500", "500"}}) {
        SCOPED_TRACE(testing::Message() << "position " << c.position << ", dimensions " << c.dimensions);
        form->Reload();
        form->Activate();
        // Discard 2 keeps names as they are, so only property values are compared.
        SetCopier(c.position, c.dimensions, 2);
        const auto target = Select({"cmdSource", "cmdA"})[1];
        Copy();
        EXPECT_EQ(Value(*target, "Left"), c.left);
        EXPECT_EQ(Value(*target, "Top"), c.top);
        EXPECT_EQ(Value(*target, "Width"), c.width);
        EXPECT_EQ(Value(*target, "Height"), c.height);
        EXPECT_EQ(Value(*target, "ToolTipText"), "tip") << "the rest is copied whatever they say";
    }
}

// Only properties a target has are copied: the label and button get the text box's tooltip, the
// label keeps its caption, and neither gains Text or MaxLength.
TEST_F(ControlsCommandsTest, PropertiesATargetLacksAreSkippedAndTheNextTargetStillGetsTheRest) {
    SetCopier(false, false, 1);
    const auto selected = Select({"txtSource", "lblTarget", "cmdA"});
    Copy();
    // File order was cmdSource, cmdA, cmdB, cmdC, lblTarget, txtSource; with discard 1 the label
    // takes txtSource, the button takes lblTargetold and the source takes cmdAold.
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"cmdSource", "lblTargetold", "cmdB", "cmdC", "txtSource", "cmdAold"}))
        << "the text box's name went to the label, the label's former name on to the button";
    // Binds the source and the two targets by selection order.
    const auto& [text, label, button] = std::tie(*selected[0], *selected[1], *selected[2]);
    EXPECT_EQ(Value(label, "ToolTipText"), "text tip");
    EXPECT_EQ(Value(button, "ToolTipText"), "text tip");
    EXPECT_EQ(Value(label, "Caption"), "Label") << "a text box has no caption to give";
    EXPECT_EQ(Value(button, "Caption"), "cmdA");
    EXPECT_EQ(Value(text, "Text"), "typed");
    form->SaveAs("C:\\Copy\\saved.frm");
    const std::string saved = engine_test::Read(machine.DriveC() / "Copy" / "saved.frm");
    // One occurrence of MaxLength and of "typed" in the saved form: they stayed on the text box
    // alone.
    EXPECT_EQ(saved.find("MaxLength"), saved.rfind("MaxLength")) << "only the text box has a MaxLength";
    EXPECT_EQ(saved.find("typed"), saved.rfind("typed"));
}

// A Yes or silent mode copies, and with discard 0 removes the source (five controls); a No, a
// single control, no current component, a module or a closed designer change nothing (six
// controls).
TEST_F(ControlsCommandsTest, TheCopyAsksUnlessSilentAndChangesNothingOnNoOrWithoutTwoControls) {
    const std::string question = "Proceed to copy properties FROM cmdSource?";
    struct Case {
        const char* what;
        std::function<void(ui::TestUser&)> arrange;
        bool copied;
    };
    const Case cases[] = {
        {"Yes",
         [&](auto& user) {
             // Silent off, so the question is asked; it is titled Property Copy and names the
             // source.
             SetCopier(false, false, 0, false);
             user.ExpectMessage(question).WithStyle(36).Titled("Property Copy").Answer(ui::vbYes);
         },
         true},
        {"No",
         [&](auto& user) {
             SetCopier(false, false, 0, false);
             user.ExpectMessage(question).Answer(ui::vbNo);
         },
         false},
        {"silent", [this](auto&) { SetCopier(false, false, 0, true); }, true},
        {"one control",
         [this](auto& user) {
             // Only the source is selected, so the copy is refused with a message.
             Select({"cmdSource"});
             user.ExpectMessage("Please select at least 2 controls to use this option.")
                 .WithStyle(ui::vbOKOnly)
                 .Titled("Pilvex");
         },
         false},
        {"no current component",
         [this](auto& user) {
             // With no current component the copy asks for a form first.
             connection->SetCurrentComponent(nullptr);
             user.ExpectMessage("Please select a form from the project window first").WithStyle(ui::vbOKOnly);
         },
         false},
        {"a module", [this](auto&) { vbe->ActiveVBProject()->VBComponents()->Item("modCopy")->Activate(); },
         false},
        {"a closed designer", [this](auto&) { form->CloseDesigner(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form->Reload();
        form->Activate();
        // Reset before each case; arrange may override the silent flag afterwards.
        SetCopier(false, false, 0);
        const auto target = Select({"cmdSource", "cmdA"})[1];
        ui::TestUser user;
        c.arrange(user);
        Copy();
        EXPECT_EQ(Value(*target, "Caption"), c.copied ? "Source" : "cmdA");
        // Six controls unchanged; five when discard 0 removed the source after a copy.
        EXPECT_EQ(Names().size(), c.copied ? 5u : 6u) << "the source goes only when copied";
    }
}

// A control template sets every line's value on each selected control that has that property;
// closing the dialog or choosing an empty template changes nothing, and the toolbar is busy only
// while the dialog is open.
TEST_F(ControlsCommandsTest, ATemplateSetsEveryMatchingValueOnEverySelectedControl) {
    // The lower-case "caption" line and the quoted Caption value, the value holding an "=", and
    // the last line without a line end each check one parsing rule.
    engine_test::Write(AddInFolder() / "Templates" / "Controls" / "Look.ctt",
                       "caption=wrong\r\nCaption=\"Done\"\r\nToolTipText=a=b\r\nHeight=999");
    engine_test::Write(AddInFolder() / "Templates" / "Controls" / "Empty.ctt", "");
    const auto selected = Select({"cmdA", "lblTarget", "txtSource"});
    struct Case {
        const char* what;
        std::function<void(ui::ScriptedUser::Step&)> choose;
    };
    // Both ways that should leave every control as it was.
    const Case nothing[] = {
        {"closed", [](auto& step) { step.Command("select cboTemplates \"Look\"").Click("cmdClose"); }},
        {"an empty template",
         [](auto& step) { step.Command("select cboTemplates \"Empty\"").Click("cmdApply"); }},
    };
    for (const auto& c : nothing) {
        SCOPED_TRACE(c.what);
        ui::TestUser user;
        c.choose(user.ExpectDialog("frmControlTemplate"));
        ApplyTemplate();
        // Busy is off again after the dialog closes in every case.
        EXPECT_FALSE(EnsureMessages().Busy()) << "the toolbar is back";
        EXPECT_EQ(Value(*selected[0], "Caption"), "cmdA");
    }

    {
        ui::TestUser user;
        user.ExpectDialog("frmControlTemplate")
            .Do([](ui::Form&) { EXPECT_TRUE(EnsureMessages().Busy()) << "busy while choosing"; })
            .Command("select cboTemplates \"Look\"")
            .Click("cmdApply");
        ApplyTemplate();
    }
    EXPECT_FALSE(EnsureMessages().Busy());
    for (const auto& control : selected) {
        SCOPED_TRACE(control->ControlObject()->Name());
        // The value is everything after the first "=", so it stays "a=b".
        EXPECT_EQ(Value(*control, "ToolTipText"), "a=b");
        EXPECT_EQ(Value(*control, "Height"), "999") << "the last line, without its line end, counts too";
    }
    EXPECT_EQ(Value(*selected[0], "Caption"), "Done") << "names match with regard to case, quotes go";
    EXPECT_EQ(Value(*selected[1], "Caption"), "Done");
    // A text box has no Caption, so its Text stays as it was.
    EXPECT_EQ(Value(*selected[2], "Text"), "typed");
}

// Applying a template needs a selected control and a current form, while opening the template
// editor needs neither.
TEST_F(ControlsCommandsTest, ApplyingNeedsAFormAndASelection) {
    {
        ui::TestUser user;
        // An empty selection gives the message and leaves the toolbar not busy.
        form->Designer()->SetSelection({});
        user.ExpectMessage("You must have selected at least one control for template to apply to")
            .WithStyle(ui::vbOKOnly);
        ApplyTemplate();
        EXPECT_FALSE(EnsureMessages().Busy());
    }
    ui::TestUser user;
    // With no current component the apply command asks for a form first.
    connection->SetCurrentComponent(nullptr);
    user.ExpectMessage("Please select a form from the project window first");
    ApplyTemplate();

    bool handled = false, cancelDefault = false;
    // The editor command opens the control-template form even with no current component.
    connection->hWndCTemplateEdit_Click(nullptr, handled, cancelDefault);
    EXPECT_TRUE(ui::Default<frmControlTemplate>().Visible()) << "the editor needs no form";
}

} // namespace
