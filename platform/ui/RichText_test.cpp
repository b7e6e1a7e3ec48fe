// The rich text box and its RTF: formats, selection, Find, files; drag and drop; user commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/ui/DataObject.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListView.h"
#include "platform/ui/RichTextBox.h"
#include "platform/ui/TestUser.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/UserCommand.h"
#include "platform/vb/TestError.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"

namespace {

// A form holding one box and a count of its Change events, so tests can check exactly when Change
// is raised.
class frmEditor : public ui::Form {
public:
    ui::RichTextBox rtfScript{this, "rtfScript"};
    int changes = 0;
    frmEditor() : Form("frmEditor") {
        rtfScript.Change.Handle([this] { ++changes; });
    }
};

class TempFolder {
public:
    // The folder is named by process id so parallel test processes do not share files. remove_all
    // in the destructor deletes it with all its contents.
    TempFolder()
        : m_path(std::filesystem::temp_directory_path() / ("tamsik_rtf_" + std::to_string(getpid()))) {
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    // Answers the Windows form of the path, which is what the box's file methods take.
    std::string File(const std::string& name) const { return win::ToWindows(m_path / name); }

private:
    std::filesystem::path m_path;
};

// Colours the keywords of a line the way the script editor does.
void Colour(ui::RichTextBox& box, const std::string& word, long color) {
    // Each Find without options selects its match, so the two setters format just that word. The
    // next search starts one byte past the last match. Find compares without regard to case, so a
    // lower-case "function" would be coloured too.
    for (long at = box.Find(word, 0L); at >= 0; at = box.Find(word, at + 1)) {
        box.SetSelColor(color);
        box.SetSelBold(true);
    }
}

TEST(RichText, SavedRtfLoadsBackWithTheSameTextAndRuns) {
    TempFolder folder;
    // The texts cover RTF's special characters (braces and backslash), an empty text, bytes above
    // 0x7F and below 0x20, a bare line feed, and a text of nothing but line breaks.
    const std::string texts[] = {
        "Function Process(ProcCode)\r\n\tProcess = \"X\" ' {braces} \\ back\r\nEnd Function\r\n",
        "",
        "caf\xE9 \x01 line\nbreak",
        "\r\n\r\n",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        frmEditor form;
        form.Load();
        form.rtfScript.SetText(text);
        Colour(form.rtfScript, "Function", 0xFF0000);
        Colour(form.rtfScript, "Process", 0x008000);
        const ui::RichText saved = form.rtfScript.Content();
        form.rtfScript.SaveFile(folder.File("script.rtf"));
        // Replacing the text first means the comparison below can only pass if LoadFile really
        // read the file.
        form.rtfScript.SetText("other");
        form.rtfScript.LoadFile(folder.File("script.rtf"));
        EXPECT_EQ(form.rtfScript.Content(), saved);
        EXPECT_EQ(form.rtfScript.FileName(), folder.File("script.rtf"));
        form.rtfScript.SaveFile(folder.File("script.txt"), ui::rtfText);
        // Saved as text, the file holds exactly the bytes of Text, with the formats dropped.
        EXPECT_EQ(win::ReadFileBytes(win::ToNative(folder.File("script.txt")), 1 << 20), text);
    }
}

TEST(RichText, ReaderTakesOtherWritersRtfAndSkipsWhatItDoesNotKnow) {
    struct Case {
        const char* rtf;
        std::string text;
        std::vector<long> colors; // per character, when given
    };
    const Case cases[] = {
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue255;}\\cf1 ab\\cf0 c\\par}",
         "abc",
         {0xFF0000, 0xFF0000, 0}},
        {"{\\rtf1 a{\\*\\unknowndest hidden}b\\unknownword c}", "abc", {}},
        {"{\\rtf1 x\\u8364?y\\'e9\\~z}", "x\x80y\xE9\xA0z", {}},
        {"{\\rtf1 {\\b bold}plain\\line next\\tab t}", "boldplain\nnext\tt", {}},
        {"{\\rtf1 unclosed {\\b group", "unclosed group", {}},
        {"{\\rtf1 a\\par\\par}", "a\r\n", {}},
        {"{\\rtf1 a}trailing", "a", {}},
        {"{\\rtf1 \\'zz\\'4", "zz4", {}}, // a broken hex escape is skipped, what follows is text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rtf);
        const ui::RichText read = ui::ReadRtf(c.rtf);
        EXPECT_EQ(read.Text, c.text);
        ASSERT_EQ(read.Formats.size(), read.Text.size());
        for (std::size_t i = 0; i < c.colors.size(); ++i)
            EXPECT_EQ(read.Formats[i].Color, c.colors[i]) << i;
    }
    EXPECT_TRUE(ui::ReadRtf("{\\rtf1 {\\b x}y}").Formats[0].Bold);
    EXPECT_FALSE(ui::ReadRtf("{\\rtf1 {\\b x}y}").Formats[1].Bold); // the group's end restores

    // Groups are kept on a stack of the reader's own, not the call stack: any depth reads.
    const std::string deep =
        "{\\rtf1 " + std::string(100000, '{') + "\\b deep" + std::string(100000, '}') + "after}";
    // Bold is set inside 100000 nested groups and ends only when the last of them closes, so
    // "after" reads as plain.
    const ui::RichText read = ui::ReadRtf(deep);
    EXPECT_EQ(read.Text, "deepafter");
    ASSERT_EQ(read.Formats.size(), 9u);
    EXPECT_TRUE(read.Formats.front().Bold);
    EXPECT_FALSE(read.Formats.back().Bold);
}

