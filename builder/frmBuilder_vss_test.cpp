// Source control from the main window, against a small source-control database: DemoLib's folder is
// the working folder of $/Demo/DemoLib for the user Anna, and DemoLib's project is bound to it.
#include <gtest/gtest.h>

#include "builder/TestWindow.h"
#include "builder/frmBuilder.h"
#include "builder/frmLabel.h"
#include "platform/sourcesafe/Automation.h"
#include "platform/sourcesafe/SrcSafeIni.h"
#include "platform/sourcesafe/StepHook.h"
#include "platform/sourcesafe/Store.h"
#include "platform/ui/TestUser.h"
#include "shared/RegistryTools.h"

namespace {

using builder_test::WindowTest;
namespace ss = sourcesafe;

// kLib is the project path as the build project lists it and as tree keys and colMembers use it;
// kLibFolder is the absolute working folder bound for Anna.
constexpr const char* kLib = "..\\vb6\\demolib\\demolib.vbp";
constexpr const char* kLibFolder = "C:\\Work\\vb6\\DemoLib";

// Each test gets a fresh database under C:\VSS holding $/Demo/DemoLib with a Docs sub-project, and
// registry settings pointing the builder at that database for Anna.
class SourceControlTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ss::RegisterAutomation();
        const auto folder = machine.DriveC() / "VSS";
        std::filesystem::create_directories(folder);
        ss::Store::Create(folder / "srcsafe.db", {.adminPassword = "admin", .kdfIterations = 1000});
        ss::SrcSafeIni::Write(folder / "srcsafe.ini", "srcsafe.db", false);
        ss::Store store(folder / "srcsafe.db");
        store.AddUser("Anna", "anna-pw");
        const auto admin = *store.FindUser("Admin");
        const auto demo = store.AddProject(1, "Demo", admin, "");
        const auto lib = store.AddProject(demo.id, "DemoLib", admin, "");
        // The stored text differs from the working copy, so Highlight marks DemoLib and a
        // successful get leaves Order() equal to "order v2\r\n".
        store.AddFile(lib.id, "COrder.cls", "order v2\r\n", admin, "");
        // Stored from the working copy itself, so COrderLine.cls is current and COrder.cls is the
        // only out-of-date file.
        store.AddFile(lib.id, "COrderLine.cls", ReadFile("C:\\Work\\vb6\\DemoLib\\COrderLine.cls"), admin,
                      "");
        // Docs has no working copy of its own; after a get, Notes.txt appears under
        // kLibFolder\Docs, which shows that gets are recursive.
        const auto docs = store.AddProject(lib.id, "Docs", admin, "");
        store.AddFile(docs.id, "Notes.txt", "notes\r\n", admin, "");
        // Only Anna gets a working folder; Ben, added in RepointTest, has none.
        store.SetWorkingFolder(store.FindUser("Anna")->id, lib.id, kLibFolder);
        // The working copies as a get leaves them: read-only; COrder.cls is out of date.
        for (const char* file : {"COrder.cls", "COrderLine.cls"})
            win::SetAttr(std::string(kLibFolder) + "\\" + file, win::vbReadOnly);
        // This binding file ties DemoLib.vbp to $/Demo/DemoLib at C:\VSS; the other projects in
        // Demo.bpf have none and count as unbound.
        WriteFile(std::string(kLibFolder) + "\\mssccprj.scc",
                  "SCC = This is a Source Code Control file\r\n\r\n[DemoLib.vbp]\r\n"
                  "SCC_Aux_Path = \"C:\\VSS\"\r\nSCC_Project_Name = \"$/Demo/DemoLib\", BAAAAAAA\r\n");
        // INIPath selects the database the builder opens, and User supplies the login name, so
        // ExpectLogin only has to type the password.
        RegistryTools::subSetRegistryValue(clsOptions::SettingsKey, "INIPath", "C:\\VSS\\srcsafe.ini");
        RegistryTools::subSetRegistryValue(clsOptions::SettingsKey, "User", "Anna");
    }

    // Opens the default builder form modelessly with Demo.bpf loaded. Tests that open the form
    // more than once call ReleaseDefaultForms in between, so each Open gets a new window.
    frmBuilder& Open() {
        auto& window = ui::Default<frmBuilder>();
        window.Show(ui::vbModeless);
        window.LoadProject("Demo.bpf");
        return window;
    }

    // Queues a script for the next frmLogin that types the password and presses OK; Verify later
    // checks that every queued expectation was met.
    static void ExpectLogin(ui::TestUser& user, const std::string& password) {
        user.ExpectDialog("frmLogin")
            .On<ui::TextBox>("txtPassword", [password](ui::TextBox& box) { box.UserType(password); })
            .Click("cmdOK");
    }

    // Panel 1 of the status bar holds the builder's last status text.
    static std::string Status(frmBuilder& window) { return window.stbStatus.GetPanels().Item(1).Text(); }
    // Tree keys are "x)" followed by the project path. A missing node throws invalid_argument, so
    // a test fails instead of reading a wrong node.
    static ui::Node& Node(frmBuilder& window, const std::string& project) {
        for (auto* node : window.tvwProjects.GetNodes().Items())
            if (node->Key() == "x)" + project)
                return *node;
        throw std::invalid_argument(project);
    }
    std::string Order() { return ReadFile(std::string(kLibFolder) + "\\COrder.cls"); }
};

