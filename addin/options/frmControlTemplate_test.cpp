// Control templates: the ".ctt" files read and written, the chooser's answer and the editor's
// entries, on a template folder of the test's own.
#include "addin/options/frmControlTemplate.h"

#include "addin/engine/CPilvex.h"
#include "addin/engine/TestEngine.h"
#include "platform/ui/TestUser.h"
#include "platform/ui/UserCommand.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine_test::Read;
using engine_test::Write;
using Entries = std::vector<std::pair<std::string, std::string>>;
using Lines = std::vector<std::string>;

// Fixture: it makes the "Templates" folder but not "Controls" under it, so a test can check that
// saving creates the missing folder. It also gives the engine a fixed template path, under which
// the tests expect the window to work in Folder().
class ControlTemplates : public engine_test::EngineTest {
protected:
    ControlTemplates() {
        fs::create_directories(AddInFolder() / "Templates");
        EnsureEngine().SetTemplatePath("C:\\Pilvex\\Templates\\");
    }

    fs::path Folder() const { return AddInFolder() / "Templates" / "Controls"; }

    // The window opened as the editor (its folder is read when it loads).
    frmControlTemplate& Editor() {
        // ShowEdit loads the window, and loading reads the folder, so templates must be written
        // before this call to show up in the combo box.
        auto& window = ui::Default<frmControlTemplate>();
        window.ShowEdit();
        return window;
    }

    // Entries come in list order, as each item's text paired with its first sub-item, which is how
    // the window holds a name and its value.
    static Entries EntriesOf(frmControlTemplate& window) {
        Entries entries;
        for (auto* item : window.lvwProperties.GetListItems().Items())
            entries.emplace_back(item->Text(), item->SubItems(1));
        return entries;
    }

    static void Add(frmControlTemplate& window, const std::string& name, const std::string& value) {
        // Puts an entry straight into the list, without the popup menu, the label edit or the
        // value input box.
        window.lvwProperties.GetListItems().Add({}, name, name).SetSubItems(1, value);
    }
};

// Each case writes the bytes to T.ctt, loads them and compares the list against the expected
// entries.
TEST_F(ControlTemplates, AFileReadsAsItsEntries) {
    struct Case {
        const char* what;
        std::string bytes;
        Entries entries;
    };
    const Case cases[] = {
        {"the first line of a name wins",
         "Caption=OK\r\nDefault=True\r\nCaption=Cancel\r\n",
         {{"Caption", "OK"}, {"Default", "True"}}},
        {"the value is all after the first =", "Tag=a=b\r\n", {{"Tag", "a=b"}}},
        {"blanks around name and value go",
         "  BackColor  =  &H8000000F&  \r\n",
         {{"BackColor", "&H8000000F&"}}},
        {"a line without = is a name without value", "Visible\r\n", {{"Visible", ""}}},
        {"double quotes stay in the list", "Caption=\"Hi\"\r\n", {{"Caption", "\"Hi\""}}},
        {"blank lines and empty names are no entries; the last line needs no end",
         "\r\nA=1\r\n   \r\n=x\r\nB=2",
         {{"A", "1"}, {"B", "2"}}},
    };
    // One editor serves every case, so each load must replace the list the case before left.
    auto& window = Editor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(Folder() / "T.ctt", c.bytes);
        std::string name = "T";
        EXPECT_TRUE(window.LoadControlDefaults(name));
        // The name is passed by reference, so "T" comes back as "T.ctt".
        EXPECT_EQ(name, "T.ctt") << "the caller's name gains the extension";
        // The list's Tag holds the loaded template's file name, which later saves use.
        EXPECT_EQ(window.lvwProperties.Tag(), "T.ctt");
        EXPECT_EQ(EntriesOf(window), c.entries);
    }

    // A missing file still loads: it answers true, leaves the list empty and sets the Tag to
    // "None.ctt".
    std::string missing = "None";
    EXPECT_TRUE(window.LoadControlDefaults(missing));
    EXPECT_TRUE(EntriesOf(window).empty()) << "a missing file leaves the list empty";
    EXPECT_EQ(window.lvwProperties.Tag(), "None.ctt");
}

