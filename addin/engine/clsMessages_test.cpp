// The progress window: clsMessages' state machine, frmMessage's buttons and the elastic layout.
#include "addin/engine/CPilvex.h"
#include "addin/engine/TestEngine.h"
#include "addin/engine/clsMessages.h"
#include "addin/engine/frmMessage.h"

#include "platform/ui/TestUser.h"
#include "platform/vbide/CommandBarControls.h"
#include "platform/vbide/CommandBars.h"
#include "platform/vbide/VBE.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using engine_test::EngineTest;

// Every test starts after EnsureEngine and EnsureMessages and with the caption set, so Show has a
// known caption to copy to the form.
class MessagesTest : public EngineTest {
protected:
    MessagesTest() {
        EnsureEngine();
        EnsureMessages();
        goMessages->SetCaption("Pilvex");
    }

    // This is the one form held by clsMessages, which the tests read directly; as
    // MessageTextGoesToTheWindowOnlyWhileShown shows, reaching it this way does not load it.
    frmMessage& Window() { return clsMessages::Window(); }

    // Copies the status entries in list order, index 0 to ListCount minus one, so a whole run
    // compares against one vector; an empty list gives an empty vector.
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        lines.reserve(Window().lbStatus.ListCount());
        for (int i = 0; i < Window().lbStatus.ListCount(); ++i)
            lines.push_back(Window().lbStatus.List(i));
        return lines;
    }

    // The environment with the add-in's toolbar of seven buttons.
    std::shared_ptr<vbide::CommandBar> AddToolbar() {
        // A fresh environment replaces whatever an earlier step installed, so SetButtonState finds
        // the bar added next by the caption's name.
        goVBE = vbide::VBE::Create();
        auto bar = goVBE->CommandBars()->Add("Pilvex");
        // The bar gets seven controls, numbered 1 to 7 through Item; ButtonStates expects
        // SetButtonState to switch the first five and leave the last two enabled.
        for (int i = 0; i < 7; ++i)
            bar->Controls()->Add();
        return bar;
    }
};

// With the fixture's defaults, Show(true) copies the caption and message text to the form, starts
// with an empty status list, keeps the progress bar hidden and disabled, and sets the hourglass.
TEST_F(MessagesTest, ShowPreparesAndShowsTheWindow) {
    goMessages->SetMessageText("Adding Error Code, please wait...");
    goMessages->Show(true);
    frmMessage& form = Window();
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(form.Caption(), "Pilvex");
    EXPECT_EQ(form.lblHeading.Caption(), "Adding Error Code, please wait...");
    EXPECT_EQ(form.lbStatus.ListCount(), 0);
    EXPECT_FALSE(form.prgProgress.Visible());
    EXPECT_FALSE(form.prgProgress.Enabled());
    EXPECT_EQ(form.MousePointer(), ui::vbHourglass) << "loading sets the hourglass";
}

// Resize is off, so no layout moves the bar after Show; the checks read the placement that Show
// computes from the heading.
TEST_F(MessagesTest, ShowPlacesTheProgressBarBelowTheHeading) {
    goMessages->SetProgressBar(true);
    goMessages->SetResize(false); // no layout on showing, so the placement stays
    goMessages->SetMessageText("Numbering");
    goMessages->Show(true);
    frmMessage& form = Window();
    EXPECT_FALSE(form.AllowResize());
    EXPECT_TRUE(form.prgProgress.Visible());
    // The heading is its text's height plus 50, and the bar sits 100 below the heading's bottom.
    EXPECT_EQ(form.lblHeading.Height(), form.TextHeight("Numbering") + 50);
    EXPECT_EQ(form.prgProgress.Top(), form.lblHeading.Top() + form.lblHeading.Height() + 100);
    EXPECT_EQ(form.prgProgress.Left(), 100);
    // Left 100 and width Width minus 300 leave 100 on the left and 200 on the right, so a
    // 7200-wide form gives a 6900-wide bar.
    EXPECT_EQ(form.prgProgress.Width(), form.Width() - 300);
}

