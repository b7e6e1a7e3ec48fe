// The add-in's small shared procedures.
#include "addin/engine/TamsikCommon.h"
#include "addin/engine/TestEngine.h"

#include "platform/ui/Form.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TestUser.h"
#include "platform/vb/Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace TamsikCommon;
using engine_test::EngineTest;
using engine_test::Write;

// Each case gives the field GetField must answer for Text cut at Delimiter and taken at the
// 1-based Index.
TEST(TamsikCommonText, GetField) {
    struct Case {
        std::string Text, Delimiter;
        long Index;
        std::string Field;
    };
    // The later rows test the edges. An Index of 0 or below, or past the last field, answers "". A
    // text with no delimiter is its own first field. "=a" keeps its leading delimiter in field 1,
    // while "a=" has an empty field 2.
    const Case cases[] = {
        {"Button=cmd", "=", 2, "cmd"},
        {"Button=cmd", "=", 1, "Button"},
        {"a=b", "=", 3, ""},
        {" x", " ", 1, "x"},    // a leading delimiter stays in the first field
        {"a,,b", ",", 2, ",b"}, // an empty field takes the next delimiter with it
        {"a,,b", ",", 3, ""},
        {"  a  ,  b  ", ",", 2, "b"},
        {"one::two::three", "::", 3, "three"},
        {"abc", "=", 1, "abc"},
        {"abc", "=", 2, ""},
        {"abc", "=", 0, ""},
        {"abc", "=", -1, ""},
        {"", "=", 1, ""},
        {"a=", "=", 2, ""},
        {"=a", "=", 1, "=a"},
    };
    // The message carries the text and index, because the loop alone would not show which row
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ(GetField(c.Text, c.Delimiter, c.Index), c.Field) << "'" << c.Text << "' " << c.Index;
}

// Each row lists, for one path, what GetPath, GetFile and AddEndPath answer.
TEST(TamsikCommonText, Paths) {
    struct Case {
        std::string Path, Folder, File, WithEnd;
    };
    // "C:\\File.txt" keeps the root's backslash in its folder, while "C:\\Dir\\File.txt" drops it.
    // AddEndPath appends "\" unless the path already ends in one, so "   " becomes "   \"
    // untrimmed and "C:" becomes "C:\".
    const Case cases[] = {
        {"C:\\Dir\\File.txt", "C:\\Dir", "File.txt", "C:\\Dir\\File.txt\\"},
        {"C:\\File.txt", "C:\\", "File.txt", "C:\\File.txt\\"},
        {"C:\\Dir\\", "C:\\Dir", "", "C:\\Dir\\"},
        {"C:\\", "C:\\", "", "C:\\"},
        {"File.txt", "", "File.txt", "File.txt\\"},
        {"", "", "", "\\"},
        {"   ", "", "", "   \\"},
        {"\\\\server\\share\\x", "\\\\server\\share", "x", "\\\\server\\share\\x\\"},
        // The platform's one rule for splitting a path: a drive is a letter and a colon, "/" separates
        // too, and "C:File.txt" is the file File.txt on drive C.
        {"ab\\c", "ab", "c", "ab\\c\\"},
        {"C:File.txt", "C:", "File.txt", "C:File.txt\\"},
        {"C:", "C:", "", "C:\\"},
        {"\\x", "\\", "x", "\\x\\"},
        {"C:\\Dir/File.txt", "C:\\Dir", "File.txt", "C:\\Dir/File.txt\\"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetPath(c.Path), c.Folder) << c.Path;
        EXPECT_EQ(GetFile(c.Path), c.File) << c.Path;
        EXPECT_EQ(AddEndPath(c.Path), c.WithEnd) << c.Path;
    }
}