// Each login outcome is checked twice: after the first LoginSourceSafe, and after a second call
// that may or may not show the dialog again.
TEST_F(SourceControlTest, LoginStates) {
    struct Case {
        const char* name;
        std::function<void(ui::TestUser&)> script;
        bool loggedIn;
        bool skipped;
        bool asksAgain;
    } cases[] = {
        {"logged in", [](ui::TestUser& user) { ExpectLogin(user, "anna-pw"); }, true, false, false},
        {"a wrong password, then the right one",
         [](ui::TestUser& user) {
             // The first OK fails and the dialog stays open with the password selected; the second
             // OK succeeds, so the case ends logged in.
             user.ExpectDialog("frmLogin")
                 .On<ui::TextBox>("txtPassword", [](ui::TextBox& box) { box.UserType("wrong"); })
                 .Click("cmdOK")
                 .On<ui::TextBox>("txtPassword",
                                  [](ui::TextBox& box) {
                                      // 5 is the length of "wrong": after a failed login, frmLogin
                                      // selects the whole password.
                                      EXPECT_EQ(box.SelLength(), 5) << "the password is selected";
                                      box.SetText("anna-pw");
                                  })
                 .Click("cmdOK");
             user.ExpectMessage("Could not log in to source-safe");
         },
         true, false, false},
        {"skipped",
         [](ui::TestUser& user) {
             // Cancel sets frmLogin's Skiped flag, so the builder disables source control for the
             // session and does not ask again.
             user.ExpectDialog("frmLogin").Click("cmdCancel");
             user.ExpectMessage("Source-Control will be disabled for this session");
         },
         false, true, false},
        {"refused",
         [](ui::TestUser& user) {
             // The close box sets neither Skiped nor LoginSucceeded, which the builder treats as a
             // refused login that a later call may retry.
             user.ExpectDialog("frmLogin").CloseBox();
             user.ExpectMessage("Source-Control will be disabled for this session");
         },
         false, false, true},
    };
    for (const auto& c : cases) {
        ui::TestUser user;
        auto& window = Open();
        c.script(user);
        window.LoginSourceSafe();
        user.Verify();
        EXPECT_EQ(window.mbLoggedIn, c.loggedIn) << c.name;
        EXPECT_EQ(window.mbLoginSkipped, c.skipped) << c.name;
        // Both the skipped and the refused login leave the same error text in the status bar.
        EXPECT_EQ(Status(window),
                  c.loggedIn ? "Logged into VSS Successfully" : "ERROR Logging into source-safe")
            << c.name;
        // The Login menu is enabled only while logged out; Label, Get Latest and Highlight are
        // enabled only while logged in.
        EXPECT_EQ(window.mnuToolsLogin.Enabled(), !c.loggedIn) << c.name;
        for (ui::Menu* entry : {&window.mnuToolsLabel, &window.mnuToolsGetLatest, &window.mnuToolsHighlight})
            EXPECT_EQ(entry->Enabled(), c.loggedIn) << c.name << " " << entry->Name();
        // The next source-control call asks again only after a refused login.
        if (c.asksAgain)
            ExpectLogin(user, "anna-pw");
        // A logged-in or skipped case shows no dialog here; a refused case shows the login again,
        // which now succeeds, so mbLoggedIn becomes true.
        window.LoginSourceSafe();
        user.Verify();
        EXPECT_EQ(window.mbLoggedIn, c.loggedIn || c.asksAgain) << c.name;
        ui::ReleaseDefaultForms();
    }
}

