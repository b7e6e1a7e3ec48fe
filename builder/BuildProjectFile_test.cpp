// Build project files: the reader's rules over small texts, the writer's byte-exact round trip, and the
// recent-file list after a save.
#include "builder/BuildProjectFile.h"

#include <gtest/gtest.h>

namespace {

// Every value is already lower-case and the lines follow the writer's order, so reading and then
// writing gives back the same bytes; the first queue row shows the "," written with no dependency.
const std::string kCanonical = "project=c:\\src\\core\\core.vbp\r\n"
                               "project=c:\\src\\app\\app.vbp\r\n"
                               "queue=c:\\src\\core\\core.vbp,\r\n"
                               "queue=*c:\\src\\app\\app.vbp,c:\\src\\core\\core.vbp\r\n"
                               "breakonerror=True\r\n"
                               "changerefs=False\r\n"
                               "builddir=c:\\build\\\r\n"
                               "breakcompat=False\r\n"
                               "getonbuild=True\r\n"
                               "version=1.2.3\r\n";

TEST(BuildProjectFile, WrittenFileReadsBackByteForByte) {
    // A byte order mark in front stays in front.
    for (const std::string& text :
         {kCanonical, "\xEF\xBB\xBF" + kCanonical,
          std::string("breakonerror=False\r\nchangerefs=True\r\nbuilddir=\r\nbreakcompat=True\r\n"
                      "getonbuild=False\r\nversion=\r\n")}) {
        // Read over default settings, then written: each text must come back unchanged, including
        // the mark in front and empty builddir and version values.
        const auto read = ReadBuildProject(text, {});
        EXPECT_EQ(WriteBuildProject(read), text);
    }
    const auto read = ReadBuildProject(kCanonical, {});
    ASSERT_EQ(read.Queue.size(), 2u);
    EXPECT_EQ(read.Queue[1], (QueueEntry{true, "c:\\src\\app\\app.vbp", "c:\\src\\core\\core.vbp"}));
    // breakcompat=False reads as Compatible true, the fourth field.
    EXPECT_EQ(read.Settings, (BuildSettings{true, false, "c:\\build\\", true, true, "1.2.3"}));
}

TEST(BuildProjectFile, ReaderRules) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> projects;
        std::vector<QueueEntry> queue;
    };
    const std::vector<Case> cases = {
        {"paths arrive lower-cased", "project=C:\\Src\\App.VBP\r\n", {"c:\\src\\app.vbp"}, {}},
        {"the key's case does not matter", "Project=c:\\x.vbp\r\n", {"c:\\x.vbp"}, {}},
        {"blanks around = make another key", "project = c:\\x.vbp\r\n", {}, {}},
        {"a blank line swallows the next line",
         "\r\nproject=c:\\x.vbp\r\nproject=c:\\y.vbp\r\n",
         {"c:\\y.vbp"},
         {}},
        {"the last line needs no line end",
         "project=c:\\a.vbp\r\nproject=c:\\b.vbp",
         {"c:\\a.vbp", "c:\\b.vbp"},
         {}},
        {"LF line ends read like CR LF",
         "project=c:\\a.vbp\nproject=c:\\b.vbp\n",
         {"c:\\a.vbp", "c:\\b.vbp"},
         {}},
        {"a checked row without dependency",
         "queue=*C:\\A\\App.vbp,\r\n",
         {},
         {{true, "c:\\a\\app.vbp", ""}}},
        {"no comma: the same row unchecked", "queue=c:\\a\\app.vbp\r\n", {}, {{false, "c:\\a\\app.vbp", ""}}},
        {"a project queued twice is queued once",
         "queue=*c:\\a.vbp,c:\\b.vbp\r\nqueue=C:\\A.vbp,\r\n",
         {},
         {{true, "c:\\a.vbp", "c:\\b.vbp"}}},
        {"unknown keys are ignored", "colour=red\r\nproject=c:\\a.vbp\r\n", {"c:\\a.vbp"}, {}},
        {"a byte order mark in front is not part of the first key",
         "\xEF\xBB\xBFproject=c:\\a.vbp\r\nproject=c:\\b.vbp\r\n",
         {"c:\\a.vbp", "c:\\b.vbp"},
         {}},
        {"an empty file is an empty project", "", {}, {}},
    };
    // Only Projects and Queue are checked here; problems are left to the next test.
    for (const auto& c : cases) {
        const auto read = ReadBuildProject(c.text, {});
        EXPECT_EQ(read.Projects, c.projects) << c.name;
        EXPECT_EQ(read.Queue, c.queue) << c.name;
    }
}

