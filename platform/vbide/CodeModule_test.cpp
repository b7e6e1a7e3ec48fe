/*
 * Tests CodeModule against the rules its header sets out: procedure geometry, line errors, how
 * text splits at line breaks, hidden "Attribute " lines, change tracking, Find, member listing and
 * the code pane's selection. Table-driven cases give fixed modules with the answers expected.
 * Randomised edit runs compare the module with a simple model: a module rebuilt from its saved
 * lines, or a plain list of lines with their hidden lines. Failure tests make every allocation of
 * a change fail in turn, or pass a text over the 32-bit limit, and require the module to be left
 * as it was.
 */
#include "platform/vb/TestError.h"
#include "platform/vbide/CodeModule.h"

#include "platform/vb/Error.h"
#include "platform/vbide/CodePane.h"
#include "platform/vbide/TestAllocations.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vbide {
namespace {

// One procedure as the environment should report it.
struct Geometry {
    std::string name;
    // One of the vbext_pk kinds, 0 to 3; two accessors of one property share a name and differ
    // only here.
    long kind;
    // Expected ProcStartLine, ProcBodyLine and ProcCountLines, in that order.
    long start;
    long body;
    long count;
};

// One module given as file lines, with the geometry it must report; title also becomes the test's
// name.
struct ModuleCase {
    const char* title;
    std::vector<std::string> lines;
    // Expected CountOfDeclarationLines: the last line of the last statement above the first
    // declaration.
    long declarationLines;
    std::vector<Geometry> procs;
    std::vector<std::string> procOfLine; // expected ProcOfLine for each line ("" declarations)
};

class ProcedureGeometry : public testing::TestWithParam<ModuleCase> {};

// Checks the module-wide counts first, then each listed procedure by name and kind, then the owner
// of every line.
TEST_P(ProcedureGeometry, MatchesTheEnvironmentsRules) {
    const ModuleCase& c = GetParam();
    CodeModule module("Module1", c.lines);
    // No case has "Attribute " lines, so every given line is visible and numbered.
    EXPECT_EQ(module.CountOfLines(), static_cast<long>(c.lines.size()));
    EXPECT_EQ(module.CountOfDeclarationLines(), c.declarationLines);
    for (const auto& p : c.procs) {
        // Failures name the procedure and kind, since Property Get and Let of Name share a name.
        SCOPED_TRACE(p.name + " kind " + std::to_string(p.kind));
        EXPECT_EQ(module.ProcStartLine(p.name, p.kind), p.start);
        EXPECT_EQ(module.ProcBodyLine(p.name, p.kind), p.body);
        EXPECT_EQ(module.ProcCountLines(p.name, p.kind), p.count);
    }
    // ASSERT, not EXPECT: the loop below indexes procOfLine by line, so a short table would read
    // past its end.
    ASSERT_EQ(c.procOfLine.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        // Only the name is compared here; the kind answered is not checked in this test.
        long kind = -1;
        EXPECT_EQ(module.ProcOfLine(static_cast<long>(i + 1), kind), c.procOfLine[i]) << "line " << i + 1;
    }
}

const std::vector<ModuleCase> kModules = {
    {"empty module", {}, 0, {}, {}},
    {"declarations only",
     {"Option Explicit", "Private m_x As Long", "' trailing comment", ""},
     4,
     {},
     {"", "", "", ""}},
    {"comments above the first procedure belong to it",
     {"Option Explicit", "", "' Main entry", "Public Sub Main()", "    x = 1", "End Sub"},
     1,
     {{"Main", 0, 2, 4, 5}},
     {"", "Main", "Main", "Main", "Main", "Main"}},
    {"module with only procedures",
     {"Sub A()", "End Sub", "Function B() As Long", "End Function"},
     0,
     {{"A", 0, 1, 1, 2}, {"B", 0, 3, 3, 2}},
     {"A", "A", "B", "B"}},
    {"comment directly after End Sub stays, after a blank line moves on",
     {"Sub A()", "End Sub", "' about A", "", "' about B", "Sub B()", "End Sub"},
     0,
     {{"A", 0, 1, 1, 3}, {"B", 0, 4, 6, 4}},
     {"A", "A", "A", "B", "B", "B", "B"}},
    {"comments between End Sub and the next declaration without a blank stay above",
     {"Sub A()", "End Sub", "' about B _", "  continued", "Sub B()", "End Sub"},
     0,
     {{"A", 0, 1, 1, 4}, {"B", 0, 5, 5, 2}},
     {"A", "A", "A", "A", "B", "B"}},
    {"trailing blank lines belong to the last procedure",
     {"Sub A()", "End Sub", "", "Sub B()", "End Sub", "", ""},
     0,
     {{"A", 0, 1, 1, 2}, {"B", 0, 3, 4, 5}},
     {"A", "A", "B", "B", "B", "B", "B"}},
    {"property accessors are separate procedures",
     {"Private m_n As String", "", "Public Property Get Name() As String", "    Name = m_n", "End Property",
      "", "Public Property Let Name(ByVal v As String)", "    m_n = v", "End Property",
      "Public Property Set Font(ByVal f As Object)", "End Property"},
     1,
     {{"Name", 3, 2, 3, 4}, {"Name", 1, 6, 7, 4}, {"Font", 2, 10, 10, 2}},
     {"", "Name", "Name", "Name", "Name", "Name", "Name", "Name", "Name", "Font", "Font"}},
    {"continued header: body line is its first line",
     {"Private Function Sum(ByVal a As Long, _", "                     ByVal b As Long) _", "    As Long",
      "    Sum = a + b", "End Function"},
     0,
     {{"Sum", 0, 1, 1, 5}},
     {"Sum", "Sum", "Sum", "Sum", "Sum"}},
    {"Static, Friend and scope prefixes",
     {"Static Function Counter() As Long", "End Function", "Friend Sub Touch()", "End Sub",
      "Private Static Sub Tally()", "End Sub"},
     0,
     {{"Counter", 0, 1, 1, 2}, {"Touch", 0, 3, 3, 2}, {"Tally", 0, 5, 5, 2}},
     {"Counter", "Counter", "Touch", "Touch", "Tally", "Tally"}},
    {"Declare, Event, Type and Enum are declarations",
     {"Private Declare Function GetTickCount Lib \"kernel32\" () As Long", "Public Event Changed()",
      "Private Type Pair", "    A As Long", "End Type", "Enum Colour", "    Red", "End Enum", "",
      "Sub Paint()", "End Sub"},
     8,
     {{"Paint", 0, 9, 10, 3}},
     {"", "", "", "", "", "", "", "", "Paint", "Paint", "Paint"}},
    {"a comment-only module is all declarations", {"' nothing here yet", ""}, 2, {}, {"", ""}},
    {"procedure without End ends above the next declaration",
     {"Sub A()", "    x = 1", "Sub B()", "End Sub"},
     0,
     {{"A", 0, 1, 1, 2}, {"B", 0, 3, 3, 2}},
     {"A", "A", "B", "B"}},
    {"one-line procedure",
     {"Private Sub A(): Beep: End Sub", "", "Private Sub B()", "End Sub"},
     0,
     {{"A", 0, 1, 1, 1}, {"B", 0, 2, 3, 3}},
     {"A", "B", "B", "B"}},
    {"line-numbered End and indented keywords in strings do not confuse it",
     {"Sub A()", "    s = \"End Sub\"", "10 End Sub", "Sub B()", "End Sub"},
     0,
     {{"A", 0, 1, 1, 3}, {"B", 0, 4, 4, 2}},
     {"A", "A", "A", "B", "B"}},
};

// Each title becomes the test's name, which makes a failing module easy to find in the report.
INSTANTIATE_TEST_SUITE_P(Modules, ProcedureGeometry, testing::ValuesIn(kModules),
                         [](const testing::TestParamInfo<ModuleCase>& testCase) {
                             std::string name;
                             // Characters other than letters and digits become "_", because
                             // parameterised test names may use only those.
                             for (const char* p = testCase.param.title; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(CodeModuleErrors, OutsideTheModuleAndMissingProcedures) {
    CodeModule module("M", {"Sub A()", "End Sub"});
    EXPECT_VB_ERROR(9, module.Lines(0, 1));
    EXPECT_VB_ERROR(9, module.Lines(2, 2));
    // A negative count is a bad argument (5), not a range error (9).
    EXPECT_VB_ERROR(5, module.Lines(1, -1));
    // InsertLines accepts up to CountOfLines + 1 = 3, so 4 is outside.
    EXPECT_VB_ERROR(9, module.InsertLines(4, "x"));
    EXPECT_VB_ERROR(9, module.DeleteLines(3));
    EXPECT_VB_ERROR(9, module.DeleteLines(2, 2));
    EXPECT_VB_ERROR(9, module.ReplaceLine(0, "x"));
    long kind = 0;
    EXPECT_VB_ERROR(9, module.ProcOfLine(3, kind));
    EXPECT_VB_ERROR(35, module.ProcStartLine("B", 0));
    // A exists only as kind 0; looking it up as Property Get gives 35, and so does an unknown kind
    // such as 99.
    EXPECT_VB_ERROR(35, module.ProcStartLine("A", 3));
    EXPECT_VB_ERROR(35, module.ProcCountLines("A", 99));
    EXPECT_EQ(module.ProcStartLine("a", 0), 1) << "names compare without regard to case";
    // Count 0 is accepted at CountOfLines + 1 and gives an empty string.
    EXPECT_EQ(module.Lines(3, 0), "");
    EXPECT_EQ(module.Lines(1, 2), "Sub A()\r\nEnd Sub");
}

// Traces one insert, then two appends, and checks the line count and how the last procedure's
// extent grows.
TEST(CodeModuleEditing, InsertSplitsAtLineBreaksAndAppends) {
    CodeModule module("M", {"Sub A()", "End Sub"});
    // Two lines go in before End Sub, giving four lines.
    module.InsertLines(2, "    On Error GoTo A_Err\r\n    x = 1");
    module.InsertLines(5, "");
    module.InsertLines(6, "a\r\n");
    EXPECT_EQ(module.Lines(1, module.CountOfLines()),
              "Sub A()\r\n    On Error GoTo A_Err\r\n    x = 1\r\nEnd Sub\r\n\r\na\r\n");
    EXPECT_EQ(module.ProcCountLines("A", 0), 7);
}

// Runs each kind of break through all three text-taking members and expects the same lines every
// time.
TEST(CodeModuleEditing, ALoneCrOrLfBreaksALineAsCrLfDoes) {
    struct Case {
        const char* title;
        const char* code;
    } cases[] = {
        {"CR LF", "    x = 1\r\n    y = 2"},
        {"lone LF", "    x = 1\n    y = 2"},
        {"lone CR", "    x = 1\r    y = 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        CodeModule inserted("M", {"Sub A()", "End Sub"});
        inserted.InsertLines(2, c.code);
        // Two original lines plus two inserted ones.
        EXPECT_EQ(inserted.CountOfLines(), 4);
        EXPECT_EQ(inserted.Line(3), "    y = 2");
        EXPECT_EQ(inserted.ProcCountLines("A", 0), 4);

        CodeModule replaced("M", {"Sub A()", "    z = 0", "End Sub"});
        replaced.ReplaceLine(2, c.code);
        // One line replaced by two; the module grows by one.
        EXPECT_EQ(replaced.Lines(1, replaced.CountOfLines()), "Sub A()\r\n    x = 1\r\n    y = 2\r\nEnd Sub");

        CodeModule added("M", {"Sub A()", "End Sub"});
        added.AddFromString(c.code);
        EXPECT_EQ(added.CountOfDeclarationLines(), 2);
    }
    // LF CR is two breaks, with an empty line between.
    CodeModule module("M", {});
    // LF, then CR: each one breaks a line, so an empty line lies between "a" and "b".
    module.InsertLines(1, "a\n\rb");
    EXPECT_EQ(module.Lines(1, module.CountOfLines()), "a\r\n\r\nb");
}

// Starts with 1 Option Explicit, 2 blank, 3 Sub A, 4 End Sub, 5 blank, 6 Sub B, 7 End Sub, and
// checks the index after each edit.
TEST(CodeModuleEditing, ProceduresFollowEveryEdit) {
    CodeModule module("M", {"Option Explicit", "", "Sub A()", "End Sub", "", "Sub B()", "End Sub"});
    module.InsertLines(4, "    x = 1\r\n    y = 2"); // inside A: B moves down
    EXPECT_EQ(module.ProcBodyLine("B", 0), 8);
    EXPECT_EQ(module.ProcStartLine("B", 0), 7);
    EXPECT_EQ(module.ProcCountLines("A", 0), 5) << "from the blank line below the declarations";

    module.InsertLines(7, "Function C() As Long\r\nEnd Function"); // a new procedure between
    EXPECT_EQ(module.ProcBodyLine("C", 0), 7);
    EXPECT_EQ(module.ProcBodyLine("B", 0), 10);
    long kind = -1;
    EXPECT_EQ(module.ProcOfLine(8, kind), "C");

    module.DeleteLines(6, 1); // the End Sub of A: A now runs up to C
    EXPECT_EQ(module.ProcCountLines("A", 0), 4);
    EXPECT_EQ(module.ProcStartLine("C", 0), 6);

    // Replacing a declaration renames the procedure, so the old name is no longer found.
    module.ReplaceLine(3, "Private Sub Renamed()");
    EXPECT_VB_ERROR(35, module.ProcStartLine("A", 0));
    EXPECT_EQ(module.ProcBodyLine("Renamed", 0), 3);

    module.DeleteLines(1, 2); // the declarations go
    EXPECT_EQ(module.CountOfDeclarationLines(), 0);
    EXPECT_EQ(module.ProcStartLine("Renamed", 0), 1);
    EXPECT_EQ(module.ProcBodyLine("B", 0), 7);
}

// The index kept up to date edit by edit must always equal the one read from scratch.
class IncrementalIndex : public testing::TestWithParam<unsigned> {};

// The pool mixes declarations, Ends, continuations, a one-line procedure, a numbered End, "Rem End
// Sub" and a continued comment, all of which can change procedure boundaries.
TEST_P(IncrementalIndex, EqualsAFreshReadAfterEveryEdit) {
    const std::vector<std::string> pool = {"Sub A()",
                                           "End Sub",
                                           "Private Function B() As Long",
                                           "End Function",
                                           "Public Property Get P()",
                                           "Property Let P(v)",
                                           "End Property",
                                           "' note",
                                           "",
                                           "    x = 1",
                                           "    y = 2 _",
                                           "        + 3",
                                           "    MsgBox 1, _",
                                           "    z = 3: _",
                                           "Sub _",
                                           "C()",
                                           "Static Sub D(): End Sub",
                                           "Dim z As Long",
                                           "10 End Sub",
                                           "Rem End Sub",
                                           "' c _"};
    // Option Explicit, Sub A, End Sub: a declarations section plus one procedure to start from.
    CodeModule module("M", {"Option Explicit", "Sub A()", "End Sub"});
    unsigned seed = GetParam();
    // A linear congruential step from the test's seed, so each run repeats the same edits and a
    // failing step can be reproduced.
    auto next = [&](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    auto pick = [&] {
        std::string text = pool[next(static_cast<unsigned>(pool.size()))];
        // One pick in four joins two pool lines with CR LF, so an edit can add two lines at once.
        if (next(4) == 0)
            text += "\r\n" + pool[next(static_cast<unsigned>(pool.size()))];
        return text;
    };
    for (int step = 0; step < 1500; ++step) {
        const long count = module.CountOfLines();
        const unsigned action = next(3);
        // An empty module can only take an insert; positions run 1..count + 1, so appending is
        // covered.
        if (action == 0 || count == 0) {
            const long at = static_cast<long>(next(static_cast<unsigned>(count + 1))) + 1;
            module.InsertLines(at, pick());
        } else if (action == 1 && count > 1) {
            const long at = static_cast<long>(next(static_cast<unsigned>(count))) + 1;
            module.DeleteLines(at, std::min<long>(count - at + 1, 1 + static_cast<long>(next(3))));
        } else {
            const long at = static_cast<long>(next(static_cast<unsigned>(count))) + 1;
            module.ReplaceLine(at, pick());
        }

        // Rebuilt from the saved lines, this module's index comes from a fresh read, not from a
        // series of edits.
        const CodeModule fresh("M", module.AllLinesForSave());
        ASSERT_EQ(module.CountOfDeclarationLines(), fresh.CountOfDeclarationLines()) << "step " << step;
        for (long line = 1; line <= module.CountOfLines(); ++line) {
            long kind = -1;
            // The two kinds start different, so a kind left unset by either call shows up as a
            // mismatch.
            long freshKind = -2;
            const std::string name = module.ProcOfLine(line, kind);
            ASSERT_EQ(name, fresh.ProcOfLine(line, freshKind)) << "step " << step << " line " << line;
            ASSERT_EQ(kind, freshKind);
            // A declarations line has no procedure to look up.
            if (name.empty())
                continue;
            ASSERT_EQ(module.ProcStartLine(name, kind), fresh.ProcStartLine(name, kind)) << "step " << step;
            ASSERT_EQ(module.ProcBodyLine(name, kind), fresh.ProcBodyLine(name, kind)) << "step " << step;
            ASSERT_EQ(module.ProcCountLines(name, kind), fresh.ProcCountLines(name, kind)) << "step " << step;
        }
    }
}

// Six seeds of 1500 random edits each.
INSTANTIATE_TEST_SUITE_P(Seeds, IncrementalIndex, testing::Values(12345u, 7u, 99991u, 2026u, 31337u, 4242u));

// Edits that add or remove a " _" change which line is a continuation, so the declaration below
// must be read again.
TEST(CodeModuleEditing, ContinuationEditsReReadTheHeader) {
    CodeModule module("M", {"Sub A()", "End Sub", "Sub B(x As Long)", "End Sub"});
    module.ReplaceLine(2, "End Sub _"); // makes line 3 a continuation
    module.ReplaceLine(2, "End Sub");
    EXPECT_EQ(module.ProcBodyLine("B", 0), 3);
    module.ReplaceLine(3, "Sub B(x As Long, _");
    module.InsertLines(4, "      y As Long)");
    EXPECT_EQ(module.ProcBodyLine("B", 0), 3);
    EXPECT_EQ(module.ProcCountLines("B", 0), 3);
    module.ReplaceLine(1, "Sub _");
    module.InsertLines(2, "Renamed()");
    EXPECT_EQ(module.ProcBodyLine("Renamed", 0), 1);
}

// Five of the ten file lines are hidden; the two at the top stay above the first visible line, and
// the others ride with the line above them.
TEST(CodeModuleHiddenLines, AttributesAreHiddenAndSavedInPlace) {
    const std::vector<std::string> file = {
        "Attribute VB_Name = \"Class1\"",
        "Attribute VB_Exposed = False",
        "Option Explicit",
        "Public WithEvents Btn As CommandButton",
        "Attribute Btn.VB_VarHelpID = -1",
        "",
        "Public Property Get Item() As Long",
        "Attribute Item.VB_UserMemId = 0",
        "Attribute Item.VB_Description = \"The \"\"default\"\" item\"",
        "End Property",
    };
    CodeModule module("Class1", file);
    // Visible lines: 1 Option Explicit, 2 WithEvents Btn, 3 blank, 4 Property Get Item, 5 End
    // Property.
    EXPECT_EQ(module.CountOfLines(), 5);
    EXPECT_EQ(module.Lines(1, 1), "Option Explicit");
    EXPECT_EQ(module.AllLinesForSave(), file);

    long sl = 1, sc = 1, el = -1, ec = -1;
    // Hidden lines are not searched, so a name that exists only in an attribute is not found.
    EXPECT_FALSE(module.Find("VB_UserMemId", sl, sc, el, ec));

    module.InsertLines(5, "    Item = 1");
    module.ReplaceLine(4, "Public Property Get Item() As Long ' default");
    const auto saved = module.AllLinesForSave();
    // File order is now: two top attributes, Option Explicit, Btn, its attribute, blank, Property
    // Get (index 6), its two attributes (7, 8), the new line (9), End Property.
    ASSERT_EQ(saved.size(), file.size() + 1);
    EXPECT_EQ(saved[6], "Public Property Get Item() As Long ' default");
    EXPECT_EQ(saved[7], "Attribute Item.VB_UserMemId = 0");
    EXPECT_EQ(saved[9], "    Item = 1");

    module.DeleteLines(2, 1); // the WithEvents variable takes its attribute with it
    for (const auto& line : module.AllLinesForSave())
        EXPECT_EQ(line.find("Btn.VB_VarHelpID"), std::string::npos);
}

// A file of only "Attribute " lines gives a module with no visible lines.
TEST(CodeModuleHiddenLines, AModuleOfOnlyHiddenLinesIsEmptyAndGrowsBelowThem) {
    CodeModule module("Module1", {"Attribute VB_Name = \"Module1\""});
    EXPECT_EQ(module.CountOfLines(), 0);
    EXPECT_EQ(module.CountOfDeclarationLines(), 0);
    EXPECT_EQ(module.Lines(1, 0), "");
    long kind = 0;
    EXPECT_VB_ERROR(9, module.ProcOfLine(1, kind));
    module.CodePane().SetSelection(1, 1, 1, 1);
    module.InsertLines(1, "Option Explicit");
    EXPECT_EQ(module.AllLinesForSave(),
              (std::vector<std::string>{"Attribute VB_Name = \"Module1\"", "Option Explicit"}));
}

// The lines as a plain list beside the module: every edit, also one whose text is a view of the
// module's own lines, leaves the same lines and hidden lines, however often the storage moves.
TEST(CodeModuleStorage, EditsKeepTheLinesAndTheirHiddenLinesAsAPlainListDoes) {
    // One visible line with the hidden lines attached below it, the unit that moves as a whole.
    struct Line {
        std::string text;
        std::vector<std::string> hidden;
    };
    std::vector<Line> model{{"Option Explicit", {}},
                            {"Public Btn As Object", {"Attribute Btn.VB_VarHelpID = -1"}},
                            {"Property Get Item() As Long",
                             {"Attribute Item.VB_UserMemId = 0", "Attribute Item.VB_Description = \"x\""}},
                            {"End Property", {}}};
    // The file starts with a hidden line above every visible one, which no edit may move.
    std::vector<std::string> file{"Attribute VB_Name = \"M\""};
    for (const auto& line : model) {
        file.push_back(line.text);
        file.insert(file.end(), line.hidden.begin(), line.hidden.end());
    }
    CodeModule module("M", file);
    // Writes out what the model says the file should now be, in the same order the file was built.
    auto saved = [&] {
        std::vector<std::string> out{"Attribute VB_Name = \"M\""};
        for (const auto& line : model) {
            out.push_back(line.text);
            out.insert(out.end(), line.hidden.begin(), line.hidden.end());
        }
        return out;
    };
    unsigned seed = 77;
    auto next = [&](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    for (int step = 0; step < 3000; ++step) {
        const auto count = static_cast<unsigned>(model.size());
        // at and from both name an existing visible line, 1..count.
        const long at = static_cast<long>(next(count)) + 1;
        const long from = static_cast<long>(next(count)) + 1;
        // A unique text of varying length, up to 39 asterisks, so lines keep changing size in
        // storage.
        const std::string fresh = "    x" + std::to_string(step) + std::string(next(40), '*');
        switch (next(5)) {
        case 0: // a copy of another line, given as a view of it
            model[static_cast<std::size_t>(at - 1)].text = model[static_cast<std::size_t>(from - 1)].text;
            // The replacement text is a view of the module's own line, read while the module
            // changes; the model copies the string.
            module.ReplaceLine(at, module.Line(from));
            break;
        case 1:
            // The new line gets no hidden lines; the old line at at and its hidden lines move down
            // together.
            model.insert(model.begin() + at - 1, Line{model[static_cast<std::size_t>(from - 1)].text, {}});
            module.InsertLines(at, module.Line(from));
            break;
        case 2: // one line becomes two; the hidden lines stay with the first
            model.insert(model.begin() + at, Line{"    y", {}});
            model[static_cast<std::size_t>(at - 1)].text = fresh;
            module.ReplaceLine(at, fresh + "\r\n    y");
            break;
        case 3:
            // Deletes only while more than four lines remain, otherwise falls through to a plain
            // replace so the module never empties.
            if (count > 4) {
                model.erase(model.begin() + at - 1);
                module.DeleteLines(at);
                break;
            }
            [[fallthrough]];
        default:
            model[static_cast<std::size_t>(at - 1)].text = fresh;
            module.ReplaceLine(at, fresh);
        }
        // Any difference stops the run at the step that caused it.
        ASSERT_EQ(module.AllLinesForSave(), saved()) << "step " << step;
    }
}

// Three edits mean three notifications and three revisions; reloading adds neither.
TEST(CodeModuleChanges, EditsCountAndNotifyLoadDoesNot) {
    CodeModule module("M", {"x"});
    int calls = 0;
    module.SetChangeHandler([&] { ++calls; });
    const auto before = module.Revision();
    module.InsertLines(1, "y");
    module.ReplaceLine(1, "z");
    module.DeleteLines(1);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(module.Revision(), before + 3);
    module.Load({"a"});
    EXPECT_EQ(calls, 3);
}

// Checks that CountOfDeclarationLines is worked out again after Load and after a replaced line.
TEST(CodeModuleChanges, DeclarationLinesFollowAReloadAndAReplacedLine) {
    CodeModule module("M", {"Option Explicit", "' about A", "Sub A()", "End Sub"});
    EXPECT_EQ(module.CountOfDeclarationLines(), 1);
    module.Load({"Option Explicit", "Dim x", "Dim y", "Sub A()", "End Sub"});
    EXPECT_EQ(module.CountOfDeclarationLines(), 3);
    module.ReplaceLine(3, "' y");
    EXPECT_EQ(module.CountOfDeclarationLines(), 2);
}

// Everything a module answers: its lines as saved, its declarations, and each line's procedure
// with that procedure's geometry.
std::string Snapshot(const CodeModule& module) {
    // Lines as saved first, so a change to the hidden lines also changes the snapshot.
    std::string out;
    for (const auto& line : module.AllLinesForSave())
        out += line + "\n";
    out += "declarations " + std::to_string(module.CountOfDeclarationLines()) + "\n";
    for (long line = 1; line <= module.CountOfLines(); ++line) {
        long kind = 0;
        const std::string proc = module.ProcOfLine(line, kind);
        out += std::to_string(line) + ": " + proc;
        // Declaration lines print just their number; a procedure's line adds its kind and all
        // three geometry values.
        if (!proc.empty())
            out += " " + std::to_string(kind) + " " + std::to_string(module.ProcStartLine(proc, kind)) + " " +
                   std::to_string(module.ProcBodyLine(proc, kind)) + " " +
                   std::to_string(module.ProcCountLines(proc, kind));
        out += "\n";
    }
    return out;
}

// Every change runs out of memory at each of its allocations in turn: the module is then as it was.
TEST(CodeModuleUnderFailure, AChangeThatRunsOutOfMemoryLeavesTheModuleAsItWas) {
    const std::vector<std::string> text = {
        "Attribute VB_Name = \"M\"",
        "Option Explicit",
        "Public x As Long",
        "Attribute x.VB_VarDescription = \"the x\"",
        "' about A",
        "Sub A()",
        "Attribute A.VB_Description = \"does A\"",
        "    x = 1",
        "End Sub",
        "",
        "Function B(ByVal y As Long) _",
        "    As Long",
        "    B = y",
        "End Function",
        "Property Get C() As Long",
        "End Property",
    };
    // Three hundred comment lines, so an insert has a lot to allocate.
    std::string manyLines;
    for (int i = 0; i < 300; ++i)
        manyLines += "' note " + std::to_string(i) + "\r\n";
    // A 3000-character line, so an in-place replace has to grow the storage.
    const std::string longLine = "Public x As Long ' " + std::string(3000, 'n');
    std::vector<std::string> otherText = text;
    // Three hundred declarations without End, so the reload builds a large procedure index.
    for (int i = 0; i < 300; ++i)
        otherText.push_back("Sub P" + std::to_string(i) + "()");
    struct Case {
        const char* title;
        std::function<void(CodeModule&)> change;
    };
    const Case cases[] = {
        {"reload", [&](CodeModule& m) { m.Load(otherText); }},
        {"insert many lines", [&](CodeModule& m) { m.InsertLines(7, manyLines); }},
        {"insert a procedure", [](CodeModule& m) { m.InsertLines(7, "Sub D()\r\nEnd Sub"); }},
        {"add from string", [&](CodeModule& m) { m.AddFromString(manyLines); }},
        {"delete a procedure", [](CodeModule& m) { m.DeleteLines(8, 4); }},
        {"delete a declaration's line", [](CodeModule& m) { m.DeleteLines(4); }},
        {"replace a line with hidden lines in place", [&](CodeModule& m) { m.ReplaceLine(2, longLine); }},
        {"replace a declaration with hidden lines", [](CodeModule& m) { m.ReplaceLine(4, "Sub A2()"); }},
        {"replace a line by several", [&](CodeModule& m) { m.ReplaceLine(5, manyLines); }},
        {"join a continued declaration", [](CodeModule& m) { m.ReplaceLine(8, "Function B() As Long"); }},
    };
    for (const auto& c : cases) {
        // Held in an optional so each run can rebuild it in place from the same text.
        std::optional<CodeModule> module(std::in_place, "M", text);
        const std::string before = Snapshot(*module);
        // The first callback reports whether the change got through without std::bad_alloc; the
        // second, given the number of allocations allowed, requires the module to match its
        // snapshot and rebuilds it.
        const auto failures = test::ForEachFailingAllocation(
            [&] {
                try {
                    c.change(*module);
                    return true;
                } catch (const std::bad_alloc&) {
                    return false;
                }
            },
            [&](std::size_t allowed) {
                ASSERT_EQ(Snapshot(*module), before) << c.title << ", after " << allowed << " allocations";
                // Each run starts from the original text, including a run whose change got
                // through.
                module.emplace("M", text);
            });
        // At least one run must have failed, otherwise this case tested nothing.
        EXPECT_GT(failures, 0u) << c.title;
    }
}

// A module's text lies in one block addressed with 32 bits: a text past 4 GiB is refused with
// error 7, as an edit that grows the block past it is, and the module stays as it was.
TEST(CodeModuleUnderFailure, ATextPastFourGigabytesIsRefused) {
    // One gigabyte; four views of it plus "x" come to more than 4 GiB.
    constexpr std::size_t kGiB = std::size_t{1} << 30;
    // A gigabyte of zeros that takes no memory: the load must refuse before it copies any of it.
    void* zeros = ::mmap(nullptr, kGiB, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(zeros, MAP_FAILED);
    // The same read-only mapping is passed four times, so the text is large but no memory is
    // filled.
    const std::string_view gigabyte(static_cast<const char*>(zeros), kGiB);
    CodeModule module("M", {"Option Explicit", "Dim x"});
    EXPECT_VB_ERROR(vb::err::OutOfMemory, module.LoadViews({gigabyte, gigabyte, gigabyte, gigabyte, "x"}));
    // The refused load leaves the two old lines.
    EXPECT_EQ(module.CountOfLines(), 2);
    EXPECT_EQ(module.Lines(1, 2), "Option Explicit\r\nDim x");
    ::munmap(zeros, kGiB);
}

// The insert position is CountOfDeclarationLines + 1, which lies above the comment that belongs to
// the first procedure.
TEST(CodeModuleChanges, AddFromStringGoesBeforeTheFirstProcedure) {
    CodeModule withProcs("M", {"Option Explicit", "' about A", "Sub A()", "End Sub"});
    withProcs.AddFromString("Private m_x As Long");
    EXPECT_EQ(withProcs.Lines(1, 3), "Option Explicit\r\nPrivate m_x As Long\r\n' about A");
    EXPECT_EQ(withProcs.CountOfDeclarationLines(), 2);

    CodeModule noProcs("M", {"Option Explicit"});
    noProcs.AddFromString("Sub Main()\r\nEnd Sub");
    EXPECT_EQ(noProcs.ProcBodyLine("Main", 0), 2);
}

struct FindCase {
    const char* title;
    const char* target;
    // Search range given to Find, where -1 means last line or end of line.
    long sl, sc, el, ec;
    bool wholeWord, matchCase, pattern;
    bool found;
    // Expected positions after a match: start line and column, then the same line with the column
    // after the match.
    long fsl, fsc, fel, fec;
};

class CodeModuleFind : public testing::TestWithParam<FindCase> {};

TEST_P(CodeModuleFind, FindsAsTheEditorDoes) {
    CodeModule module("M",
                      {"Sub Main()", "    Dim total As Long", "    total = Total + 1 ' total", "End Sub"});
    const FindCase& c = GetParam();
    long sl = c.sl, sc = c.sc, el = c.el, ec = c.ec;
    EXPECT_EQ(module.Find(c.target, sl, sc, el, ec, c.wholeWord, c.matchCase, c.pattern), c.found);
    if (!c.found)
        return;
    EXPECT_EQ(sl, c.fsl);
    EXPECT_EQ(sc, c.fsc);
    EXPECT_EQ(el, c.fel);
    EXPECT_EQ(ec, c.fec);
}

const std::vector<FindCase> kFinds = {
    {"plain ignores case", "TOTAL", 1, 1, -1, -1, false, false, false, true, 2, 9, 2, 14},
    {"match case", "Total", 1, 1, -1, -1, false, true, false, true, 3, 13, 3, 18},
    {"from a column", "total", 3, 6, -1, -1, false, false, false, true, 3, 13, 3, 18},
    {"whole word", "tot", 1, 1, -1, -1, true, false, false, false, 0, 0, 0, 0},
    {"end column is inclusive", "total", 3, 6, 3, 16, false, false, false, false, 0, 0, 0, 0},
    {"end column admits exact fit", "total", 3, 6, 3, 17, false, false, false, true, 3, 13, 3, 18},
    {"end line limits", "End", 1, 1, 3, -1, false, false, false, false, 0, 0, 0, 0},
    {"pattern star is shortest", "Dim*As", 1, 1, -1, -1, false, false, true, true, 2, 5, 2, 17},
    {"pattern question mark", "t?tal =", 1, 1, -1, -1, false, false, true, true, 3, 5, 3, 12},
    {"pattern and whole word", "T*l", 3, 1, 3, -1, true, false, true, true, 3, 5, 3, 10},
    {"nothing found", "Function", 1, 1, -1, -1, false, false, false, false, 0, 0, 0, 0},
};

// Same naming rule as the geometry cases: non-alphanumeric characters become "_".
INSTANTIATE_TEST_SUITE_P(Cases, CodeModuleFind, testing::ValuesIn(kFinds),
                         [](const testing::TestParamInfo<FindCase>& testCase) {
                             std::string name;
                             for (const char* p = testCase.param.title; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(CodeModuleFindErrors, BadArguments) {
    CodeModule module("M", {"x = 1"});
    long sl = 1, sc = 1, el = -1, ec = -1;
    // matchCase with patternSearch is refused.
    EXPECT_VB_ERROR(5, module.Find("x", sl, sc, el, ec, false, true, true));
    sl = 0;
    EXPECT_VB_ERROR(5, module.Find("x", sl, sc, el, ec));
    sl = 2;
    // Starting below the last line finds nothing instead of raising an error.
    EXPECT_FALSE(module.Find("x", sl, sc, el, ec)) << "searching on after a match on the last line";
    sl = 1;
    EXPECT_FALSE(module.Find("", sl, sc, el, ec));
}

TEST(CodeModuleMembers, ListsDeclarationsAndProcedures) {
    CodeModule module("Class1", {
                                    "Attribute VB_Name = \"Class1\"",
                                    "Option Explicit",
                                    "Private m_a As Long, m_b(1 To 3) As String",
                                    "Public WithEvents Btn As CommandButton",
                                    "Const MAX_ITEMS = 10, MIN_ITEMS As Long = 1",
                                    "Public Event Changed(ByVal What As String)",
                                    "Private Declare Function GetTickCount Lib \"kernel32\" () As Long",
                                    "Private Type Pair",
                                    "    Left As Long",
                                    "End Type",
                                    "",
                                    "Public Property Get Count() As Long",
                                    "Attribute Count.VB_Description = \"Number of items\"",
                                    "End Property",
                                    "Public Property Let Count(ByVal v As Long)",
                                    "End Property",
                                    "Friend Static Function Next_() As Long",
                                    "End Function",
                                    "Sub Reset()",
                                    "End Sub",
                                });
    // The module has one hidden line at the top, so code locations count visible lines only.
    const Members members = module.Members();
    struct Expected {
        const char* name;
        long type;
        long scope;
        long location;
        bool isStatic;
    };
    const std::vector<Expected> expected = {
        {"m_a", vbext_mt_Variable, vbext_Private, 2, false},
        {"m_b", vbext_mt_Variable, vbext_Private, 2, false},
        {"Btn", vbext_mt_Variable, vbext_Public, 3, false},
        {"MAX_ITEMS", vbext_mt_Const, vbext_Private, 4, false},
        {"MIN_ITEMS", vbext_mt_Const, vbext_Private, 4, false},
        {"Changed", vbext_mt_Event, vbext_Public, 5, false},
        {"GetTickCount", vbext_mt_Method, vbext_Private, 6, false},
        {"Count", vbext_mt_Property, vbext_Public, 11, false},
        {"Next_", vbext_mt_Method, vbext_Friend, 15, true},
        {"Reset", vbext_mt_Method, vbext_Public, 17, false},
    };
    ASSERT_EQ(members.Count(), static_cast<long>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Member& m = members.Item(static_cast<long>(i + 1));
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(m.Name, expected[i].name);
        EXPECT_EQ(m.Type, expected[i].type);
        EXPECT_EQ(m.Scope, expected[i].scope);
        EXPECT_EQ(m.CodeLocation, expected[i].location);
        EXPECT_EQ(m.Static, expected[i].isStatic);
    }
    // Lookup by name ignores case; the description comes from the hidden attribute under Property
    // Get.
    EXPECT_EQ(members.Item("count").Description, "Number of items");
    EXPECT_VB_ERROR(9, members.Item("Nope"));
    // Index 0 is below the first item, as an unknown name is not found: both error 9.
    EXPECT_VB_ERROR(9, members.Item(0L));
}

// Lines "a", "b", "c"; each is one character long, so its end column is 2.
TEST(CodePaneSelection, KeepsAndValidatesTheSelection) {
    CodeModule module("M", {"a", "b", "c"});
    CodePane& pane = module.CodePane();
    EXPECT_EQ(&pane.CodeModule(), &module);
    pane.SetSelection(2, 1, 3, 2);
    long sl = 0, sc = 0, el = 0, ec = 0;
    pane.GetSelection(sl, sc, el, ec);
    EXPECT_EQ(std::vector<long>({sl, sc, el, ec}), std::vector<long>({2, 1, 3, 2}));
    // A start below its end is refused.
    EXPECT_VB_ERROR(5, pane.SetSelection(3, 1, 2, 1));
    pane.SetSelection(3, 1, 4, 1); // through the line after the last one: to the module's end
    pane.GetSelection(sl, sc, el, ec);
    EXPECT_EQ(std::vector<long>({sl, sc, el, ec}), std::vector<long>({3, 1, 3, 2}));
    EXPECT_VB_ERROR(5, pane.SetSelection(0, 1, 1, 1));
    // On one line, a start column after the end column is refused.
    EXPECT_VB_ERROR(5, pane.SetSelection(1, 3, 1, 2));
    module.DeleteLines(2, 2);
    pane.GetSelection(sl, sc, el, ec);
    EXPECT_EQ(sl, 1);
    EXPECT_EQ(el, 1);

    // After a move the pane must answer the new module, not the moved-from one.
    CodeModule moved(std::move(module));
    EXPECT_EQ(&moved.CodePane().CodeModule(), &moved);
}

} // namespace
} // namespace vbide
