// Source control from the main window, against a small source-control database: DemoLib's folder is
// the working folder of $/Demo/DemoLib for the user Anna, and DemoLib's project is bound to it.
#include <gtest/gtest.h>

#include "builder/TestWindow.h"
#include "builder/frmBuilder.h"
#include "builder/frmLabel.h"
#include "platform/sourcesafe/Automation.h"
#include "platform/sourcesafe/SrcSafeIni.h"
#include "platform/sourcesafe/Store.h"
#include "platform/ui/TestUser.h"
#include "shared/RegistryTools.h"

namespace {

using builder_test::WindowTest;
namespace ss = sourcesafe;

constexpr const char* kLib = "..\\vb6\\demolib\\demolib.vbp";
constexpr const char* kLibFolder = "C:\\Work\\vb6\\DemoLib";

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
        store.AddFile(lib.id, "COrder.cls", "order v2\r\n", admin, "");
        store.AddFile(lib.id, "COrderLine.cls", ReadFile("C:\\Work\\vb6\\DemoLib\\COrderLine.cls"), admin,
                      "");
        const auto docs = store.AddProject(lib.id, "Docs", admin, "");
        store.AddFile(docs.id, "Notes.txt", "notes\r\n", admin, "");
        store.SetWorkingFolder(store.FindUser("Anna")->id, lib.id, kLibFolder);
        // The working copies as a get leaves them: read-only; COrder.cls is out of date.
        for (const char* file : {"COrder.cls", "COrderLine.cls"})
            win::SetAttr(std::string(kLibFolder) + "\\" + file, win::vbReadOnly);
        WriteFile(std::string(kLibFolder) + "\\mssccprj.scc",
                  "SCC = This is a Source Code Control file\r\n\r\n[DemoLib.vbp]\r\n"
                  "SCC_Aux_Path = \"C:\\VSS\"\r\nSCC_Project_Name = \"$/Demo/DemoLib\", BAAAAAAA\r\n");
        RegistryTools::subSetRegistryValue(clsOptions::SettingsKey, "INIPath", "C:\\VSS\\srcsafe.ini");
        RegistryTools::subSetRegistryValue(clsOptions::SettingsKey, "User", "Anna");
    }

    frmBuilder& Open() {
        auto& window = ui::Default<frmBuilder>();
        window.Show(ui::vbModeless);
        window.LoadProject("Demo.bpf");
        return window;
    }

    static void ExpectLogin(ui::TestUser& user, const std::string& password) {
        user.ExpectDialog("frmLogin")
            .On<ui::TextBox>("txtPassword", [password](ui::TextBox& box) { box.UserType(password); })
            .Click("cmdOK");
    }

    static std::string Status(frmBuilder& window) { return window.stbStatus.GetPanels().Item(1).Text(); }
    static ui::Node& Node(frmBuilder& window, const std::string& project) {
        for (auto* node : window.tvwProjects.GetNodes().Items())
            if (node->Key() == "x)" + project)
                return *node;
        throw std::invalid_argument(project);
    }
    std::string Order() { return ReadFile(std::string(kLibFolder) + "\\COrder.cls"); }
};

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
             user.ExpectDialog("frmLogin")
                 .On<ui::TextBox>("txtPassword", [](ui::TextBox& box) { box.UserType("wrong"); })
                 .Click("cmdOK")
                 .On<ui::TextBox>("txtPassword",
                                  [](ui::TextBox& box) {
                                      EXPECT_EQ(box.SelLength(), 5) << "the password is selected";
                                      box.SetText("anna-pw");
                                  })
                 .Click("cmdOK");
             user.ExpectMessage("Could not log in to source-safe");
         },
         true, false, false},
        {"skipped",
         [](ui::TestUser& user) {
             user.ExpectDialog("frmLogin").Click("cmdCancel");
             user.ExpectMessage("Source-Control will be disabled for this session");
         },
         false, true, false},
        {"refused",
         [](ui::TestUser& user) {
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
        EXPECT_EQ(Status(window),
                  c.loggedIn ? "Logged into VSS Successfully" : "ERROR Logging into source-safe")
            << c.name;
        EXPECT_EQ(window.mnuToolsLogin.Enabled(), !c.loggedIn) << c.name;
        for (ui::Menu* entry : {&window.mnuToolsLabel, &window.mnuToolsGetLatest, &window.mnuToolsHighlight})
            EXPECT_EQ(entry->Enabled(), c.loggedIn) << c.name << " " << entry->Name();
        // The next source-control call asks again only after a refused login.
        if (c.asksAgain)
            ExpectLogin(user, "anna-pw");
        window.LoginSourceSafe();
        user.Verify();
        EXPECT_EQ(window.mbLoggedIn, c.loggedIn || c.asksAgain) << c.name;
        ui::ReleaseDefaultForms();
    }
}