// LineCount counts CR LF pairs plus one, so a lone LF or CR adds nothing.
TEST(TamsikCommonText, LineCountNamesAndBooleans) {
    EXPECT_EQ(LineCount("a\r\nb"), 2);
    EXPECT_EQ(LineCount(""), 1);
    EXPECT_EQ(LineCount("a\nb\rc"), 1) << "only CR LF pairs count";
    EXPECT_EQ(LineCount("\r\n\r\n"), 3);
    // The loop adds 32766 pairs, which count as 32767 lines, the largest count a short holds; one
    // more pair must raise Overflow.
    std::string lines;
    for (int i = 1; i < 32767; ++i)
        lines += "\r\n";
    EXPECT_EQ(LineCount(lines), 32767);
    // ADD_FAILURE runs only when LineCount returns instead of raising; the catch then checks the
    // error number.
    try {
        LineCount(lines + "\r\n");
        ADD_FAILURE() << "32768 lines must overflow";
    } catch (const vb::Error& error) {
        EXPECT_EQ(error.Number(), vb::err::Overflow);
    }
    // MakeValidFilename drops each reserved character and keeps the rest in order, so
    // "<x>|\\y.txt" leaves "xy.txt".
    EXPECT_EQ(MakeValidFilename("a:b/c*d?"), "abcd");
    EXPECT_EQ(MakeValidFilename("<x>|\\y.txt"), "xy.txt");

    // In these rows "true" in any case is True, and any nonzero number such as "-1" or "2.5" is
    // True. Text that is neither, like "yes" or "abc", is False.
    struct Case {
        std::string Text;
        bool Value;
    };
    const Case cases[] = {{"True", true}, {"true", true}, {"False", false}, {"yes", false}, {"", false},
                          {"0", false},   {"-1", true},   {"2.5", true},    {"abc", false}};
    for (const auto& c : cases)
        EXPECT_EQ(StringToBoolean(c.Text), c.Value) << c.Text;
}

// QuickSort orders by the elements' operator<, so strings compare character by character.
// Zero-padded numbers therefore sort as numbers, and upper-case letters come before lower-case
// ones.
TEST(TamsikCommonSort, QuickSortTable) {
    std::vector<std::string> texts{"00120", "00015", "00300"};
    QuickSort(texts, 0, 2);
    EXPECT_EQ(texts, (std::vector<std::string>{"00015", "00120", "00300"}));

    std::vector<std::string> binary{"b", "B", "a", "A"};
    QuickSort(binary, 0, 3);
    EXPECT_EQ(binary, (std::vector<std::string>{"A", "B", "a", "b"})) << "texts compare exactly";

    // Sorting positions 1 to 4 turns 8 7 6 5 into 5 6 7 8 and leaves the 9 and 4 outside the
    // bounds in place.
    std::vector<int> part{9, 8, 7, 6, 5, 4};
    QuickSort(part, 1, 4);
    EXPECT_EQ(part, (std::vector<int>{9, 5, 6, 7, 8, 4})) << "only Low..High moves";

    // A fixed seed keeps the data the same on every run. Values below 50 give many duplicates, and
    // the result must match std::sort for every size.
    std::mt19937 random(7);
    for (int size : {1, 2, 3, 10, 101, 500}) {
        std::vector<double> values(static_cast<std::size_t>(size));
        for (auto& v : values)
            v = static_cast<double>(random() % 50);
        auto expected = values;
        std::sort(expected.begin(), expected.end());
        QuickSort(values, 0, static_cast<short>(size - 1));
        EXPECT_EQ(values, expected) << size;
    }
}

// High 3 is past the last position of a three-element vector, so the sort shows the Error 9
// report. The test user answers Ignore, and the vector must come back untouched.
TEST(TamsikCommonSort, BoundsOutsideTheArrayReport) {
    ui::TestUser user;
    user.ExpectMessage("Error 9").WithStyle(50).Answer(ui::vbIgnore);
    std::vector<int> values{3, 2, 1};
    QuickSort(values, 0, 3);
    EXPECT_EQ(values, (std::vector<int>{3, 2, 1}));
}

// EngineTest supplies the test machine whose drive C the file tests write to.
class TamsikCommonFiles : public EngineTest {};

