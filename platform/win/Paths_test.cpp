#include "platform/win/CodePage.h"
#include "platform/win/Paths.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/vb/Error.h"
#include "platform/win/Messages.h"
#include "platform/win/TestMachine.h"

namespace win {
namespace {

class PathsTest : public MachineTest {
protected:
    void SetUp() override {
        auto c = machine.DriveC();
        std::filesystem::create_directories(c / "Builds" / "Out");
        std::ofstream(c / "Builds" / "Project1.vbp") << "x";
        std::ofstream(c / "Windows" / "vbaddin.ini") << "";
        std::filesystem::create_directories(c / "Twin" / "ab");
        std::filesystem::create_directories(c / "Twin" / "AB");
    }
};

TEST(TerminalText, NarrowNamesAreShownAsUtf8AndUtf8NamesStayAsTheyAre) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"mod\xC9.bas", "mod\xC3\x89.bas"},     // narrow, from a project file
        {"mod\xC3\x89.bas", "mod\xC3\x89.bas"}, // UTF-8, from the command line
        {"/home/\xC3\xA9t\xC3\xA9/Proj\\mod\xC9.bas",
         "/home/\xC3\xA9t\xC3\xA9/Proj\\mod\xC3\x89.bas"}, // both
        {"C:\\plain\\Module1.bas", "C:\\plain\\Module1.bas"},
        {"", ""},
        // Control characters never reach the terminal as such.
        {"Demo\x1B]0;PWN\x07\x1B[2JLib", "Demo\\x1B]0;PWN\\x07\\x1B[2JLib"},
        {"C:\\a\x7F\tb\\caf\xE9\r\n", "C:\\a\\x7F\tb\\caf\xC3\xA9\\x0D\\x0A"}, // a tab stays
        // C1 controls in UTF-8 (CSI, OSC, ST), written by their code; the next character up stays.
        {"Demo\xC2\x9B"
         "2JLib",
         "Demo\\x9B2JLib"},
        {"\xC3\xA9\xC2\x9D"
         "0;T\xC2\x9C\xC2\x80\xC2\x9F\xC2\xA0",
         "\xC3\xA9\\x9D0;T\\x9C\\x80\\x9F\xC2\xA0"},
        // A narrow byte the code page leaves unassigned is that C1 control (0x9C is a letter there).
        {"Lib\x9D"
         "0;T\x81",
         "Lib\\x9D0;T\\x81"},
        {"\x9C\x9D", "\xC5\x93\\x9D"},
        {"caf\xE9\\\xC2\x9B"
         "2J",
         "caf\xC3\xA9\\\\x9B2J"}, // a narrow part and a UTF-8 one
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(TextForTerminal(text), shown) << text;
}

// A message quotes at most so many bytes of a text, and never the first bytes of a character.
TEST(MessageText, ACutNeverFallsInsideACharacter) {
    const std::string e = "\xC3\xA9";            // 2 bytes
    const std::string euro = "\xE2\x82\xAC";     // 3 bytes
    const std::string clef = "\xF0\x9D\x84\x9E"; // 4 bytes
    const std::vector<std::pair<std::string, std::string>> cases{
        {"abcdef", "abcd..."},
        {"abc" + e + "x", "abc..."},         // the limit splits the character: it is left out
        {"ab" + e + "xy", "ab" + e + "..."}, // it ends at the limit
        {"abc" + euro, "abc..."},
        {"ab" + euro, "ab..."},
        {"a" + euro + "b", "a" + euro + "..."},
        {clef + clef, clef + "..."},
        {"a" + clef, "a..."},
        // Narrow text is cut at the limit, as are bytes that are no UTF-8 character.
        {"caf\xE9\xE9\xE9", "caf\xE9..."},
        {"abc\xA9\xA9\xA9", "abc\xA9..."},
        {"abcd", "abcd"},
    };
    for (const auto& [text, cut] : cases)
        EXPECT_EQ(CutForMessage(text, 4), cut) << text;
}

TEST(TerminalText, TextOfSeveralLinesKeepsItsLinesAndEscapesTheRest) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"one\r\ntwo\nthree\rfour", "one\r\ntwo\nthree\nfour"},
        {"ends\r\n", "ends\r\n"},
        {"\x1B[2J\r\n\x07", "\\x1B[2J\r\n\\x07"},
        {"caf\xE9\r\n\ttab", "caf\xC3\xA9\r\n\ttab"},
        {"\xC2\x9B"
         "2J\r\n\xC2\x9D"
         "0;T\x07",
         "\\x9B2J\r\n\\x9D0;T\\x07"},
        {"", ""},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(LinesForTerminal(text), shown) << text;
}