TEST(RichText, SelectionFormatsFindAndChange) {
    frmEditor form;
    form.Load();
    auto& box = form.rtfScript;
    // The text is 22 bytes long: 15 bytes, then CRLF, then "dim y" starting at 17. SetText counts
    // as one change.
    box.SetText("Dim x As String\r\ndim y");
    EXPECT_EQ(form.changes, 1);
    struct Case {
        const char* text;
        std::optional<long> start;
        long end;
        int options;
        long found;
    };
    // Traced: "dim" from 1 skips "Dim" at 0 and finds 17. With rtfMatchCase, "Dim" no longer
    // matches. "x" at 4 stands as a whole word. "y" sits at 21, past end 10.
    const Case cases[] = {
        {"dim", 0L, -1, 0, 0},
        {"dim", 1L, -1, 0, 17},
        {"dim", 0L, -1, ui::rtfMatchCase, 17},
        {"x", 0L, -1, ui::rtfWholeWord, 4},
        {"Str", 0L, -1, ui::rtfWholeWord, -1},
        {"y", 0L, 10, 0, -1},
        {"nothing", 0L, -1, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(box.Find(c.text, c.start, c.end, c.options), c.found);
        if (c.found >= 0) {
            EXPECT_EQ(box.SelStart(), c.found);
            EXPECT_EQ(box.SelLength(), static_cast<long>(std::string(c.text).size()));
        }
    }
    // 99 is past the end of the 22-byte text, so this start is error 380.
    EXPECT_VB_ERROR(380, box.Find("x", 99L));
    box.SetSelStart(0);
    box.SetSelLength(3);
    box.SetSelColor(255);
    EXPECT_EQ(box.SelColor(), 255);
    box.SetSelLength(5);
    EXPECT_EQ(box.SelColor(), std::nullopt); // mixed
    EXPECT_EQ(form.changes, 1);              // formatting is no change
    box.SetSelStart(3);                      // typing after "Dim" takes its colour
    box.UserType("!");
    EXPECT_EQ(box.Text().substr(0, 5), "Dim! ");
    EXPECT_EQ(box.Content().Formats[3].Color, 255);
    box.SetSelColor(0x00FF00); // caret format for what comes next
    box.SetSelText("+");
    EXPECT_EQ(box.Content().Formats[4].Color, 0x00FF00);
    // Three changes: SetText, the typed "!", and the "+" set as SelText; the colouring added none.
    EXPECT_EQ(form.changes, 3);
    box.SetLocked(true);
    // Locked swallows the typed keys, so the count stays at 3.
    box.UserType("zzz");
    EXPECT_EQ(form.changes, 3);
}

TEST(RichText, FilesAndTheirErrors) {
    TempFolder folder;
    frmEditor form;
    form.Load();
    win::WriteFileAtomic(win::ToNative(folder.File("plain.txt")), "plain {text}");
    // LoadFile's default type is rtfRTF, so a file that is not RTF is error 321.
    EXPECT_VB_ERROR(321, form.rtfScript.LoadFile(folder.File("plain.txt")));
    EXPECT_VB_ERROR(53, form.rtfScript.LoadFile(folder.File("missing.rtf")));
    form.rtfScript.SetFileName(folder.File("plain.txt")); // not RTF: taken as text
    EXPECT_EQ(form.rtfScript.Text(), "plain {text}");
    form.rtfScript.SetTextRTF("not rtf");
    EXPECT_EQ(form.rtfScript.Text(), "not rtf");
}

// Manual drag from a tree node to a list, and files dropped from the shell.
class frmBuilder : public ui::Form {
public:
    ui::TreeView tvwProjects{this, "tvwProjects"};
    ui::ListView lvwQueue{this, "lvwQueue"};
    std::vector<std::string> log;

    // Manual OLE drop mode lets the tree receive files from the shell through OLEDragDrop.
    frmBuilder() : Form("frmBuilder") {
        tvwProjects.Move(120, 120, 4000, 5000);
        lvwQueue.Move(120, 5200, 8000, 2000);
        lvwQueue.GetColumnHeaders().Add({}, {}, "Order");
        lvwQueue.GetColumnHeaders().Add({}, {}, "Project");
        tvwProjects.SetOLEDropMode(ui::vbOLEDropManual);
        // Only nodes whose key begins with "x)" start a manual drag (rfind at 0 is a prefix test).
        // The root and the "r)" node do not.
        tvwProjects.MouseDown.Handle([this](int, int, double x, double y) {
            ui::Node* node = tvwProjects.HitTest(x, y);
            if (node && node->Key().rfind("x)", 0) == 0) {
                node->SetSelected(true);
                tvwProjects.Drag(ui::vbBeginDrag);
            }
        });
        // The state is logged so the tests can check the sequence of entering, moving over and
        // leaving the list.
        lvwQueue.DragOver.Handle([this](ui::Control& Source, double, double, int state) {
            log.push_back("DragOver " + Source.Name() + " " + std::to_string(state));
        });
        // Drops from any control but the tree are ignored. The path is the text of the node that
        // the MouseDown handler selected.
        lvwQueue.DragDrop.Handle([this](ui::Control& Source, double, double) {
            if (Source.Name() != "tvwProjects")
                return;
            const std::string path = tvwProjects.SelectedItem()->Text();
            auto& row = lvwQueue.GetListItems().Add({}, path, "1");
            row.SetSubItems(1, path);
            log.push_back("DragDrop " + path);
        });
        // Files is 1-based in VB style, so Files()(1) is the first dropped file. It is logged only
        // when the data holds files.
        tvwProjects.OLEDragDrop.Handle([this](ui::DataObject& Data, long&, int, int, double, double) {
            log.push_back("files " + std::to_string(Data.Files().Count()) +
                          (Data.GetFormat(ui::vbCFFiles) ? " " + Data.Files()(1) : std::string{}));
        });
    }

protected:
    // Keys carry a prefix that tells a project node ("x)") from its references node ("r)"); the
    // MouseDown handler tests this prefix.
    void Form_Load() override {
        auto& root = tvwProjects.GetNodes().Add({}, {}, "root", "Plindor Projects");
        root.SetExpanded(true);
        tvwProjects.GetNodes().Add("root", ui::tvwChild, "x)c:\\a.vbp", "c:\\a.vbp");
        tvwProjects.GetNodes().Add("x)c:\\a.vbp", ui::tvwChild, "r)c:\\a.vbp", "References");
    }
};

TEST(DragAndDrop, ANodeDraggedOntoTheQueueAddsARow) {
    ui::TestUser user;
    // The script runs while the form is shown modally, and its last step hides the form so Show
    // returns.
    user.ExpectDialog("frmBuilder")
        .Command("drag tvwProjects node \"root\" to lvwQueue") // the root starts no drag
        .Command("drag tvwProjects node \"x)c:\\a.vbp\" to lvwQueue")
        .Command("drop files \"C:\\p\\b.vbp\" \"C:\\p\\notes.txt\" on tvwProjects")
        .Do([](ui::Form& f) { f.Hide(); });
    frmBuilder form;
    form.Show(ui::vbModal);
    // Only the project node's drag reaches the queue: one DragOver with state 0 on entering, then
    // its drop. The shell drop after that logs two files and the first of them.
    EXPECT_EQ(form.log, (std::vector<std::string>{"DragOver tvwProjects 0", "DragDrop c:\\a.vbp",
                                                  "files 2 C:\\p\\b.vbp"}));
    EXPECT_EQ(form.lvwQueue.GetListItems().Count(), 1);
    // After the drop, no drag is left in progress.
    EXPECT_EQ(ui::Control::DragSource(), nullptr);
}

TEST(DragAndDrop, DragOverFollowsThePointerAndCancelDropsNothing) {
    frmBuilder form;
    form.Show();
    // The drag is begun from code, so the MouseDown handler plays no part.
    form.tvwProjects.Drag(ui::vbBeginDrag);
    form.lvwQueue.UserMouseMove(1, 0, 10, 10);
    form.lvwQueue.UserMouseMove(1, 0, 20, 20);
    form.tvwProjects.UserMouseMove(1, 0, 5, 5); // back onto the tree: the list is left
    // The drag is cancelled before the button is released, so the mouse up drops nothing.
    form.tvwProjects.Drag(ui::vbCancelDrag);
    form.lvwQueue.UserMouseUp(1, 0, 20, 20);
    // States 0, 2 and 1 are VB's enter, over and leave.
    EXPECT_EQ(form.log, (std::vector<std::string>{"DragOver tvwProjects 0", "DragOver tvwProjects 2",
                                                  "DragOver tvwProjects 1"}));
    form.tvwProjects.SetOLEDropMode(ui::vbOLEDropNone);
    form.tvwProjects.UserDropFiles({"C:\\a.vbp"}, 0, 0); // the shell's drop is refused
    EXPECT_EQ(form.log.size(), 3u);
}

TEST(UserCommands, WordsDriveTheControlsAndBadOnesAreExplained) {
    frmBuilder form;
    form.Show();
    ui::RunUserCommand(form, "click tvwProjects node \"c:\\a.vbp\""); // by text
    // The node is found by its text, and the node selected is the one whose key is "x)c:\a.vbp".
    EXPECT_EQ(form.tvwProjects.SelectedItem()->Key(), "x)c:\\a.vbp");
    struct Case {
        const char* command;
        const char* message; // part of the description
    };
    // Each bad command raises VB error 5, and its description contains the given part.
    const Case cases[] = {
        {"frobnicate", "unknown command"},
        {"click nothing", "has no control nothing"},
        {"click tvwProjects node \"missing\"", "has no node"},
        {"click lvwQueue node 1", "is no tree view"},
        {"key Hyper+Q", "unknown key"},
        {"drag tvwProjects from 1,2 to x", "no point"},
        {"type tvwProjects \"text", "not closed"},
        {"close now", "unexpected \"now\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        try {
            ui::RunUserCommand(form, c.command);
            ADD_FAILURE() << "no error";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), 5);
            EXPECT_NE(e.Description().find(c.message), std::string::npos) << e.Description();
        }
    }
}

} // namespace