// With no INIPath the builder asks for the ini file first; cancelling that dialog makes the get
// fail without marking the login as skipped.
TEST_F(SourceControlTest, WithoutADatabaseFileTheFileIsAskedForFirst) {
    RegistryTools::subSetRegistryValue(clsOptions::SettingsKey, "INIPath", "");
    ui::TestUser user;
    auto& window = Open();
    user.ExpectFile().Cancel();
    EXPECT_FALSE(window.GetLatestVersion(kLib));
    EXPECT_NE(Status(window).find("Failed GET : "), std::string::npos) << Status(window);
    EXPECT_FALSE(window.mbLoggedIn);
    EXPECT_FALSE(window.mbLoginSkipped);

    // Choosing Tools > Login asks for the file again; the answer is kept in msINIPath before the
    // login runs.
    user.ExpectFile().Answer("C:\\VSS\\srcsafe.ini");
    ExpectLogin(user, "anna-pw");
    window.mnuToolsLogin_Click();
    EXPECT_TRUE(window.mbLoggedIn);
    EXPECT_EQ(window.msINIPath, "C:\\VSS\\srcsafe.ini");
}

// The database dialog proposes the registered ini path, or an empty name when none is registered,
// and never the build project name left behind in cdlBrowse.
TEST_F(SourceControlTest, SelectingTheDatabaseProposesItsIniFileOrNothingNeverTheBuildProject) {
    // Records the file each file dialog proposes.
    struct ProposalUser : ui::TestUser {
        std::optional<std::string> FileDialog(const ui::FileRequest& request) override {
            proposed.push_back(request.FileName);
            return ui::TestUser::FileDialog(request);
        }
        std::vector<std::string> proposed;
    };
    for (const char* iniPath : {"C:\\VSS\\srcsafe.ini", ""}) {
        RegistryTools::subSetRegistryValue(clsOptions::SettingsKey, "INIPath", iniPath);
        ProposalUser user;
        auto& window = Open();
        window.cdlBrowse.SetFileName("C:\\Work\\builder\\Demo.bpf"); // as opening a build project leaves it
        user.ExpectFile().Cancel();
        window.mnuToolsLogin_Click();
        // Exactly one file dialog was shown, proposing iniPath: "C:\VSS\srcsafe.ini" in the first
        // round and "" in the second.
        EXPECT_EQ(user.proposed, std::vector<std::string>{iniPath});
        ui::ReleaseDefaultForms();
    }
}

// Highlight logs in on first use. Only DemoLib is bound and out of date, so only its node gets
// "projectwarning".
TEST_F(SourceControlTest, HighlightGetChangedAndGetAll) {
    ui::TestUser user;
    auto& window = Open();
    ExpectLogin(user, "anna-pw");
    window.mnuToolsHighlight_Click();
    EXPECT_EQ(Status(window), "Finished scanning for changes");
    EXPECT_EQ(Node(window, kLib).Image(), "projectwarning");
    for (const char* other : {"..\\vb6\\demoapp\\demoapp.vbp", "demoreport\\demoreport.vbp"})
        EXPECT_EQ(Node(window, other).Image(), "vbproject") << "not bound: " << other;

    // Get Changed updates COrder.cls, clears the mark and fills the Docs sub-project as well.
    window.mnuToolsGetLatestChanged_Click();
    EXPECT_EQ(Order(), "order v2\r\n");
    EXPECT_EQ(Node(window, kLib).Image(), "vbproject");
    EXPECT_EQ(Status(window), "Changed projects now up to date");
    EXPECT_EQ(ReadFile(std::string(kLibFolder) + "\\Docs\\Notes.txt"), "notes\r\n") << "recursively";

    // A changed file in a sub-project does not mark the project.
    win::SetAttr(std::string(kLibFolder) + "\\Docs\\Notes.txt", win::vbNormal);
    WriteFile(std::string(kLibFolder) + "\\Docs\\Notes.txt", "changed");
    window.mnuToolsHighlight_Click();
    EXPECT_EQ(Node(window, kLib).Image(), "vbproject");

    // Read-only again, because a writable working copy makes a get refuse to overwrite it, as
    // AFailedGetIsReportedAsItIs shows.
    win::SetAttr(std::string(kLibFolder) + "\\Docs\\Notes.txt", win::vbReadOnly);
    // Get All overwrites the changed Notes.txt, which Get Changed would not have reached because
    // the project was unmarked.
    window.mnuToolsGetLatestALL_Click();
    EXPECT_EQ(ReadFile(std::string(kLibFolder) + "\\Docs\\Notes.txt"), "notes\r\n");
    EXPECT_EQ(Status(window), "Get completed");
}

