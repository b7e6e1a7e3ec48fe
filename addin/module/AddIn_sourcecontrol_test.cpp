// The read-only check and the binding file, against a real source-control database created by its
// class name, as the add-in does: components refused by kind, read-only files left alone or checked
// out and reloaded, check-outs that fail and what they tell the progress window.
#include "addin/module/AddInModule.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/CPilvex.h"
#include "addin/engine/clsMessages.h"
#include "addin/engine/frmMessage.h"
#include "platform/sourcesafe/Automation.h"
#include "platform/sourcesafe/TestDatabase.h"
#include "platform/ui/Form.h"
#include "platform/ui/TestUser.h"
#include "platform/vb/App.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBProject.h"
#include "platform/win/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using sourcesafe::test::ReadNative;
using sourcesafe::test::ScopedEnv;
using sourcesafe::test::WriteNative;
namespace fs = std::filesystem;

// What the database holds at first. kModule2 adds a Beep line and is what Ben checks in, so a
// reload can be told apart by that line.
const std::string kModule1 =
    "Attribute VB_Name = \"modMain\"\r\nOption Explicit\r\n\r\nSub Main()\r\nEnd Sub\r\n";
const std::string kModule2 =
    "Attribute VB_Name = \"modMain\"\r\nOption Explicit\r\n\r\nSub Main()\r\n    Beep\r\nEnd Sub\r\n";
// The binding as source control writes it: section [Demo.vbp] names $/Demo, the project holding
// modMain.bas.
const std::string kBinding =
    "SCC = This is a Source Code Control file\r\n\r\n[Demo.vbp]\r\n"
    "SCC_Aux_Path = \"\\\\server\\vss\\\"\r\nSCC_Project_Name = \"$/Demo\", BAAAAAAA\r\n";

// Answers no lines while goMessages does not exist, so looking never creates the progress window.
std::vector<std::string> StatusLines() {
    std::vector<std::string> lines;
    if (!goMessages)
        return lines;
    auto& list = clsMessages::Window().lbStatus;
    for (int i = 0; i < list.ListCount(); ++i)
        lines.push_back(list.List(i));
    return lines;
}

// A source-control database with the project $/Demo (modMain.bas), Anna logged in automatically as
// the machine's user, her working folder <tmp>/anna/Demo fetched (read-only) beside Demo.vbp and its
// binding file, and the project open in the environment.
class ReadOnlyCheckTest : public sourcesafe::test::TestDatabase {
protected:
    // Both variables hold for the fixture's life and are put back by ScopedEnv. The failing cases
    // below show that TAMSIK_USER picks the user who logs in and SSDIR the database folder.
    ReadOnlyCheckTest() : m_user("TAMSIK_USER", "Anna"), m_ssdir("SSDIR", (root / "vss").string()) {
        sourcesafe::SrcSafeIni::Write(ini, "srcsafe.db", true);
        {
            // The Store exists only inside this block, so it is destroyed before the automation
            // objects below open the same database.
            sourcesafe::Store store(root / "vss" / "srcsafe.db");
            const auto admin = *store.FindUser("Admin");
            const auto demo = store.AddProject(store.Root().id, "Demo", admin, "");
            m_moduleId = store.AddFile(demo.id, "modMain.bas", kModule1, admin, "first").id;
            store.SetWorkingFolder(store.FindUser("Anna")->id, demo.id, Win(DemoFolder()));
            // Ben's working folder is where BenChangesTheModule writes his version before checking
            // it in.
            store.SetWorkingFolder(store.FindUser("Ben")->id, demo.id, Win(root / "ben" / "Demo"));
        }
        // Fetches $/Demo into Anna's working folder. The fetched modMain.bas is read-only, which
        // the later tests start from.
        Anna()->VSSItem("$/Demo")->Get();
        WriteNative(DemoFolder() / "Demo.vbp",
                    "Type=Exe\r\nModule=modMain; modMain.bas\r\nName=\"Demo\"\r\n");
        WriteNative(DemoFolder() / "mssccprj.scc", kBinding);

        sourcesafe::RegisterAutomation();
        // The application title is saved here and put back by the destructor.
        m_previousTitle = vb::App().Title();
        vb::App().SetTitle("Pilvex");
        // Source control is on by default; the tests that need it off turn it off themselves.
        EnsureEngine().SetSourceControl(true);
        EnsureEngine().SetVSSComment("Pilvex");
        vbe = vbide::VBE::Create();
        vbe->VBProjects()->AddFromFile(Win(DemoFolder() / "Demo.vbp"));
        module = vbe->ActiveVBProject()->VBComponents()->Item("modMain");
    }
    ~ReadOnlyCheckTest() override {
        // The component and environment handles are dropped first, then the add-in's shared
        // objects and default forms, and only then is the title restored.
        module.reset();
        vbe.reset();
        ReleaseSharedObjects();
        ui::ReleaseDefaultForms();
        vb::App().SetTitle(m_previousTitle);
    }

