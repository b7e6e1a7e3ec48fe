// The common controls: tree view, list view, image list, status bar and tab strip, driven by the
// scripted user as the dialogs of the programs use them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/ui/Form.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/TestUser.h"
#include "platform/ui/TreeView.h"
#include "platform/vb/TestError.h"
#include "platform/win/Paths.h"

namespace {

// The test form: its constructor builds the design (images, columns, panels, tabs, handlers), and
// Form_Load adds the tree's root node, keyed "root" and shown expanded. Every handler appends one
// line to log, so a test can compare the exact events and their order.
class frmTree : public ui::Form {
public:
    // Each control gets this form as owner and a name; TestUser's On<T> steps find the control by
    // that name.
    ui::ImageList imlIcons{this, "imlIcons"};
    ui::TreeView tvwProjects{this, "tvwProjects"};
    ui::ListView lvwQueue{this, "lvwQueue"};
    ui::StatusBar stbStatus{this, "stbStatus"};
    ui::TabStrip tabOptions{this, "tabOptions"};
    // Filled by the handlers in the order the events fire; tests clear it just before the step
    // they check.
    std::vector<std::string> log;
    // Copied into the Cancel argument of BeforeLabelEdit and BeforeClick, and of AfterLabelEdit;
    // nonzero makes the handler refuse the edit or the tab change.
    int cancelBefore = 0;
    int cancelAfter = 0;

    frmTree() : Form("frmTree") {
        // These four image keys are the only names that nodes and list items can use as images;
        // any other key gives error 35601.
        for (const char* key : {"vbgroup", "vbproject", "vbreference", "template"})
            imlIcons.GetListImages().Add({}, key, ui::Picture{"BM..", "bmp"});
        tvwProjects.Move(0, 0, 4000, 3000);
        lvwQueue.Move(0, 3000, 8000, 2000);
        lvwQueue.SetView(3);
        // Three columns: SubItems(1) and SubItems(2) belong to the second and third, so
        // SubItems(3) is past the columns and gives 35600.
        for (const char* column : {"Order", "Project", "Dependancy"})
            lvwQueue.GetColumnHeaders().Add({}, {}, column);
        // Panel 1 keeps the text "Ready" as its design value, and Unload brings it back; the date
        // panel shows text the code never sets.
        stbStatus.GetPanels().Add({}, "status", "Ready");
        stbStatus.GetPanels().Add({}, "folder");
        stbStatus.GetPanels().Add({}, "date", {}, ui::sbrDate);
        tabOptions.GetTabs().Add({}, "general", "General");
        tabOptions.GetTabs().Add({}, "numbering", "Numbering");
        tabOptions.GetTabs().Add({}, "script", "Script");

        tvwProjects.NodeClick.Handle([this](ui::Node& node) { log.push_back("NodeClick " + node.Key()); });
        tvwProjects.NodeCheck.Handle([this](ui::Node& node) { log.push_back("NodeCheck " + node.Key()); });
        // MouseDown hit-tests its own coordinates, so the log records the node under the pointer,
        // or "none" for empty space.
        tvwProjects.MouseDown.Handle([this](int button, int, double x, double y) {
            ui::Node* node = tvwProjects.HitTest(x, y);
            log.push_back("MouseDown " + std::to_string(button) + " " + (node ? node->Key() : "none"));
        });
        tvwProjects.Click.Handle([this] { log.push_back("Click"); });
        // Cancel is passed by reference, so writing cancelBefore into it lets a test refuse the
        // edit before it begins.
        tvwProjects.BeforeLabelEdit.Handle([this](int& Cancel) {
            log.push_back("BeforeLabelEdit");
            Cancel = cancelBefore;
        });
        tvwProjects.AfterLabelEdit.Handle([this](int& Cancel, const std::string& NewString) {
            log.push_back("AfterLabelEdit " + NewString);
            Cancel = cancelAfter;
        });
        lvwQueue.ItemClick.Handle([this](ui::ListItem& item) { log.push_back("ItemClick " + item.Key()); });
        lvwQueue.ItemCheck.Handle([this](ui::ListItem& item) { log.push_back("ItemCheck " + item.Key()); });
        lvwQueue.AfterLabelEdit.Handle([this](int& Cancel, const std::string& NewString) {
            log.push_back("AfterLabelEdit " + NewString);
            Cancel = cancelAfter;
        });
        tabOptions.BeforeClick.Handle([this](int& Cancel) {
            log.push_back("BeforeClick");
            Cancel = cancelBefore;
        });
        // Click reads SelectedItem, so this line shows the tab that is selected once the change
        // has been made.
        tabOptions.Click.Handle([this] { log.push_back("tab " + tabOptions.SelectedItem()->Key()); });
        stbStatus.PanelClick.Handle([this](ui::Panel& panel) { log.push_back("PanelClick " + panel.Key()); });
    }

protected:
    // Runs on each Load: the image lists must be set before the root is added, since the root
    // names the "vbgroup" image and an image key without a list fails with 35613.
    void Form_Load() override {
        tvwProjects.SetImageList(&imlIcons);
        lvwQueue.SetSmallIcons(&imlIcons);
        auto& root = tvwProjects.GetNodes().Add({}, {}, "root", "Plindor Projects", "vbgroup");
        root.SetExpanded(true);
    }
};

// Keeps the order it is given; used with Items(), whose order is the order of adding, not the
// shape of the tree.
std::vector<std::string> Texts(const std::vector<ui::Node*>& nodes) {
    std::vector<std::string> texts;
    texts.reserve(nodes.size());
    for (const ui::Node* node : nodes)
        texts.push_back(node->Text());
    return texts;
}

// Walks one level through Child and Next, so it shows the sibling order under parent and leaves
// out grandchildren.
std::vector<std::string> ChildTexts(const ui::Node& parent) {
    std::vector<std::string> texts;
    for (const ui::Node* node = parent.Child(); node; node = node->Next())
        texts.push_back(node->Text());
    return texts;
}

class CommonControlsTest : public ::testing::Test {
protected:
    // Releases the default forms after every test, so each test starts without forms left over
    // from the one before.
    void TearDown() override { ui::ReleaseDefaultForms(); }
};

TEST_F(CommonControlsTest, NodesGoWhereTheirRelativeSays) {
    frmTree form;
    form.Load();
    auto& nodes = form.tvwProjects.GetNodes();
    // B gives root a child before the cases start, so every relationship has a sibling to place
    // against.
    nodes.Add("root", ui::tvwChild, "b", "B");
    struct Case {
        ui::NodeRef relative;
        int relationship;
        const char* key;
        std::vector<std::string> children; // of root, afterwards
    };
    const Case cases[] = {
        {"root", ui::tvwChild, "d", {"B", "D"}},
        {"d", ui::tvwPrevious, "c", {"B", "C", "D"}},
        {"b", ui::tvwFirst, "a", {"A", "B", "C", "D"}},
        {"a", ui::tvwLast, "e", {"A", "B", "C", "D", "E"}},
        {"a", ui::tvwNext, "ab", {"A", "AB", "B", "C", "D", "E"}},
    };
    // Trace: d goes after B as the last child; c goes just before d; a goes before all of b's
    // siblings; e goes after all of a's siblings; ab goes just after a.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The text is the key in capitals, e.g. "ab" gives "AB", so the expected child lists can
        // be read off the keys.
        std::string text = c.key;
        for (char& ch : text)
            ch = static_cast<char>(std::toupper(ch));
        auto& added = nodes.Add(c.relative, c.relationship, c.key, text);
        // Even when the relative is a sibling rather than root, the new node still gets root as
        // its parent.
        EXPECT_EQ(added.Parent(), &nodes("root"));
        EXPECT_EQ(ChildTexts(nodes("root")), c.children);
    }
    auto& grandChild = nodes.Add("c", ui::tvwChild, "c1", "C1", "template");
    EXPECT_EQ(grandChild.Root(), &nodes("root"));
    // FullPath joins the texts from the root down with backslashes.
    EXPECT_EQ(grandChild.FullPath(), "Plindor Projects\\C\\C1");
    EXPECT_EQ(nodes("c").Children(), 1);
    EXPECT_EQ(nodes("c").Child(), &grandChild);
    EXPECT_EQ(nodes("a").Previous(), nullptr);
    EXPECT_EQ(nodes("a").LastSibling()->Key(), "e");
    // Walking by index follows the order of adding, not the shape.
    EXPECT_EQ(Texts(nodes.Items()),
              (std::vector<std::string>{"Plindor Projects", "B", "D", "C", "A", "E", "AB", "C1"}));
    // Indexes follow the adding order: root 1, B 2, D 3, C 4, A 5, E 6, AB 7, C1 8.
    EXPECT_EQ(nodes(3).Key(), "d");
    EXPECT_EQ(nodes("c1").Index(), 8);
}