// COrder.cls is writable here, so every get of DemoLib fails. The mark stays, and the failure
// status is not replaced by Get Changed or Get All.
TEST_F(SourceControlTest, AFailedGetIsReportedAsItIs) {
    // The working copy was made writable by hand: the get refuses to overwrite it.
    win::SetAttr(std::string(kLibFolder) + "\\COrder.cls", win::vbNormal);
    ui::TestUser user;
    auto& window = Open();
    ExpectLogin(user, "anna-pw");
    window.mnuToolsHighlight_Click();
    ASSERT_EQ(Node(window, kLib).Image(), "projectwarning");
    window.tvwProjects.SetSelectedItem(&Node(window, kLib));
    window.mnuTreePopupGetLatest_Click();
    EXPECT_EQ(Node(window, kLib).Image(), "projectwarning") << "the mark stays until a get succeeds";
    const std::string failed = Status(window);
    EXPECT_NE(failed, "");
    window.mnuToolsGetLatestChanged_Click();
    EXPECT_EQ(Status(window), failed);
    window.mnuToolsGetLatestALL_Click();
    EXPECT_EQ(Status(window), failed) << "not \"Get completed\"";
    // A project without a binding needs no source control.
    EXPECT_TRUE(window.GetLatestVersion("demoreport\\demoreport.vbp"));
    EXPECT_EQ(Status(window), "Getting ");
}

// With the GetLatest option on, a build logs in and gets the sources before compiling. The
// compiler path is missing, so the build fails with Error 53, yet COrder.cls is already current.
TEST_F(SourceControlTest, TheBuildRunGetsTheLatestSources) {
    ui::TestUser user;
    auto& window = Open();
    std::filesystem::create_directories(machine.DriveC() / "VB");
    window.msVBPath = "C:\\VB\\missing.exe";
    window.moOptions->SetGetLatest(true);
    window.moOptions->SetChangeRefs(true);
    // The first two rows of the build queue are unchecked before the build starts.
    for (int row = 1; row <= 2; ++row)
        window.lvwQueue.GetListItems().Item(row).SetChecked(false);
    ExpectLogin(user, "anna-pw");
    user.ExpectMessage("Error 53").Answer(ui::vbAbort); // the compiler is missing: no build log
    user.ExpectMessage("Error Building");
    window.mnuFileBuild_Click();
    user.Verify();
    EXPECT_EQ(Order(), "order v2\r\n");
}

// The dialog proposes the first member's binding. OK needs both a label and a comment, and the
// label is capped at 31 characters.
TEST_F(SourceControlTest, LabellingARelease) {
    ui::TestUser user;
    auto& window = Open();
    ExpectLogin(user, "anna-pw");
    window.LoginSourceSafe();
    user.ExpectDialog("frmLabel")
        .Do<frmLabel>([](frmLabel& dialog) {
            EXPECT_EQ(dialog.txtVSSProject.Text(), "$/Demo/DemoLib") << "the first project's";
            EXPECT_FALSE(dialog.cmdOK.Enabled());
            dialog.txtLabel.UserType(std::string(32, 'R'));
            EXPECT_EQ(dialog.txtLabel.Text(), std::string(31, 'R'));
            EXPECT_FALSE(dialog.cmdOK.Enabled()) << "no comment yet";
            dialog.txtComment.UserType("first release");
            EXPECT_TRUE(dialog.cmdOK.Enabled());
            // $/Nothing is not in the database, so vss::Item throws and the message is "Failed to
            // Label Project"; the dialog stays open for the second OK.
            dialog.txtVSSProject.SetText("$/Nothing");
        })
        .Click("cmdOK")
        .Do<frmLabel>([](frmLabel& dialog) { dialog.txtVSSProject.SetText("$/Demo/DemoLib"); })
        .Click("cmdOK");
    user.ExpectMessage("Failed to Label Project");
    window.mnuToolsLabel_Click();
    user.Verify();
    ss::Store store(machine.DriveC() / "VSS" / "srcsafe.db");
    // A label on COrder.cls shows that labelling the project reached its files; there is exactly
    // one, because the failed OK stored none.
    const auto labels = store.Labels(store.Find("$/Demo/DemoLib/COrder.cls")->id);
    ASSERT_EQ(labels.size(), 1u);

    // With no members there is nothing to label: a message is shown and no dialog opens.
    window.colMembers->Clear();
    user.ExpectMessage("No Projects to Label!!");
    window.mnuToolsLabel_Click();
}

