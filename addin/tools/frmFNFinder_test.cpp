// The function finder: loading a file into the active project (and the environment's refusals),
// the member list, gathering procedures, Copy and Clear, and the removal offer on unload.
#include "addin/tools/frmFNFinder.h"

#include "addin/engine/AddInGlobals.h"
#include "addin/engine/TestEngine.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/TestUser.h"
#include "platform/vbide/VBComponent.h"
#include "platform/vbide/VBE.h"
#include "platform/vbide/VBProject.h"

#include <gtest/gtest.h>

namespace {

using engine_test::Write;

// The list built from this module shows that the private variable and the constant are not listed.
// Count declares Get before Let and Limit declares Let before Get, which shows which procedure a
// click on a property gathers. Hello carries a description attribute, which becomes its listed
// description.
constexpr const char* kLibrary = "Attribute VB_Name = \"modLib\"\r\n"
                                 "Option Explicit\r\n"
                                 "Private mlCount As Long\r\n"
                                 "Public Const MAX_ITEMS = 10\r\n"
                                 "Public Sub Hello()\r\n"
                                 "Attribute Hello.VB_Description = \"Says hello\"\r\n"
                                 "    MsgBox \"Hello\"\r\n"
                                 "End Sub\r\n"
                                 "\r\n"
                                 "Public Property Get Count() As Long\r\n"
                                 "    Count = mlCount\r\n"
                                 "End Property\r\n"
                                 "\r\n"
                                 "Public Property Let Count(ByVal lValue As Long)\r\n"
                                 "    mlCount = lValue\r\n"
                                 "End Property\r\n"
                                 "\r\n"
                                 "Public Property Let Limit(ByVal lValue As Long)\r\n"
                                 "End Property\r\n"
                                 "\r\n"
                                 "Public Property Get Limit() As Long\r\n"
                                 "End Property\r\n";

// Each test runs against a fresh environment written into the test machine, with the shared finder
// already shown.
class FinderTest : public engine_test::EngineTest {
protected:
    // Tools.vbp holds only modMain. The Lib folder holds a library module, a second file also
    // named modMain.bas (its component name clashes), and a text file that is not source. goVBE is
    // set so that the finder works on this environment.
    FinderTest() {
        Write(machine.DriveC() / "Work" / "modMain.bas",
              "Attribute VB_Name = \"modMain\"\r\nOption Explicit\r\n");
        Write(machine.DriveC() / "Work" / "Tools.vbp",
              "Type=Exe\r\nModule=modMain; modMain.bas\r\nName=\"Tools\"\r\n");
        Write(machine.DriveC() / "Lib" / "modLib.bas", kLibrary);
        Write(machine.DriveC() / "Lib" / "modMain.bas", "Attribute VB_Name = \"modMain\"\r\n");
        Write(machine.DriveC() / "Lib" / "Notes.txt", "notes");
        goVBE = vbide::VBE::Create();
        goVBE->VBProjects()->AddFromFile("C:\\Work\\Tools.vbp");
        components = goVBE->ActiveVBProject()->VBComponents();
        finder().Show(ui::vbModeless);
    }

    // All tests use the one default instance, so state left by one Show is visible until Unload.
    static frmFNFinder& finder() { return ui::Default<frmFNFinder>(); }

    // Browse, choosing the file; the message the finder then shows, when one is expected.
    void Browse(ui::TestUser& user, const std::string& file, const char* message = nullptr) {
        // The dialog answer is queued before the click. A message, with style 0 and the title
        // "Pilvex", is expected only when one is given, so an unexpected message fails the test.
        user.ExpectFile().Answer(file);
        if (message)
            user.ExpectMessage(message).WithStyle(0).Titled("Pilvex");
        finder().cmdBrowse.UserClick();
    }

    // Each row is written as key|text|kind|description, walking the 1-based list items, for
    // example "Hello1|Hello|Method|Says hello".
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int i = 1; i <= finder().lvwProcs.GetListItems().Count(); ++i) {
            auto& item = finder().lvwProcs.GetListItems().Item(i);
            rows.push_back(item.Key() + "|" + item.Text() + "|" + item.SubItems(1) + "|" + item.SubItems(2));
        }
        return rows;
    }

    // Clicking by key goes through the list's item click, just as a user's click would.
    void ClickRow(const std::string& key) {
        auto& list = finder().lvwProcs;
        list.UserClickItem(list.GetListItems().Item(key));
    }

    // The active project's component collection, held so that its Count shows what Browse added
    // and what Unload removed.
    std::shared_ptr<vbide::VBComponents> components;
};