TEST_F(ControlTemplates, SavingWritesOneLinePerEntryThatReadsBackTheSame) {
    struct Case {
        const char* name;
        const char* file;
    };
    auto& window = Editor();
    ASSERT_FALSE(fs::exists(Folder()));
    // "Table.CTT" keeps its name because the extension check ignores case, while "a.ctt.txt" does
    // not end in ".ctt" and gains a second one.
    for (const Case& c :
         {Case{"Grid", "Grid.ctt"}, Case{"Table.CTT", "Table.CTT"}, Case{"a.ctt.txt", "a.ctt.txt.ctt"}}) {
        SCOPED_TRACE(c.name);
        // Clearing first makes each case save exactly the three entries added next.
        window.lvwProperties.GetListItems().Clear();
        Add(window, "Caption", "\"Go\"");
        Add(window, "Tag", "a=b");
        Add(window, "Visible", "");
        std::string name = c.name;
        // The first case creates the "Controls" folder, which is asserted absent just above.
        EXPECT_TRUE(window.SaveControlDefaults(name)) << "the missing folder is made";
        EXPECT_EQ(name, c.file);
        // Quotes are written as held, "=" inside a value is kept, and an empty value still writes
        // its "=".
        EXPECT_EQ(Read(Folder() / c.file), "Caption=\"Go\"\r\nTag=a=b\r\nVisible=\r\n");
        const Entries saved = EntriesOf(window);
        window.lvwProperties.GetListItems().Clear();
        // Reloading the saved file must give back the very entries that were saved.
        EXPECT_TRUE(window.LoadControlDefaults(name));
        EXPECT_EQ(EntriesOf(window), saved);
    }
}

TEST_F(ControlTemplates, ANameWithAFolderOrWildcardIsRefusedAndNothingIsWrittenOrRead) {
    ui::TestUser user;
    // A file one folder up, which "..\\Outside" would reach if folder parts were let through.
    Write(AddInFolder() / "Templates" / "Outside.ctt", "Caption=Outside\r\n");
    auto& window = Editor();
    Add(window, "Caption", "Mine");
    // In order: a relative folder part, a full path, a wildcard and a bare "..".
    for (const char* name : {"..\\Outside", "C:\\Pilvex\\Templates\\Outside", "*", ".."}) {
        SCOPED_TRACE(name);
        // The save refusal quotes the name and has only an OK button; the load refusal is checked
        // below on its shared wording.
        user.ExpectMessage(std::string("\"") + name + "\" cannot be a template's name")
            .WithStyle(ui::vbOKOnly);
        std::string typed = name;
        EXPECT_FALSE(window.SaveControlDefaults(typed));
        user.ExpectMessage("cannot be a template's name");
        EXPECT_FALSE(window.LoadControlDefaults(typed));
        // A refused load must not clear or replace the entries already in the list.
        EXPECT_EQ(EntriesOf(window), (Entries{{"Caption", "Mine"}})) << "the list is kept";
    }
    // The file outside stays untouched, and no refused save creates the "Controls" folder.
    EXPECT_EQ(Read(AddInFolder() / "Templates" / "Outside.ctt"), "Caption=Outside\r\n");
    EXPECT_FALSE(fs::exists(Folder()));
}

// ---- The chooser ----

TEST_F(ControlTemplates, TheChooserAnswersTheChosenEntriesWithoutQuotesOrNothingWhenClosed) {
    // Buttons has quotes, an "=" inside a value and a line without "="; Empty has no bytes at all.
    Write(Folder() / "Buttons.ctt", "Caption=\"Hi\"\r\nTag=a=b\r\nVisible\r\n");
    Write(Folder() / "Empty.ctt", "");
    using Script = std::function<void(ui::ScriptedUser::Step&)>;
    struct Case {
        const char* what;
        Script script;
        std::optional<Lines> answer;
    };
    // An empty template answers an empty list, which differs from the nothing that Close or the
    // close box answers.
    const Case cases[] = {
        {"chosen", [](auto& s) { s.Command("select cboTemplates \"Buttons\"").Click("cmdApply"); },
         Lines{"Caption=Hi", "Tag=a=b", "Visible="}},
        {"an empty template", [](auto& s) { s.Command("select cboTemplates \"Empty\"").Click("cmdApply"); },
         Lines{}},
        {"Close", [](auto& s) { s.Command("select cboTemplates \"Buttons\"").Click("cmdClose"); },
         std::nullopt},
        {"the close box", [](auto& s) { s.Command("select cboTemplates \"Buttons\"").CloseBox(); },
         std::nullopt},
    };
    // No ShowEdit here: ShowSelect loads the window itself.
    auto& window = ui::Default<frmControlTemplate>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::TestUser user;
        // The script runs while ShowSelect waits modally; the chosen lines drop the quotes and
        // give "Visible=" for the line without "=".
        c.script(user.ExpectDialog("frmControlTemplate"));
        EXPECT_EQ(window.ShowSelect(), c.answer);
        EXPECT_FALSE(window.Visible());
    }

    // A choice leaves the window loaded in the chooser's state; the editor takes it back.
    {
        // Scoped so that this user's expectations end before the editor is reopened.
        ui::TestUser user;
        user.ExpectDialog("frmControlTemplate").Command("select cboTemplates \"Buttons\"").Click("cmdApply");
        ASSERT_TRUE(window.ShowSelect());
    }
    EXPECT_TRUE(window.IsLoaded());
    EXPECT_FALSE(window.lvwProperties.Enabled());
    // In the chooser's state the Apply button reads "&Select" and stays disabled, and the list
    // cannot be edited.
    EXPECT_EQ(window.cmdApply.Caption(), "&Select");
    EXPECT_FALSE(window.cmdApply.Enabled());
    // ShowEdit puts back the editor's state: an enabled list and "&Apply".
    window.ShowEdit();
    EXPECT_TRUE(window.Visible());
    EXPECT_TRUE(window.lvwProperties.Enabled());
    EXPECT_EQ(window.cmdApply.Caption(), "&Apply");

    // Asked for while the editor is open, the chooser takes the editor's place.
    ui::TestUser user;
    // The editor is visible here after the ShowEdit above. Two picks are made and neither asks
    // about saving, since nothing changed; only the last pick is answered.
    user.ExpectDialog("frmControlTemplate")
        .Command("select cboTemplates \"Empty\"")
        .Command("select cboTemplates \"Buttons\"")
        .Click("cmdApply");
    EXPECT_EQ(window.ShowSelect(), (Lines{"Caption=Hi", "Tag=a=b", "Visible="}));
}