// Pointing one of DemoLib's references at another component file. DemoLib.vbp is in the database and
// its working copy read-only; the path of its Tools reference stands in its description too.
class RepointTest : public SourceControlTest {
protected:
    static constexpr const char* kProject = "C:\\Work\\vb6\\DemoLib\\DemoLib.vbp";
    static constexpr const char* kNewPath = "C:\\Comp\\Tools2.dll";

    // Adds a Tools reference as the second line of DemoLib.vbp and a HelpFile line with the same
    // path, then stores that text as version 1.
    void SetUp() override {
        SourceControlTest::SetUp();
        std::string text = ReadFile(kProject);
        // after is the position just past the first CRLF, so the reference is inserted as the
        // second line of the file.
        const auto after = text.find("\r\n") + 2;
        text.insert(
            after, "Reference=*\\G{5C1A2B3D-0000-4000-8000-00000000A001}#1.0#0#..\\bin\\Tools.dll#Tools\r\n");
        // The HelpFile line repeats the old path, so the tests can show that only the Reference
        // line is rewritten.
        text.insert(text.find("Description="), "HelpFile=\"..\\bin\\Tools.dll\"\r\n");
        m_original = text;
        WriteFile(kProject, text);
        win::SetAttr(kProject, win::vbReadOnly);
        ss::Store store(machine.DriveC() / "VSS" / "srcsafe.db");
        store.AddUser("Ben", "ben-pw");
        store.AddFile(store.Find("$/Demo/DemoLib")->id, "DemoLib.vbp", text, *store.FindUser("Admin"), "");
        // The component file exists, so the file dialog's answer names a real file.
        WriteFile(kNewPath, "a component");
    }

    // DemoLib's references shown, and the Tools row selected.
    ui::ListItem& ToolsRow(frmBuilder& window) {
        // Column 2 shows the path in lower case ("..\bin\tools.dll") even though the file reads
        // "Tools.dll". The row is clicked so that the popup acts on it.
        window.ShowProjectReferences(kLib);
        for (auto* row : window.lvwData.GetListItems().Items())
            if (row->SubItems(2) == "..\\bin\\tools.dll") {
                window.lvwData.UserClickItem(*row);
                return *row;
            }
        throw std::invalid_argument("no Tools row");
    }

    // Returns DemoLib.vbp's current check-out record, or nothing when the file is not checked out.
    std::optional<ss::CheckoutRecord> Checkout() {
        ss::Store store(machine.DriveC() / "VSS" / "srcsafe.db");
        return store.Checkout(store.Find("$/Demo/DemoLib/DemoLib.vbp")->id);
    }
    // History lists the newest version first; the tests read front() for the latest comment and
    // version.
    std::vector<ss::VersionRecord> History() {
        ss::Store store(machine.DriveC() / "VSS" / "srcsafe.db");
        return store.History(store.Find("$/Demo/DemoLib/DemoLib.vbp")->id);
    }

    std::string m_original;
};

