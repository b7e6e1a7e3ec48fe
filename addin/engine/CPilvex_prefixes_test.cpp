// The control-prefix table and pfx.dat beside the add-in.
#include "addin/engine/CPilvex.h"
#include "addin/engine/TestEngine.h"

#include "platform/ui/TestUser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using engine_test::EngineTest;
using engine_test::Read;
using engine_test::Write;

// The fixture's File() is pfx.dat in the add-in folder, the same file that LoadPrefixes and
// SavePrefixes read and write.
class PrefixTest : public EngineTest {
protected:
    std::filesystem::path File() const { return AddInFolder() / "pfx.dat"; }
};

// Copies the items in the table's own order, so that a single vector comparison checks both the
// contents and the order.
std::vector<std::string> Items(CPilvex& engine) {
    std::vector<std::string> items;
    for (const auto& item : *engine.Prefixes())
        items.push_back(item);
    return items;
}

// LoadPrefixes installs a fresh empty table before it looks for the file, so the item added
// beforehand is gone even though the load returns false.
TEST_F(PrefixTest, NoFileGivesAnEmptyTable) {
    CPilvex engine;
    engine.Prefixes()->Add("Old=old", "Old");
    EXPECT_FALSE(engine.LoadPrefixes());
    EXPECT_EQ(engine.Prefixes()->Count(), 0) << "the table is replaced even so";
}

TEST_F(PrefixTest, LinesAreKeptWholeAndKeyedByTheirClass) {
    struct Case {
        std::string Bytes;
        std::vector<std::string> Items;
        std::string Key, Item;
    };
    // Each line is stored whole as its item, keyed by the text before its first "=". Lookup
    // ignores case, so "label" finds "Label=lbl", and the padded CommandButton line is found by
    // the bare name. A line with no "=" is keyed by the whole line. An empty file loads as true
    // with no items, and its empty key skips the lookup.
    const Case cases[] = {
        {"TextBox=txt\r\nLabel=lbl\r\n", {"TextBox=txt", "Label=lbl"}, "label", "Label=lbl"},
        {"TextBox=txt\nLabel=lbl",
         {"TextBox=txt", "Label=lbl"},
         "TEXTBOX",
         "TextBox=txt"}, // LF ends, no final break
        {"  CommandButton = cmd \r\n", {"  CommandButton = cmd "}, "CommandButton", "  CommandButton = cmd "},
        {"NoEquals\r\n", {"NoEquals"}, "noequals", "NoEquals"},
        {"", {}, "", ""},
    };
    for (const auto& c : cases) {
        Write(File(), c.Bytes);
        CPilvex engine;
        EXPECT_TRUE(engine.LoadPrefixes()) << c.Bytes;
        EXPECT_EQ(Items(engine), c.Items) << c.Bytes;
        if (!c.Key.empty()) {
            EXPECT_EQ(engine.Prefixes()->Item(c.Key), c.Item) << c.Bytes;
        }
    }
}

// "textbox" repeats TextBox in other case, so adding it fails with error 457, which is reported
// once. Answering Ignore drops only that line, and reading goes on.
TEST_F(PrefixTest, ARepeatedClassReportsAndIgnoreLeavesItOut) {
    Write(File(), "TextBox=txt\r\ntextbox=tb\r\nLabel=lbl\r\n");
    ui::TestUser user;
    user.ExpectMessage("Error 457").WithStyle(50).Answer(ui::vbIgnore);
    CPilvex engine;
    EXPECT_TRUE(engine.LoadPrefixes());
    EXPECT_EQ(Items(engine), (std::vector<std::string>{"TextBox=txt", "Label=lbl"}));
    ASSERT_EQ(user.Messages().size(), 1u);
    EXPECT_NE(user.Messages()[0].Prompt.find(": CPilvex.LoadPrefixes"), std::string::npos);
}

// Abort ends the read at the duplicate and returns false, but the lines read before it stay in the
// table.
TEST_F(PrefixTest, AbortStopsReading) {
    Write(File(), "TextBox=txt\r\nTEXTBOX=tb\r\nLabel=lbl\r\n");
    ui::TestUser user;
    user.ExpectMessage("Error 457").Answer(ui::vbAbort);
    CPilvex engine;
    EXPECT_FALSE(engine.LoadPrefixes());
    EXPECT_EQ(Items(engine), (std::vector<std::string>{"TextBox=txt"}));
}

// Items are written verbatim, blanks included, in insertion order, each ending in CRLF, and they
// replace the old content. Reloading the file gives the same items back.
TEST_F(PrefixTest, SaveWritesTheItemsInOrderWithCrLf) {
    Write(File(), "Old=old\r\n");
    CPilvex engine;
    auto table = std::make_shared<PrefixTable>();
    table->Add(" Label = lbl", "Label");
    table->Add("TextBox=txt", "TextBox");
    table->Add("Timer=tmr", "Timer");
    engine.SetPrefixes(table);
    EXPECT_TRUE(engine.SavePrefixes());
    EXPECT_EQ(Read(File()), " Label = lbl\r\nTextBox=txt\r\nTimer=tmr\r\n");
    CPilvex again;
    again.LoadPrefixes();
    EXPECT_EQ(Items(again), Items(engine));

    // An empty table leaves the file present but with zero bytes.
    engine.SetPrefixes(std::make_shared<PrefixTable>());
    EXPECT_TRUE(engine.SavePrefixes());
    EXPECT_EQ(Read(File()), "") << "an empty table empties the file";
}

TEST_F(PrefixTest, SaveCreatesAMissingFile) {
    CPilvex engine;
    engine.Prefixes()->Add("ListView=lvw", "ListView");
    EXPECT_TRUE(engine.SavePrefixes());
    EXPECT_EQ(Read(File()), "ListView=lvw\r\n");
}

// Without write permission the save fails with error 75. After Ignore it returns false, and the
// old bytes remain.
TEST_F(PrefixTest, AReadOnlyFileReportsAndKeepsItsContent) {
    Write(File(), "Old=old\r\n");
    std::filesystem::permissions(File(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    ui::TestUser user;
    user.ExpectMessage("Error 75").Answer(ui::vbIgnore);
    CPilvex engine;
    engine.Prefixes()->Add("New=new", "New");
    EXPECT_FALSE(engine.SavePrefixes());
    EXPECT_EQ(Read(File()), "Old=old\r\n");
}

// LoadSettings also loads the prefixes: the example file yields more than 20 entries, which can be
// found by class name in any case.
TEST_F(PrefixTest, LoadSettingsReadsTheExampleTable) {
    std::filesystem::copy_file(std::filesystem::path(TAMSIK_ENGINE_EXAMPLES) / "pfx.dat", File());
    CPilvex engine;
    engine.LoadSettings();
    EXPECT_GT(engine.Prefixes()->Count(), 20);
    EXPECT_EQ(engine.Prefixes()->Item("CommandButton"), "CommandButton=cmd");
    EXPECT_EQ(engine.Prefixes()->Item("textbox"), "TextBox=txt");
}

} // namespace
