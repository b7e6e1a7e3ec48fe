/*
 * Tests CheckStructure from several sides. Table-driven cases each run a list of visible lines
 * through the check under the file name "Module1.bas" and expect the exact faults, in order. A
 * second table holds realistic code that must yield no fault while a "Build" constant of 2 is
 * given. Separate tests pin the line-length and continuation limits, the CodeModule overload
 * (hidden "Attribute" lines removed before numbering), random block mixtures, and a loop that adds
 * error handlers to every procedure of a CodeModule and then checks the result.
 */
#include "platform/vbide/StructureCheck.h"

#include "platform/vbide/CodeLexer.h"
#include "platform/vbide/CodeModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vbide {
namespace {

// One fault a case must produce: the 1-based visible line and the exact message text.
struct Expected {
    long line;
    std::string text;
};

// One parameterised case: the title becomes the gtest name, lines is the module's visible code,
// and faults lists what CheckStructure must return in the same order; the clean table leaves
// faults empty.
struct FaultCase {
    const char* title;
    std::vector<std::string> lines;
    std::vector<Expected> faults;
};

// gtest parameter names may hold only letters, digits and underscores, so every other character
// becomes '_', e.g. "#If left open" becomes "_If_left_open"; titles must still differ after this
// mapping because gtest rejects duplicate names.
std::string CaseName(const char* title) {
    std::string name;
    for (const char* p = title; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

class StructureFaults : public testing::TestWithParam<FaultCase> {};

// Both sides are turned into "line: text" strings so that a mismatch prints every fault at once;
// an extra, missing or reordered fault fails the case.
TEST_P(StructureFaults, AreFoundAtTheirLines) {
    const FaultCase& c = GetParam();
    const auto faults = CheckStructure(c.lines, "Module1.bas");
    std::vector<std::string> got;
    got.reserve(faults.size());
    for (const auto& f : faults)
        got.push_back(std::to_string(f.line) + ": " + f.text);
    std::vector<std::string> want;
    for (const auto& f : c.faults)
        want.push_back(std::to_string(f.line) + ": " + f.text);
    EXPECT_EQ(got, want);
}

const std::vector<FaultCase> kFaults = {
    {"block If left open",
     {"Sub A()", "    If x Then", "        y = 1", "End Sub"},
     {{2, "Block If without End If"}}},
    {"End If without If",
     {"Sub A()", "    y = 1", "    End If", "End Sub"},
     {{3, "End If without block If"}}},
    {"Else without If", {"Sub A()", "    Else", "End Sub"}, {{2, "Else without If"}}},
    {"ElseIf without If",
     {"Sub A()", "    For i = 1 To 2", "    ElseIf x Then", "    Next", "End Sub"},
     {{3, "Else without If"}}},
    {"End Select without Select",
     {"Sub A()", "    End Select", "End Sub"},
     {{2, "End Select without Select Case"}}},
    {"Select left open",
     {"Sub A()", "    Select Case x", "    Case 1", "End Sub"},
     {{2, "Select Case without End Select"}}},
    {"Case outside Select", {"Sub A()", "    Case 1", "End Sub"}, {{2, "Case without Select Case"}}},
    {"statement before the first Case",
     {"Sub A()", "    Select Case x", "    y = 1", "    Case 1", "    End Select", "End Sub"},
     {{3, "Statements and labels invalid between Select Case and first Case"}}},
    {"label before the first Case",
     {"Sub A()", "    Select Case x", "Here:", "    Case 1", "    End Select", "End Sub"},
     {{3, "Statements and labels invalid between Select Case and first Case"}}},
    {"For without Next", {"Sub A()", "    For i = 1 To 3", "End Sub"}, {{2, "For without Next"}}},
    {"Next closes two but one is open",
     {"Sub A()", "    For i = 1 To 3", "    Next i, j", "End Sub"},
     {{3, "Next without For"}}},
    {"Loop without Do", {"Sub A()", "    Loop", "End Sub"}, {{2, "Loop without Do"}}},
    {"Do without Loop", {"Sub A()", "    Do While x", "End Sub"}, {{2, "Do without Loop"}}},
    {"Wend without While", {"Sub A()", "    Wend", "End Sub"}, {{2, "Wend without While"}}},
    {"While without Wend", {"Sub A()", "    While x", "End Sub"}, {{2, "While without Wend"}}},
    {"With left open", {"Sub A()", "    With Me", "End Sub"}, {{2, "Expected End With"}}},
    {"End With without With", {"Sub A()", "    End With", "End Sub"}, {{2, "End With without With"}}},
    {"blocks closed out of order",
     {"Sub A()", "    If x Then", "        For i = 1 To 2", "    End If", "    Next", "End Sub"},
     {{3, "For without Next"}, {5, "Next without For"}}},
    {"missing End Sub at the end", {"Sub A()", "    x = 1"}, {{1, "Expected End Sub"}}},
    {"wrong End", {"Function F() As Long", "End Sub"}, {{2, "Expected End Function"}}},
    {"declaration inside a procedure", {"Sub A()", "Sub B()", "End Sub"}, {{2, "Expected End Sub"}}},
    {"End Sub outside a procedure", {"Option Explicit", "End Sub"}, {{2, "End Sub without Sub"}}},
    {"statement after the procedures",
     {"Sub A()", "End Sub", "Dim x As Long"},
     {{3, "Only comments may appear after End Sub, End Function, or End Property"}}},
    {"Type left open", {"Private Type T", "    A As Long"}, {{1, "Expected End Type"}}},
    {"End Enum without Enum", {"End Enum"}, {{1, "End Enum without Enum"}}},
    {"End Type without Type", {"Option Explicit", "End Type"}, {{2, "End Type without Type"}}},
    {"Enum closed as a Type", {"Enum Colour", "    Red", "End Type"}, {{1, "Expected End Enum"}}},
    {"Property left open", {"Property Get P()", "    Exit Property"}, {{1, "Expected End Property"}}},
    {"duplicate label",
     {"Sub A()", "Again:", "10  x = 1", "again:", "010 y = 2", "End Sub"},
     {{4, "Duplicate label"}, {5, "Duplicate label"}}},
    {"label outside a procedure", {"Start:", "Sub A()", "End Sub"}, {{1, "Invalid outside procedure"}}},
    {"numbered comment after the last procedure",
     {"Sub A()", "End Sub", "' fine", "10 ' numbered"},
     {{4, "Only comments may appear after End Sub, End Function, or End Property"}}},
    {"numbered first Case",
     {"Sub A()", "    Select Case x", "20      Case 1", "    End Select", "End Sub"},
     {{3, "Statements and labels invalid between Select Case and first Case"}}},
    {"executable statement in the declarations",
     {"If x Then", "End If"},
     {{1, "Invalid outside procedure"}, {2, "Invalid outside procedure"}}},
    {"GoTo target missing", {"Sub A()", "    GoTo Done", "End Sub"}, {{2, "Label not defined"}}},
    {"On Error GoTo target missing",
     {"Sub A()", "    On Error GoTo A_Err", "End Sub"},
     {{2, "Label not defined"}}},
    {"label in another procedure does not count",
     {"Sub A()", "A_Err:", "End Sub", "Sub B()", "    On Error GoTo A_Err", "End Sub"},
     {{5, "Label not defined"}}},
    {"Resume target missing", {"Sub A()", "    Resume Retry", "End Sub"}, {{2, "Label not defined"}}},
    {"single-line If line number missing",
     {"Sub A()", "    If x Then 100 Else GoTo 200", "200 End Sub"},
     {{2, "Label not defined"}}},
    {"On x GoSub list",
     {"Sub A()", "    On n GoSub One, Two", "One: Return", "End Sub"},
     {{2, "Label not defined"}}},
    {"Exit Sub in a Function",
     {"Function F()", "    Exit Sub", "End Function"},
     {{2, "Exit Sub not allowed in Function or Property"}}},
    {"Exit Function in a Sub",
     {"Sub A()", "    If x Then Exit Function", "End Sub"},
     {{2, "Exit Function not allowed in Sub or Property"}}},
    {"Exit Property in a Sub",
     {"Sub A()", "    Exit Property", "End Sub"},
     {{2, "Exit Property not allowed in Function or Sub"}}},
    {"Exit For outside a loop",
     {"Sub A()", "    Exit For", "    Do: Exit Do: Loop", "End Sub"},
     {{2, "Exit For not within For...Next"}}},
    {"Exit Do outside a loop",
     {"Sub A()", "    For i = 1 To 2: Exit Do: Next", "End Sub"},
     {{2, "Exit Do not within Do...Loop"}}},
    {"line number on a continuation line",
     {"Sub A()", "    Call Foo(1, _", "20 b)", "End Sub"},
     {{3, "Line number on a continuation line"}}},
    {"line too long",
     {"Sub A()", "    s = \"" + std::string(1020, 'x') + "\"", "End Sub"},
     {{2, "Line too long"}}},
    {"#If left open", {"#If A Then", "Sub A()", "End Sub"}, {{1, "#If without #End If"}}},
    {"#End If alone", {"#End If"}, {{1, "#End If without #If"}}},
    {"#Else twice", {"#If A Then", "#Else", "#Else", "#End If"}, {{3, "#Else without #If"}}},
};

// The fourth argument names each instance from its title through CaseName.
INSTANTIATE_TEST_SUITE_P(Cases, StructureFaults, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<FaultCase>& testCase) {
                             return CaseName(testCase.param.title);
                         });

TEST(StructureLimits, ContinuationsUpToTwentyFourAreAccepted) {
    // build(n) yields a statement with exactly n continuations: "x = 1 _" supplies one, the loop
    // adds n-1 more, and the closing "+ 1" has none.
    auto build = [](int continuations) {
        std::vector<std::string> lines{"Sub A()", "    x = 1 _"};
        for (int i = 1; i < continuations; ++i)
            lines.push_back("      + 1 _");
        lines.push_back("      + 1");
        lines.push_back("End Sub");
        return lines;
    };
    EXPECT_TRUE(CheckStructure(build(24)).empty());
    const auto faults = CheckStructure(build(25));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].line, 2);
    EXPECT_EQ(faults[0].text, "Too many line continuations");
    // 4 spaces + `s = "` (5 characters) + 1013 + the closing quote = 1023 characters, the largest
    // length allowed.
    EXPECT_TRUE(CheckStructure({"Sub A()", "    s = \"" + std::string(1013, 'x') + "\"", "End Sub"}).empty())
        << "1023 characters";
}