// A right mouse button press (2) on the data list opens the popup. Browse, the chosen file and the
// login then lead to check-out, rewrite and check-in.
TEST_F(RepointTest, ABoundProjectIsCheckedOutRewrittenInTheReferencesLineAndCheckedIn) {
    ui::TestUser user;
    auto& window = Open();
    auto& row = ToolsRow(window);
    const auto refsBefore = window.colMembers->Item(kLib)->Refs();
    user.ExpectPopup("mnuDataPopup").Choose("mnuDataPopupBrowse");
    user.ExpectFile().Answer(kNewPath);
    ExpectLogin(user, "anna-pw");
    window.lvwData_MouseDown(2, 0, 0, 0);
    user.Verify();

    EXPECT_EQ(window.cdlBrowse.DialogTitle(), "Search for component");
    EXPECT_EQ(window.cdlBrowse.Filter(), "Objects (*.EXE, *.DLL,*.OCX)|*.EXE;*.DLL;*.OCX|All Files(*.*)|*.*");
    std::string expected = m_original;
    const std::string old = "#..\\bin\\Tools.dll#Tools";
    // Only the Reference line changes: the old path between its '#' separators is replaced by
    // kNewPath.
    expected.replace(expected.find(old), old.size(), std::string("#") + kNewPath + "#Tools");
    EXPECT_EQ(ReadFile(kProject), expected) << "the help file line keeps the old path; nothing is added";
    EXPECT_NE(win::GetAttr(kProject) & win::vbReadOnly, 0) << "checked in";
    EXPECT_FALSE(Checkout());
    const auto history = History();
    // Two versions: the one stored in SetUp and the one checked in by the rewrite.
    ASSERT_EQ(history.size(), 2u);
    // The comment names the old path in lower case, as the row shows it, followed by the new path.
    EXPECT_EQ(history.front().comment, std::string("Builder ammended ref ..\\bin\\tools.dll to ") + kNewPath);
    EXPECT_EQ(Status(window), "Project ammended OK");
    EXPECT_EQ(row.SubItems(2), kNewPath);
    EXPECT_EQ(window.MousePointer(), ui::vbDefault);
    EXPECT_EQ(window.colMembers->Item(kLib)->Refs(), refsBefore)
        << "the member is read again only on loading";
}

TEST_F(RepointTest, ACheckInThatFailsIsReportedAndTheRowKeepsItsPath) {
    // The hook is global: it throws error 70 at the check-in's read-only copy step, and it is
    // cleared right after the click so that later tests are not affected.
    sourcesafe::SetStepHookForTests([](std::string_view step) {
        if (step == "checkin: copy read-only")
            throw vb::Error(70, "Permission denied");
    });
    ui::TestUser user;
    auto& window = Open();
    auto& row = ToolsRow(window);
    user.ExpectFile().Answer(kNewPath);
    ExpectLogin(user, "anna-pw");
    window.mnuDataPopupBrowse.UserClick();
    sourcesafe::SetStepHookForTests({});
    // A failed check-in keeps the row's old path and stores no version; the rewritten file stays
    // checked out in the working copy.
    EXPECT_EQ(Status(window), "WARNING : Failed to check-in project");
    EXPECT_EQ(row.SubItems(2), "..\\bin\\tools.dll");
    EXPECT_EQ(History().size(), 1u) << "no version stored";
    ASSERT_TRUE(Checkout()) << "still checked out, the change kept in the working copy";
    EXPECT_NE(ReadFile(kProject).find(kNewPath), std::string::npos);
}