// Only normal files that match the pattern count: the hidden file and the sub.hdr folder are left
// out, and "*.hdr" takes "A.HDR" too. A blank pattern acts as "*.*", a trailing "\" on the folder
// is accepted, and a missing folder gives an empty list.
TEST_F(TamsikCommonFiles, FilesListsNormalFilesThatMatch) {
    const auto folder = machine.DriveC() / "T";
    Write(folder / "b.hdr", "");
    Write(folder / "A.HDR", "");
    Write(folder / "c.ftr", "");
    Write(folder / ".hidden.hdr", "");
    std::filesystem::create_directories(folder / "sub.hdr");
    EXPECT_EQ(Files("C:\\T", "*.hdr"), (std::vector<std::string>{"A.HDR", "b.hdr"}));
    EXPECT_EQ(Files("C:\\T\\", "  "), (std::vector<std::string>{"A.HDR", "b.hdr", "c.ftr"}));
    EXPECT_EQ(Files("C:\\T"), (std::vector<std::string>{"A.HDR", "b.hdr", "c.ftr"}));
    EXPECT_TRUE(Files("C:\\T", "*.xyz").empty());
    EXPECT_TRUE(Files("C:\\Missing", "*.*").empty());
}

// READ_INI finds "key" under "Key", drops the blanks around "=", and cuts the 200-character value
// to 127. AppPath answers the add-in folder of the test machine.
TEST_F(TamsikCommonFiles, ReadIniAndAppPath) {
    Write(machine.DriveC() / "Pilvex" / "x.ini",
          "[Main]\r\nKey = value\r\nLong=" + std::string(200, 'z') + "\r\n");
    EXPECT_EQ(READ_INI("Main", "key", "C:\\Pilvex\\x.ini"), "value");
    EXPECT_EQ(READ_INI("Main", "Missing", "C:\\Pilvex\\x.ini"), "");
    EXPECT_EQ(READ_INI("Main", "Long", "C:\\Pilvex\\x.ini"), std::string(127, 'z'));
    EXPECT_EQ(AppPath(), "C:\\Pilvex\\");
}

// The test user answers the queued dialogs in order: first a path, then a cancel that
// GetSavedFilename turns into "", then the folder for BrowseForFolder.
TEST_F(TamsikCommonFiles, DialogsGoThroughTheUser) {
    ui::TestUser user;
    user.ExpectFile().Answer("C:\\Out\\Project1.vbp");
    user.ExpectFile().Cancel();
    user.ExpectFile().Answer("C:\\Folder");
    const std::string filter =
        std::string("Project Files") + '\0' + "*.VBP" + '\0' + "All Files" + '\0' + "*.*" + '\0';
    EXPECT_EQ(GetSavedFilename(filter, "Project1", "", "Pilvex AutoSave", "*.VBP"), "C:\\Out\\Project1.vbp");
    EXPECT_EQ(GetSavedFilename(filter, "Project1", "", "Pilvex AutoSave", "*.VBP"), "");
    EXPECT_EQ(BrowseForFolder("Choose a folder", 0), "C:\\Folder");
}

// A user that records the file dialog it was shown and answers it.
class RecordingUser : public ui::User {
public:
    int MessageBox(const ui::MessageRequest&) override { return ui::vbOK; }
    std::optional<std::string> InputBox(const ui::InputRequest&) override { return std::nullopt; }
    // FileDialog keeps the request so the test can inspect how GetSavedFilename filled it.
    std::optional<std::string> FileDialog(const ui::FileRequest& request) override {
        Request = request;
        return "C:\\Chosen.bas";
    }
    void ShowModal(ui::Form&) override {}
    ui::Menu* PopupMenu(ui::Form&, ui::Menu&) override { return nullptr; }
    ui::FileRequest Request;
};

// The NUL-separated filter reaches the dialog in the "|" form, with its leading blank and final
// NUL dropped, and DefaultExt arrives trimmed.
TEST(TamsikCommonUser, SaveAsDialogRequest) {
    RecordingUser user;
    ui::UserScope scope(user);
    const std::string filter = std::string(" Basic Files") + '\0' + "*.bas" + '\0';
    EXPECT_EQ(GetSavedFilename(filter, "modMain", "C:\\Src", "Pilvex AutoSave", " *.bas "), "C:\\Chosen.bas");
    EXPECT_EQ(user.Request.Kind, ui::FileDialogKind::Save);
    EXPECT_EQ(user.Request.Filter, "Basic Files|*.bas");
    EXPECT_EQ(user.Request.FileName, "modMain");
    EXPECT_EQ(user.Request.InitDir, "C:\\Src");
    EXPECT_EQ(user.Request.Title, "Pilvex AutoSave");
    EXPECT_EQ(user.Request.DefaultExt, "*.bas");
    EXPECT_EQ(user.Request.Flags, 0x280006);
}