// After Browse there are two components: modMain plus the added modLib. In these keys the digit
// after the name matches the kind: 1 for Method, 2 for Property.
TEST_F(FinderTest, ListsTheMembersAndGathersTheClickedProceduresForTheClipboard) {
    ui::TestUser user;
    Browse(user, "C:\\Lib\\modLib.bas");
    EXPECT_EQ(components->Count(), 2);
    EXPECT_EQ(finder().lblFilename.Caption(), "modLib");
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"Hello1|Hello|Method|Says hello", "Count2|Count|Property|<none>",
                                        "Limit2|Limit|Property|<none>"}));
    EXPECT_FALSE(finder().cmdCopy.Enabled());

    ClickRow("Count2"); // first declared as Get: the Get procedure only
    ClickRow("Limit2"); // first declared as Let: the Let procedure only
    ClickRow("Hello1");
    // Clicked procedures are appended with no separator, in click order. The two property
    // procedures carry the blank line above them, while Hello starts at its Sub line without its
    // Attribute line.
    const std::string expected =
        "\r\nPublic Property Get Count() As Long\r\n    Count = mlCount\r\nEnd Property"
        "\r\nPublic Property Let Limit(ByVal lValue As Long)\r\nEnd Property"
        "Public Sub Hello()\r\n    MsgBox \"Hello\"\r\nEnd Sub";
    EXPECT_EQ(finder().rtfCode.Text(), expected);
    EXPECT_TRUE(finder().cmdCopy.Enabled());

    // The clipboard is seeded with other text, so the check proves Copy replaced it.
    ui::Clipboard().SetText("old");
    finder().cmdCopy.UserClick();
    EXPECT_EQ(ui::Clipboard().GetText(), expected);

    finder().cmdClear.UserClick();
    EXPECT_EQ(finder().rtfCode.Text(), "");
    EXPECT_FALSE(finder().cmdCopy.Enabled());

    // Style 36 is a Yes/No question. Answering Yes removes modLib, bringing the count back to 1,
    // and the close unloads the finder.
    user.ExpectMessage("Do you wish to remove the added component from the project?")
        .WithStyle(36)
        .Answer(ui::vbYes);
    finder().cmdClose.UserClick();
    EXPECT_EQ(components->Count(), 1);
    EXPECT_FALSE(finder().IsLoaded());
}

TEST_F(FinderTest, CancellingTheDialogKeepsWhatWasListed) {
    ui::TestUser user;
    Browse(user, "C:\\Lib\\modLib.bas");
    ClickRow("Hello1");
    const std::string code = finder().rtfCode.Text();
    // A cancelled dialog leaves the caption, the rows and the gathered code unchanged.
    user.ExpectFile().Cancel();
    finder().cmdBrowse.UserClick();
    EXPECT_EQ(finder().lblFilename.Caption(), "modLib");
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_EQ(finder().rtfCode.Text(), code);
    // The prompt is matched by part of its text; answering No leaves modLib in the project.
    user.ExpectMessage("remove the added component").Answer(ui::vbNo);
    finder().Unload();
    EXPECT_EQ(components->Count(), 2) << "No keeps it";
}

TEST_F(FinderTest, RefusedFilesListTheComponentAlreadyThereOrShowTheError) {
    struct Case {
        const char* file;
        const char* message; // nullptr: listed without a message
        const char* listed;
    };
    const Case cases[] = {
        // Already part of the project, named in another letter case: listed, never offered for removal.
        {"c:\\WORK\\MODMAIN.BAS", nullptr, "modMain"},
        // Another file whose component name is taken: nothing of the project has that file.
        {"C:\\Lib\\modMain.bas", "Name conflicts with existing module", "<none>"},
        // Not a source file.
        {"C:\\Lib\\Notes.txt", "", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ui::TestUser user;
        Browse(user, c.file, c.message);
        EXPECT_EQ(finder().lblFilename.Caption(), c.listed);
        finder().Unload(); // asks nothing: the finder added nothing
        EXPECT_EQ(components->Count(), 1);
        // The finder is shown again so that the next case starts from an empty form.
        finder().Show(ui::vbModeless);
    }
}

TEST_F(FinderTest, AFailureAfterAnEarlierComponentStillShowsItsMessage) {
    ui::TestUser user;
    Browse(user, "C:\\Lib\\modLib.bas");
    // The refusal's message still appears although modLib is listed, and the modLib listing stays.
    Browse(user, "C:\\Lib\\Notes.txt", "");
    EXPECT_EQ(finder().lblFilename.Caption(), "modLib");
    EXPECT_EQ(Rows().size(), 3u);
    user.ExpectMessage("remove the added component").Answer(ui::vbYes);
    finder().Unload();
    EXPECT_EQ(components->Count(), 1);
}

// Two Browse calls add two components. The list shows only the latest file, while both are
// remembered for removal.
TEST_F(FinderTest, EveryAddedComponentIsOfferedForRemovalOnUnload) {
    Write(machine.DriveC() / "Lib" / "modMore.bas",
          "Attribute VB_Name = \"modMore\"\r\nPublic Sub More()\r\nEnd Sub\r\n");
    ui::TestUser user;
    Browse(user, "C:\\Lib\\modLib.bas");
    Browse(user, "C:\\Lib\\modMore.bas");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"More1|More|Method|<none>"}));
    // The prompts come in the order the components were added: No keeps modLib, and Yes removes
    // modMore, leaving modLib as item 2.
    user.ExpectMessage("remove the added component").Answer(ui::vbNo);
    user.ExpectMessage("remove the added component").Answer(ui::vbYes);
    finder().Unload();
    ASSERT_EQ(components->Count(), 2);
    EXPECT_EQ(components->Item(2)->Name(), "modLib");

    // After Unload, the next Show starts with no file, no rows and Copy disabled.
    finder().Show(ui::vbModeless); // the next showing starts empty
    EXPECT_EQ(finder().lblFilename.Caption(), "<none>");
    EXPECT_TRUE(Rows().empty());
    EXPECT_FALSE(finder().cmdCopy.Enabled());
}

} // namespace