    fs::path DemoFolder() const { return root / "anna" / "Demo"; }
    std::string ModulePath() const { return Win(DemoFolder() / "modMain.bas"); }
    // 0 when nobody has the file checked out; the tests expect 2 once Anna holds the check-out.
    int State() { return Anna()->VSSItem("$/Demo/modMain.bas")->IsCheckedOut(); }

    // Ben checks out, changes and checks in the module: Anna's copy is one version behind.
    void BenChangesTheModule() {
        auto item = Ben()->VSSItem("$/Demo/modMain.bas");
        item->Checkout("Ben");
        WriteNative(root / "ben" / "Demo" / "modMain.bas", kModule2);
        item->Checkin("Beep");
    }

    std::shared_ptr<vbide::VBE> vbe;
    std::shared_ptr<vbide::VBComponent> module;

private:
    ScopedEnv m_user;
    ScopedEnv m_ssdir;
    sourcesafe::Id m_moduleId{0};
    std::string m_previousTitle;
};

TEST_F(ReadOnlyCheckTest, ResourceFilesAndRelatedDocumentsAreAlwaysRefused) {
    // The length 4 is needed: built from the literal alone, the string would end at its first NUL
    // and the file would be empty.
    WriteNative(DemoFolder() / "Demo.res", std::string("\0\0\0\0", 4));
    WriteNative(DemoFolder() / "ReadMe.txt", "notes\r\n");
    const auto project = vbe->ActiveVBProject();
    // Every combination of source control off or on, and of writable or read-only, answers True.
    // The kind is decided in FileSkip's first step, before the file is looked at.
    for (const bool sourceControl : {false, true}) {
        EnsureEngine().SetSourceControl(sourceControl);
        for (const auto type : {vbide::vbext_ct_ResFile, vbide::vbext_ct_RelatedDocument}) {
            const std::string file =
                Win(DemoFolder() / (type == vbide::vbext_ct_ResFile ? "Demo.res" : "ReadMe.txt"));
            SCOPED_TRACE(file + (sourceControl ? " with source control" : ""));
            auto component = vbide::VBComponent::Load(project, type, file);
            EXPECT_TRUE(AddIn::FileSkip(*component)) << "writable";
            win::SetAttr(file, win::vbReadOnly);
            EXPECT_TRUE(AddIn::FileSkip(*component)) << "read-only";
            win::SetAttr(file, win::vbNormal);
        }
    }
    // State() concerns modMain.bas; 0 here shows that refusing these kinds never reached a
    // check-out.
    EXPECT_EQ(State(), 0) << "nothing was checked out";
    EXPECT_TRUE(StatusLines().empty());
}

TEST_F(ReadOnlyCheckTest, WritableAndNeverSavedComponentsMayBeChanged) {
    // A newly added module was never saved, so FileNames(1) is empty and FileSkip answers False at
    // once.
    auto unsaved = vbe->ActiveVBProject()->VBComponents()->Add(vbide::vbext_ct_StdModule);
    EXPECT_FALSE(AddIn::FileSkip(*unsaved));
    // The fetched copy is read-only; clearing the bit makes the saved module writable.
    win::SetAttr(ModulePath(), win::vbNormal);
    EXPECT_FALSE(AddIn::FileSkip(*module));
    EXPECT_EQ(State(), 0) << "a writable file is not checked out";
    EXPECT_TRUE(StatusLines().empty());
}

TEST_F(ReadOnlyCheckTest, ReadOnlyFileWithoutSourceControlIsRefusedSilently) {
    EnsureEngine().SetSourceControl(false);
    // The fetched file is still read-only, so with source control off it is refused with no
    // check-out and no status line.
    EXPECT_TRUE(AddIn::FileSkip(*module));
    EXPECT_EQ(State(), 0);
    EXPECT_TRUE(StatusLines().empty());
}