// ---- The editor ----

TEST_F(ControlTemplates, TheEditorAddsEditsRemovesAndSavesEntries) {
    Write(Folder() / "Buttons.ctt", "Caption=OK\r\nDefault=True\r\n");
    Write(Folder() / "Other.ctt", "Tag=other\r\n");
    ui::TestUser user;
    auto& window = Editor();
    auto& list = window.lvwProperties;
    auto& items = list.GetListItems();
    // Both templates in the folder are listed by the time the editor is shown.
    ASSERT_EQ(window.cboTemplates.ListCount(), 2);
    EXPECT_FALSE(window.cmdApply.Enabled());

    // Add: the new entry's name is edited, then its value asked for.
    user.ExpectPopup("mnuPopUp").Choose("mnuPopupAdd");
    ui::RunUserCommand(window, "right-click lvwProperties");
    ASSERT_EQ(list.EditingItem(), &items.Item("item0"));
    // Committing the label "Caption" asks for its value; "Hello" is answered.
    user.ExpectInput("Please enter a value for this property").Answer("Hello");
    ui::RunUserCommand(window, "label lvwProperties \"Caption\"");
    EXPECT_EQ(EntriesOf(window), (Entries{{"Caption", "Hello"}}));
    // The first change enables Apply and sets Changed.
    EXPECT_TRUE(window.cmdApply.Enabled());
    EXPECT_TRUE(window.Changed());

    // A name that is empty or holds "=" is refused; a cancelled value keeps the one there.
    auto editName = [&](const std::string& text, const std::function<void()>& expect) {
        user.ExpectPopup("mnuPopUp").Choose("mnuPopUpEdit");
        expect();
        list.UserClickItem(items.Item("item0"), ui::vbRightButton);
        ui::RunUserCommand(window, "label lvwProperties \"" + text + "\"");
    };
    editName("Tag=x", [&] { user.ExpectMessage("A property name cannot be empty or contain \"=\"."); });
    // A name of only blanks counts as empty once trimmed.
    editName(" ", [&] { user.ExpectMessage("A property name cannot be empty"); });
    EXPECT_EQ(EntriesOf(window), (Entries{{"Caption", "Hello"}}));
    // The rename to "Tag" is taken, and cancelling the value box keeps "Hello".
    editName("Tag", [&] { user.ExpectInput("Please enter a value for this property").Cancel(); });
    EXPECT_EQ(EntriesOf(window), (Entries{{"Tag", "Hello"}}));

    // Saving needs a name; after it, picking another template asks nothing.
    user.ExpectMessage("Please specify a name for this template").WithStyle(ui::vbOKOnly);
    window.cmdApply.UserClick();
    EXPECT_TRUE(window.Changed());
    // Once a name is typed, Apply writes Mine.ctt, disables itself and clears Changed.
    ui::RunUserCommand(window, "type cboTemplates \"Mine\"");
    window.cmdApply.UserClick();
    EXPECT_EQ(Read(Folder() / "Mine.ctt"), "Tag=Hello\r\n");
    EXPECT_FALSE(window.cmdApply.Enabled());
    EXPECT_FALSE(window.Changed());
    // No message is expected for this pick, because the entries were saved.
    window.cboTemplates.UserSelect("Buttons");
    EXPECT_EQ(EntriesOf(window), (Entries{{"Caption", "OK"}, {"Default", "True"}}));

    // Remove asks; on Yes the entry goes, and a pick with unsaved changes offers to save them under the
    // template loaded last.
    list.UserClickItem(items.Item("Caption"));
    user.ExpectPopup("mnuPopUp").Choose("mnuPopupRemove");
    user.ExpectMessage("Are you sure you wish to remove the property 'Caption' from the template?")
        .WithStyle(36)
        .Answer(ui::vbYes);
    list.UserClickItem(items.Item("Caption"), ui::vbRightButton);
    EXPECT_EQ(EntriesOf(window), (Entries{{"Default", "True"}}));
    // The removal is unsaved, so picking Other asks first; Yes writes Buttons.ctt, the template
    // loaded last, and only then loads Other.
    user.ExpectMessage("Save your changes??").WithStyle(36).Answer(ui::vbYes);
    window.cboTemplates.UserSelect("Other");
    EXPECT_EQ(Read(Folder() / "Buttons.ctt"), "Default=True\r\n");
    EXPECT_EQ(EntriesOf(window), (Entries{{"Tag", "other"}}));
    EXPECT_FALSE(window.Changed());
}

