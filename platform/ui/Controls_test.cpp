// Controls: VB's rules for values, lists, text, list views, dialogs, property bags and user controls.
#include "platform/ui/Controls.h"
#include "platform/vb/TestError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/ui/CommonDialog.h"
#include "platform/ui/Form.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menu.h"
#include "platform/ui/RichTextBox.h"
#include "platform/ui/Shape.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/TestUser.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/UserCommand.h"
#include "platform/ui/UserControl.h"
#include "platform/win/Timers.h"

namespace {

// A loaded form with one control of each kind whose Click is counted.
class frmControls : public ui::Form {
public:
    ui::CheckBox chkAutoSave{this, "chkAutoSave"};
    ui::OptionButton optA{this, "optA"};
    ui::OptionButton optB{this, "optB"};
    ui::Frame fraOther{this, "fraOther"};
    ui::OptionButton optC{this, "optC"};
    ui::ListBox lbStatus{this, "lbStatus"};
    ui::ComboBox cboDelimiter{this, "cboDelimiter"};
    ui::TextBox txtAutoSave{this, "txtAutoSave"};
    ui::CommandButton cmdApply{this, "cmdApply"};
    // Click counts per control name; a name never clicked reads as 0 through operator[].
    std::map<std::string, int> clicks;
    int changes = 0;
    int comboChanges = 0;