TEST_F(CommonControlsTest, TreeKeysAndIndexesGiveTheControlsErrors) {
    frmTree form;
    form.Load();
    auto& nodes = form.tvwProjects.GetNodes();
    // Keys may hold ")" and backslashes; the lookups below use this whole string.
    nodes.Add("root", ui::tvwChild, "x)C:\\a.vbp", "C:\\a.vbp", "vbproject");
    struct Case {
        const char* what;
        std::function<void()> action;
        long error;
    };
    // Error codes these cases expect: 35602 for a key already used, 35601 for a key or image not
    // found, 35600 for an index out of range, 5 for a bad relationship, 35613 for an image key
    // with no image list.
    const Case cases[] = {
        {"key used", [&] { nodes.Add("root", ui::tvwChild, "x)C:\\a.vbp", "again"); }, 35602},
        {"key set to one used", [&] { nodes("x)C:\\a.vbp").SetKey("root"); }, 35602},
        {"missing key", [&] { nodes("x)C:\\b.vbp"); }, 35601},
        {"missing relative", [&] { nodes.Add("nowhere", ui::tvwChild, "k", "t"); }, 35601},
        {"index 0", [&] { nodes(0); }, 35600},
        {"index past the end", [&] { nodes(3); }, 35600},
        {"relationship", [&] { nodes.Add("root", 5, "k", "t"); }, 5},
        {"image not in the list", [&] { nodes.Add("root", ui::tvwChild, "k", "t", "nosuchimage"); }, 35601},
        {"image without a list",
         [&] {
             // Once the image list is removed, any image key fails with 35613, before any lookup
             // could give 35601.
             form.tvwProjects.SetImageList(nullptr);
             nodes("root").SetImage("vbgroup");
         },
         35613},
        {"remove missing", [&] { nodes.Remove("x)C:\\b.vbp"); }, 35601},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_VB_ERROR(c.error, c.action());
    }
    // Two nodes, the root and the first child, prove that the failed Add calls left nothing
    // behind.
    EXPECT_EQ(nodes.Count(), 2); // nothing half-added
    // A rename frees the old key and takes the new one in the same step.
    nodes("x)C:\\a.vbp").SetKey("x)C:\\renamed.vbp");
    EXPECT_TRUE(nodes.Exists("x)C:\\renamed.vbp"));
    EXPECT_FALSE(nodes.Exists("x)C:\\a.vbp"));
}