TEST_F(ReadOnlyCheckTest, ReadOnlyFileIsCheckedOutAndReloaded) {
    // Ben's check-in puts the database one version ahead of Anna's file, so the check-out's reload
    // shows up in the component's code.
    BenChangesTheModule();
    EXPECT_FALSE(AddIn::FileSkip(*module));
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(win::GetAttr(ModulePath()) & win::vbReadOnly, 0);
    EXPECT_EQ(ReadNative(DemoFolder() / "modMain.bas"), kModule2);
    EXPECT_EQ(module->CodeModule()->Lines(4, 1), "    Beep") << "the component shows the checked-out version";
    EXPECT_TRUE(StatusLines().empty());
}

TEST_F(ReadOnlyCheckTest, FailedCheckOutLeavesTheComponentRefusedWithTwoStatusLines) {
    const std::string stillReadOnly = "Item 'modMain' is still read-only.";
    const struct {
        const char* what;
        std::function<void()> arrange;
        std::string message;
    } cases[] = {
        {"checked out by another user", [this] { Ben()->VSSItem("$/Demo/modMain.bas")->Checkout("Ben"); },
         "Could not check-out file " + ModulePath() + ", checked out by another user."},
        {"wrong user", [] { ::setenv("TAMSIK_USER", "Carl", 1); },
         "Error logging into SourceSafe: Invalid user name"},
        {"no database", [this] { ::setenv("SSDIR", (root / "missing").c_str(), 1); },
         "Error logging into SourceSafe: Invalid SRCSAFE.INI file."},
        {"no binding file and unknown by its path", [this] { fs::remove(DemoFolder() / "mssccprj.scc"); },
         "Could not check-out file " + ModulePath()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh ScopedEnv per case means that whatever the case's arrange sets with setenv is
        // undone when the iteration ends, and the next case logs in as Anna again.
        ScopedEnv user("TAMSIK_USER", "Anna");
        ScopedEnv ssdir("SSDIR", (root / "vss").string());
        c.arrange();
        // Dropping the messages object and the default forms gives each case an empty status list,
        // so only its own two lines are compared.
        goMessages.reset();
        ui::ReleaseDefaultForms();
        EXPECT_TRUE(AddIn::FileSkip(*module));
        // Two lines in this order: the check-out's message, then the line from the look after the
        // reload.
        EXPECT_EQ(StatusLines(), (std::vector<std::string>{c.message, stillReadOnly}));
        EXPECT_NE(win::GetAttr(ModulePath()) & win::vbReadOnly, 0);
    }
}

TEST_F(ReadOnlyCheckTest, ComponentIsCheckedOutUnderItsOwnProjectNotTheActiveOne) {
    const fs::path other = root / "anna" / "Other";
    WriteNative(other / "Other.vbp", "Type=Exe\r\nName=\"Other\"\r\n");
    // Other's binding names $/App, which the database does not hold, so a check-out through the
    // active project's binding could not succeed.
    WriteNative(other / "mssccprj.scc", "[Other.vbp]\r\nSCC_Project_Name = \"$/App\", CAAAAAAA\r\n");
    vbe->VBProjects()->AddFromFile(Win(other / "Other.vbp"));
    vbe->SetActiveVBProject(vbe->VBProjects()->Item(2));
    ASSERT_EQ(vbe->ActiveVBProject()->Name(), "Other");
    EXPECT_FALSE(AddIn::FileSkip(*module));
    // 2 shows the check-out went through $/Demo, the binding beside the module's own Demo.vbp.
    EXPECT_EQ(State(), 2);
}

TEST_F(ReadOnlyCheckTest, FileAlreadyCheckedOutToTheUserIsTakenAsItIs) {
    Anna()->VSSItem("$/Demo/modMain.bas")->Checkout("earlier");
    ui::TestUser user; // nothing is asked
    std::string message = "before";
    // CheckOutFile is called directly. With the file already Anna's, it answers True and leaves
    // message untouched, so "before" survives.
    EXPECT_TRUE(EnsureEngine().CheckOutFile(ModulePath(), "$/Demo", message));
    EXPECT_EQ(message, "before");
    EXPECT_EQ(State(), 2);
}

TEST_F(ReadOnlyCheckTest, WritableLocalCopyIsReplacedOnlyOnYes) {
    const struct {
        int answer;
        bool result;
        const char* message;
        int state;
        std::string content;
    } cases[] = {
        {ui::vbNo, false, "Could not check-out file modMain.bas, already writable!", 0, "local edit\r\n"},
        {ui::vbYes, true, "", 2, kModule1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Each case starts from a writable local copy holding a local edit, so only the answer
        // differs: No keeps the edit and fails, Yes replaces it with kModule1 from the database
        // and checks the file out.
        win::SetAttr(ModulePath(), win::vbNormal);
        WriteNative(DemoFolder() / "modMain.bas", "local edit\r\n");
        ui::TestUser user;
        user.ExpectMessage("modMain.bas is writable. Replace?").Answer(c.answer);
        std::string message;
        EXPECT_EQ(EnsureEngine().CheckOutFile(ModulePath(), "$/Demo", message), c.result);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(State(), c.state);
        EXPECT_EQ(ReadNative(DemoFolder() / "modMain.bas"), c.content);
    }
}

// ---- The binding file

class BindingFileTest : public ::testing::Test {
protected:
    // TestMachine provides a drive C: of its own; Folder() is C:\Work\Demo on that drive.
    win::TestMachine machine;
    fs::path Folder() const { return machine.DriveC() / "Work" / "Demo"; }
};

TEST_F(BindingFileTest, ProjectNameIsTheFirstFieldWithoutQuotes) {
    const struct {
        const char* what;
        std::string binding;
        const char* expected;
    } cases[] = {
        {"as written by source control", kBinding, "$/Demo"},
        {"no blanks around =", "[Demo.vbp]\r\nSCC_Project_Name=\"$/Demo\",BAAAAAAA\r\n", "$/Demo"},
        {"section and key in another case", "[DEMO.VBP]\r\nscc_project_name = \"$/Demo\", BAAAAAAA\r\n",
         "$/Demo"},
        {"blanks inside the quotes", "[Demo.vbp]\r\nSCC_Project_Name = \"$/My Apps/Demo\", X\r\n",
         "$/My Apps/Demo"},
        {"unquoted, no comma", "[Demo.vbp]\r\nSCC_Project_Name = $/Demo\r\n", "$/Demo"},
        {"only quotes", "[Demo.vbp]\r\nSCC_Project_Name = \"$/Demo\"\r\n", "$/Demo"},
        {"another project's section", "[Other.vbp]\r\nSCC_Project_Name = \"$/Other\", X\r\n", ""},
        {"two projects in one folder",
         "[Other.vbp]\r\nSCC_Project_Name = \"$/Other\", X\r\n[Demo.vbp]\r\nSCC_Project_Name = \"$/Demo\", "
         "Y\r\n",
         "$/Demo"},
        {"no key", "[Demo.vbp]\r\nSCC_Aux_Path = \"\\\\server\\vss\\\"\r\n", ""},
        {"LF line ends", "[Demo.vbp]\nSCC_Project_Name = \"$/Demo\", BAAAAAAA\n", "$/Demo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case overwrites the same binding file, and Demo.vbp's section is read from it.
        WriteNative(Folder() / "mssccprj.scc", c.binding);
        EXPECT_EQ(AddIn::VSSProjectName("Demo.vbp", "C:\\Work\\Demo\\Demo.vbp"), c.expected);
    }
}

TEST_F(BindingFileTest, BindingFileIsLookedForInTheProjectsFolder) {
    // The only binding is in the root of C:. C:\Root.vbp finds it, C:\Work\Demo has none, and a
    // path with no folder answers "" even though the root holds a binding.
    WriteNative(machine.DriveC() / "mssccprj.scc", "[Root.vbp]\r\nSCC_Project_Name = \"$/Root\", X\r\n");
    EXPECT_EQ(AddIn::VSSProjectName("Root.vbp", "C:\\Root.vbp"), "$/Root") << "a drive's root folder";
    EXPECT_EQ(AddIn::VSSProjectName("Demo.vbp", "C:\\Work\\Demo\\Demo.vbp"), "") << "no binding file";
    EXPECT_EQ(AddIn::VSSProjectName("Root.vbp", ""), "") << "a project never saved";
    EXPECT_EQ(AddIn::VSSProjectName("Root.vbp", "Root.vbp"), "") << "no folder";
}

} // namespace