// Realistic code the check must accept.
const std::vector<FaultCase> kClean = {
    {"module with error handler, labels and line numbers",
     {"Option Explicit",
      "Private Const MODULE_NAME As String = \"modMain\"",
      "Private Declare Function GetTickCount Lib \"kernel32\" () As Long",
      "Private Type Pair",
      "    A As Long",
      "End Type",
      "",
      "' Entry point: End Sub in a comment, If in a comment",
      "Public Sub Main()",
      "    On Error GoTo Main_Err",
      "10  Dim s As String: s = \"End If: Next: Loop\"",
      "20  If s = \"\" Then Exit Sub",
      "30  Select Case Len(s)",
      "        ' before the first Case",
      "",
      "        Case 0: s = \"x\"",
      "        Case Is > 3",
      "            s = Left$(s, 3)",
      "        Case Else",
      "    End Select",
      "    For i = 1 To 3: Debug.Print i: Next i",
      "    Do While Len(s) > 0",
      "        s = Mid$(s, 2)",
      "        If Len(s) = 1 Then",
      "            Exit Do",
      "        ElseIf Len(s) = 2 Then",
      "            GoTo Main_Exit",
      "        Else",
      "            s = s & _",
      "                \"x\"",
      "        End If",
      "    Loop",
      "    With Screen",
      "        .MousePointer = 0",
      "    End With",
      "    While False",
      "    Wend",
      "    If s <> \"\" Then s = \"\" Else s = \"y\"",
      "    If s = \"\" Then 40",
      "40  GoSub Tidy",
      "Main_Exit:",
      "    Exit Sub",
      "Tidy:",
      "    Return",
      "Main_Err:",
      "    MsgBox \"Error \" & Err.Number & \" at \" & Erl",
      "    Resume Main_Exit",
      "End Sub",
      "' trailing comment",
      "",
      "Private Function Twice(ByVal n As Long, _",
      "                       Optional ByVal m As Long = 2) As Long",
      "    On Error GoTo 0",
      "    Twice = n * m",
      "    Exit Function",
      "End Function",
      "Public Property Get Name() As String",
      "    Name = MODULE_NAME: Exit Property",
      "End Property",
      "Private Sub Tick(): DoEvents: End Sub"},
     {}},
    {"line numbers on block lines",
     {"Sub A()", "10  If x Then", "20      Select Case y", "        Case 1", "30      Case Else",
      "40      End Select", "50  Else", "60      Do", "70      Loop", "80  End If", "End Sub"},
     {}},
    {"nested loops closed by one Next",
     {"Sub A()", "    For i = 1 To 2", "        For j = 1 To 2", "    Next j, i", "End Sub"},
     {}},
    {"Else If opens a nested block",
     {"Sub A()", "    If a Then", "        x = 1", "    Else If b Then", "        x = 2", "    End If",
      "    End If", "End Sub"},
     {}},
    {"conditional compilation checks the branch that is on",
     {"#Const TRACE = 0", "Sub A()", "#If TRACE Then", "    If x Then",
      "#ElseIf Not TRACE And BUILD >= 2 Then", "    For i = 1 To 2", "#Else", "    Do", "#End If",
      "#If TRACE Or BUILD = 2 Then", "    Next", "#Else", "    Loop", "#End If", "End Sub"},
     {}},
    {"Win32 is on without being defined",
     {"Sub A()", "#If Win32 Then", "    If x Then", "#Else", "    Do", "#End If", "    End If", "End Sub"},
     {}},
    {"Select Case without any Case",
     {"Sub A()", "    Select Case x", "        ' nothing to choose from yet", "", "    End Select",
      "End Sub"},
     {}},
    {"Resume forms that need no label",
     {"Sub A()", "    On Error Resume Next", "    Resume", "    Resume Next", "    Resume 0",
      "    On Error GoTo -1", "    On Local Error GoTo 0", "End Sub"},
     {}},
};