    frmControls() : Form("frmControls") {
        // Putting optC in the frame makes it a separate option group from optA and optB.
        optC.SetContainer(&fraOther);
        // Style 2 makes this a dropdown list: its Text must be one of its items, and it raises no
        // Change.
        cboDelimiter.SetStyle(2);
        cboDelimiter.AddItem(": (colon)");
        cboDelimiter.AddItem("<tab>");
        cboDelimiter.AddItem("<space>");
        // Subscribes to Click on every control of the form, so each case can look up its control's
        // count by name.
        for (ui::Control* c : Controls())
            c->Click.Handle([this, c] { ++clicks[c->Name()]; });
        txtAutoSave.Change.Handle([this] { ++changes; });
        cboDelimiter.Change.Handle([this] { ++comboChanges; });
    }
};

class ControlsTest : public ::testing::Test {
protected:
    // Loading takes the form out of design, so values set in the tests raise their events.
    void SetUp() override { form.Load(); }
    frmControls form;
};

TEST_F(ControlsTest, ValuesSetFromCodeRunClickOnlyWhenTheyChange) {
    struct Case {
        const char* name;
        std::function<void(frmControls&)> act;
        const char* control;
        int clicks;
    };
    // Each case gives the action, the control whose Click is counted, and the expected count.
    const Case cases[] = {
        {"check box set", [](frmControls& f) { f.chkAutoSave.SetValue(1); }, "chkAutoSave", 1},
        {"check box set twice",
         [](frmControls& f) {
             f.chkAutoSave.SetValue(1);
             f.chkAutoSave.SetValue(1);
         },
         "chkAutoSave", 1},
        {"check box to its value", [](frmControls& f) { f.chkAutoSave.SetValue(0); }, "chkAutoSave", 0},
        {"check box greyed then cleared",
         [](frmControls& f) {
             // Two real changes (0 to 2, then 2 to 0) give two clicks.
             f.chkAutoSave.SetValue(2);
             f.chkAutoSave.SetValue(0);
         },
         "chkAutoSave", 2},
        {"user clicks check box", [](frmControls& f) { f.chkAutoSave.UserClick(); }, "chkAutoSave", 1},
        {"list index",
         [](frmControls& f) {
             f.lbStatus.AddItem("a");
             f.lbStatus.SetListIndex(0);
         },
         "lbStatus", 1},
        {"list index unchanged",
         [](frmControls& f) {
             f.lbStatus.AddItem("a");
             // The index is already -1 for a list with no selection, so nothing changes and
             // nothing is clicked.
             f.lbStatus.SetListIndex(-1);
         },
         "lbStatus", 0},
        {"combo index",
         [](frmControls& f) {
             // The second call sets the same index, so only one Click is raised.
             f.cboDelimiter.SetListIndex(1);
             f.cboDelimiter.SetListIndex(1);
         },
         "cboDelimiter", 1},
        {"combo text selects", [](frmControls& f) { f.cboDelimiter.SetText("<TAB>"); }, "cboDelimiter", 1},
        {"option set",
         [](frmControls& f) {
             // A second True on an option that is already set is no change and raises nothing.
             f.optA.SetValue(true);
             f.optA.SetValue(true);
         },
         "optA", 1},
        {"button value", [](frmControls& f) { f.cmdApply.SetValue(true); }, "cmdApply", 1},
        {"disabled button not clicked by user",
         [](frmControls& f) {
             // A disabled button ignores the user's click.
             f.cmdApply.SetEnabled(false);
             f.cmdApply.UserClick();
         },
         "cmdApply", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh loaded form per case keeps counts and state from leaking between cases.
        frmControls f;
        f.Load();
        c.act(f);
        EXPECT_EQ(f.clicks[c.control], c.clicks);
    }
}

TEST(Form, ControlsTakeTheFormsDesignFont) {
    class frmOptions : public ui::Form {
    public:
        ui::CheckBox chkBackup{this, "chkBackup"};
        // The form is built with a design font, and the check box reports it without the form
        // being loaded.
        frmOptions() : Form("frmOptions", {"Tahoma", 8.25}) {}
    } form;
    EXPECT_EQ(form.chkBackup.GetFont().Name, "Tahoma");
}

// "check" toggles a box; "check ... on" and "off" set it, so a command run twice leaves what it says.
TEST_F(ControlsTest, TheCheckCommandTogglesABoxOrSetsIt) {
    struct Case {
        int before;
        const char* command;
        int after;
        int clicks;
    };
    // Each row gives the value before, the command, the value after, and the clicks it should
    // cost. "on" and "ON" are the same word, and a command that leaves the value as it was clicks
    // nothing.
    const Case cases[] = {
        {0, "check chkAutoSave", 1, 1},     {1, "check chkAutoSave", 0, 1},
        {1, "check chkAutoSave off", 0, 1}, {0, "check chkAutoSave off", 0, 0},
        {0, "check chkAutoSave on", 1, 1},  {1, "check chkAutoSave ON", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The value is set first and the counts cleared after, so only the command's own Click is
        // counted.
        form.chkAutoSave.SetValue(c.before);
        form.clicks.clear();
        ui::RunUserCommand(form, c.command);
        EXPECT_EQ(form.chkAutoSave.Value(), c.after);
        EXPECT_EQ(form.clicks["chkAutoSave"], c.clicks);
    }
    // An unknown last word raises error 5.
    EXPECT_VB_ERROR(5, ui::RunUserCommand(form, "check chkAutoSave maybe"));
}

TEST_F(ControlsTest, NothingIsRaisedWhileTheFormIsBeingDesigned) {
    class frmDesign : public ui::Form {
    public:
        ui::CheckBox chkLineNumbers{this, "chkLineNumbers"};
        int clicks = 0;
        frmDesign() : Form("frmDesign") {
            chkLineNumbers.Click.Handle([this] { ++clicks; });
            // Set inside the constructor, during design, so no Click runs.
            chkLineNumbers.SetValue(1); // built checked
        }
    } f;
    EXPECT_EQ(f.clicks, 0);
    EXPECT_FALSE(f.IsLoaded());
    // After EndDesign, events run even though the form is not loaded.
    f.EndDesign();
    f.chkLineNumbers.SetValue(0);
    EXPECT_EQ(f.clicks, 1);
}

TEST_F(ControlsTest, OptionButtonsExcludeEachOtherPerContainer) {
    form.optA.SetValue(true);
    form.optC.SetValue(true);
    // optB's group is the form, so the user's click clears only optA.
    form.optB.UserClick();
    EXPECT_FALSE(form.optA.Value());
    EXPECT_TRUE(form.optB.Value());
    EXPECT_TRUE(form.optC.Value()); // in the frame: another group
}

TEST_F(ControlsTest, InvalidValuesRaiseVbErrors) {
    struct Case {
        const char* name;
        std::function<void(frmControls&)> act;
        long error;
    };
    // Each case acts on a new loaded form. The errors are 380 for bad values, 5 for a bad AddItem
    // or RemoveItem, 381 for a List index out of range, 383 for what a dropdown list cannot take,
    // and 438 for a property the class does not have.
    const Case cases[] = {
        {"check box 3", [](frmControls& f) { f.chkAutoSave.SetValue(3); }, 380},
        {"list index beyond", [](frmControls& f) { f.lbStatus.SetListIndex(0); }, 380},
        {"list index below -1", [](frmControls& f) { f.lbStatus.SetListIndex(-2); }, 380},
        {"add item beyond end", [](frmControls& f) { f.lbStatus.AddItem("x", 1); }, 5},
        {"remove missing item", [](frmControls& f) { f.lbStatus.RemoveItem(0); }, 5},
        {"set list beyond", [](frmControls& f) { f.lbStatus.SetList(0, "x"); }, 381},
        {"dropdown list text not in list", [](frmControls& f) { f.cboDelimiter.SetText("|"); }, 383},
        {"combo height", [](frmControls& f) { f.cboDelimiter.SetHeight(2000); }, 383},
        {"negative width", [](frmControls& f) { f.txtAutoSave.SetWidth(-1); }, 380},
        {"line property on a text box", [](frmControls& f) { (void)f.txtAutoSave.X1(); }, 438},
        {"unknown property by name", [](frmControls& f) { (void)f.txtAutoSave.GetProperty("Caption"); }, 438},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmControls f;
        f.Load();
        EXPECT_VB_ERROR(c.error, c.act(f));
    }
}

TEST_F(ControlsTest, ListsKeepTheSelectionOnItsEntry) {
    auto& list = form.lbStatus;
    list.AddItem("b");
    list.AddItem("c");
    list.SetListIndex(1);
    // Inserting "a" at 0 pushes the selected "c" from index 1 to 2, and the selection stays on its
    // entry.
    list.AddItem("a", 0);
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_EQ(list.Text(), "c");
    // Removing an item before the selection moves the selection down to 1.
    list.RemoveItem(0);
    EXPECT_EQ(list.ListIndex(), 1);
    // Removing the selected item itself leaves nothing selected.
    list.RemoveItem(1);
    EXPECT_EQ(list.ListIndex(), -1);
    // Reading an index past the end answers an empty text without an error.
    EXPECT_EQ(list.List(7), "");
    EXPECT_EQ(form.clicks["lbStatus"], 1); // only the one selection from code
}

TEST_F(ControlsTest, SortedListsInsertWithoutRegardToCase) {
    form.lbStatus.SetSorted(true);
    for (const char* item : {"delta", "Alpha", "charlie", "Bravo"})
        form.lbStatus.AddItem(item);
    EXPECT_EQ(form.lbStatus.List(0), "Alpha");
    EXPECT_EQ(form.lbStatus.List(3), "delta");
    // NewIndex is where the last item added, "Bravo", went.
    EXPECT_EQ(form.lbStatus.NewIndex(), 1);
}

TEST_F(ControlsTest, DropdownComboTextFollowsTheSelection) {
    // Picking an index in a dropdown list sets its Text to that item without a Change.
    form.cboDelimiter.SetListIndex(2);
    EXPECT_EQ(form.cboDelimiter.Text(), "<space>");
    EXPECT_EQ(form.comboChanges, 0); // a dropdown list raises no Change
    ui::ComboBox editable(&form, "cboEventType");
    editable.AddItem("_Click");
    int changes = 0;
    editable.Change.Handle([&] { ++changes; });
    // An editable combo raises Change for text set from code and for a new selection, two in all.
    editable.SetText("_Change");
    editable.SetListIndex(0);
    EXPECT_EQ(editable.Text(), "_Click");
    EXPECT_EQ(changes, 2);
}

TEST_F(ControlsTest, TypingFollowsKeyPressMaxLengthAndSelection) {
    struct Case {
        const char* name;
        long maxLength;
        bool locked;
        const char* start;
        long selStart, selLength;
        const char* typed;
        const char* result;
    };
    // Each row gives MaxLength, Locked, the text first set, the selection, what is typed, and the
    // text that should result.
    const Case cases[] = {
        {"plain", 0, false, "", 0, 0, "15", "15"},
        {"max length", 2, false, "", 0, 0, "123", "12"},
        {"max length with selection replaced", 2, false, "12", 0, 2, "9", "9"},
        {"digits only (letters swallowed)", 0, false, "", 0, 0, "1a2", "12"},
        {"backspace", 0, false, "abc", 3, 0, "\b", "ab"},
        {"insert in the middle", 0, false, "13", 1, 0, "2", "123"},
        {"locked", 0, true, "x", 1, 0, "y", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmControls f;
        f.Show();
        auto& box = f.txtAutoSave;
        // The handler zeroes KeyAscii for lowercase letters, which keeps them out of the text.
        box.KeyPress.Handle([](int& KeyAscii) {
            if (KeyAscii >= 'a' && KeyAscii <= 'z')
                KeyAscii = 0;
        });
        box.SetMaxLength(c.maxLength);
        box.SetLocked(c.locked);
        box.SetText(c.start);
        box.SetSelStart(c.selStart);
        box.SetSelLength(c.selLength);
        box.UserType(c.typed);
        EXPECT_EQ(box.Text(), c.result);
        // Typing gives the box the focus.
        EXPECT_EQ(f.ActiveControl(), &box);
    }
}

TEST_F(ControlsTest, EachTypedKeyRaisesKeyDownKeyPressChangeKeyUpInOrder) {
    form.Show();
    std::vector<std::string> events;
    auto& box = form.txtAutoSave;
    box.KeyDown.Handle([&](int& code, int shift) {
        events.push_back("down " + std::to_string(code) + "/" + std::to_string(shift));
    });
    box.KeyPress.Handle([&](int& ascii) { events.push_back("press " + std::to_string(ascii)); });
    box.Change.Handle([&] { events.push_back("change " + box.Text()); });
    box.KeyUp.Handle([&](int& code, int) { events.push_back("up " + std::to_string(code)); });
    // "a" arrives with no Shift (key code 65, KeyAscii 97), and "B" with Shift 1 and KeyAscii 66.
    // Change already sees the updated text.
    box.UserType("aB");
    EXPECT_EQ(events, (std::vector<std::string>{"down 65/0", "press 97", "change a", "up 65", "down 66/1",
                                                "press 66", "change aB", "up 66"}));
}

TEST_F(ControlsTest, KeysSelectTheTextSoThatTypingReplacesIt) {
    struct Case {
        const char* name;
        std::vector<const char*> keys;
        const char* result; // after typing "new"
    };
    // After SetText the caret sits at 0, so with no keys "new" goes in front. Each key list leaves
    // either the whole text selected or the caret at the end.
    const Case cases[]{
        {"no keys: typed at the caret", {}, "newLog In"},      {"Ctrl+A", {"Ctrl+A"}, "new"},
        {"Home then Shift+End", {"Home", "Shift+End"}, "new"}, {"End", {"End"}, "Log Innew"},
        {"End then Shift+Home", {"End", "Shift+Home"}, "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmControls f;
        f.Show();
        f.txtAutoSave.SetText("Log In");
        f.txtAutoSave.SetFocus();
        for (const char* key : c.keys) {
            // ParseKey turns a name such as "Shift+End" into a key code and shift state. The
            // ASSERT ends the case if a name is not recognised.
            const auto stroke = ui::ParseKey(key);
            ASSERT_TRUE(stroke) << key;
            f.PressKey(stroke->KeyCode, stroke->Shift);
        }
        f.txtAutoSave.UserType("new");
        EXPECT_EQ(f.txtAutoSave.Text(), c.result);
    }
}

TEST_F(ControlsTest, TextSetFromCodeIgnoresMaxLengthAndRaisesChange) {
    form.txtAutoSave.SetMaxLength(2);
    // Five characters go in although MaxLength is 2. The repeated SetText is no change, so Change
    // counts 1.
    form.txtAutoSave.SetText("12345");
    form.txtAutoSave.SetText("12345");
    EXPECT_EQ(form.txtAutoSave.Text(), "12345");
    EXPECT_EQ(form.changes, 1);
    // A SelStart past the end is put at the end, 5.
    form.txtAutoSave.SetSelStart(99);
    EXPECT_EQ(form.txtAutoSave.SelStart(), 5);
    form.txtAutoSave.SetSelStart(1);
    form.txtAutoSave.SetSelLength(2);
    EXPECT_EQ(form.txtAutoSave.SelText(), "23");
    // The selected "23" is replaced by "x", so "12345" becomes "1x45".
    form.txtAutoSave.SetSelText("x");
    EXPECT_EQ(form.txtAutoSave.Text(), "1x45");
}

TEST(LabelAutoSize, FollowsTheTextInItsFont) {
    struct Case {
        ui::Font font;
        const char* caption;
        double width, height;
    };
    const Case cases[] = {
        {{"Tahoma", 8.25}, "Insert Options", 14 * 90, 195},
        {{"Tahoma", 8.25}, "", 0, 195},
        {{"Tahoma", 8.25, true}, "ab", 2 * 105, 195},
        {{"Tahoma", 12}, "ab", 2 * 120, 285},
        {{"Courier New", 9}, "abcd", 4 * 105, 210},
        {{"Tahoma", 8.25}, "two\r\nlines", 5 * 90, 390},
        {{"Tahoma", 8.25}, "&Templates Path:", 15 * 90, 195}, // the access key's mark is not shown
        {{"Tahoma", 8.25}, "Control && Coding", 16 * 90, 195},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        ui::Label label(nullptr, "lblCaption");
        // The font is set before AutoSize and the caption, and each of these setters re-fits the
        // label.
        label.SetFont(c.font);
        label.SetAutoSize(true);
        label.SetCaption(c.caption);
        EXPECT_DOUBLE_EQ(label.Width(), c.width);
        EXPECT_DOUBLE_EQ(label.Height(), c.height);
    }
}

TEST(ProgressBar, ValueStaysWithinItsRange) {
    ui::ProgressBar bar(nullptr, "prgProgress");
    bar.SetMax(50);
    bar.SetValue(50);
    // 51 is above Max, and 50 as Min would equal Max; both raise 380.
    EXPECT_VB_ERROR(380, bar.SetValue(51));
    EXPECT_VB_ERROR(380, bar.SetMin(50));
    // Lowering Max to 10 pulls the value 50 down to 10.
    bar.SetMax(10);
    EXPECT_DOUBLE_EQ(bar.Value(), 10);
}

TEST(Timer, RunsOnTheMessagePumpWhileItsFormIsLoaded) {
    // Advancing the virtual clock fires the pump timers that fall due.
    win::VirtualClock clock;
    class frmBuilder : public ui::Form {
    public:
        ui::Timer tmrOutlook{this, "tmrOutlook"};
        int ticks = 0;
        frmBuilder() : Form("frmBuilder") {
            tmrOutlook.SetInterval(1000);
            tmrOutlook.TimerEvent.Handle([this] { ++ticks; });
        }
    } form;
    // The form is out of design but not loaded, so the timer is not armed.
    form.EndDesign();
    clock.Advance(5000);
    EXPECT_EQ(form.ticks, 0); // not loaded
    form.Load();
    // 2500 ms at an interval of 1000 gives ticks at 1000 and 2000.
    clock.Advance(2500);
    EXPECT_EQ(form.ticks, 2);
    // The count restarts at the change, so the next tick is a full 60000 later.
    form.tmrOutlook.SetInterval(60000); // the count starts again
    clock.Advance(59999);
    EXPECT_EQ(form.ticks, 2);
    clock.Advance(1);
    EXPECT_EQ(form.ticks, 3);
    // While the timer is disabled, nothing fires.
    form.tmrOutlook.SetEnabled(false);
    clock.Advance(120000);
    EXPECT_EQ(form.ticks, 3);
    form.tmrOutlook.SetEnabled(true);
    // Enabled again, but the unload disarms it; TimerCount 0 shows no timer is left behind.
    form.Unload();
    clock.Advance(120000);
    EXPECT_EQ(form.ticks, 3);
    EXPECT_EQ(win::TimerCount(), 0u);
    // 70000 is above 65535. A timer has no position, so Left raises 438.
    EXPECT_VB_ERROR(380, form.tmrOutlook.SetInterval(70000));
    EXPECT_VB_ERROR(438, (void)form.tmrOutlook.Left());
}

// ---- ListView ----

class ListViewTest : public ::testing::Test {
protected:
    ListViewTest() {
        auto& columns = lvwQueue.GetColumnHeaders();
        // Three columns: the item text plus two sub-items.
        columns.Add({}, "", "Order", 700);
        columns.Add({}, "", "Project", 5415);
        columns.Add({}, "", "Dependancy", 5775);
        lvwQueue.SetCheckboxes(true);
        // Each event is logged so the order can be checked.
        lvwQueue.ItemCheck.Handle([this](ui::ListItem& item) { log.push_back("check " + item.Key()); });
        lvwQueue.ItemClick.Handle([this](ui::ListItem& item) { log.push_back("item " + item.Key()); });
        lvwQueue.Click.Handle([this] { log.push_back("click"); });
    }
    ui::ListView lvwQueue{nullptr, "lvwQueue"};
    std::vector<std::string> log;
};

TEST_F(ListViewTest, ItemsByIndexAndKeyWithTheCommonControlsErrors) {
    auto& items = lvwQueue.GetListItems();
    auto& a = items.Add({}, "C:\\a.vbp", "1");
    a.SetSubItems(1, "a");
    items.Add({}, "C:\\b.vbp", "2").SetSubItems(2, "a");
    // Inserted at index 1, which pushes a to 2 and b to 3.
    items.Add(1, "C:\\c.vbp", "0");
    EXPECT_EQ(items.Count(), 3);
    EXPECT_EQ(a.Index(), 2);
    EXPECT_EQ(items("C:\\b.vbp").SubItems(2), "a");
    EXPECT_EQ(items(1).Key(), "C:\\c.vbp");
    // A sub-item never set reads as empty.
    EXPECT_EQ(items(3).SubItems(1), ""); // never set
    // A duplicate key raises 35602, an unknown key 35601, and an index or sub-item out of range
    // 35600. With three columns the sub-items are 1 and 2, so 3 and 0 are out.
    EXPECT_VB_ERROR(35602, items.Add({}, "C:\\a.vbp"));
    EXPECT_VB_ERROR(35601, items("C:\\A.vbp")); // keys compare exactly
    EXPECT_VB_ERROR(35600, items(4));
    EXPECT_VB_ERROR(35600, a.SubItems(3));
    EXPECT_VB_ERROR(35600, a.SetSubItems(0, "x"));
    // Removing by key renumbers the remaining items.
    items.Remove("C:\\c.vbp");
    EXPECT_EQ(a.Index(), 1);
}

TEST_F(ListViewTest, CodeChangesRaiseNothingTheUsersDo) {
    auto& items = lvwQueue.GetListItems();
    auto& a = items.Add({}, "a", "A");
    auto& b = items.Add({}, "b", "B");
    // Values set from code raise no events.
    a.SetChecked(true);
    a.SetSelected(true);
    EXPECT_TRUE(log.empty());
    // The user's check and click raise ItemCheck, ItemClick and Click, in that order.
    lvwQueue.UserCheckItem(b, true);
    lvwQueue.UserClickItem(b);
    EXPECT_EQ(log, (std::vector<std::string>{"check b", "item b", "click"}));
    EXPECT_TRUE(b.Checked());
    EXPECT_FALSE(a.Selected()); // one selection without MultiSelect
    EXPECT_EQ(lvwQueue.SelectedItem(), &b);
}

TEST_F(ListViewTest, SortedByAColumnWithoutRegardToCase) {
    auto& items = lvwQueue.GetListItems();
    items.Add({}, "x", "1").SetSubItems(1, "beta");
    items.Add({}, "y", "2").SetSubItems(1, "Alpha");
    items.Add({}, "z", "3").SetSubItems(1, "gamma");
    // Sort key 1 is the first sub-item, so "Alpha" sorts first despite its capital.
    lvwQueue.SetSortKey(1);
    lvwQueue.SetSorted(true);
    EXPECT_EQ(items(1).Key(), "y");
    // SortOrder 1 sorts descending, so z with "gamma" comes first.
    lvwQueue.SetSortOrder(1);
    EXPECT_EQ(items(1).Key(), "z");
    // Added to the sorted list, the item with no sub-item goes last in descending order.
    items.Add({}, "w", "4"); // empty sub-item: last when descending
    EXPECT_EQ(items(4).Key(), "w");
}

// ---- Common dialog ----

TEST(CommonDialog, FileDialogsThroughTheUser) {
    // TestUser queues the answers the file dialogs get, in order.
    ui::TestUser user;
    user.ExpectFile().Answer("C:\\Builds\\Main");
    user.ExpectFile().Cancel();
    user.ExpectFile().Cancel();
    ui::CommonDialog cdlBrowse(nullptr, "cdlBrowse");
    cdlBrowse.SetDefaultExt("bpf");
    cdlBrowse.SetFilter("Builder Project Files (*.bpf)|*.bpf");
    // The typed name has no extension, so DefaultExt is added, and FileTitle is the last part of
    // the path.
    cdlBrowse.ShowSave();
    EXPECT_EQ(cdlBrowse.FileName(), "C:\\Builds\\Main.bpf");
    EXPECT_EQ(cdlBrowse.FileTitle(), "Main.bpf");
    cdlBrowse.ShowOpen(); // cancelled without CancelError: the name stays
    EXPECT_EQ(cdlBrowse.FileName(), "C:\\Builds\\Main.bpf");
    cdlBrowse.SetCancelError(true);
    // With CancelError set, a cancel raises 32755.
    EXPECT_VB_ERROR(32755, cdlBrowse.ShowOpen());
}

// The file title is the file name by the platform's one rule: "C:Main.bpf" is Main.bpf on drive C.
TEST(CommonDialog, FileTitleIsTheFileNameOfTheChosenPath) {
    // Paths split at either slash or after a drive colon; a path ending in a separator has an
    // empty title.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Builds\\Main.bpf", "Main.bpf"},
        {"C:/Builds/Main.bpf", "Main.bpf"},
        {"C:Main.bpf", "Main.bpf"},
        {"Main.bpf", "Main.bpf"},
        {"C:\\Builds\\", ""},
    };
    ui::CommonDialog cdlBrowse(nullptr, "cdlBrowse");
    for (const auto& [fileName, title] : cases) {
        cdlBrowse.SetFileName(fileName);
        EXPECT_EQ(cdlBrowse.FileTitle(), title) << fileName;
    }
}

TEST(CommonDialog, ANameWithoutExtensionGetsTheDefaultOnesExtension) {
    struct Case {
        const char* defaultExt;
        const char* typed;
        const char* chosen;
    };
    // A leading "." or "*." is taken off DefaultExt. A typed extension is kept, "*.*" adds none,
    // and a dot in a directory name is not an extension.
    const std::vector<Case> cases = {
        {"svb", "C:\\Work\\regscript", "C:\\Work\\regscript.svb"},
        {".svb", "C:\\Work\\regscript", "C:\\Work\\regscript.svb"},
        {"*.svb", "C:\\Work\\regscript", "C:\\Work\\regscript.svb"},
        {"*.svb", "C:\\Work\\regscript.txt", "C:\\Work\\regscript.txt"},
        {"*.*", "C:\\Work\\regscript", "C:\\Work\\regscript"},
        {"", "C:\\Work.d\\regscript", "C:\\Work.d\\regscript"},
    };
    ui::TestUser user;
    ui::CommonDialog cdlBrowse(nullptr, "cdlBrowse");
    for (const auto& c : cases) {
        user.ExpectFile().Answer(c.typed);
        cdlBrowse.SetDefaultExt(c.defaultExt);
        cdlBrowse.ShowSave();
        EXPECT_EQ(cdlBrowse.FileName(), c.chosen) << c.defaultExt << " " << c.typed;
    }
}

// ---- Property bags and properties by name ----

TEST(PropertyBag, LeavesOutDefaultsAndAnswersThemForMissingNames) {
    ui::PropertyBag bag;
    // The value equals its default, so nothing is written.
    bag.WriteProperty<std::string>("Caption", "Divider1", "Divider1");
    bag.WriteProperty<long>("Interval", 0, 0);
    bag.WriteProperty<std::string>("Tag", "", "x"); // an empty text differing from its default is kept
    EXPECT_FALSE(bag.Contains("Caption"));
    EXPECT_FALSE(bag.Contains("Interval"));
    // Names are matched without regard to case.
    EXPECT_TRUE(bag.Contains("TAG"));
    EXPECT_EQ(bag.ReadProperty<std::string>("Tag", "x"), "");
    EXPECT_EQ(bag.ReadProperty<std::string>("Caption", "Divider1"), "Divider1");
    bag.WriteProperty<std::string>("Tag", "x", "x"); // back to the default: removed
    EXPECT_EQ(bag.Count(), 0u);
    bag.WriteProperty<long>("Interval", 500, 0);
    // Written as a long and read back as an int.
    EXPECT_EQ(bag.ReadProperty<int>("Interval", 0), 500); // converted on reading
}

TEST(PropertyBag, AValueThatNeedsALaterOneIsLoadedOnceTheOthersAreIn) {
    // A dropdown combo's height is fixed: only a simple combo (Style 1) takes the saved Height, which
    // the control describes before its Style.
    ui::ComboBox simple(nullptr, "cboSimple");
    // Style 1 is the simple combo, whose Height is kept.
    simple.SetStyle(1);
    simple.SetHeight(1200);
    ui::PropertyBag bag;
    simple.SaveProperties(bag);
    ui::ComboBox copy(nullptr, "cboCopy");
    // Height is described before Style, yet loading succeeds: a value refused on the first pass is
    // tried again once the others are in.
    EXPECT_NO_THROW(copy.LoadProperties(bag));
    EXPECT_EQ(copy.Style(), 1);
    EXPECT_EQ(copy.Height(), 1200);

    ui::PropertyBag wrong;
    // A Font where a text is expected is refused.
    wrong.WriteProperty("Text", ui::Font{});
    ui::TextBox box(nullptr, "txtWrong");
    EXPECT_VB_ERROR(13, box.LoadProperties(wrong)); // refused on both passes
}

TEST_F(ControlsTest, ControlsSaveOnlyWhatDiffersAndReadItBack) {
    form.txtAutoSave.SetText("15");
    form.txtAutoSave.SetMaxLength(2);
    form.txtAutoSave.SetSelStart(1); // run-time only: never saved
    ui::PropertyBag bag;
    form.txtAutoSave.SaveProperties(bag);
    std::vector<std::string> names;
    for (const auto& [name, value] : bag.Values())
        names.push_back(name);
    // Only values differing from their defaults are saved: MaxLength, Text, and TabIndex, which
    // comes from the host form.
    EXPECT_EQ(names, (std::vector<std::string>{"MaxLength", "TabIndex", "Text"}));
    ui::TextBox copy(nullptr, "txtCopy");
    copy.LoadProperties(bag);
    EXPECT_EQ(copy.Text(), "15");
    EXPECT_EQ(copy.MaxLength(), 2);
    // Property names are matched without regard to case, and the value is answered as a Variant.
    EXPECT_EQ(std::get<vb::Variant>(copy.GetProperty("maxlength")), vb::Variant(2L));
    // A number given for Text is converted to its text. A Font cannot be converted and raises 13.
    copy.SetProperty("Text", vb::Variant(42L));
    EXPECT_EQ(copy.Text(), "42");
    EXPECT_VB_ERROR(13, copy.SetProperty("Text", ui::Font{}));
}

namespace {
// Builds a control of the class with no host, named "ctlNew".
template <typename T> std::unique_ptr<ui::Control> MakeNew() {
    return std::make_unique<T>(nullptr, "ctlNew");
}
} // namespace

// Every described default is the value a new control of its class starts with: a control made without a
// host (whose Font and TabIndex would otherwise come from it) is left as it is by an empty property bag
// and writes nothing to one.
TEST(PropertyBag, ANewControlOfEveryClassWritesNothing) {
    const struct {
        const char* name;
        std::unique_ptr<ui::Control> (*make)();
    } classes[]{
        {"Label", MakeNew<ui::Label>},
        {"Line", MakeNew<ui::Line>},
        {"TextBox", MakeNew<ui::TextBox>},
        {"CheckBox", MakeNew<ui::CheckBox>},
        {"OptionButton", MakeNew<ui::OptionButton>},
        {"CommandButton", MakeNew<ui::CommandButton>},
        {"Frame", MakeNew<ui::Frame>},
        {"PictureBox", MakeNew<ui::PictureBox>},
        {"Image", MakeNew<ui::Image>},
        {"Timer", MakeNew<ui::Timer>},
        {"ProgressBar", MakeNew<ui::ProgressBar>},
        {"ListBox", MakeNew<ui::ListBox>},
        {"ComboBox", MakeNew<ui::ComboBox>},
        {"CommonDialog", MakeNew<ui::CommonDialog>},
        {"ImageList", MakeNew<ui::ImageList>},
        {"ListView", MakeNew<ui::ListView>},
        {"TreeView", MakeNew<ui::TreeView>},
        {"TabStrip", MakeNew<ui::TabStrip>},
        {"StatusBar", MakeNew<ui::StatusBar>},
        {"RichTextBox", MakeNew<ui::RichTextBox>},
        {"Menu", MakeNew<ui::Menu>},
        {"Shape", MakeNew<ui::Shape>},
        {"UserControl",
         [] {
             return std::unique_ptr<ui::Control>(
                 std::make_unique<ui::UserControl>(nullptr, "ctlNew", "ctlNew"));
         }},
    };
    for (const auto& c : classes) {
        const auto control = c.make();
        // Each class must describe at least one persisted property, or the checks below would
        // prove nothing.
        const auto described = control->Properties().Items();
        EXPECT_TRUE(std::any_of(described.begin(), described.end(), [](const auto& p) {
            return p.Persisted;
        })) << c.name;
        ui::PropertyBag bag;
        // A new control equal to all its defaults writes nothing.
        control->SaveProperties(bag);
        std::string differing;
        for (const auto& entry : bag.Values())
            differing += " " + entry.first;
        EXPECT_EQ(differing, "") << c.name << ": a new control differs from these described defaults";
        // Loading an empty bag keeps every default and raises nothing.
        EXPECT_NO_THROW(control->LoadProperties(ui::PropertyBag{})) << c.name;
    }
}

TEST_F(ControlsTest, AFormsControlsTravelInPropertyBags) {
    // Value and Text are persisted; the list index is run-time only and is not.
    form.chkAutoSave.SetValue(1);
    form.cboDelimiter.SetListIndex(1); // run-time selection: not persisted
    form.txtAutoSave.SetText("15");
    // SaveControls gives one bag per control name.
    const auto bags = form.SaveControls();
    EXPECT_EQ(bags.at("chkAutoSave").ReadProperty<int>("Value", 0), 1);
    frmControls other;
    other.Load();
    other.LoadControls(bags);
    EXPECT_EQ(other.chkAutoSave.Value(), 1);
    EXPECT_EQ(other.txtAutoSave.Text(), "15");
    // The selection did not travel, so the copy has none.
    EXPECT_EQ(other.cboDelimiter.ListIndex(), -1);
}

// ---- User controls ----

class ctlSample : public ui::UserControl {
public:
    ui::Label lblCaption{this, "lblCaption"};
    std::vector<std::string> log;
    // The control's name is "ctlSample1" and its class is "ctlSample".
    explicit ctlSample(ui::Host* host = nullptr) : UserControl(host, "ctlSample1", "ctlSample") {}
    void SetCaption(std::string caption) {
        m_caption = std::move(caption);
        // PropertyChanged records the name, as PropertyChanges later shows.
        PropertyChanged("Caption");
    }
    const std::string& Caption() const { return m_caption; }

protected:
    void UserControl_InitProperties() override {
        log.push_back("InitProperties");
        // A new control starts with its own name as its caption.
        m_caption = Name();
    }
    void UserControl_ReadProperties(ui::PropertyBag& PropBag) override {
        log.push_back("ReadProperties");
        // A missing Caption reads back as the name, matching the default that WriteProperties
        // leaves out.
        m_caption = PropBag.ReadProperty<std::string>("Caption", Name());
    }
    void UserControl_WriteProperties(ui::PropertyBag& PropBag) override {
        PropBag.WriteProperty<std::string>("Caption", m_caption, Name());
    }
    void UserControl_Resize() override {
        // Logs the inner width at each resize.
        log.push_back("Resize " + std::to_string(static_cast<int>(ScaleWidth())));
    }

private:
    std::string m_caption;
};

TEST(UserControl, LifeCycleAndPersistence) {
    ctlSample control;
    control.InitNew();
    control.SetWidth(3000);
    // An empty caption differs from the default (the name), so it is written to the bag.
    control.SetCaption("");
    ui::PropertyBag bag;
    control.WriteTo(bag);
    ctlSample again;
    again.ReadFrom(bag);
    EXPECT_EQ(again.Caption(), "");
    // InitNew runs InitProperties and a first Resize at width 0, and SetWidth adds the Resize at
    // 3000. ReadFrom runs ReadProperties instead of InitProperties.
    EXPECT_EQ(control.log, (std::vector<std::string>{"InitProperties", "Resize 0", "Resize 3000"}));
    EXPECT_EQ(again.log, (std::vector<std::string>{"ReadProperties", "Resize 0"}));
    EXPECT_EQ(control.PropertyChanges(), std::vector<std::string>{"Caption"});
    // The one child control is the label.
    EXPECT_EQ(control.Controls().size(), 1u);
}

TEST(UserControl, AmbientFontIsTheHostsAndItsBagTravelsWithTheForm) {
    class frmHost : public ui::Form {
    public:
        ctlSample ctl{this};
        frmHost() : Form("frmHost") {
            SetFont({"Tahoma", 8.25});
            // InitNew comes after the font is set, so Ambient reports Tahoma.
            ctl.InitNew();
        }
    } form;
    EXPECT_EQ(form.ctl.Ambient().Font.Name, "Tahoma");
    EXPECT_EQ(form.ctl.Ambient().DisplayName, "ctlSample1");
    form.Load();
    form.ctl.SetCaption("changed");
    ui::PropertyBag bag;
    form.ctl.SaveProperties(bag);
    EXPECT_EQ(bag.ReadProperty<std::string>("Caption", ""), "changed");
    // Unloading returns to the design state, where the caption is the one InitNew gave.
    form.Unload(); // back to the design: the caption it was built with
    EXPECT_EQ(form.ctl.Caption(), "ctlSample1");
}

} // namespace