TEST_F(SourceControlTest, WithoutADatabaseFileTheFileIsAskedForFirst) {
    RegistryTools::subSetRegistryValue(clsOptions::SettingsKey, "INIPath", "");
    ui::TestUser user;
    auto& window = Open();
    user.ExpectFile().Cancel();
    EXPECT_FALSE(window.GetLatestVersion(kLib));
    EXPECT_NE(Status(window).find("Failed GET : "), std::string::npos) << Status(window);
    EXPECT_FALSE(window.mbLoggedIn);
    EXPECT_FALSE(window.mbLoginSkipped);

    user.ExpectFile().Answer("C:\\VSS\\srcsafe.ini");
    ExpectLogin(user, "anna-pw");
    window.mnuToolsLogin_Click();
    EXPECT_TRUE(window.mbLoggedIn);
    EXPECT_EQ(window.msINIPath, "C:\\VSS\\srcsafe.ini");
}

TEST_F(SourceControlTest, HighlightGetChangedAndGetAll) {
    ui::TestUser user;
    auto& window = Open();
    ExpectLogin(user, "anna-pw");
    window.mnuToolsHighlight_Click();
    EXPECT_EQ(Status(window), "Finished scanning for changes");
    EXPECT_EQ(Node(window, kLib).Image(), "projectwarning");
    for (const char* other : {"..\\vb6\\demoapp\\demoapp.vbp", "demoreport\\demoreport.vbp"})
        EXPECT_EQ(Node(window, other).Image(), "vbproject") << "not bound: " << other;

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

    win::SetAttr(std::string(kLibFolder) + "\\Docs\\Notes.txt", win::vbReadOnly);
    window.mnuToolsGetLatestALL_Click();
    EXPECT_EQ(ReadFile(std::string(kLibFolder) + "\\Docs\\Notes.txt"), "notes\r\n");
    EXPECT_EQ(Status(window), "Get completed");
}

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

TEST_F(SourceControlTest, TheBuildRunGetsTheLatestSources) {
    ui::TestUser user;
    auto& window = Open();
    std::filesystem::create_directories(machine.DriveC() / "VB");
    window.msVBPath = "C:\\VB\\missing.exe";
    window.moOptions->SetGetLatest(true);
    window.moOptions->SetChangeRefs(true);
    for (int row = 1; row <= 2; ++row)
        window.lvwQueue.GetListItems().Item(row).SetChecked(false);
    ExpectLogin(user, "anna-pw");
    user.ExpectMessage("Error 53").Answer(ui::vbAbort); // the compiler is missing: no build log
    user.ExpectMessage("Error Building");
    window.mnuFileBuild_Click();
    user.Verify();
    EXPECT_EQ(Order(), "order v2\r\n");
}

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
            dialog.txtVSSProject.SetText("$/Nothing");
        })
        .Click("cmdOK")
        .Do<frmLabel>([](frmLabel& dialog) { dialog.txtVSSProject.SetText("$/Demo/DemoLib"); })
        .Click("cmdOK");
    user.ExpectMessage("Failed to Label Project");
    window.mnuToolsLabel_Click();
    user.Verify();
    ss::Store store(machine.DriveC() / "VSS" / "srcsafe.db");
    const auto labels = store.Labels(store.Find("$/Demo/DemoLib/COrder.cls")->id);
    ASSERT_EQ(labels.size(), 1u);

    window.colMembers->Clear();
    user.ExpectMessage("No Projects to Label!!");
    window.mnuToolsLabel_Click();
}

} // namespace