// Keys are looked up in an index: it follows every change of the elements and of their keys.
TEST_F(CommonControlsTest, KeysFollowRemovalsSortsClearsAndRenames) {
    frmTree form;
    form.Load();
    // Keys are added out of order (c, a, b) so that sorting later has something to move.
    auto& items = form.lvwQueue.GetListItems();
    for (const char* key : {"c", "a", "b"})
        items.Add({}, key, std::string("item ") + key);
    EXPECT_EQ(items("b").Text(), "item b");
    items.Remove("b");
    EXPECT_FALSE(items.Exists("b"));
    // Removing "b" freed only "b"; "a" is still taken.
    EXPECT_VB_ERROR(35602, items.Add({}, "a", "again"));
    items.Add({}, "b", "item b, again");
    // Sorted by text, the items become "item a", "item b, again", "item c", so "c" moves from
    // index 2 to 3.
    form.lvwQueue.SetSorted(true); // reorders the elements
    EXPECT_EQ(items("b").Text(), "item b, again");
    EXPECT_EQ(items("c").Index(), 3);
    items.Clear();
    EXPECT_FALSE(items.Exists("a"));
    // After Clear, indexes start again at 1 and every key can be used again.
    items.Add({}, "a", "item a, again");
    EXPECT_EQ(items("a").Index(), 1);

    auto& nodes = form.tvwProjects.GetNodes();
    nodes.Add("root", ui::tvwChild, "x)a", "a");
    nodes.Add("x)a", ui::tvwChild, "r)a", "References");
    EXPECT_TRUE(nodes.Exists("r)a"));
    // The renamed key frees "r)a", which the Add below takes again under root.
    nodes("r)a").SetKey("r)b");
    EXPECT_FALSE(nodes.Exists("r)a"));
    EXPECT_EQ(nodes("r)b").Text(), "References");
    nodes.Add("root", ui::tvwChild, "r)a", "free again");
    // Removing x)a takes r)b with it, while the other r)a, a child of root, stays.
    nodes.Remove("x)a"); // with its subtree
    EXPECT_FALSE(nodes.Exists("r)b"));
    EXPECT_EQ(nodes("r)a").Text(), "free again");
}

TEST_F(CommonControlsTest, RemovingANodeTakesItsSubtree) {
    frmTree form;
    form.Load();
    auto& nodes = form.tvwProjects.GetNodes();
    nodes.Add("root", ui::tvwChild, "x)a", "a");
    nodes.Add("x)a", ui::tvwChild, "r)a", "References");
    nodes.Add("r)a", ui::tvwChild, "r-1a", "ref");
    nodes.Add("root", ui::tvwChild, "x)b", "b");
    // A grandchild is selected, so the removal below has to clear the selection.
    form.tvwProjects.SetSelectedItem(&nodes("r-1a"));
    nodes.Remove("x)a");
    // Before the removal the indexes were root 1, x)a 2, r)a 3, r-1a 4, x)b 5; x)b now moves down
    // to 2.
    EXPECT_EQ(Texts(nodes.Items()), (std::vector<std::string>{"Plindor Projects", "b"}));
    EXPECT_EQ(form.tvwProjects.SelectedItem(), nullptr); // the selected node went with it
    EXPECT_EQ(nodes("x)b").Index(), 2);
    // Clear removes the root as well, so the tree is left with no nodes at all.
    nodes.Clear();
    EXPECT_EQ(nodes.Count(), 0);
}

