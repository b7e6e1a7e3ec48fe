// The component information window: its fields, the status text of each source-control state and
// the member lines, for a small project written into a private machine.
#include "addin/tools/frmInfo.h"

#include "addin/engine/TestEngine.h"
#include "platform/ui/TestUser.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBProject.h"

#include <gtest/gtest.h>

namespace {

using engine_test::Write;

// The module has one member of each kind: a private variable, a public constant, an event, a
// private Sub, a Property Get and a Friend Function.
class InfoTest : public engine_test::EngineTest {
protected:
    // The test file holds 11 written lines, but the window is expected to show 10, so the
    // Attribute line is not among the counted code lines.
    InfoTest() {
        Write(machine.DriveC() / "Work" / "modTools.bas", "Attribute VB_Name = \"modTools\"\r\n"
                                                          "Option Explicit\r\n"
                                                          "Private mlCount As Long\r\n"
                                                          "Public Const MAX_ITEMS = 10\r\n"
                                                          "Public Event Changed()\r\n"
                                                          "Private Sub Form_Load()\r\n"
                                                          "End Sub\r\n"
                                                          "Public Property Get Count() As Long\r\n"
                                                          "End Property\r\n"
                                                          "Friend Function Total() As Long\r\n"
                                                          "End Function\r\n");
        Write(machine.DriveC() / "Work" / "Tools.vbp",
              "Type=Exe\r\nModule=modTools; modTools.bas\r\nName=\"Tools\"\r\n");
        vbe = vbide::VBE::Create();
        vbe->VBProjects()->AddFromFile("C:\\Work\\Tools.vbp");
        module = vbe->ActiveVBProject()->VBComponents()->Item("modTools");
    }

    // CloseAll releases the windows Display kept alive, so none carries over into the next test.
    ~InfoTest() override { frmInfo::CloseAll(); }

    // ListBox indexes are 0-based, unlike the 1-based collections in the other code.
    std::vector<std::string> Entries(frmInfo& window) {
        std::vector<std::string> entries;
        entries.reserve(window.lbFunctions.ListCount());
        for (int i = 0; i < window.lbFunctions.ListCount(); ++i)
            entries.push_back(window.lbFunctions.List(i));
        return entries;
    }

    std::shared_ptr<vbide::VBE> vbe;
    std::shared_ptr<vbide::VBComponent> module;
};

TEST_F(InfoTest, ShowsNameFileLinesAndEveryMemberWithKindAndScope) {
    auto window = ui::New<frmInfo>();
    window->Display(module.get());
    EXPECT_TRUE(window->Visible());
    EXPECT_FALSE(window->IsModal());
    EXPECT_EQ(window->Caption(), "Component Information");
    EXPECT_EQ(window->txtCompName.Text(), "modTools");
    EXPECT_EQ(window->txtFilename.Text(), "modTools.bas");
    EXPECT_EQ(window->txtLines.Text(), "10");
    // Entries follow declaration order, and each shows its kind and whether its scope is Private
    // or Public.
    EXPECT_EQ(Entries(*window), (std::vector<std::string>{
                                    "(Variable)\t - mlCount(Private)", "(Constant)\t - MAX_ITEMS(Public)",
                                    "(Event)\t - Changed(Public)", "(Method)\t - Form_Load(Private)",
                                    "(Property)\t - Count(Public)",
                                    "(Method)\t - Total(Public)", // Friend counts as public
                                }));
    // Close unloads this window only.
    window->Command1.UserClick();
    EXPECT_FALSE(window->IsLoaded());
}

TEST_F(InfoTest, StatusTextAndCheckBoxFollowTheSourceControlState) {
    struct Case {
        long state;
        const char* text;
        int checked;
    };
    // Only state 0 leaves the box unticked. The single flags each have their own text, while the
    // combinations 3 and 6 read as unknown yet still tick the box.
    const Case cases[] = {
        {0, "- File is not under source code control.", 0},
        {1, "- File is under source code control.", 1},
        {2, "- File is checked out to current user.", 1},
        {4, "- File is checked out to another user.", 1},
        {32, "- The file is out of date.", 1},
        {512, "- The file is shared between projects.", 1},
        {3, "- File under source code control (Status unknown).", 1},
        {6, "- File under source code control (Status unknown).", 1},
    };
    for (const Case& c : cases) {
        // The state is set on the component before each Display, which reads it once.
        module->SetIconState(c.state);
        auto window = ui::New<frmInfo>();
        window->Display(module.get());
        EXPECT_EQ(window->lblVSSStatus.Caption(), c.text) << c.state;
        EXPECT_EQ(window->chkVSSControl.Value(), c.checked) << c.state;
        // Each window is unloaded before the next case, so the next Display prunes it.
        window->Unload();
    }
}

TEST_F(InfoTest, ANewModuleIsNotYetSavedAndHasNoMembers) {
    // A newly added module has no file name and no members, which gives the unsaved text and an
    // empty list.
    auto fresh = vbe->ActiveVBProject()->VBComponents()->Add(vbide::vbext_ct_StdModule);
    auto window = ui::New<frmInfo>();
    window->Display(fresh.get());
    EXPECT_EQ(window->txtFilename.Text(), "<Not yet saved>");
    EXPECT_TRUE(Entries(*window).empty());
}

// The first window keeps the name it showed after a second instance displays another component.
TEST_F(InfoTest, EachCallOpensItsOwnWindowThatKeepsWhatItShowed) {
    auto first = ui::New<frmInfo>();
    first->Display(module.get());
    auto fresh = vbe->ActiveVBProject()->VBComponents()->Add(vbide::vbext_ct_ClassModule);
    auto second = ui::New<frmInfo>();
    second->Display(fresh.get());
    EXPECT_TRUE(first->Visible());
    EXPECT_TRUE(second->Visible());
    EXPECT_EQ(first->txtCompName.Text(), "modTools");
    EXPECT_EQ(second->txtCompName.Text(), fresh->Name());
}

// A resource component has no code module. Its failure is reported as error 91, answered with
// Abort, and the window stays hidden.
TEST_F(InfoTest, AComponentWithoutCodeGoesToTheErrorReport) {
    Write(machine.DriveC() / "Work" / "Other.res", "RES");
    auto resource = vbe->ActiveVBProject()->VBComponents()->AddFile("C:\\Work\\Other.res");
    ui::TestUser user;
    user.ExpectMessage("Error 91").Answer(ui::vbAbort);
    auto window = ui::New<frmInfo>();
    window->Display(resource.get());
    EXPECT_FALSE(window->Visible());
}

} // namespace