// A line is dropped only when it equals, case-sensitively, the line added just before it: "a",
// "b", "a" keeps all three, and "x y y y x" loses the two inner repeats.
TEST_F(MessagesTest, StatusLinesSkipARepeatOfTheLastOne) {
    struct Case {
        std::vector<std::string> Added, Shown;
    };
    // The empty-string case shows nothing, because the remembered last line is empty at the start
    // of a run and each "" repeats it.
    const Case cases[] = {
        {{"a", "a"}, {"a"}},
        {{"a", "b", "a"}, {"a", "b", "a"}},
        {{"a", "A"}, {"a", "A"}},
        {{"", ""}, {}}, // the last line starts empty
        {{"x", "y", "y", "y", "x"}, {"x", "y", "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Added));
        // Each case starts with Show(true), which empties the list and the remembered line;
        // otherwise Shown would also hold the lines of earlier cases.
        goMessages->Show(true);
        for (const auto& line : c.Added)
            goMessages->AddStatus(line);
        EXPECT_EQ(Lines(), c.Shown);
    }
}

// Hide forgets the last line, so the second run's "Done" is shown even though it equals the first
// run's last line.
TEST_F(MessagesTest, ANewRunShowsItsFirstLineEvenIfItRepeatsTheLastRun) {
    goMessages->Show(true);
    goMessages->AddStatus("Done");
    goMessages->Hide();
    goMessages->Show(true);
    goMessages->AddStatus("Done");
    EXPECT_EQ(Lines(), std::vector<std::string>{"Done"});
}

// Only state 1 counts as finished in this table, and 0, 2 and -1 all give the busy window; the
// last case goes back to 1 after -1, so the switch is checked in both directions.
TEST_F(MessagesTest, ButtonStates) {
    auto bar = AddToolbar();
    struct Case {
        short State;
        bool Finished;
    };
    const Case cases[] = {{0, false}, {1, true}, {2, false}, {-1, false}, {1, true}};
    goMessages->Show(true);
    for (const auto& c : cases) {
        goMessages->SetButtonState(c.State);
        frmMessage& form = Window();
        // Finished enables OK and disables Cancel; busy does the opposite and keeps the hourglass.
        EXPECT_EQ(form.cmdOK.Enabled(), c.Finished) << c.State;
        EXPECT_EQ(form.cmdCancel.Enabled(), !c.Finished) << c.State;
        EXPECT_EQ(form.MousePointer(), c.Finished ? ui::vbDefault : ui::vbHourglass) << c.State;
        // Toolbar items 1 to 5 follow the same finished flag as OK.
        for (long i = 1; i <= 5; ++i)
            EXPECT_EQ(bar->Controls()->Item(i)->Enabled(), c.Finished) << "button " << i;
        EXPECT_TRUE(bar->Controls()->Item(6)->Enabled()) << "buttons 6 and 7 are not touched, " << c.State;
        EXPECT_TRUE(bar->Controls()->Item(7)->Enabled()) << c.State;
    }
}

// SetButtonState needs neither a shown window nor the toolbar: the form's buttons still switch and
// no message box appears when the bar is missing.
TEST_F(MessagesTest, WithoutTheToolbarOnlyTheWindowSwitches) {
    ui::TestUser user; // no error report may appear
    goMessages->SetButtonState(0);
    EXPECT_FALSE(Window().cmdOK.Enabled());
    goVBE = vbide::VBE::Create(); // an environment without the "Pilvex" bar
    goMessages->SetButtonState(1);
    EXPECT_TRUE(Window().cmdOK.Enabled());
    EXPECT_FALSE(Window().cmdCancel.Enabled());
}

// The text is always stored, but it reaches the heading only while the shown flag is set; Show
// sets that flag, Hide clears it, and the unload done by OK leaves it set.
TEST_F(MessagesTest, MessageTextGoesToTheWindowOnlyWhileShown) {
    goMessages->SetMessageText("before");
    EXPECT_FALSE(Window().IsLoaded()) << "only stored before the first Show";
    goMessages->Show(true);
    goMessages->SetMessageText("during");
    EXPECT_EQ(Window().lblHeading.Caption(), "during");
    // OK is enabled by hand, so its click runs without going through SetButtonState.
    Window().cmdOK.SetEnabled(true);
    Window().cmdOK.UserClick(); // OK unloads; the shown flag stays
    EXPECT_FALSE(Window().IsLoaded());
    goMessages->SetMessageText("after OK");
    // Because the flag is still set, SetMessageText loads the form again, hidden, just to set the
    // heading.
    EXPECT_TRUE(Window().IsLoaded());
    EXPECT_FALSE(Window().Visible());
    EXPECT_EQ(Window().lblHeading.Caption(), "after OK");
    goMessages->Hide();
    goMessages->SetMessageText("after Hide");
    // After Hide the text is only stored, and MessageText returns it without loading the form.
    EXPECT_FALSE(Window().IsLoaded());
    EXPECT_EQ(goMessages->MessageText(), "after Hide");
}

// Min and Max reach the bar as soon as they are set; Value is always stored, but it is copied to
// the bar only by a SetValue made while the bar is on.
TEST_F(MessagesTest, ProgressValueReachesTheBarOnlyWhileEnabled) {
    goMessages->SetMin(0);
    goMessages->SetMax(50);
    EXPECT_EQ(Window().prgProgress.Max(), 50) << "Min and Max go to the bar at once";
    goMessages->SetProgressBar(false);
    goMessages->SetValue(20);
    EXPECT_EQ(goMessages->Value(), 20);
    EXPECT_EQ(Window().prgProgress.Value(), 0);
    // Switching the bar on does not push the stored 20, so the bar stays at 0 until the next
    // SetValue.
    goMessages->SetProgressBar(true);
    EXPECT_EQ(Window().prgProgress.Value(), 0) << "not applied by switching the bar on";
    goMessages->SetValue(30);
    EXPECT_EQ(Window().prgProgress.Value(), 30);
}

// 11 is above Max 10, so the bar refuses it and the error report appears, answered Ignore; Value
// still returns 11 because the stored value is kept.
TEST_F(MessagesTest, ProgressValueOutsideTheRangeReports) {
    ui::TestUser user;
    user.ExpectMessage("Error 380").Answer(ui::vbIgnore);
    goMessages->SetMax(10);
    goMessages->SetProgressBar(true);
    goMessages->SetValue(11);
    EXPECT_EQ(goMessages->Value(), 11);
}

// The first answer, No, leaves the engine's flag false; the second, Yes, sets it, yet the window
// keeps its busy buttons and stays shown.
TEST_F(MessagesTest, CancelAsksAndSetsTheEnginesFlagOnYes) {
    ui::TestUser user;
    user.ExpectMessage("Are you sure you wish to Cancel?").WithStyle(4116).Titled("Pilvex").Answer(ui::vbNo);
    user.ExpectMessage("Are you sure you wish to Cancel?").WithStyle(4116).Answer(ui::vbYes);
    goMessages->Show(true);
    // State 0 puts the window in its busy state, with Cancel enabled, before the clicks.
    goMessages->SetButtonState(0);
    Window().cmdCancel.UserClick();
    EXPECT_FALSE(goEngine->Cancel()) << "No changes nothing";
    Window().cmdCancel.UserClick();
    EXPECT_TRUE(goEngine->Cancel());
    EXPECT_TRUE(Window().cmdCancel.Enabled()) << "the window stays busy until the operation finishes";
    EXPECT_FALSE(Window().cmdOK.Enabled());
    EXPECT_TRUE(Window().Visible());
}

// With no line selected a double click still shows a plain box with an empty prompt; after index 1
// is selected it shows that line.
TEST_F(MessagesTest, DoubleClickShowsTheSelectedLine) {
    ui::TestUser user;
    user.ExpectMessage("").WithStyle(0).Answer(ui::vbOK);
    user.ExpectMessage("second").WithStyle(0).Answer(ui::vbOK);
    goMessages->Show(true);
    goMessages->AddStatus("first");
    goMessages->AddStatus("second");
    Window().lbStatus.UserDoubleClick();
    Window().lbStatus.SetListIndex(1);
    Window().lbStatus.UserDoubleClick();
    ASSERT_EQ(user.Messages().size(), 2u);
    EXPECT_EQ(user.Messages()[0].Prompt, "");
    EXPECT_EQ(user.Messages()[1].Prompt, "second");
}

// Hide both empties the status list and unloads the form.
TEST_F(MessagesTest, HideClearsAndUnloads) {
    goMessages->SetMessageText("x");
    goMessages->Show(true);
    goMessages->AddStatus("line");
    goMessages->Hide();
    EXPECT_FALSE(Window().IsLoaded());
    EXPECT_EQ(Window().lbStatus.ListCount(), 0);
}

// The design size is read before the first Show; the first resize lifts the height to the 4000
// minimum and places controls from their design values divided by a design-over-current ratio.
TEST_F(MessagesTest, LayoutKeepsTheMinimumSizeAndScalesFromTheDesign) {
    const double designHeight = Window().Height();
    const double designWidth = Window().Width();
    // The height change checked below needs a design height under the minimum.
    ASSERT_LT(designHeight, 4000);
    goMessages->SetResize(true);
    goMessages->Show(true);
    frmMessage& form = Window();
    EXPECT_EQ(form.Height(), 4000) << "made 4000 twips high at its first resize";
    const double allowance = 28 * 15;
    // The vertical ratio takes 420 off both heights: a design height of 3000 would give ry = 2580
    // / 3580, about 0.7207, and put the list's design top of 1320 at floor(1320 / 0.7207) = 1831.
    const double ry = (designHeight - allowance) / (4000 - allowance);
    EXPECT_EQ(form.lbStatus.Top(), std::floor(1320 / ry));
    EXPECT_EQ(form.lbStatus.Height(), std::floor(1260 / ry));
    EXPECT_EQ(form.lbStatus.Width(), 6975) << "the width did not change";

    // Doubling the width gives a horizontal ratio of exactly 0.5 with no allowance, so the list's
    // design width 6975 becomes 13950 and Cancel's design left 5640 becomes 11280.
    form.UserResize(designWidth * 2, 4000);
    EXPECT_EQ(form.lbStatus.Width(), std::floor(6975 / 0.5));
    EXPECT_EQ(form.cmdCancel.Left(), std::floor(5640 / 0.5));
    EXPECT_EQ(form.lbStatus.Top(), std::floor(1320 / ry)) << "always from the design values";

    // Sizes below the minimum are put back to 4000 in both directions.
    form.UserResize(1000, 1000);
    EXPECT_EQ(form.Width(), 4000);
    EXPECT_EQ(form.Height(), 4000);
}

} // namespace

// The shared instances and the default forms need no release before a program ends: the toolkit's
// tables outlive every form, so statics may go in any order.
TEST(ProgramEnd, AProgramReturningWithTheProgressWindowShownEndsCleanly) {
    // A separate program, named by a build macro, returns while the progress window is shown; it
    // must exit with status 0 and print nothing.
    win::TestMachine machine;
    const auto output = machine.Path() / "output.txt";
    // Both streams of the program go into one quoted file under the machine's path, so any message
    // printed at exit makes the output non-empty, and that output is shown if the status check
    // fails.
    const std::string command =
        "\"" + std::string(TAMSIK_ENGINE_END_SHOWN) + "\" > \"" + output.string() + "\" 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << engine_test::Read(output);
    EXPECT_EQ(engine_test::Read(output), "");
}