// The steps run in order while the form is shown modally: a left click on x)a gives MouseDown,
// NodeClick and Click; a right click on x)b gives MouseDown alone; a press on empty space hits no
// node; Hide then ends the modal Show.
TEST_F(CommonControlsTest, NodeClickComesFromTheUsersClickOnly) {
    ui::TestUser user;
    user.ExpectDialog("frmTree")
        .On<ui::TreeView>("tvwProjects",
                          [](ui::TreeView& tree) { tree.UserClickNode(tree.GetNodes()("x)a")); })
        .On<ui::TreeView>(
            "tvwProjects",
            [](ui::TreeView& tree) { tree.UserClickNode(tree.GetNodes()("x)b"), ui::vbRightButton); })
        .On<ui::TreeView>("tvwProjects",
                          [](ui::TreeView& tree) { tree.UserMouseDown(ui::vbLeftButton, 0, 100, 2000); })
        .Do([](ui::Form& f) { f.Hide(); });
    frmTree form;
    form.Load();
    auto& nodes = form.tvwProjects.GetNodes();
    nodes.Add("root", ui::tvwChild, "x)a", "a");
    nodes.Add("root", ui::tvwChild, "x)b", "b");
    form.tvwProjects.SetSelectedItem(&nodes("x)b")); // code selects: no event
    // x)a is already selected by code when the user clicks it, and the user's click still raises
    // NodeClick.
    nodes("x)a").SetSelected(true);
    form.log.clear();
    form.Show(ui::vbModal);
    EXPECT_EQ(form.log, (std::vector<std::string>{"MouseDown 1 x)a", "NodeClick x)a", "Click",
                                                  "MouseDown 2 x)b", "MouseDown 1 none"}));
}

TEST_F(CommonControlsTest, HitTestFollowsRowsExpansionAndScrolling) {
    frmTree form;
    form.Load();
    auto& tree = form.tvwProjects;
    auto& nodes = tree.GetNodes();
    // Thirty children of root, plus one grandchild under n1; n1 is not expanded, so its child
    // takes no row.
    for (int i = 1; i <= 30; ++i)
        nodes.Add("root", ui::tvwChild, "n" + std::to_string(i), "node " + std::to_string(i));
    nodes.Add("n1", ui::tvwChild, "n1.1", "inner");
    const double row = tree.RowHeight();
    // Rows run from y 0 with no gap: row 0 is the root, row 1 is n1, row 2 is n2.
    EXPECT_DOUBLE_EQ(row, 195 + 30); // a line of the default font and 2 pixels
    struct Case {
        double y;
        const char* key; // nullptr: none
    };
    // With a row of 225: y 0 and 224 hit the root, 225 starts n1, 451 falls in row 2 (n2), and a
    // negative y hits nothing.
    const Case cases[] = {{0, "root"}, {row - 1, "root"}, {row, "n1"}, {2 * row + 1, "n2"}, {-1, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        ui::Node* hit = tree.HitTest(100, c.y);
        EXPECT_EQ(hit ? hit->Key() : std::string("none"), c.key ? c.key : "none");
    }
    // The control is 4000 wide, so x 4000 is just past its right edge.
    EXPECT_EQ(tree.HitTest(4000, 0), nullptr);             // right of the control
    // A node under a collapsed parent has no row, so the user cannot click it and error 5 comes
    // back.
    EXPECT_VB_ERROR(5, tree.UserClickNode(nodes("n1.1"))); // under a collapsed node
    // EnsureVisible expands the ancestors, which puts n1.1 in row 2 just under n1 and pushes n2
    // down.
    EXPECT_TRUE(nodes("n1.1").EnsureVisible());
    EXPECT_TRUE(nodes("n1").Expanded());
    EXPECT_EQ(tree.HitTest(100, 2 * row)->Key(), "n1.1");
    // 3000 twips hold about 13 rows of 225, and the 32 visible rows need more, so the tree
    // scrolls; NodePoint then gives a point inside the control that hit-tests back to the same
    // node.
    EXPECT_TRUE(nodes("n30").EnsureVisible()); // scrolled down to the last row
    const auto [x, y] = tree.NodePoint(nodes("n30"));
    EXPECT_EQ(tree.HitTest(x, y), &nodes("n30"));
    EXPECT_LT(y, tree.Height());
    // After scrolling, y 0 hits the node whose index TopRow returns.
    EXPECT_EQ(tree.HitTest(100, 0), &nodes(tree.TopRow()));
}

TEST_F(CommonControlsTest, SortedNodesFollowTheCodePagesCaseFreeOrder) {
    frmTree form;
    form.Load();
    auto& nodes = form.tvwProjects.GetNodes();
    // Sorting is switched on for root's children before any are added, so each Add inserts in
    // order.
    nodes("root").SetSorted(true);
    for (const char* text : {"beta", "Alpha", "\xC4pfel", "alpha", "Zeta", "\xE9t\xE9", "Beta"})
        nodes.Add("root", ui::tvwChild, {}, text);
    // "Ä" (0xC4) and "é" (0xE9) fold with their small and capital forms and sort after Z, as the code
    // page's text comparison places them; equal texts keep the order they came in.
    EXPECT_EQ(ChildTexts(nodes("root")),
              (std::vector<std::string>{"Alpha", "alpha", "beta", "Beta", "Zeta", "\xC4pfel", "\xE9t\xE9"}));
    // nodes(2) is "beta", the first node added after the root; without it the order is Alpha,
    // alpha, Beta, Zeta, ..., so "omega" lands after Beta at position 3.
    nodes(2).SetText("omega"); // "beta" renamed moves to its place
    EXPECT_EQ(ChildTexts(nodes("root"))[3], "omega");
}

TEST_F(CommonControlsTest, LabelEditsCanBeCancelledBeforeAndAfter) {
    struct Case {
        int cancelBefore, cancelAfter;
        bool manual;
        std::string text;
        std::vector<std::string> log;
    };
    // Cancelling before stops AfterLabelEdit and keeps the text; cancelling after still raises
    // AfterLabelEdit but keeps the old text.
    const Case cases[] = {
        {0, 0, false, "New", {"BeforeLabelEdit", "AfterLabelEdit New"}},
        {1, 0, false, "old", {"BeforeLabelEdit"}},
        {0, 1, false, "old", {"BeforeLabelEdit", "AfterLabelEdit New"}},
        {0, 0, true, "old", {}}, // a manual tree takes no edit from the user
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cancelBefore << c.cancelAfter << c.manual);
        frmTree form;
        form.Load();
        auto& node = form.tvwProjects.GetNodes().Add("root", ui::tvwChild, "t", "old");
        form.cancelBefore = c.cancelBefore;
        form.cancelAfter = c.cancelAfter;
        form.tvwProjects.SetLabelEdit(c.manual ? ui::tvwManual : ui::tvwAutomatic);
        form.log.clear();
        form.tvwProjects.UserEditLabel(node, "New");
        EXPECT_EQ(node.Text(), c.text);
        EXPECT_EQ(form.log, c.log);
        // In every case, including the refused ones, the edit is over once UserEditLabel returns.
        EXPECT_EQ(form.tvwProjects.EditingNode(), nullptr);
    }
}