// Three ways the rewrite stops before a check-out. In each one the file, its read-only attribute,
// the row, the history and the mouse pointer stay as they were.
TEST_F(RepointTest, NothingIsRewrittenWithoutACheckOut) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::function<void(ui::TestUser&)> script;
        std::string status;
    } cases[] = {
        {"checked out by another user",
         [this] {
             // A check-out by Ben into his own folder makes Anna's check-out fail; it stays in the
             // database for the later cases, which stop before any check-out.
             ss::Store store(machine.DriveC() / "VSS" / "srcsafe.db");
             store.SetCheckout(store.Find("$/Demo/DemoLib/DemoLib.vbp")->id, *store.FindUser("Ben"),
                               "C:\\Ben\\DemoLib.vbp", "");
         },
         [](ui::TestUser& user) {
             user.ExpectFile().Answer(kNewPath);
             ExpectLogin(user, "anna-pw");
             // The description after the fixed text and CRLF is empty here.
             user.ExpectMessage("Failed to check-out & apply changes \r\n").WithStyle(ui::vbOKOnly);
         },
         "Failed to check out..\\vb6\\demolib\\demolib.vbp"},
        {"the login skipped", [] {},
         [](ui::TestUser& user) {
             user.ExpectFile().Answer(kNewPath);
             user.ExpectDialog("frmLogin").Click("cmdCancel");
             user.ExpectMessage("Source-Control will be disabled for this session");
             // With the login skipped, the builder offers to override the read-only attribute;
             // answering No ends the attempt with "Not logged in".
             user.ExpectMessage("Attempt to override read-only attribute?")
                 .WithStyle(ui::vbYesNo + ui::vbQuestion)
                 .Titled("Plindor")
                 .Answer(ui::vbNo);
             user.ExpectMessage("Failed to check-out & apply changes \r\nNot logged in")
                 .WithStyle(ui::vbOKOnly);
         },
         "Failed to check out..\\vb6\\demolib\\demolib.vbp"},
        {"the file dialog cancelled", [] {}, [](ui::TestUser& user) { user.ExpectFile().Cancel(); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        ui::TestUser user;
        auto& window = Open();
        auto& row = ToolsRow(window);
        // Clears any status from Open, so the cancelled case can expect "".
        window.SetStatus("");
        c.script(user);
        window.mnuDataPopupBrowse.UserClick();
        user.Verify();
        EXPECT_EQ(Status(window), c.status);
        EXPECT_EQ(ReadFile(kProject), m_original);
        EXPECT_NE(win::GetAttr(kProject) & win::vbReadOnly, 0);
        EXPECT_EQ(row.SubItems(2), "..\\bin\\tools.dll");
        EXPECT_EQ(History().size(), 1u);
        EXPECT_EQ(window.MousePointer(), ui::vbDefault);
        ui::ReleaseDefaultForms();
    }
}

// DemoApp is unbound: repointing its stdole reference fails at check-out. A project reference in
// its group has no component path, so no file dialog is shown for it.
TEST_F(RepointTest, ProjectsWithoutBindingOrReferencesWithoutPathAreLeftAlone) {
    const std::string app = "..\\vb6\\demoapp\\demoapp.vbp";
    const std::string appFile = ReadFile("C:\\Work\\vb6\\DemoApp\\DemoApp.vbp");
    ui::TestUser user;
    auto& window = Open();
    window.ShowProjectReferences(app);
    ui::ListItem* stdole = nullptr;
    ui::ListItem* group = nullptr;
    for (auto* row : window.lvwData.GetListItems().Items()) {
        if (row->SubItems(2).find("stdole2.tlb") != std::string::npos)
            stdole = row;
        // rfind(..., 0) == 0 checks that the row text starts with "*\a".
        if (row->Text().rfind("*\\a", 0) == 0)
            group = row;
    }
    ASSERT_TRUE(stdole && group);

    window.lvwData.UserClickItem(*stdole);
    user.ExpectFile().Answer(kNewPath);
    ExpectLogin(user, "anna-pw");
    window.mnuDataPopupBrowse.UserClick();
    user.Verify();
    EXPECT_EQ(Status(window), "Could not check-out project, reference not changed");

    // A project of the group has no component path to replace: no dialog.
    window.lvwData.UserClickItem(*group);
    window.mnuDataPopupBrowse.UserClick();
    EXPECT_EQ(Status(window), "No component file in this reference, reference not changed");
    EXPECT_EQ(ReadFile("C:\\Work\\vb6\\DemoApp\\DemoApp.vbp"), appFile);
}

// The stored version drops the Tools reference, so the check-out replaces the working copy with a
// file in which the reference is not found. The check-out is undone and nothing is stored.
TEST_F(RepointTest, AReferenceTheCheckedOutFileNoLongerHoldsIsNotReportedAsChanged) {
    ui::TestUser user;
    auto& window = Open();
    auto& row = ToolsRow(window);
    // Meanwhile the stored project lost the reference; the check-out brings that version.
    std::string without = m_original;
    const auto tools = without.find("Reference=*\\G{5C1A2B3D");
    // Erases from the reference's start through its CRLF, the whole Reference line.
    without.erase(tools, without.find("\r\n", tools) + 2 - tools);
    {
        ss::Store store(machine.DriveC() / "VSS" / "srcsafe.db");
        store.AddVersion(store.Find("$/Demo/DemoLib/DemoLib.vbp")->id, without, *store.FindUser("Admin"), "");
    }
    const auto stored = History().front().version;
    user.ExpectFile().Answer(kNewPath);
    ExpectLogin(user, "anna-pw");
    window.mnuDataPopupBrowse.UserClick();
    user.Verify();
    EXPECT_EQ(Status(window), "Reference not found in project, reference not changed");
    EXPECT_EQ(row.SubItems(2), "..\\bin\\tools.dll");
    EXPECT_EQ(History().front().version, stored) << "nothing stored";
    EXPECT_FALSE(Checkout()) << "the check-out ended";
    EXPECT_EQ(ReadFile(kProject), without);
}

} // namespace