TEST(BuildProjectFile, LinesPassedOverAreListedByNumber) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<LineProblem> problems;
        std::vector<std::string> projects;
    };
    // The reason AddQueueEntry returns, shared by the three queue rows below.
    const std::string queueRow = "not a queue row (\"*\" for a checked row, a project file, \",\" and the "
                                 "project file it depends on)";
    const std::vector<Case> cases = {
        {"a good file", kCanonical, {}, {"c:\\src\\core\\core.vbp", "c:\\src\\app\\app.vbp"}},
        {"a malformed queue line, the rest loads",
         "queue=garbage\r\nqueue=*c:\\a.vbp,junk\r\nqueue=,\r\nproject=c:\\a.vbp\r\n",
         {{1, "queue=garbage", queueRow}, {2, "queue=*c:\\a.vbp,junk", queueRow}, {3, "queue=,", queueRow}},
         {"c:\\a.vbp"}},
        {"an unknown key",
         "colour=red\r\nproject=c:\\a.vbp\r\n",
         {{1, "colour=red", "unknown key \"colour\""}},
         {"c:\\a.vbp"}},
        {"a line without = takes the next one with it",
         "project=c:\\a.vbp\r\nroot:x:0\nproject=c:\\b.vbp\rproject=c:\\c.vbp",
         {{2, "root:x:0\nproject=c:\\b.vbp", "not a \"key=value\" line: lines 2 to 3 are passed over"}},
         {"c:\\a.vbp", "c:\\c.vbp"}},
        {"text at the end",
         "project=c:\\a.vbp\r\n\r\ntrailing words\r\n",
         {{3, "trailing words", "not a \"key=value\" line"}},
         {"c:\\a.vbp"}},
        {"blank lines at the end are no problem", "project=c:\\a.vbp\r\n\r\n\r\n", {}, {"c:\\a.vbp"}},
        {"a Boolean that is none",
         "breakonerror=maybe\r\n",
         {{1, "breakonerror=maybe", "\"maybe\" is neither True nor False"}},
         {}},
        {"a byte order mark anywhere but in front is text of the line",
         "\xEF\xBB\xBFproject=c:\\a.vbp\r\n\xEF\xBB\xBFproject=c:\\b.vbp\r\n",
         {{2, "\xEF\xBB\xBFproject=c:\\b.vbp", "unknown key \"\xEF\xBB\xBFproject\""}},
         {"c:\\a.vbp"}},
    };
    // Problems are compared in full: the line number, the entry's text without its line end, and
    // the reason.
    for (const auto& c : cases) {
        const auto read = ReadBuildProject(c.text, {});
        EXPECT_EQ(read.Problems, c.problems) << c.name;
        EXPECT_EQ(read.Projects, c.projects) << c.name;
    }
    EXPECT_EQ(ReadBuildProject("project=c:\\a.vbp\r\n\r\nproject=c:\\b.vbp\r\nproject=c:\\c.vbp\n", {})
                  .ProjectLines,
              (std::vector<std::size_t>{1, 4}));
}

TEST(BuildProjectFile, AFileWithoutAKnownLineIsNoBuildProject) {
    // Texts with no known key: an empty one, one with no "=", a 12-byte binary text whose explicit
    // length keeps its NUL bytes and which holds an "=" after an unknown key, and two unknown
    // keys.
    for (const std::string& text :
         {std::string(), std::string("root:x:0:0:root:/root:/bin/bash\n"),
          std::string("\x89PNG\r\n\x1a\n\0\0=\x7f", 12), std::string("a=b\r\nc=d\r\n")})
        EXPECT_FALSE(ReadBuildProject(text, {}).Recognised) << text;
    // A known key with an empty value is enough to be recognised.
    EXPECT_TRUE(ReadBuildProject("version=\r\n", {}).Recognised);
    // Only the mark: reading starts at its end, the loop never runs, and nothing is recognised.
    EXPECT_FALSE(ReadBuildProject("\xEF\xBB\xBF", {}).Recognised);
    EXPECT_TRUE(ReadBuildProject(kCanonical, {}).Recognised);
}

TEST(BuildProjectFile, SettingsLinesChangeOnlyWhatTheyName) {
    // Every field is set away from its default, so a case that changes nothing compares equal to
    // this.
    const BuildSettings before{true, true, "c:\\old\\", true, true, "1.2.3"};
    struct Case {
        std::string text;
        BuildSettings expected;
    };
    // "builddir=C:\Out" is lower-cased and gains its closing backslash. Of two getonbuild lines
    // the last, true, wins, which matches before. "breakonerror=maybe" leaves StopProcessing
    // untouched.
    const std::vector<Case> cases = {
        {"", before},
        {"version=DEFAULT\r\n", before},
        {"version=\r\n", {true, true, "c:\\old\\", true, true, ""}},
        {"breakcompat=True\r\n", {true, true, "c:\\old\\", false, true, "1.2.3"}},
        {"breakonerror=maybe\r\n", before},
        {"breakonerror=0\r\nchangerefs=FALSE\r\n", {false, false, "c:\\old\\", true, true, "1.2.3"}},
        {"builddir=C:\\Out\r\n", {true, true, "c:\\out\\", true, true, "1.2.3"}},
        {"getonbuild=false\r\ngetonbuild=true\r\n", before},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadBuildProject(c.text, before).Settings, c.expected) << c.text;
    // HasBuildDir follows the presence of a builddir line, not its value: an empty one sets it.
    EXPECT_FALSE(ReadBuildProject("", before).HasBuildDir);
    EXPECT_TRUE(ReadBuildProject("builddir=\r\n", before).HasBuildDir);
}

TEST(BuildProjectFile, RecentFilesAfterSaving) {
    const std::array<std::string, 4> recent{"A", "B", "C", "D"};
    struct Case {
        std::string saved;
        std::array<std::string, 4> expected;
    };
    // Saving "a" matches "A" without regard to case, so entry 0 is not copied down: entries 1 and
    // 2 both hold B, giving a,B,B,C.
    const std::vector<Case> cases = {
        {"B", {"B", "A", "C", "C"}},
        {"E", {"E", "A", "B", "C"}},
        {"a", {"a", "B", "B", "C"}},
        {"A", {"A", "B", "B", "C"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShiftRecentFiles(recent, c.saved), c.expected) << c.saved;
    // Blank entries differ from "X", so they move down like any other, leaving X and three blanks.
    EXPECT_EQ(ShiftRecentFiles({"", "", "", ""}, "X"), (std::array<std::string, 4>{"X", "", "", ""}));
}

} // namespace