TEST_F(CommonControlsTest, LabelEditStartedByCodeEndsWithTheUsersTyping) {
    ui::TestUser user;
    // The first step types into the edit that StartLabelEdit opened and ends it; the second step
    // finds no edit open and gets error 5.
    user.ExpectDialog("frmTree")
        .On<ui::TreeView>("tvwProjects", [](ui::TreeView& tree) { tree.UserTypeLabel("Renamed"); })
        .On<ui::TreeView>("tvwProjects",
                          [](ui::TreeView& tree) { EXPECT_VB_ERROR(5, tree.UserTypeLabel("x")); })
        .Do([](ui::Form& f) { f.Hide(); });
    frmTree form;
    form.Load();
    auto& node =
        form.tvwProjects.GetNodes().Add("root", ui::tvwChild, "NewTemplate", "New Template", "template");
    node.SetSelected(true);
    form.tvwProjects.SetLabelEdit(ui::tvwManual);
    // StartLabelEdit works on the selected node even though LabelEdit is manual, which only stops
    // the user from starting an edit.
    form.tvwProjects.StartLabelEdit();
    EXPECT_EQ(form.tvwProjects.EditingNode(), &node);
    form.Show(ui::vbModal);
    EXPECT_EQ(node.Text(), "Renamed");
}

TEST_F(CommonControlsTest, TreeCheckBoxesRaiseNodeCheckForTheUserOnly) {
    frmTree form;
    form.Load();
    auto& node = form.tvwProjects.GetNodes().Add("root", ui::tvwChild, "r-1", "ref");
    node.SetChecked(true); // code: no event
    // Without check boxes the user's click leaves the value the code set.
    form.tvwProjects.UserCheckNode(node);
    EXPECT_TRUE(node.Checked()); // no check boxes: the user cannot
    form.tvwProjects.SetCheckboxes(true);
    form.log.clear();
    // With check boxes the click toggles the value, true to false, and raises NodeCheck.
    form.tvwProjects.UserCheckNode(node);
    EXPECT_FALSE(node.Checked());
    EXPECT_EQ(form.log, (std::vector<std::string>{"NodeCheck r-1"}));
}

TEST_F(CommonControlsTest, UnloadingEmptiesTheTree) {
    frmTree form;
    // EndDesign is used instead of Load; the count of 2 below shows the root is there afterwards.
    form.EndDesign();
    form.tvwProjects.GetNodes().Add("root", ui::tvwChild, "x", "x");
    EXPECT_EQ(form.tvwProjects.GetNodes().Count(), 2);
    form.Unload();
    EXPECT_EQ(form.tvwProjects.GetNodes().Count(), 1); // loading again adds the root only
}

// Column 0 gives each item's own text, any other column its sub-item, in the order of Items().
std::vector<std::string> ItemTexts(ui::ListView& list, int column = 0) {
    std::vector<std::string> texts;
    for (ui::ListItem* item : list.GetListItems().Items())
        texts.push_back(column == 0 ? item->Text() : item->SubItems(column));
    return texts;
}