TEST_F(PathsTest, NamesInTheNarrowCodePageFindTheirUtf8Files) {
    auto c = machine.DriveC();
    // VB6 writes "mod\xC9.bas" (Windows-1252) into a project; the file here is named in UTF-8.
    std::filesystem::create_directories(c / "Proj\xC3\xA9");
    std::ofstream(c / "Proj\xC3\xA9" / "mod\xC3\x89.bas") << "x";
    struct Case {
        const char* windows;
        std::filesystem::path native;
    } cases[] = {
        {"C:\\Proj\xE9\\mod\xC9.bas", c / "Proj\xC3\xA9" / "mod\xC3\x89.bas"},         // narrow
        {"C:\\Proj\xC3\xA9\\mod\xC3\x89.bas", c / "Proj\xC3\xA9" / "mod\xC3\x89.bas"}, // UTF-8 as it is
        {"C:\\proj\xE9\\MOD\xC9.BAS", c / "Proj\xC3\xA9" / "mod\xC3\x89.bas"},         // ASCII case
        {"C:\\Proj\xE9\\new\xC9.bas", c / "Proj\xC3\xA9" / "new\xC3\x89.bas"},         // a new file
    };
    for (const auto& k : cases)
        EXPECT_EQ(ToNative(k.windows), k.native) << k.windows;
}

TEST_F(PathsTest, MapsDrivesAndMatchesNamesWithoutCase) {
    auto c = machine.DriveC();
    struct Case {
        const char* windows;
        std::filesystem::path native;
    } cases[] = {
        {"C:\\Builds\\Project1.vbp", c / "Builds" / "Project1.vbp"},
        {"c:\\BUILDS\\project1.VBP", c / "Builds" / "Project1.vbp"},
        {"C:/builds/out/", c / "Builds" / "Out"},
        {"C:\\Windows\\VBADDIN.INI", c / "Windows" / "vbaddin.ini"},
        {"C:\\builds\\New Folder\\new.txt", c / "Builds" / "New Folder" / "new.txt"},
        {"C:\\Builds\\Out\\..\\..\\..\\Builds", c / "Builds"},
        {"C:\\Twin\\ab", c / "Twin" / "ab"},
        {"C:\\Twin\\AB", c / "Twin" / "AB"},
        {"C:\\", c},
        {"Z:\\usr\\bin", "/usr/bin"},
        {"z:\\", "/"},
    };
    for (const auto& cs : cases)
        EXPECT_EQ(ToNative(cs.windows), cs.native) << cs.windows;
}

TEST_F(PathsTest, AResolverAnswersAsToNativeDoes) {
    auto c = machine.DriveC();
    std::filesystem::create_directories(c / "Proj\xC3\xA9");
    std::ofstream(c / "Proj\xC3\xA9" / "mod\xC3\x89.bas") << "x";
    const char* paths[] = {
        "C:\\Builds\\Project1.vbp",
        "c:\\BUILDS\\project1.VBP",
        "C:/builds/out/",
        "C:\\builds\\Out",
        "C:\\Windows\\VBADDIN.INI",
        "C:\\builds\\New Folder\\new.txt",
        "C:\\Builds\\new.txt",
        "C:\\Builds\\Out\\..\\..\\..\\Builds",
        "C:\\Builds\\Out\\..",
        "C:\\Builds\\.",
        "C:\\Twin\\ab",
        "C:\\Twin\\AB",
        "C:\\",
        "C:\\x",
        "Z:\\usr\\bin",
        "z:\\",
        "C:\\Proj\xE9\\mod\xC9.bas",
        "C:\\proj\xE9\\MOD\xC9.BAS",
        "C:\\Proj\xE9\\new\xC9.bas",
        "Project1.vbp",
        "\\Windows\\vbaddin.ini",
    };
    PathResolver resolver;
    for (int round = 0; round < 2; ++round) // the second time from what the first one found
        for (const char* path : paths)
            EXPECT_EQ(resolver.ToNative(path), ToNative(path)) << path << " round " << round;
    EXPECT_THROW(resolver.ToNative("Q:\\x"), vb::Error);

    // A folder that was missing is looked for again; a file's name is looked up each time.
    EXPECT_EQ(resolver.ToNative("C:\\Later\\A.txt"), c / "Later" / "A.txt");
    std::filesystem::create_directories(c / "later");
    std::ofstream(c / "later" / "a.TXT") << "x";
    EXPECT_EQ(resolver.ToNative("C:\\Later\\A.txt"), c / "later" / "a.TXT");
    std::ofstream(c / "Builds" / "ADDED.txt") << "x";
    EXPECT_EQ(resolver.ToNative("C:\\Builds\\added.txt"), c / "Builds" / "ADDED.txt");
}

