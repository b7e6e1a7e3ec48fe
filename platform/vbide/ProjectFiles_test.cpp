// The text layers under the model: lines with their own ends, the project file kept line for line,
// designer blocks written back as read, and Windows path arithmetic.
#include "platform/vbide/DesignerBlock.h"
#include "platform/vbide/FileAccess.h"
#include "platform/vbide/ProjectFile.h"
#include "platform/vbide/SourceText.h"

#include "platform/vb/Error.h"

#include <gtest/gtest.h>

using namespace vbide;

namespace {

// Each case must survive Parse and Serialize unchanged: empty input, a last line with no end,
// mixed CR, LF and CR LF ends, runs of ends, blanks and tabs, a mark with nothing after it, and
// bytes outside plain text.
TEST(SourceTextTest, GivesBackExactlyTheBytesItParsed) {
    const char* cases[] = {
        "",
        "one",
        "one\r\n",
        "one\r\ntwo",
        "one\ntwo\rthree\r\n",
        "\r\n\r\n",
        "caf\xe9 \x80\r\n",
        "trailing blanks   \r\n\tand tabs\r\n",
        "\r\r\n\n",
        "\xEF\xBB\xBFType=Exe\r\n",
        "\xEF\xBB\xBF",
    };
    for (const char* bytes : cases)
        EXPECT_EQ(SourceText::Parse(bytes).Serialize(), bytes) << bytes;
}

// Each line records its own end, and the last line's end is empty when the input stops without
// one.
TEST(SourceTextTest, SplitsAtEachKindOfLineEnd) {
    auto text = SourceText::Parse("a\r\nb\nc\rd");
    ASSERT_EQ(text.Count(), 4u);
    EXPECT_EQ(text[0].eol, "\r\n");
    EXPECT_EQ(text[1].eol, "\n");
    EXPECT_EQ(text[2].eol, "\r");
    EXPECT_EQ(text[3].eol, "");
    // Index 4 equals Count, so this appends; the unended "d" gets CR LF, and so does the new line.
    text.Insert(4, "e");
    EXPECT_EQ(text.Serialize(), "a\r\nb\nc\rd\r\ne\r\n") << "appending ends the last line first";
}

// A main part of components, settings and a key with a blank in it, then a blank line and a
// section whose key Value must not see.
const char kProject[] =
    "Type=Exe\r\n"
    "Reference=*\\G{00020430-0000-0000-C000-000000000046}#2.0#0#stdole2.tlb#OLE Automation\r\n"
    "Form=frmMain.frm\r\n"
    "Module=modMain; modMain.bas\r\n"
    "Name=\"Demo\"\r\n"
    "ExeName32=\"Demo.exe\"\r\n"
    "Unknown Key=kept as is\r\n"
    "\r\n"
    "[MS Transaction Server]\r\n"
    "AutoRefresh=1\r\n";

TEST(ProjectFileTest, ReadsKeysOfTheMainPartOnly) {
    // A UTF-8 byte order mark in front (another editor's save) is not part of the "Type=" line.
    for (const std::string mark : {"", "\xEF\xBB\xBF"}) {
        SCOPED_TRACE(mark.empty() ? "without a byte order mark" : "with a byte order mark");
        auto file = ProjectFile::Parse(mark + kProject);
        // Keys match in any case; values keep their quotes until Unquote strips them.
        EXPECT_EQ(file.Value("type"), "Exe");
        EXPECT_EQ(file.Value("name"), "\"Demo\"");
        EXPECT_EQ(Unquote(*file.Value("Name")), "Demo");
        EXPECT_EQ(file.Value("Unknown Key"), "kept as is");
        EXPECT_EQ(file.Value("AutoRefresh"), std::nullopt) << "keys of a [Section] are not the project's";
        EXPECT_EQ(file.Values("Module"), std::vector<std::string>{"modMain; modMain.bas"});
        EXPECT_EQ(file.Serialize(), mark + kProject);
    }
}

// Each edit starts from a fresh parse and expects exactly one line replaced or inserted, the
// result built by a text replacement in the fixture.
TEST(ProjectFileTest, EditsTouchOnlyTheirOwnLines) {
    struct Case {
        const char* what;
        std::function<void(ProjectFile&)> edit;
        std::string expected;
    };
    std::string text = kProject;
    // Each source string occurs once in the fixture, so replacing its first occurrence yields a
    // single expected result.
    auto replaced = [&](const std::string& from, const std::string& to) {
        auto copy = text;
        copy.replace(copy.find(from), from.size(), to);
        return copy;
    };
    // Class has no line, so it follows Module, the last component line. Path32 has no line and is
    // not a component: the main part ends at the section header, and the blank line above it moves
    // the insert up one, just after Unknown Key.
    const Case cases[] = {
        {"replace a value", [](ProjectFile& f) { f.SetValue("ExeName32", "\"Other.exe\""); },
         replaced("ExeName32=\"Demo.exe\"", "ExeName32=\"Other.exe\"")},
        {"add after the same key", [](ProjectFile& f) { f.AddEntry("Module", "modTwo; modTwo.bas"); },
         replaced("Module=modMain; modMain.bas\r\n",
                  "Module=modMain; modMain.bas\r\nModule=modTwo; modTwo.bas\r\n")},
        {"add a component after the components", [](ProjectFile& f) { f.AddEntry("Class", "CA; CA.cls"); },
         replaced("Module=modMain; modMain.bas\r\n", "Module=modMain; modMain.bas\r\nClass=CA; CA.cls\r\n")},
        {"add a setting before the sections", [](ProjectFile& f) { f.SetValue("Path32", "\"bin\""); },
         replaced("Unknown Key=kept as is\r\n", "Unknown Key=kept as is\r\nPath32=\"bin\"\r\n")},
    };
    for (const auto& c : cases) {
        auto file = ProjectFile::Parse(text);
        c.edit(file);
        EXPECT_EQ(file.Serialize(), c.expected) << c.what;
    }
}

TEST(DesignerBlockTest, WritesBackExactlyWhatItRead) {
    const char* block = "Begin VB.Form frmA \r\n"
                        "   Caption         =   \"A 'quoted' \"\"text\"\"\"   'with a comment\r\n"
                        "   BeginProperty Font {0BE35203-8F91-11CE-9DE3-00AA004BB851} \r\n"
                        "      Name            =   \"Arial\"\r\n"
                        "   EndProperty\r\n"
                        "   Begin VB.PictureBox picA \r\n"
                        "      Picture         =   \"frmA.frx\":0000\r\n"
                        "      Begin VB.Label lblA \r\n"
                        "      End\r\n"
                        "   End\r\n"
                        "End\r\n"
                        "Attribute VB_Name = \"frmA\"\r\n";
    auto lines = SourceText::Parse(block).Lines();
    std::size_t next = 0;
    auto root = ParseDesigner(lines, 0, next, "frmA.frm");
    // The block spans eleven lines, so next stops at the Attribute line, which is not part of it.
    EXPECT_EQ(next, 11u);
    EXPECT_EQ(JoinLines(SerializeDesigner(*root)),
              std::string(block).substr(0, std::string(block).find("Attribute")));
    ASSERT_NE(root->FindProperty("Caption"), nullptr);
    // Names match in any case. The value keeps its doubled quotes, and its inner apostrophe does
    // not start a comment; the trailing comment comes back without its apostrophe.
    EXPECT_EQ(root->FindProperty("caption")->value, "\"A 'quoted' \"\"text\"\"\"");
    EXPECT_EQ(root->FindProperty("Caption")->comment, "with a comment");
    // BeginProperty blocks are groups, not children, so the form has one child, the picture box,
    // which holds the label.
    EXPECT_NE(root->FindGroup("Font"), nullptr);
    auto children = root->Children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->FindProperty("Picture")->value, "\"frmA.frx\":0000");
    EXPECT_EQ(children[0]->Children().at(0)->name, "lblA");
    // A child reaches its parent through a weak pointer that locks to the same object.
    EXPECT_EQ(children[0]->Children().at(0)->parent.lock(), children[0]);
}