TEST_F(ControlTemplates, EntriesMadeBeforeAnyTemplateWasLoadedAreSavedUnderANameAskedFor) {
    Write(Folder() / "Buttons.ctt", "Caption=OK\r\n");
    struct Case {
        std::optional<std::string> name; // nothing: the input box cancelled
        const char* file;
    };
    // The first case cancels the name box and must write no file; the second names it "Fresh".
    for (const Case& c : {Case{std::nullopt, nullptr}, Case{"Fresh", "Fresh.ctt"}}) {
        ui::TestUser user;
        // The window is closed at the end of each pass, so each pass starts with a freshly loaded
        // editor.
        auto& window = Editor();
        // Keys stay unique after a removal brings the count back to a key in use.
        for (const char* name : {"A", "B"}) {
            user.ExpectPopup("mnuPopUp").Choose("mnuPopupAdd");
            user.ExpectInput("Please enter a value").Answer("1");
            ui::RunUserCommand(window, "right-click lvwProperties");
            ui::RunUserCommand(window, std::string("label lvwProperties \"") + name + "\"");
        }
        // Index 1 is A, the first item, as the saved "B=1\r\nC=2" shows; one entry is left, whose
        // count-based key "item1" B already holds.
        window.lvwProperties.GetListItems().Remove(1);
        user.ExpectPopup("mnuPopUp").Choose("mnuPopupAdd");
        user.ExpectInput("Please enter a value").Answer("2");
        ui::RunUserCommand(window, "right-click lvwProperties");
        ui::RunUserCommand(window, "label lvwProperties \"C\"");
        // So C must take a key no entry has, here "item2".
        EXPECT_EQ(window.lvwProperties.GetListItems().Item(2).Key(), "item2");

        // No template is behind the list, so answering Yes to save must ask for a name.
        user.ExpectMessage("Save your changes??").Answer(ui::vbYes);
        auto& ask = user.ExpectInput("Please specify a name for this template");
        c.name ? ask.Answer(*c.name) : ask.Cancel();
        window.cboTemplates.UserSelect("Buttons");
        // A cancelled name must not produce a file named only ".ctt".
        EXPECT_FALSE(fs::exists(Folder() / ".ctt"));
        if (c.file) {
            EXPECT_EQ(Read(Folder() / c.file), "B=1\r\nC=2\r\n");
        }
        // Buttons loads whether or not the entries were saved.
        EXPECT_EQ(EntriesOf(window), (Entries{{"Caption", "OK"}}));
        // Closing unloads the window for the next pass.
        window.cmdClose.UserClick();
    }
    EXPECT_EQ(fs::exists(Folder() / "Fresh.ctt"), true);
}

// Closing throws away an unsaved entry and asks nothing.
TEST_F(ControlTemplates, ClosingTheEditorDiscardsUnsavedEntriesWithoutAsking) {
    Write(Folder() / "Buttons.ctt", "Caption=OK\r\n");
    ui::TestUser user;
    auto& window = Editor();
    // Buttons is loaded first, so the added Tag is a change to a known template.
    window.cboTemplates.UserSelect("Buttons");
    user.ExpectPopup("mnuPopUp").Choose("mnuPopupAdd");
    user.ExpectInput("Please enter a value").Answer("x");
    ui::RunUserCommand(window, "right-click lvwProperties");
    ui::RunUserCommand(window, "label lvwProperties \"Tag\"");
    window.cmdClose.UserClick();
    EXPECT_FALSE(window.IsLoaded());
    // The reopened window starts with no change pending, so this pick expects no question;
    // `window` still refers to the same default instance.
    Editor().cboTemplates.UserSelect("Buttons"); // no question about the discarded entry
    EXPECT_EQ(EntriesOf(window), (Entries{{"Caption", "OK"}}));
    // The discarded entry never reached the file.
    EXPECT_EQ(Read(Folder() / "Buttons.ctt"), "Caption=OK\r\n");
}

} // namespace