// Here NTDomainUserName answers TAMSIK_USER upper-cased. The test restores the previous value, or
// unsets the variable, so later tests see the environment unchanged.
TEST(TamsikCommonUser, NameInUpperCase) {
    const char* old = std::getenv("TAMSIK_USER");
    const std::string previous = old ? old : "";
    ::setenv("TAMSIK_USER", "jdoe", 1);
    EXPECT_EQ(NTDomainUserName(), "JDOE");
    if (old)
        ::setenv("TAMSIK_USER", previous.c_str(), 1);
    else
        ::unsetenv("TAMSIK_USER");
}

// FormLoaded is asked about the form name "frmSample"; lvwItems gives the list-view tests a
// control on the form.
class Sample : public ui::Form {
public:
    ui::ListView lvwItems{this, "lvwItems"};
    Sample() : Form("frmSample") {}
};

class TamsikCommonForms : public ::testing::Test {
protected:
    // Releasing the default forms after each test means each test's ui::Default<Sample> starts out
    // not loaded.
    ~TamsikCommonForms() override { ui::ReleaseDefaultForms(); }
};

TEST_F(TamsikCommonForms, CentreTopmostAndLoaded) {
    Sample& form = ui::Default<Sample>();
    EXPECT_FALSE(FormLoaded("frmSample", false));
    form.Move(0, 0, 4801, 3601);
    form_center(form);
    // With a 15360-wide screen, a 4801-wide form gets Left (15360 - 4801) / 2 = 5279 in integer
    // division; the height gives Top (11520 - 3601) / 2 = 3959.
    EXPECT_EQ(form.Left(), (1024 * 15 - 4801) / 2);
    EXPECT_EQ(form.Top(), (768 * 15 - 3601) / 2);
    // A maximised form moved to 10, 10 keeps that position through form_center.
    form.SetWindowState(ui::vbMaximized);
    form.Move(10, 10);
    form_center(form);
    EXPECT_EQ(form.Left(), 10) << "a maximised form is left alone";

    // Loading makes the form count as loaded but not visible, and only the exact name finds it.
    form.Load();
    EXPECT_TRUE(FormLoaded("frmSample", false));
    EXPECT_FALSE(FormLoaded("frmSample", true));
    EXPECT_FALSE(FormLoaded("FRMSAMPLE", false)) << "the name must match exactly";
    Form_Topmost(form, true);
    EXPECT_TRUE(form.TopMost());
    Form_Topmost(form, false);
    EXPECT_FALSE(form.TopMost());
}

// Items are 1-based, so checking item 2 leaves item 1 unchecked. Positions 3 and 0 hold no item,
// so SetCheck changes nothing there and CheckedItem answers False.
TEST_F(TamsikCommonForms, ListViewCheckBoxes) {
    Sample& form = ui::Default<Sample>();
    auto& items = form.lvwItems.GetListItems();
    items.Add({}, "k1", "one");
    items.Add({}, "k2", "two");
    SetListViewCheckBoxes(form.lvwItems, true);
    EXPECT_TRUE(form.lvwItems.Checkboxes());
    SetCheck(form.lvwItems, 2, true);
    EXPECT_FALSE(CheckedItem(form.lvwItems, 1));
    EXPECT_TRUE(CheckedItem(form.lvwItems, 2));
    SetCheck(form.lvwItems, 2, false);
    EXPECT_FALSE(CheckedItem(form.lvwItems, 2));
    SetCheck(form.lvwItems, 3, true); // no such item: nothing happens
    EXPECT_FALSE(CheckedItem(form.lvwItems, 0));
    EXPECT_TRUE(ListItemExists(form.lvwItems, "k1"));
    EXPECT_FALSE(ListItemExists(form.lvwItems, "K1")) << "list-view keys compare exactly";
    EXPECT_FALSE(ListItemExists(form.lvwItems, "none"));
    SetListViewCheckBoxes(form.lvwItems, false);
    EXPECT_FALSE(form.lvwItems.Checkboxes());
}

} // namespace