// The name is padded to a fixed column before '=' and three blanks follow it; a longer name gets
// one blank. An optional comment follows the value after an apostrophe.
TEST(DesignerBlockTest, PropertyLinesFollowVBsLayout) {
    struct Case {
        const char* name;
        const char* value;
        const char* comment;
        const char* line;
    };
    const Case cases[] = {
        {"Caption", "\"OK\"", "", "   Caption         =   \"OK\""},
        {"StartUpPosition", "3", "Windows Default", "   StartUpPosition =   3  'Windows Default"},
        {"AVeryLongPropertyName", "1", "", "   AVeryLongPropertyName =   1"},
        {"Enabled", "0", "False", "   Enabled         =   0   'False"},
        {"Enabled", "-1", "True", "   Enabled         =   -1  'True"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatPropertyLine("   ", c.name, c.value, c.comment), c.line) << c.name << "=" << c.value;
}

TEST(FilePathsTest, CombineAndRelativeWorkOnWindowsPaths) {
    struct Case {
        const char* folder;
        const char* path;
        const char* combined;
    };
    // A path on another drive wins, a leading backslash keeps only the folder's drive, a forward
    // slash becomes a backslash, "." is dropped, and ".." above the root stops at the root.
    const Case combine[] = {
        {"C:\\Demo\\App\\", "frmMain.frm", "C:\\Demo\\App\\frmMain.frm"},
        {"C:\\Demo\\App\\", "..\\Lib\\C.cls", "C:\\Demo\\Lib\\C.cls"},
        {"C:\\Demo\\App", "sub/./x.bas", "C:\\Demo\\App\\sub\\x.bas"},
        {"C:\\Demo\\App\\", "Z:\\other\\x.bas", "Z:\\other\\x.bas"},
        {"C:\\Demo\\App\\", "\\root.bas", "C:\\root.bas"},
        {"C:\\", "..\\..\\x.bas", "C:\\x.bas"},
    };
    for (const auto& c : combine)
        EXPECT_EQ(files::Combine(c.folder, c.path), c.combined) << c.folder << " + " << c.path;

    // The folder matches in any case, yet the result keeps the path's own case; a path on another
    // drive comes back whole.
    const Case relative[] = {
        {"C:\\Demo\\App\\", "C:\\Demo\\App\\frmMain.frm", "frmMain.frm"},
        {"C:\\Demo\\App\\", "C:\\Demo\\Lib\\C.cls", "..\\Lib\\C.cls"},
        {"C:\\Demo\\App\\", "c:\\demo\\app\\Sub\\M.bas", "Sub\\M.bas"},
        {"C:\\Demo\\App\\", "Z:\\tmp\\M.bas", "Z:\\tmp\\M.bas"},
    };
    for (const auto& c : relative)
        EXPECT_EQ(files::RelativeTo(c.folder, c.path), c.combined) << c.path;

    EXPECT_EQ(files::FolderOf("C:\\Demo\\App.vbp"), "C:\\Demo\\");
    EXPECT_EQ(files::FolderOf("C:/Demo/App.vbp"), "C:\\Demo\\");
    // A drive-relative path splits right after the colon: the folder is "C:" and the file name is
    // "App.vbp".
    EXPECT_EQ(files::FolderOf("C:App.vbp"), "C:");
    EXPECT_EQ(files::FileNameOf("C:App.vbp"), "App.vbp");
    // Only a drive's colon ends a folder: a stream's name stays with its file's.
    EXPECT_EQ(files::FileNameOf("C:\\Demo\\App.vbp:Zone"), "App.vbp:Zone");
    EXPECT_EQ(files::BaseNameOf("C:\\Demo\\frmMain.frm"), "frmMain");
    // Extensions come back in lower case without the dot.
    EXPECT_EQ(files::ExtensionOf("C:\\Demo\\Connect.Dsr"), "dsr");
    EXPECT_TRUE(files::SamePath("C:\\Demo\\x.BAS", "c:/demo/X.bas"));
}

} // namespace