TEST_F(PathsTest, RejectsUnknownDrivesAndUncPaths) {
    struct Case {
        const char* path;
        long error;
    } cases[] = {{"Q:\\x", 68}, {"\\\\server\\share\\x", 52}, {"", 52}};
    for (const auto& c : cases) {
        try {
            ToNative(c.path);
            ADD_FAILURE() << c.path;
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.Number(), c.error) << c.path;
        }
    }
    // A drive of the machine's table: <machine>/drives/<letter>.
    std::filesystem::create_directories(machine.Path() / "drives" / "q");
    EXPECT_EQ(ToNative("Q:\\x"), machine.Path() / "drives" / "q" / "x");
}

TEST_F(PathsTest, RoundTripsAndConvertsCommandLines) {
    auto c = machine.DriveC();
    EXPECT_EQ(ToWindows(c / "Builds" / "Project1.vbp"), "C:\\Builds\\Project1.vbp");
    EXPECT_EQ(ToWindows(c), "C:\\");
    EXPECT_EQ(ToWindows("/usr/share/doc"), "Z:\\usr\\share\\doc");
    EXPECT_EQ(ToWindows("/"), "Z:\\");
    for (const char* path : {"C:\\Builds\\Project1.vbp", "C:\\Builds\\Out", "Z:\\usr\\bin"})
        EXPECT_EQ(ToWindows(ToNative(path)), path);
    // drive_c reached through a symbolic link is still C:.
    std::filesystem::create_directory_symlink(c, machine.Path() / "link");
    EXPECT_EQ(ToWindows(machine.Path() / "link" / "Builds" / "Project1.vbp"), "C:\\Builds\\Project1.vbp");
    // An output argument keeps its links as named: only a path in drive_c as written is on C:.
    EXPECT_EQ(OutputFromCommandLine((machine.Path() / "link" / "Builds" / "x.log").string()),
              ToWindows(machine.Path()) + "\\link\\Builds\\x.log");
    EXPECT_EQ(OutputFromCommandLine((c / "Builds" / "x.log").string()), "C:\\Builds\\x.log");
    EXPECT_EQ(OutputFromCommandLine("/tmp/a.log"), "Z:\\tmp\\a.log");
    EXPECT_EQ(OutputFromCommandLine("C:\\x\\y.log"), "C:\\x\\y.log");

    EXPECT_EQ(FromCommandLine("C:\\x\\y.bpf"), "C:\\x\\y.bpf");
    EXPECT_EQ(FromCommandLine("/tmp/a.bpf"), "Z:\\tmp\\a.bpf");
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(c / "Builds");
    EXPECT_EQ(FromCommandLine("Project1.vbp"), "C:\\Builds\\Project1.vbp");
    EXPECT_EQ(OutputFromCommandLine("x.log"), "C:\\Builds\\x.log") << "the current folder is drive C's";
    EXPECT_EQ(ToNative("out\\..\\PROJECT1.vbp"), c / "Builds" / "Project1.vbp")
        << "relative to the current folder";
    EXPECT_EQ(ToNative("\\Windows"), c / "Windows") << "the root of the current drive";
    std::filesystem::current_path(old);
}

TEST(PathSplitting, OneRuleForFileNamesFoldersAndExtensions) {
    const struct {
        const char* path;
        const char* folder;
        const char* name;
        const char* parent;
        const char* extension;
    } cases[] = {
        {"C:\\a\\b.txt", "C:\\a\\", "b.txt", "C:\\a", ".txt"},
        {"C:\\b.txt", "C:\\", "b.txt", "C:\\", ".txt"},
        {"\\b", "\\", "b", "\\", ""},
        {"C:b.txt", "C:", "b.txt", "C:", ".txt"},
        {"C:", "C:", "", "C:", ""},
        {"a/b.c/d", "a/b.c/", "d", "a/b.c", ""},
        {"a\\b/c.d.e", "a\\b/", "c.d.e", "a\\b", ".e"},
        {"b.txt", "", "b.txt", "", ".txt"},
        {"C:\\a\\", "C:\\a\\", "", "C:\\a", ""},
        {"1:b", "", "1:b", "", ""}, // not a drive
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        const PathParts parts = SplitPath(c.path);
        EXPECT_EQ(parts.folder, c.folder) << c.path;
        EXPECT_EQ(parts.name, c.name) << c.path;
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
        EXPECT_EQ(ParentFolderOf(c.path), c.parent) << c.path;
        EXPECT_EQ(ExtensionOf(c.path), c.extension) << c.path;
    }
}

} // namespace
} // namespace win