TEST_F(CommonControlsTest, ListSortsMixedCaseTextByColumnInBothOrders) {
    frmTree form;
    form.Load();
    auto& list = form.lvwQueue;
    // Mixed case and digits test the compare: "10" against "9", "a" against "A".
    const char* projects[] = {"c:\\b.vbp", "C:\\a.vbp", "c:\\A.vbp", "C:\\10.vbp", "C:\\9.vbp"};
    int order = 0;
    for (const char* project : projects) {
        // The item text is the adding order, 1 to 5, and sub-item 1 is the path.
        auto& item = list.GetListItems().Add({}, project, std::to_string(++order), {}, "vbproject");
        item.SetSubItems(1, project);
    }
    struct Case {
        int key, order;
        std::vector<std::string> texts; // of the sort column
    };
    // Ascending compares without case and character by character, so "10" comes before "9", and
    // C:\a, c:\A keep their adding order; descending reverses the order but still keeps that pair
    // as added; sort key 0 sorts by the item text.
    const Case cases[] = {
        {1, 0, {"C:\\10.vbp", "C:\\9.vbp", "C:\\a.vbp", "c:\\A.vbp", "c:\\b.vbp"}},
        {1, 1, {"c:\\b.vbp", "C:\\a.vbp", "c:\\A.vbp", "C:\\9.vbp", "C:\\10.vbp"}},
        {0, 0, {"1", "2", "3", "4", "5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << "/" << c.order);
        list.SetSortKey(c.key);
        list.SetSortOrder(c.order);
        list.SetSorted(true);
        EXPECT_EQ(ItemTexts(list, c.key), c.texts);
    }
    // Order is still ascending from the last case, so "C:\0.vbp" belongs before "C:\10.vbp".
    list.SetSortKey(1);
    // While Sorted is on, Add puts the new item straight into its sorted place.
    list.GetListItems().Add({}, "new", "6").SetSubItems(1, "C:\\0.vbp"); // kept in order while sorted
    EXPECT_EQ(ItemTexts(list, 1).front(), "C:\\0.vbp");
}

TEST_F(CommonControlsTest, ListSelectsOneOrManyAsTheUserClicks) {
    struct Case {
        bool multi;
        std::vector<std::pair<int, int>> clicks; // item, shift
        std::vector<int> selected;
    };
    // A plain click always selects one item; Ctrl toggles only with MultiSelect; Shift selects
    // from the last plain click to the clicked item, 2 to 4; a later plain click on 5 drops that
    // range.
    const Case cases[] = {
        {false, {{1, 0}, {3, 0}}, {3}},
        {false, {{1, 0}, {3, ui::vbCtrlMask}}, {3}}, // Ctrl means nothing without MultiSelect
        {true, {{1, 0}, {3, ui::vbCtrlMask}}, {1, 3}},
        {true, {{1, 0}, {3, ui::vbCtrlMask}, {1, ui::vbCtrlMask}}, {3}},
        {true, {{2, 0}, {4, ui::vbShiftMask}}, {2, 3, 4}},
        {true, {{4, 0}, {2, ui::vbShiftMask}, {5, 0}}, {5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.multi << " " << c.clicks.size());
        frmTree form;
        form.Load();
        form.lvwQueue.SetMultiSelect(c.multi);
        for (int i = 1; i <= 5; ++i)
            form.lvwQueue.GetListItems().Add({}, "k" + std::to_string(i), std::to_string(i));
        for (const auto& [index, shift] : c.clicks)
            form.lvwQueue.UserClickItem(form.lvwQueue.GetListItems()(index), ui::vbLeftButton, shift);
        std::vector<int> selected;
        for (ui::ListItem* item : form.lvwQueue.GetListItems().Items())
            if (item->Selected())
                selected.push_back(item->Index());
        EXPECT_EQ(selected, c.selected);
        // SelectedItem is compared with the lowest selected index in each case.
        EXPECT_EQ(form.lvwQueue.SelectedItem(), &form.lvwQueue.GetListItems()(c.selected.front()));
        // Only ItemClick is handled on the list here, so the log holds one line per click.
        EXPECT_EQ(form.log.size(), c.clicks.size()); // one ItemClick each
    }
}

TEST_F(CommonControlsTest, ListHitTestAndTheUsersClickAgree) {
    ui::TestUser user;
    user.ExpectDialog("frmTree")
        .On<ui::ListView>("lvwQueue",
                          [](ui::ListView& list) { list.UserClickItem(list.GetListItems()("k40")); })
        .On<ui::ListView>(
            "lvwQueue",
            [](ui::ListView& list) { list.UserClickItem(list.GetListItems()("k2"), ui::vbRightButton); })
        .Do([](ui::Form& f) { f.Hide(); });
    frmTree form;
    form.Load();
    auto& list = form.lvwQueue;
    for (int i = 1; i <= 40; ++i)
        list.GetListItems().Add({}, "k" + std::to_string(i), std::to_string(i));
    const double row = list.RowHeight();
    // The first row's height is taken by the column headers, so half a row down hits no item.
    EXPECT_EQ(list.HitTest(100, row / 2), nullptr); // the column headers
    EXPECT_EQ(list.HitTest(100, row * 1.5)->Key(), "k1");
    list.SetHideColumnHeaders(true);
    // Hiding the headers moves every item up one row, so the same point now hits k2.
    EXPECT_EQ(list.HitTest(100, row * 1.5)->Key(), "k2");
    list.SetHideColumnHeaders(false);
    // Added after the design handlers, so this test alone logs the list's MouseDown.
    list.MouseDown.Handle([&](int button, int, double x, double y) {
        ui::ListItem* item = list.HitTest(x, y);
        form.log.push_back("MouseDown " + std::to_string(button) + " " + (item ? item->Key() : "none"));
    });
    // k40 is below the visible rows, so the user's click scrolls it into view first; the right
    // click on k2 raises MouseDown but no ItemClick.
    form.Show(ui::vbModal);
    EXPECT_EQ(form.log, (std::vector<std::string>{"MouseDown 1 k40", "ItemClick k40", "MouseDown 2 k2"}));
    EXPECT_GT(list.TopIndex(), 0);                     // scrolled to the last row
    EXPECT_TRUE(list.GetListItems()("k2").Selected()); // a right click selects
    EXPECT_FALSE(list.GetListItems()("k40").Selected());
    // EnsureVisible on the first item scrolls back to the top.
    EXPECT_TRUE(list.GetListItems()("k1").EnsureVisible());
    EXPECT_EQ(list.TopIndex(), 0);
}

TEST_F(CommonControlsTest, AnItemRemovedByItsOwnMouseDownEndsTheClick) {
    for (int button : {ui::vbLeftButton, ui::vbRightButton}) {
        SCOPED_TRACE(button);
        frmTree form;
        form.Load();
        auto& list = form.lvwQueue;
        for (int i = 1; i <= 3; ++i)
            list.GetListItems().Add({}, "k" + std::to_string(i), std::to_string(i));
        list.MouseDown.Handle([&](int, int, double x, double y) {
            // Removes the item under the pointer, here k2 at index 2, inside the click that is
            // still going on.
            list.GetListItems().Remove(list.HitTest(x, y)->Index()); // as a pop-up's "Remove" does
        });
        list.MouseUp.Handle([&](int, int, double, double) { form.log.push_back("MouseUp"); });
        // The click goes on with a removed item: MouseUp still fires, while ItemClick and the
        // selection are both skipped.
        list.UserClickItem(list.GetListItems()("k2"), button);
        EXPECT_EQ(list.GetListItems().Count(), 2);
        EXPECT_EQ(list.SelectedItem(), nullptr);
        EXPECT_EQ(form.log, std::vector<std::string>{"MouseUp"}) << "no ItemClick for an item that is gone";
    }
}

TEST_F(CommonControlsTest, ListItemsCarryKeysIconsAndSubItemColours) {
    frmTree form;
    form.Load();
    auto& items = form.lvwQueue.GetListItems();
    auto& item = items.Add({}, "C:\\a.vbp", "1", {}, "vbproject");
    // Sub-item 2 gets its colour and bold before it has text; the SetSubItems call below keeps
    // them.
    item.ListSubItems(2).ForeColor = 255;
    item.ListSubItems(2).Bold = true;
    item.SetSubItems(2, "C:\\lib.vbp");
    EXPECT_EQ(item.SubItems(2), "C:\\lib.vbp");
    EXPECT_EQ(item.ListSubItems(2).ForeColor, 255);
    // Styles belong to one sub-item only; sub-item 1 keeps the defaults.
    EXPECT_FALSE(item.ListSubItems(1).Bold);
    struct Case {
        const char* what;
        std::function<void()> action;
        long error;
    };
    const Case cases[] = {
        {"key used", [&] { items.Add({}, "C:\\a.vbp", "2"); }, 35602},
        {"sub-item 0", [&] { item.ListSubItems(0); }, 35600},
        {"sub-item past the columns", [&] { item.SetSubItems(3, "x"); }, 35600},
        {"icon not in the list", [&] { item.SetSmallIcon("nothing"); }, 35601},
        {"icon without a list", [&] { item.SetIcon("vbproject"); }, 35613},
        {"missing key", [&] { items("C:\\b.vbp"); }, 35601},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_VB_ERROR(c.error, c.action());
    }
    // vbgroup is in the small-icon list, so this succeeds where "nothing" failed.
    item.SetSmallIcon("vbgroup");
    EXPECT_EQ(item.SmallIcon(), "vbgroup");
}

TEST_F(CommonControlsTest, ListLabelEditAndCheckBoxes) {
    frmTree form;
    form.Load();
    auto& item = form.lvwQueue.GetListItems().Add({}, "a", "old");
    // There is no BeforeLabelEdit handler on the list, so only AfterLabelEdit is logged, and
    // cancelling it keeps "old".
    form.cancelAfter = 1;
    form.lvwQueue.UserEditLabel(item, "new");
    EXPECT_EQ(item.Text(), "old");
    form.cancelAfter = 0;
    form.lvwQueue.UserEditLabel(item, "new");
    EXPECT_EQ(item.Text(), "new");
    // Without check boxes the user's check is ignored and ItemCheck is not raised.
    form.lvwQueue.UserCheckItem(item, true);
    EXPECT_FALSE(item.Checked()); // no check boxes
    form.lvwQueue.SetCheckboxes(true);
    form.lvwQueue.UserCheckItem(item, true);
    EXPECT_TRUE(item.Checked());
    EXPECT_EQ(form.log,
              (std::vector<std::string>{"AfterLabelEdit new", "AfterLabelEdit new", "ItemCheck a"}));
}

TEST_F(CommonControlsTest, ImagesComeFromPictureFiles) {
    // The process id keeps the folder apart from other runs at the same time.
    const auto folder =
        std::filesystem::temp_directory_path() / ("tamsik_ui_images_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    struct Case {
        const char* file;
        std::string bytes;
        const char* format; // nullptr: error
        long error;
    };
    // For each file the format that LoadPicture reports is checked, and the bytes must come back
    // unchanged; a.txt gives 481 and the missing file gives 53.
    const Case cases[] = {
        {"a.bmp", std::string("BM\x36\x00", 4), "bmp", 0},
        {"a.gif", "GIF89a....", "gif", 0},
        {"a.ico", std::string("\0\0\1\0\1\0", 6), "ico", 0},
        {"a.txt", "hello", nullptr, 481},
        {"missing.bmp", {}, nullptr, 53},
    };
    // An image list with no owning form.
    ui::ImageList list(nullptr, "imlIcons");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto path = folder / c.file;
        // missing.bmp has no bytes, so no file is written and the load fails with 53.
        if (!c.bytes.empty())
            std::ofstream(path, std::ios::binary) << c.bytes;
        // LoadPicture takes the path in Windows form, so the temp path is converted first.
        const std::string windowsPath = win::ToWindows(path);
        if (!c.format) {
            EXPECT_VB_ERROR(c.error, ui::LoadPicture(windowsPath));
            continue;
        }
        const ui::Picture picture = ui::LoadPicture(windowsPath);
        EXPECT_EQ(picture.Format, c.format);
        EXPECT_EQ(picture.Bytes, c.bytes);
        // Only the three loaded pictures are added, each under its file name as key.
        list.GetListImages().Add({}, c.file, picture);
    }
    EXPECT_EQ(list.GetListImages().Count(), 3);
    EXPECT_EQ(list.GetListImages()("a.gif").Index(), 2);
    // Find takes the text "3" as index 3, the third image, a.ico.
    EXPECT_EQ(list.GetListImages().Find("3"), &list.GetListImages()(3)); // an index written as text
    EXPECT_VB_ERROR(35602, list.GetListImages().Add({}, "a.gif", {}));
    EXPECT_VB_ERROR(35600, list.GetListImages()(4));
    std::filesystem::remove_all(folder);
}

TEST_F(CommonControlsTest, StatusBarPanelsAndSimpleText) {
    frmTree form;
    form.Load();
    auto& panels = form.stbStatus.GetPanels();
    EXPECT_EQ(panels.Count(), 3);
    // Panel 1 is the one keyed "status", so the text can be read back through either.
    panels(1).SetText("Scanning dependancies, please wait.");
    EXPECT_EQ(panels("status").DisplayText(), "Scanning dependancies, please wait.");
    EXPECT_EQ(panels("date").DisplayText().size(), 10u); // dd/mm/yyyy
    EXPECT_VB_ERROR(35602, panels.Add({}, "status"));
    EXPECT_VB_ERROR(35600, panels(4));
    EXPECT_VB_ERROR(35601, panels("time"));
    // 8 is out of range for a panel style, and the error is 380, not one of the 356xx codes.
    EXPECT_VB_ERROR(380, panels(1).SetStyle(8));
    form.stbStatus.SetStyle(ui::sbrSimple);
    form.stbStatus.SetSimpleText("Building");
    // In simple style no panels are shown, so this click raises no PanelClick.
    form.stbStatus.UserClickPanel(panels(2)); // no panels show in simple style
    form.stbStatus.SetStyle(ui::sbrNormal);
    form.stbStatus.UserClickPanel(panels(2));
    EXPECT_EQ(form.log, (std::vector<std::string>{"PanelClick folder"}));
    // Unload puts the panels back as designed, so panel 1 shows "Ready" again.
    form.Unload();
    EXPECT_EQ(form.stbStatus.GetPanels()(1).Text(), "Ready"); // back to the design
}

TEST_F(CommonControlsTest, TabsSelectThroughBeforeClickAndClick) {
    ui::TestUser user;
    user.ExpectDialog("frmTree")
        .On<ui::TabStrip>("tabOptions",
                          [](ui::TabStrip& tabs) { tabs.UserClickTab(tabs.GetTabs()("script")); })
        .On<ui::TabStrip>("tabOptions",
                          [](ui::TabStrip& tabs) { tabs.UserClickTab(tabs.GetTabs()("script")); })
        .Do([](ui::Form& f) { f.Hide(); });
    frmTree form;
    form.Load();
    auto& tabs = form.tabOptions;
    EXPECT_EQ(tabs.SelectedItem()->Key(), "general"); // the first tab added
    // Selecting from code still raises BeforeClick and then Click, which gives the first two log
    // lines.
    tabs.GetTabs()(2).SetSelected(true);              // from code too
    form.cancelBefore = 1;
    // Refused: BeforeClick is logged, Click is not, and numbering stays selected.
    tabs.SetSelectedItem(&tabs.GetTabs()(1)); // refused by BeforeClick
    form.cancelBefore = 0;
    form.Show(ui::vbModal);
    // The user's first click on script gives BeforeClick and Click; the second, on the tab already
    // selected, gives Click alone.
    EXPECT_EQ(form.log, (std::vector<std::string>{"BeforeClick", "tab numbering", "BeforeClick",
                                                  "BeforeClick", "tab script", "tab script"}));
    // Removing the selected tab moves the selection to "general", the first tab, not to the
    // neighbour numbering.
    tabs.GetTabs().Remove("script");
    EXPECT_EQ(tabs.SelectedItem()->Key(), "general");
    EXPECT_VB_ERROR(35602, tabs.GetTabs().Add({}, "general"));
}

} // namespace