// The clean cases reuse FaultCase, and only an empty fault list counts as a pass.
class StructureClean : public testing::TestWithParam<FaultCase> {};

TEST_P(StructureClean, IsAccepted) {
    const auto& c = GetParam();
    std::vector<std::string> lines = c.lines;
    // "Build" is given in mixed case while the code tests BUILD, so the lookup must ignore case.
    // In the conditional case TRACE is 0, so "Not TRACE And BUILD >= 2" is on and its For is
    // checked; "TRACE Or BUILD = 2" is also on, so its Next closes that For and the Do/Loop
    // branches are skipped.
    const auto faults = CheckStructure(lines, "Module1.bas", {{"Build", 2}});
    std::vector<std::string> got;
    got.reserve(faults.size());
    for (const auto& f : faults)
        got.push_back(DescribeFault(f));
    EXPECT_EQ(got, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, StructureClean, testing::ValuesIn(kClean),
                         [](const testing::TestParamInfo<FaultCase>& testCase) {
                             return CaseName(testCase.param.title);
                         });

TEST(StructureOfAModule, ChecksTheVisibleLinesAndNamesTheFile) {
    CodeModule module("Module1",
                      {"Attribute VB_Name = \"Module1\"", "Sub A()", "    GoTo Nowhere", "End Sub"});
    const auto faults = CheckStructure(module, "C:\\Proj\\Module1.bas");
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(DescribeFault(faults[0]), "C:\\Proj\\Module1.bas:2: Label not defined");
}

// Random mixtures of block lines never crash the check and every fault names a line of the module.
TEST(StructureOfAModule, ArbitraryMixturesAreCheckedSafely) {
    // The pool mixes openers, closers, labels, jumps, directives, a dangling continuation and a
    // single-line If whose line numbers never exist, so most rounds are malformed in many ways at
    // once.
    const std::vector<std::string> pool = {"Sub A()",
                                           "End Sub",
                                           "Function F()",
                                           "End Function",
                                           "If x Then",
                                           "End If",
                                           "Else",
                                           "ElseIf y Then",
                                           "Select Case x",
                                           "Case 1",
                                           "End Select",
                                           "For i = 1 To 2",
                                           "Next",
                                           "Next i, j",
                                           "Do",
                                           "Loop",
                                           "While x",
                                           "Wend",
                                           "With Me",
                                           "End With",
                                           "GoTo L",
                                           "L:",
                                           "10 x = 1",
                                           "On Error GoTo 10",
                                           "Resume L",
                                           "Exit Sub",
                                           "Exit For",
                                           "#If A Then",
                                           "#Else",
                                           "#End If",
                                           "Private Type T",
                                           "End Type",
                                           "x = 1 _",
                                           "' c",
                                           "",
                                           "If x Then GoTo 20 Else 30",
                                           "Else If z Then"};
    // A fixed-seed linear congruential generator makes every run draw the same 300 modules, so a
    // failure can be reproduced.
    unsigned seed = 5;
    auto next = [&](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        // Shifting out the low 8 bits drops the low bits of this power-of-two-modulus generator,
        // which repeat with short periods, before taking the value modulo bound.
        return (seed >> 8) % bound;
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> lines;
        // count ranges from 0 to 29, so empty modules are checked too.
        const unsigned count = next(30);
        for (unsigned i = 0; i < count; ++i)
            lines.push_back(pool[next(static_cast<unsigned>(pool.size()))]);
        for (const auto& fault : CheckStructure(lines, "M.bas")) {
            // Every fault must name an existing line even for faults found only at the end of
            // input, such as a block left open or a continuation on the last line.
            ASSERT_GE(fault.line, 1);
            ASSERT_LE(fault.line, static_cast<long>(lines.size()));
            ASSERT_FALSE(fault.text.empty());
        }
    }
}

// The add-in's engine walks a module procedure by procedure through the code module and adds an
// error handler to each; what it leaves must still pass the check, and every handler must sit inside
// its own procedure.
TEST(StructureOfAModule, HandlersAddedProcedureByProcedureStillCompile) {
    // Two procedures share the name Count and differ only by kind (Get and Let), the Let header is
    // continued, a comment follows End Property, and Touch holds an indented End Select. These are
    // the cases the handler loop below must handle.
    CodeModule module("CThing", {"Option Explicit",
                                 "Private m_n As Long",
                                 "",
                                 "' Count of things",
                                 "Public Property Get Count() As Long",
                                 "    Count = m_n",
                                 "End Property",
                                 "' after Get, stays with it",
                                 "",
                                 "Public Property Let Count( _",
                                 "        ByVal n As Long)",
                                 "    m_n = n",
                                 "End Property",
                                 "",
                                 "Private Function Twice(n As Long) As Long",
                                 "    If n > 0 Then Twice = 2 * n",
                                 "End Function",
                                 "",
                                 "Friend Static Sub Touch()",
                                 "    Select Case m_n",
                                 "        Case 0: m_n = 1",
                                 "    End Select",
                                 "End Sub",
                                 "' trailing comment",
                                 ""});
    // Picks the word used for the inserted "Exit ..." and for the expected "End ..." line; a
    // header with neither Property nor Function, such as "Friend Static Sub Touch()", gives Sub.
    auto kindWord = [](const std::string& header) {
        if (header.find("Property") != std::string::npos)
            return std::string("Property");
        return std::string(header.find("Function") != std::string::npos ? "Function" : "Sub");
    };
    // The walk starts on the first line after what the module counts as its declaration lines.
    long line = module.CountOfDeclarationLines() + 1;
    int handled = 0;
    while (line <= module.CountOfLines()) {
        long kind = 0;
        // ProcOfLine also fills kind, which is needed to tell Get Count from Let Count. The walk
        // relies on every remaining line, trailing comments included, belonging to some procedure;
        // otherwise it would fail here.
        const std::string name = module.ProcOfLine(line, kind);
        ASSERT_FALSE(name.empty()) << "line " << line;
        const long start = module.ProcStartLine(name, kind);
        const long body = module.ProcBodyLine(name, kind);
        const std::string word = kindWord(module.Lines(body, 1));
        long after = body + 1;
        while (EndsWithContinuation(module.Lines(after - 1, 1)))
            ++after;
        // InsertLines places the text before the current line at that index, so the On Error line
        // becomes line `after`.
        module.InsertLines(after, "    On Error GoTo " + name + "_Err");
        // The last line of the procedure's range. Because comments after End Property are counted
        // with the procedure, End is not necessarily the last line, hence the search below.
        const long last = start + module.ProcCountLines(name, kind) - 1;
        long endLine = after;
        // rfind with position 0 matches only lines that start with "End " in column 0, so indented
        // closers such as "    End Select" inside Touch are passed over.
        while (endLine < last && module.Lines(endLine, 1).rfind("End ", 0) != 0)
            ++endLine;
        // The \r\n separators make this four lines: exit label, Exit, error label and Resume. They
        // go in before the End line, which therefore moves to endLine + 4.
        module.InsertLines(endLine, name + "_Exit:\r\n    Exit " + word + "\r\n" + name +
                                        "_Err:\r\n    Resume " + name + "_Exit");
        EXPECT_EQ(module.Lines(endLine + 4, 1), "End " + word);
        ++handled;
        // Start and length are read again after both insertions, so the next iteration begins on
        // the first line after this procedure's enlarged range.
        line = module.ProcStartLine(name, kind) + module.ProcCountLines(name, kind);
    }
    // Get Count, Let Count, Twice and Touch give four procedures.
    EXPECT_EQ(handled, 4);
    const auto faults = CheckStructure(module, "CThing.cls");
    std::vector<std::string> texts;
    texts.reserve(faults.size());
    for (const auto& f : faults)
        texts.push_back(DescribeFault(f));
    EXPECT_EQ(texts, std::vector<std::string>{});
    EXPECT_EQ(module.ProcBodyLine("Count", vbext_pk_Let), 15);
    EXPECT_EQ(module.Lines(17, 1), "    On Error GoTo Count_Err");
}

} // namespace
} // namespace vbide
