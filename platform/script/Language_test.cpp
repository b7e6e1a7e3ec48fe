// The VBScript language as the interpreter runs it: expressions, statements, built-ins and errors.
#include "platform/script/ScriptControl.h"

#include "platform/com/CreateObject.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/TestError.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace script {
namespace {

using vb::Variant;

// Joins script lines and ends each one, the last included, with a carriage return and line feed.
// The end of the code is therefore the start of an empty line after the last written one, which is
// where the error table expects a missing End If, Next, Loop or Wend to be reported.
std::string Lines(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* line : lines)
        out += std::string(line) + "\r\n";
    return out;
}

// "a later definition" -> "ALaterDefinition", for the names of table cases.
std::string TestName(const char* what) {
    // Keeps letters and digits and drops every other character; each dropped character makes the
    // next kept one upper case. Existing capitals stay and no character is lowered. For example
    // "Exit Do from inside For and While" gives "ExitDoFromInsideForAndWhile", and "=> and =<
    // compare" gives "AndCompare" because its leading signs vanish. Two descriptions that differ
    // only in punctuation map to the same name.
    std::string out;
    // Starts true so that the first kept character is capitalised even when no separator comes
    // before it.
    bool upper = true;
    for (const char* p = what; *p; ++p) {
        const char c = *p;
        // The cast to unsigned char is needed because isalnum and toupper accept only values of
        // unsigned char or EOF, and a plain char above 127 may be negative.
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            upper = true;
            continue;
        }
        // Only the first character after a separator is raised; later ones are copied as written,
        // so "IsDate of" becomes "IsDateOf" and not "IsdateOf".
        out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return out;
}

// Each Engine is a fresh interpreter with its language set in the constructor, before any AddCode
// or Eval reaches it. Tests that build one Engine per case keep variables, procedures and Err from
// carrying over between cases. Helpers that reuse one Engine for a whole table share all of that
// state.
struct Engine {
    ScriptControl sc;
    Engine() { sc.SetLanguage("VBScript"); }
};

// ---- Expressions: operators, precedence, conversions, built-ins ----

struct ExprCase {
    // Text given to Eval as one VBScript expression, with no statement around it.
    const char* expression;
    // Compared with the whole Eval result, so a row also fixes the subtype that the helpers I, L
    // and D choose.
    Variant expected;
};

// Runs every row in one engine and adds the optional code once before the first row. Names defined
// in that code stay visible to every expression, and state left by one Eval, such as the Rnd
// sequence, is seen by the next. A raised error is recorded against its row, and the loop goes on
// instead of ending the test.
void CheckExpressions(const std::vector<ExprCase>& cases, const std::string& code = {}) {
    Engine e;
    // An empty string adds nothing, so tables made only of expressions need no script.
    if (!code.empty())
        e.sc.AddCode(code);
    for (const auto& c : cases) {
        // Tags every failure inside this iteration with the expression text, because a single test
        // checks many rows.
        SCOPED_TRACE(c.expression);
        Variant got;
        try {
            got = e.sc.Eval(c.expression);
        } catch (const vb::Error& err) {
            // No value came back to compare, so the error's number and description are the only
            // report; continue then skips the comparison for this row.
            ADD_FAILURE() << "error " << err.Number() << ": " << err.Description();
            continue;
        }
        // Prints the result both as CStr text and as its numeric subtype. A value whose text looks
        // right but whose subtype is wrong still shows where it differs.
        EXPECT_EQ(got, c.expected) << vb::CStr(got) << " got type " << static_cast<int>(got.Type());
    }
}

// The Null Variant, used by rows whose result is Null, such as arithmetic or comparison with Null.
const Variant kNull{vb::Null{}};
// Builds the 16-bit Integer subtype that VBScript gives small whole numbers. n must lie in
// -32768..32767 for the cast to keep it.
Variant I(int n) {
    return Variant(static_cast<std::int16_t>(n));
}
// Builds the Long subtype, for rows where a result leaves Integer range or a built-in such as Len
// or InStr always returns a Long.
Variant L(long n) {
    return Variant(n);
}

TEST(ScriptExpressions, OperatorsFollowPrecedenceAndVariantTypes) {
    // Widening traces: "&HFFFF" fits 16 bits, so it is the Integer -1, while "&H10000" needs a
    // Long. "32767 + 1" leaves Integer range and becomes the Long 32768, and "2147483647 + 1"
    // leaves Long range and becomes a Double. "\"3\" + 4" adds to the Double 7, but two texts
    // joined by + concatenate to "34". "0.1 + 0.2 = 0.3" is False as Doubles, yet CStr shows 0.3
    // because it prints fifteen significant digits.
    CheckExpressions({
        {"1 + 2 * 3", I(7)},
        {"(1 + 2) * 3", I(9)},
        {"2 ^ 3 ^ 2", Variant(64.0)}, // ^ is left-associative
        {"-3 ^ 2", Variant(9.0)},     // unary minus binds tighter than ^
        {"2 ^ -1 ^ 2", Variant(0.25)},
        {"2 ^ -1", Variant(0.5)},
        {"7 / 2", Variant(3.5)},
        {"7 \\ 2", I(3)},
        {"-7 \\ 2", I(-3)},
        {"10 \\ 3 * 2", I(1)}, // * before \ .
        {"2 * 3 Mod 4", I(2)}, // * before Mod
        {"7 Mod 3", I(1)},
        {"-7 Mod 3", I(-1)},
        {"5.5 Mod 2", L(0)},          // operands rounded to even first: 6 Mod 2, a Long
        {"1 + 2 & 3", Variant("33")}, // + before &
        {"\"a\" & 1 + 2", Variant("a3")},
        {"1 & 2 = \"12\"", Variant(true)}, // & before =
        {"Not 1 = 2", Variant(true)},      // = before Not
        {"True Or True And False", Variant(true)},
        {"True Xor True Or True", Variant(false)}, // Or before Xor
        {"False Eqv False", Variant(true)},
        {"True Imp False", Variant(false)},
        {"5 And 3", I(1)},
        {"5 Or 3", I(7)},
        {"Not 0", I(-1)},
        {"Not True", Variant(false)},
        {"32767 + 1", L(32768)}, // Integer widens to Long
        {"2147483647 + 1", Variant(2147483648.0)},
        {"-(-32768)", L(32768)},
        {"\"3\" + 4", Variant(7.0)},
        {"\"3\" + \"4\"", Variant("34")},
        {"\"a\" < \"b\"", Variant(true)},
        {"\"B\" < \"a\"", Variant(true)}, // binary comparison
        {"1 < \"a\"", Variant(true)},     // a number is less than a text
        {"Empty = 0", Variant(true)},
        {"Empty = \"\"", Variant(true)},
        {"Null + 1", kNull},
        {"Null = Null", kNull},
        {"Null & \"a\"", Variant("a")},
        {"Null And False", Variant(false)},
        {"Null Or True", Variant(true)},
        {"Empty + 1", I(1)},
        {"Empty & \"x\"", Variant("x")},
        {"True + True", I(-2)},
        {"Nothing Is Nothing", Variant(true)},
        {"1.5 + 1", Variant(2.5)},
        {"3 - 1.5", Variant(1.5)},
        {"2.5 * 2 = 5", Variant(true)},
        {"2 < 2.5", Variant(true)},
        {"2.5 >= 3", Variant(false)},
        {"65536 * 65536", Variant(4294967296.0)}, // Long times Long widens to Double
        {"100000 \\ 3", L(33333)},
        {"-32768 * -1", L(32768)},
        {"&HFF", I(255)},
        {"&HFFFF", I(-1)},
        {"&H10000", L(65536)},
        {"1E3", Variant(1000.0)},
        {".5 * 2", Variant(1.0)},
        {"\"say \"\"hi\"\"\"", Variant("say \"hi\"")},
        {"0.1 + 0.2 = 0.3", Variant(false)},
        {"CStr(0.1 + 0.2)", Variant("0.3")},
        {"Year(#1/2/2000#) & \"-\" & Month(#1/2/2000#) & \"-\" & Day(#1/2/2000#)", Variant("2000-1-2")},
        {"#2000-01-02 13:30:00# > #1/2/2000#", Variant(true)},
        {"#1/2/2000# + 1 = #1/3/2000#", Variant(true)},
    });
}

// CLng rounds halves to the even neighbour: 2.5 becomes 2, 3.5 becomes 4 and -2.5 becomes -2.
// VarType(Array(1)) is 8204 = vbArray 8192 + vbVariant 12, both values listed in the
// named-constant table. CDbl accepts the group separator in "1,000". IsNumeric calls Empty numeric
// and Null not.
TEST(ScriptExpressions, ConversionsAndTypeTests) {
    CheckExpressions({
        {"CLng(2.5)", L(2)},
        {"CLng(3.5)", L(4)},
        {"CLng(-2.5)", L(-2)},
        {"CInt(\" 12 \")", I(12)},
        {"CDbl(\"1.5\")", Variant(1.5)},
        {"CDbl(\"1,000\")", Variant(1000.0)},
        {"CBool(\"True\")", Variant(true)},
        {"CBool(\"0\")", Variant(false)},
        {"CBool(2)", Variant(true)},
        {"CStr(1.5)", Variant("1.5")},
        {"CStr(True)", Variant("True")},
        {"CStr(1 / 3)", Variant("0.333333333333333")},
        {"CStr(1E+20)", Variant("1E+20")},
        {"CStr(Empty)", Variant("")},
        {"TypeName(1)", Variant("Integer")},
        {"TypeName(100000)", Variant("Long")},
        {"TypeName(1.5)", Variant("Double")},
        {"TypeName(\"\")", Variant("String")},
        {"TypeName(Empty)", Variant("Empty")},
        {"TypeName(Null)", Variant("Null")},
        {"TypeName(True)", Variant("Boolean")},
        {"TypeName(#1/1/2000#)", Variant("Date")},
        {"TypeName(Array())", Variant("Variant()")},
        {"TypeName(Nothing)", Variant("Nothing")},
        {"VarType(Array(1))", I(8204)},
        {"VarType(True)", I(11)},
        {"VarType(\"x\")", I(8)},
        {"IsEmpty(Empty)", Variant(true)},
        {"IsEmpty(\"\")", Variant(false)},
        {"IsNull(Null)", Variant(true)},
        {"IsNumeric(\"12.5\")", Variant(true)},
        {"IsNumeric(\"12a\")", Variant(false)},
        {"IsNumeric(Empty)", Variant(true)},
        {"IsNumeric(Null)", Variant(false)},
        {"IsArray(Array())", Variant(true)},
        {"IsArray(\"a\")", Variant(false)},
    });
}

// Positions count from 1, and InStr gives 0 for no match. The default compare is binary, so
// InStr("ABC", "b") is 0, while vbTextCompare finds the b at 2. Split with a count of 2 stops
// after two pieces, so UBound is 1. Split("") gives an empty array whose UBound is -1, the same as
// Array().
TEST(ScriptExpressions, TextBuiltinsHaveVbSemantics) {
    // The last row's length works out as follows: -1E+308 has 309 integer digits, which form 103
    // groups of three with 102 commas between them. FormatNumber(2.5, 0) gives "3" because it
    // rounds halves away from zero, unlike CLng. A third argument of 0 drops the leading zero
    // (".3"), a fourth of -1 puts negatives in parentheses, and a fifth of 0 turns grouping off.
    CheckExpressions({
        {"Len(\"abc\")", L(3)},
        {"Len(123)", L(3)},
        {"Len(Null)", kNull},
        {"Left(\"abcdef\", 2)", Variant("ab")},
        {"Left(\"ab\", 5)", Variant("ab")},
        {"Right(\"abcdef\", 2)", Variant("ef")},
        {"Mid(\"abcdef\", 2, 3)", Variant("bcd")},
        {"Mid(\"abc\", 2)", Variant("bc")},
        {"Mid(\"abc\", 5)", Variant("")},
        {"InStr(\"abcabc\", \"c\")", L(3)},
        {"InStr(4, \"abcabc\", \"c\")", L(6)},
        {"InStr(1, \"ABC\", \"b\", vbTextCompare)", L(2)},
        {"InStr(\"ABC\", \"b\")", L(0)},
        {"InStrRev(\"abcabc\", \"b\")", L(5)},
        {"Replace(\"a-b-c\", \"-\", \"+\")", Variant("a+b+c")},
        {"Replace(\"aXbxc\", \"x\", \"_\", 1, -1, vbTextCompare)", Variant("a_b_c")},
        {"Replace(\"a-b-c\", \"-\", \"\", 1, 1)", Variant("ab-c")},
        {"UCase(\"abc\") & LCase(\"DEF\")", Variant("ABCdef")},
        {"\"[\" & Trim(\"  a  \") & \"][\" & LTrim(\" b \") & \"][\" & RTrim(\" c \") & \"]\"",
         Variant("[a][b ][ c]")},
        {"Space(3)", Variant("   ")},
        {"String(3, \"xy\")", Variant("xxx")},
        {"String(2, 65)", Variant("AA")},
        {"StrComp(\"a\", \"B\", vbTextCompare)", I(-1)},
        {"StrComp(\"a\", \"A\")", I(1)},
        {"StrComp(\"a\", \"A\", 1)", I(0)},
        {"StrReverse(\"abc\")", Variant("cba")},
        {"Join(Split(\"a,b,c\", \",\"), \"-\")", Variant("a-b-c")},
        {"UBound(Split(\"a,b,c\", \",\"))", L(2)},
        {"UBound(Split(\"\"))", L(-1)},
        {"UBound(Split(\"a,b,c\", \",\", 2))", L(1)},
        {"Join(Array(1, \"x\", True))", Variant("1 x True")},
        {"Join(Filter(Array(\"ab\", \"cd\", \"abc\"), \"ab\"), \",\")", Variant("ab,abc")},
        {"Join(Filter(Array(\"ab\", \"cd\"), \"ab\", False))", Variant("cd")},
        {"Join(Filter(Array(\"AB\", \"cd\"), \"ab\", True, vbTextCompare))", Variant("AB")},
        {"LBound(Array(1))", L(0)},
        {"UBound(Array())", L(-1)},
        {"Array(Array(1, 2), 3)(0)(1)", I(2)},
        {"Chr(65) & Asc(\"a\")", Variant("A97")},
        {"vbCrLf = Chr(13) & Chr(10)", Variant(true)},
        {"vbCr & vbLf & vbTab = Chr(13) & Chr(10) & Chr(9)", Variant(true)},
        {"vbNullString = \"\"", Variant(true)},
        {"vbTextCompare + vbBinaryCompare", I(1)},
        {"FormatNumber(1234.5)", Variant("1,234.50")},
        {"FormatNumber(1234567.891, 1)", Variant("1,234,567.9")},
        {"FormatNumber(2.5, 0)", Variant("3")},
        {"FormatNumber(-0.5, 0)", Variant("-1")},
        {"FormatNumber(0.25, 1, 0)", Variant(".3")},
        {"FormatNumber(-3, 1, -1, -1)", Variant("(3.0)")},
        {"FormatNumber(1234, 0, -1, 0, 0)", Variant("1234")},
        {"Len(FormatNumber(-1E+308, 99))",
         L(1 + 309 + 102 + 1 + 99)}, // sign, digits, commas, point, decimals
    });
}

// The clock is fixed for the scope of this test, so Now and Date return set values. Now - Date is
// the part of the day since midnight, and times 1440 minutes it gives 14 * 60 + 5 = 845. Year and
// Day also accept text and Null, with Null giving Null.
TEST(ScriptExpressions, DatesReadTheRuntimeClock) {
    // Built from a DateSerial plus a TimeSerial, so the pinned value carries the time part 14:05
    // that the minutes row reads back.
    vb::ScopedClock clock(vb::DateSerial(2026, 12, 13) + vb::TimeSerial(14, 5, 0));
    CheckExpressions({
        {"Year(Now) * 10000 + Month(Now) * 100 + Day(Now)", L(20261213)},
        {"CLng((Now - Date) * 1440)", L(14 * 60 + 5)},
        {"Now > Date", Variant(true)},
        {"TypeName(Now)", Variant("Date")},
        {"Year(\"2020-05-06\")", I(2020)},
        {"Day(Null)", kNull},
    });
}

// ---- Statements ----

struct ProgramCase {
    // Becomes the parameter's name through TestName. It must stay unique within its instantiation
    // once punctuation is stripped.
    const char* what;
    // Given to AddCode, which runs its top-level statements at once, before the expression is
    // read.
    std::string code;
    const char* expression; // evaluated after the code was added
    // Compared with the Eval result, subtype included.
    Variant expected;
};

// Parameterised suite for program rows. Each row gets its own Engine, so no variable, procedure or
// Err value reaches the next row.
class ScriptStatements : public testing::TestWithParam<ProgramCase> {};

// Adds the row's code and then evaluates its expression in the same engine, so the expression sees
// the globals and procedures that the code left behind.
TEST_P(ScriptStatements, RunAsVBScriptDoes) {
    const ProgramCase& c = GetParam();
    Engine e;
    try {
        // AddCode and Eval share one try, so an error raised by either ends the case with its
        // number, line and description.
        e.sc.AddCode(c.code);
        EXPECT_EQ(e.sc.Eval(c.expression), c.expected);
    } catch (const vb::Error& err) {
        // The line comes from the control's error record, which is filled in when the error is
        // raised. FAIL also returns from the test body.
        FAIL() << "error " << err.Number() << " at line " << e.sc.Error().Line() << ": " << err.Description();
    }
}

// Loop traces: in "For with Step", i takes 1, 4 and 7 and stops at 10, and j takes 3, 2 and 1 and
// stops at 0, so s ends as "147321|100". The fractional For runs for 0, 0.25, 0.5, 0.75 and 1,
// five passes. In the ByRef row, a is bumped, b goes ByVal and stays, Bump2 (c) passes a copy
// through the parentheses, and Bump2 c changes c, giving "212". The Call row totals 1+2+3+4+5+6 =
// 21.
const ProgramCase kStatementCases[] = {
    {"block If with ElseIf and Else",
     Lines({"Function Size(n)", "  If n < 3 Then", "    Size = \"small\"", "  ElseIf n < 7 Then",
            "    Size = \"mid\"", "  Else", "    Size = \"big\"", "  End If", "End Function"}),
     "Size(1) & Size(5) & Size(10)", Variant("smallmidbig")},
    {"single-line If with several statements and Else",
     Lines({"Function F(n)", "  If n > 0 Then F = \"a\": F = F & \"b\" Else F = \"c\"", "End Function"}),
     "F(1) & F(0)", Variant("abc")},
    {"nested single-line If takes the inner Else",
     Lines({"Function F(a, b)", "  F = \"-\"", "  If a Then If b Then F = \"ab\" Else F = \"a\"",
            "End Function"}),
     "F(True, True) & F(True, False) & F(False, True)", Variant("aba-")},
    {"Select Case with lists, texts and Case Else",
     Lines({"Function Kind(x)", "  Select Case x", "    Case 1, 2", "      Kind = \"low\"", "    Case \"a\"",
            "      Kind = \"text\"", "    Case Else", "      Kind = \"other\"", "  End Select",
            "End Function"}),
     "Kind(2) & Kind(\"a\") & Kind(9)", Variant("lowtextother")},
    {"Select Case without a match and without Else does nothing",
     Lines({"x = \"kept\"", "Select Case 5", "Case 1", "x = \"changed\"", "End Select"}), "x",
     Variant("kept")},
    {"For with Step, negative Step and the counter after the loop",
     Lines({"s = \"\"", "For i = 1 To 7 Step 3", "  s = s & i", "Next", "For j = 3 To 1 Step -1",
            "  s = s & j", "Next j", "s = s & \"|\" & i & j"}),
     "s", Variant("147321|100")},
    {"For that never runs", Lines({"n = 0", "For i = 5 To 1", "n = n + 1", "Next"}), "n", I(0)},
    {"For with a fractional step", Lines({"n = 0", "For x = 0 To 1 Step 0.25", "n = n + 1", "Next"}), "n",
     I(5)},
    {"For whose body changes the counter's value and type",
     Lines({"s = \"\"", "For i = 1 To 10", "  s = s & i & \",\"", "  If i = 2 Then i = 4.5",
            "  If i = 6.5 Then i = \"8\"", "Next", "s = s & TypeName(i)"}),
     "s", Variant("1,2,5.5,6.5,9,10,Double")},
    {"For Each over an array and Exit For",
     Lines({"s = \"\"", "For Each w In Split(\"a b c d\")", "  If w = \"c\" Then Exit For", "  s = s & w",
            "Next"}),
     "s", Variant("ab")},
    {"For Each gets copies of the elements", Lines({"a = Array(1, 2)", "For Each x In a", "  x = 0", "Next"}),
     "a(0) + a(1)", I(3)},
    {"Do While at the top", Lines({"n = 0", "Do While n < 5", "  n = n + 1", "Loop"}), "n", I(5)},
    {"Do Until at the top", Lines({"n = 0", "Do Until n = 3", "  n = n + 1", "Loop"}), "n", I(3)},
    {"Loop While at the bottom runs once", Lines({"n = 10", "Do", "  n = n + 1", "Loop While n < 5"}), "n",
     I(11)},
    {"Loop Until at the bottom", Lines({"n = 0", "Do", "  n = n + 2", "Loop Until n >= 5"}), "n", I(6)},
    {"Exit Do leaves the innermost Do",
     Lines({"n = 0", "Do", "  Do", "    n = n + 1", "    Exit Do", "  Loop", "  If n >= 3 Then Exit Do",
            "Loop"}),
     "n", I(3)},
    {"Exit Do from inside For and While",
     Lines({"n = 0", "Do", "  While True", "    For i = 1 To 10", "      n = i",
            "      If i = 4 Then Exit Do", "    Next", "  Wend", "Loop"}),
     "n", I(4)},
    {"While ... Wend", Lines({"n = 1", "While n < 100", "  n = n * 3", "Wend"}), "n", I(243)},
    {"Exit Function keeps the result so far",
     Lines({"Function F()", "  F = 1", "  Exit Function", "  F = 2", "End Function"}), "F()", I(1)},
    {"Exit Sub", Lines({"x = 0", "Sub S()", "  x = 1", "  Exit Sub", "  x = 2", "End Sub", "S"}), "x", I(1)},
    {"Call with parentheses, Sub call without, and one parenthesised argument",
     Lines({"Sub Add(a, b)", "  total = total + a + b", "End Sub", "total = 0", "Call Add(1, 2)", "Add 3, 4",
            "Add (5), 6"}),
     "total", I(21)},
    {"ByRef changes the caller's variable, ByVal and parentheses do not",
     Lines({"Sub Bump(ByRef r, ByVal v)", "  r = r + 1", "  v = v + 1", "End Sub", "Sub Bump2(r)",
            "  r = r + 1", "End Sub", "a = 1: b = 1: c = 1", "Bump a, b", "Bump2 (c)", "Bump2 c"}),
     "a & b & c", Variant("212")},
    {"inside a procedure a local passed ByRef changes, a local constant and a ByVal copy do not",
     Lines({"Sub Bump(r, ByVal v)", "  r = r + 1", "  v = v + 1", "End Sub", "Function Run()",
            "  Const k = 1", "  Dim a, b", "  a = 1: b = 1", "  Bump a, b", "  Bump k, b", "  Bump (b), a",
            "  Run = a & b & k", "End Function"}),
     "Run()", Variant("211")},
    {"arguments are ByRef by default also in function calls",
     Lines({"Function Take(s)", "  Take = Left(s, 1)", "  s = Mid(s, 2)", "End Function", "t = \"abc\"",
            "first = Take(t)"}),
     "first & \"/\" & t", Variant("a/bc")},
    {"recursion",
     Lines({"Function Fact(n)", "  If n <= 1 Then Fact = 1 Else Fact = n * Fact(n - 1)", "End Function"}),
     "Fact(10)", L(3628800)},
    {"recursion a few hundred calls deep stays within the stack limit",
     Lines({"Function Depth(n)", "  If n = 0 Then", "    Depth = 0", "  Else", "    Depth = Depth(n - 1) + 1",
            "  End If", "End Function"}),
     "Depth(400)", I(400)},
    {"a function's name reads its result inside it",
     Lines({"Function Stars(n)", "  For i = 1 To n", "    Stars = Stars & \"*\"", "  Next", "End Function"}),
     "Stars(3)", Variant("***")},
    {"Dim arrays, ReDim Preserve and UBound",
     Lines({"Dim a(2)", "a(0) = \"x\": a(2) = \"z\"", "Dim b()", "ReDim b(1)", "b(1) = 5",
            "ReDim Preserve b(3)", "b(3) = 7"}),
     "a(0) & a(2) & UBound(a) & \"/\" & b(1) & b(3) & UBound(b)", Variant("xz2/573")},
    {"ReDim without Preserve empties", Lines({"ReDim a(1)", "a(0) = 1", "ReDim a(2)"}), "IsEmpty(a(0))",
     Variant(true)},
    {"two-dimensional arrays", Lines({"Dim m(1, 2)", "m(1, 2) = 9", "m(0, 1) = 4"}),
     "m(1, 2) + m(0, 1) + UBound(m, 1) * 10 + UBound(m, 2) * 100", L(223)},
    {"array assignment copies", Lines({"a = Array(1, 2)", "b = a", "b(0) = 9"}), "a(0) & b(0)",
     Variant("19")},
    {"Erase clears a fixed array", Lines({"Dim a(1)", "a(1) = 3", "Erase a"}),
     "IsEmpty(a(1)) And UBound(a) = 1", Variant(true)},
    {"Const", Lines({"Const Greeting = \"hi\", Neg = -2"}), "Greeting & Neg", Variant("hi-2")},
    {"On Error Resume Next goes on after a failing statement",
     Lines({"On Error Resume Next", "x = 1 / 0", "n = Err.Number", "d = Err.Description", "y = \"after\""}),
     "n & \"|\" & d & \"|\" & y", Variant("11|Division by zero|after")},
    {"an error in a called procedure is caught by the caller's handler",
     Lines({"Sub Fail()", "  x = CLng(\"nope\")", "  reached = True", "End Sub", "On Error Resume Next",
            "Fail", "n = Err.Number"}),
     "n & \"|\" & IsEmpty(reached)", Variant("13|True")},
    {"Err.Raise with a description, Err.Clear",
     Lines({"On Error Resume Next", "Err.Raise 1000, \"me\", \"custom\"",
            "s = Err.Number & Err.Source & Err.Description", "Err.Clear", "s = s & Err.Number"}),
     "s", Variant("1000mecustom0")},
    {"On Error GoTo 0 clears Err", Lines({"On Error Resume Next", "x = 1 / 0", "On Error GoTo 0"}),
     "Err.Number", L(0)},
    {"Err's default property is Number", Lines({"On Error Resume Next", "x = 1 / 0", "n = Err"}), "n", L(11)},
    {"line continuation, colons, comments and Rem",
     Lines({"x = 1 + _", "    2 ' a comment", "Rem a whole comment line", "y = 3: Rem after a colon",
            "z = x _", "  & y"}),
     "z", Variant("33")},
    {"names are case-insensitive",
     Lines({"DIM Total", "total = 5", "Function TWICE(N)", "twice = n * 2", "End Function"}),
     "TOTAL + Twice(1)", I(7)},
    {"top-level code runs when added and sees every procedure of the code",
     Lines({"x = Later()", "Function Later()", "  Later = \"defined below\"", "End Function"}), "x",
     Variant("defined below")},
    {"Option Explicit accepts declared names",
     Lines({"Option Explicit", "Dim a", "a = 1", "Function F(p)", "  Dim q", "  q = p", "  F = q + a",
            "End Function"}),
     "F(2)", I(3)},
    {"Dim later in a procedure is known from its start",
     Lines({"Option Explicit", "Function F()", "  x = 1", "  Dim x", "  F = x", "End Function"}), "F()",
     I(1)},
    {"locals hide globals",
     Lines({"v = \"global\"", "Function F()", "  Dim v", "  v = \"local\"", "  F = v", "End Function",
            "r = F()"}),
     "r & \"/\" & v", Variant("local/global")},
    {"Set and Is Nothing", Lines({"Set o = Nothing"}), "o Is Nothing", Variant(true)},
    {"Public and Private at the top level",
     Lines({"Public p", "Private q", "p = 1: q = 2", "Private Function Hidden()", "  Hidden = p + q",
            "End Function"}),
     "Hidden()", I(3)},
    {"a later definition in the same code replaces the earlier",
     Lines({"Function F()", "  F = 1", "End Function", "Function F()", "  F = 2", "End Function"}), "F()",
     I(2)},
};

// Counter trace for the row whose body changes it: i runs 1 and 2, then becomes 4.5, and Next adds
// 1 to give 5.5 and then 6.5. It is then set to the text "8", Next adds 1 numerically to give 9,
// then 10, and the loop ends at 11. TypeName reports Double, as text plus number gives a Double in
// the expression table.
INSTANTIATE_TEST_SUITE_P(Table, ScriptStatements, testing::ValuesIn(kStatementCases),
                         [](const testing::TestParamInfo<ProgramCase>& testCase) {
                             // Called once per row to name the generated test. A name that occurs
                             // twice in this instantiation stops the suite from being generated.
                             return TestName(testCase.param.what);
                         });

// ---- Classes, With, Execute and Eval ----

class ScriptClasses : public ScriptStatements {};

// ScriptClasses derives from ScriptStatements only to form a second suite with this body. The
// class, resume and object tables run here, and the body also lifts the time limit on the
// interpreter.
TEST_P(ScriptClasses, RunAsVBScriptDoes) {
    const ProgramCase& c = GetParam();
    Engine e;
    e.sc.SetTimeout(-1); // results, not speed: a loaded machine must not stop the longer cases
    try {
        e.sc.AddCode(c.code);
        // Kept in a local so that a mismatch message can print its text and subtype.
        const Variant got = e.sc.Eval(c.expression);
        EXPECT_EQ(got, c.expected) << vb::CStr(got) << " of type " << static_cast<int>(got.Type());
    } catch (const vb::Error& err) {
        FAIL() << "error " << err.Number() << " at line " << e.sc.Error().Line() << ": " << err.Description();
    }
}

// Stack keeps values in items with count as the next free slot. Class_Initialize starts with slots
// 0..3. The fifth Push finds count 4 > UBound 3 and grows the array to items(8) with Preserve, so
// the room doubles each time it runs out. Pop lowers count and reads that slot. Item is the
// default property, so rows read s(0), and they write s(0) through the Property Let of the same
// name.
const std::string kStack = Lines({
    "Class Stack",
    "  Private items()",
    "  Private count",
    "  Public Name",
    "  Private Sub Class_Initialize()",
    "    ReDim items(3): count = 0: Name = \"new\"",
    "  End Sub",
    "  Public Sub Push(v)",
    "    If count > UBound(items) Then ReDim Preserve items(count * 2)",
    "    items(count) = v: count = count + 1",
    "  End Sub",
    "  Public Function Pop()",
    "    count = count - 1: Pop = items(count)",
    "  End Function",
    "  Public Property Get Size()",
    "    Size = count",
    "  End Property",
    "  Public Default Property Get Item(i)",
    "    Item = items(i)",
    "  End Property",
    "  Public Property Let Item(i, v)",
    "    items(i) = v",
    "  End Property",
    "End Class",
});

// Class traces: the first row pushes 10 to 60, which grows items once, then pops 60, leaving Size
// 5 and Item(1) = 20. In the Class_Terminate row, u still holds the object after t lets go, so "|"
// is logged before "bye x". The dictionary-chain row leaves p holding one entry and a holding a
// one-element array, so n = 1 + 0. The 50000-link rows release their whole chains when the last
// variable is set to Nothing or Empty.
const ProgramCase kClassCases[] = {
    {"fields, methods, properties and Class_Initialize",
     kStack + Lines({"Set s = New Stack", "For i = 1 To 6: s.Push i * 10: Next", "p = s.Pop()"}),
     "p & \"/\" & s.Size & \"/\" & s.Name & \"/\" & s.Item(1)", Variant("60/5/new/20")},
    {"the default property reads and Property Let writes with arguments",
     kStack + Lines({"Set s = New Stack", "s.Push \"a\"", "s.Item(0) = \"b\"", "s(0) = s(0) & \"c\""}),
     "s(0)", Variant("bc")},
    {"objects are references and Is compares identity",
     kStack + Lines({"Set a = New Stack", "Set b = a", "Set c = New Stack", "b.Name = \"shared\""}),
     "a.Name & (a Is b) & (a Is c)", Variant("sharedTrueFalse")},
    {"Class_Terminate runs when the last reference goes",
     Lines({"log = \"\"", "Class Tracer", "  Public Tag", "  Sub Class_Terminate()",
            "    log = log & \"bye \" & Tag", "  End Sub", "End Class", "Set t = New Tracer", "t.Tag = \"x\"",
            "Set u = t", "Set t = Nothing", "log = log & \"|\"", "Set u = Nothing"}),
     "log", Variant("|bye x")},
    {"Me, private members and Property Set",
     Lines({"Class Node", "  Private m_next", "  Public Value", "  Public Property Set NextNode(n)",
            "    Set m_next = n", "  End Property", "  Public Property Get NextNode()",
            "    Set NextNode = m_next", "  End Property", "  Public Function Self()", "    Set Self = Me",
            "  End Function", "End Class", "Set a = New Node: a.Value = 1", "Set b = New Node: b.Value = 2",
            "Set a.NextNode = b"}),
     "a.NextNode.Value & (a.Self Is a)", Variant("2True")},
    {"Me in global code and in a global procedure is the script's global object",
     Lines({"Option Explicit", "Dim tristates, g, t, k", "Function Twice(n)", "  Twice = 2 * n",
            "End Function", "Sub Bump()", "  Me.t = Me.t + 1", "End Sub",
            "tristates = vbUseDefault & \",\" & vbTrue & \",\" & vbFalse", "Set g = Me", "t = 1", "Bump",
            "Me.Bump", "For Each k In Array(Me)", "Next"}),
     "tristates & \"|\" & TypeName(g) & \"|\" & g.Twice(4) & \"|\" & g.t & \"|\" & (k Is Me)",
     Variant("-2,-1,0|Object|8|3|True")},
    {"Me in code a class's method executes is its object",
     Lines({"Class Box", "  Public Tag", "  Public Function Self()", "    Execute \"Set Self = Me\"",
            "  End Function", "End Class", "Set b = New Box", "b.Tag = \"x\""}),
     "(b.Self Is b) & b.Self.Tag", Variant("Truex")},
    {"a class's procedures see its fields and one another by bare name",
     Lines({"Class Counter", "  Private n", "  Sub Add(k)", "    n = n + k", "  End Sub",
            "  Function Twice()", "    Add 1: Add 1", "    Twice = n", "  End Function", "End Class",
            "Set c = New Counter"}),
     "c.Twice() + c.Twice()", I(6)},
    {"a long linked list goes without exhausting the stack",
     Lines({"Class Link", "  Public NextLink", "End Class", "Set head = Nothing", "For i = 1 To 50000",
            "  Set n = New Link", "  Set n.NextLink = head", "  Set head = n", "Next", "Set n = Nothing",
            "Set head = Nothing"}),
     "head Is Nothing", Variant(true)},
    {"long chains of dictionaries, holding the next as item or as key, and of arrays go without exhausting "
     "the stack",
     Lines({"Set p = Nothing", "a = Empty", "For i = 1 To 50000",
            "  Set d = CreateObject(\"Scripting.Dictionary\")",
            "  If i Mod 2 = 0 Then d.Add \"prev\", p Else d.Add p, i", "  Set p = d", "  a = Array(a)",
            "Next", "Set d = Nothing", "n = p.Count + UBound(a)", "Set p = Nothing", "a = Empty"}),
     "n", L(1)},
    {"With reaches members with a leading dot",
     kStack + Lines({"Set s = New Stack", "With s", "  .Push 5", "  .Name = \"w\" & .Size", "End With"}),
     "s.Name", Variant("w1")},
    {"in a With, a blank before the dot passes the With's member to a call without parentheses",
     kStack + Lines({"Class P", "  Public prop", "End Class", "Set log = New Stack", "Log.Name = \"\"",
                     "Sub Check(ok, what)", "  log.Name = log.Name & ok & \":\" & what & \" \"", "End Sub",
                     "With New P", "  .prop = 1", "  Check .prop = 1, \".prop = \" & .prop",
                     "  Set s = New Stack", "  s.Push .prop", "End With"}),
     "log.Name & s.Size", Variant("True:.prop = 1 1")},
    {"Execute runs in the calling procedure's scope and ExecuteGlobal at the top",
     Lines({"g = 1", "Function F()", "  Dim local", "  Execute \"local = 41 : local = local + 1\"",
            "  ExecuteGlobal \"g = g + 10\"", "  F = local", "End Function", "r = F()"}),
     "r & \"/\" & g", Variant("42/11")},
    {"ExecuteGlobal defines procedures and classes",
     Lines({"ExecuteGlobal \"Function Added(x): Added = x * 3: End Function\"",
            "ExecuteGlobal \"Class K: Public V: End Class\"", "Set obj = New K", "obj.V = Added(2)"}),
     "obj.V", I(6)},
    {"a call reaches the procedure its name has now: redefined, replaced while it runs, shadowed later",
     Lines({"Function F(n)",
            "  F = \"old\" & n",
            "End Function",
            "Sub S()",
            "  trail = trail & \"s\"",
            "End Sub",
            "Function Again()",
            "  ExecuteGlobal \"Function Again(): Again = \"\"new\"\": End Function\"",
            "  Again = \"first\"",
            "End Function",
            "Function G()",
            "  For i = 1 To 2",
            "    G = G & F(i) & \",\"",
            "    ReDim F(3)",
            "    F(2) = \"element\"",
            "  Next",
            "End Function",
            "r = \"\"",
            "trail = \"\"",
            "For i = 1 To 3",
            "  r = r & F(i) & \",\"",
            "  S",
            "  If i = 2 Then",
            "    ExecuteGlobal \"Function F(n): F = \"\"new\"\" & n: End Function\"",
            "    ExecuteGlobal \"Sub S(): trail = trail & \"\"S\"\": End Sub\"",
            "  End If",
            "Next",
            "r = r & Again() & Again() & \",\" & G()",
            "On Error Resume Next",
            "For i = 1 To 2",
            "  r = r & F(i)",
            "  ExecuteGlobal \"Dim F\"",
            "Next",
            "r = r & \",\" & Err.Number"}),
     "r & \"/\" & trail", Variant("old1,old2,new3,firstnew,new1,element,new1,13/ssS")},
    {"Eval sees the caller's locals", Lines({"Function F(a)", "  F = Eval(\"a * 2 + 1\")", "End Function"}),
     "F(4)", I(9)},
    {"a global ExecuteGlobal adds after a procedure was parsed is read and assigned there",
     Lines({"Function ReadG()", "  ReadG = g", "End Function", "Sub SetG()", "  g = 5", "End Sub",
            "before = TypeName(ReadG())", "ExecuteGlobal \"g = 7\"", "added = ReadG()", "SetG"}),
     "before & \"/\" & added & \"/\" & g & \"/\" & ReadG()", Variant("Empty/7/5/5")},
    {"a local shadows the global of its name, and a name assigned only inside stays local",
     Lines({"x = \"global\"", "Function G()", "  G = x", "End Function", "Function F()", "  Dim x",
            "  x = \"local\"", "  y = \"inside\"", "  F = x & \"/\" & G()", "End Function", "r = F()"}),
     "r & \"/\" & x & \"/\" & TypeName(y)", Variant("local/global/global/Empty")},
    {"every call of a recursive function has its own locals",
     Lines({"Function Sum(n)", "  Dim t", "  t = n", "  If n > 0 Then t = t + Sum(n - 1)", "  Sum = t",
            "End Function"}),
     "Sum(100)", I(5050)},
    {"Execute's locals are read by the procedure's own code and made afresh at every call",
     Lines({"Function F(v)", "  Execute \"Dim y: y = \" & v", "  Execute \"z = y * 2\"",
            "  F = y & \"/\" & Eval(\"z\")", "End Function"}),
     "F(3) & \"|\" & F(4)", Variant("3/6|4/8")},
    {"an array a function returns is copied when a second variable takes it",
     Lines({"Function MakeList()", "  MakeList = Split(\"a,b\", \",\")", "End Function", "a = MakeList()",
            "b = a", "b(0) = \"z\""}),
     "a(0) & b(0)", Variant("az")},
    {"bracketed names may hold blanks and reserved words", Lines({"[my var] = 3", "[end] = 4"}),
     "[my var] * [End]", I(12)},
    {"Stop does nothing", Lines({"x = 1", "Stop", "x = 2"}), "x", I(2)},
    {"ReDim Preserve keeps a two-dimensional array's elements",
     Lines(
         {"ReDim m(1, 1)", "m(0, 0) = \"a\": m(1, 1) = \"d\"", "ReDim Preserve m(1, 3)", "m(1, 3) = \"z\""}),
     "m(0, 0) & m(1, 1) & m(1, 3) & UBound(m, 2)", Variant("adz3")},
    {"an array element passed ByRef is changed",
     Lines({"Sub Bump(x)", "  x = x + 1", "End Sub", "a = Array(1, 2)", "Bump a(1)", "Call Bump(a(0))"}),
     "a(0) & a(1)", Variant("23")},
    {"Erase empties a dynamic array",
     Lines({"ReDim a(3)", "Erase a", "On Error Resume Next", "u = UBound(a)", "n = Err.Number"}), "n", L(9)},
    {"a class's field holds an array",
     Lines({"Class Bag", "  Public Items", "  Sub Class_Initialize()", "    Items = Array(1, 2, 3)",
            "  End Sub", "End Class", "Set b = New Bag", "b.Items(1) = 20"}),
     "b.Items(1) + UBound(b.Items)", L(22)},
};

// What VBScript accepts beyond the plain forms, one row each.
const ProgramCase kVBScriptForms[] = {
    {"a date literal with blanks inside its #s", Lines({"d = # 1/1/2011 #"}), "d = DateSerial(2011, 1, 1)",
     Variant(true)},
    {"omitted arguments take the function's defaults", Lines({"s = FormatCurrency(-1000,,,-1)"}), "s",
     Variant("(\xA3"
             "1,000.00)")},
    {"an omitted required argument", Lines({"On Error Resume Next", "s = Left(, 2)"}), "Err.Number", L(449)},
    {"=> and =< compare", Lines({"s = (3 => 2) & (2 =< 3) & (2 => 3)"}), "s", Variant("TrueTrueFalse")},
    {"the comparison >< is <>", Lines({"s = (1 >< 2) & (1 ><1)"}), "s", Variant("TrueFalse")},
    {"a one-line If closed by End If",
     Lines({"If True Then x = 1 End If", "If False Then y = 1 Else y = 2 End If"}), "x & y", Variant("12")},
    {"a Sub declared inside a top-level If",
     Lines({"Dim n", "If False Then", "  Sub S", "    n = 5", "  End Sub", "End If", "S"}), "n", I(5)},
    {"Call on a parenthesised object",
     Lines({"Dim n", "Class C", "  Sub M", "    n = 7", "  End Sub", "End Class", "Call (New C).M"}), "n",
     I(7)},
    {"a statement and End Sub on one line", Lines({"Dim n", "Sub S", "  n = 1 End Sub", "S"}), "n", I(1)},
    {"a field and End Class on one line",
     Lines({"Class C", "  Public x End Class", "Set o = New C", "o.x = 3"}), "o.x", I(3)},
    {"a Dim and End Class on one line", Lines({"Class C", "  Dim x End Class", "Set o = New C"}),
     "TypeName(o)", Variant("C")},
    {"End Function and End Class on one line",
     Lines({"Class C", "  Public x", "  Function F()", "    x = 0 End Function End Class", "Set o = New C",
            "o.x = 5: o.F"}),
     "o.x", I(0)},
    {"End Property and End Class on one line",
     Lines({"Class C", "  Private x", "  Public Default Property Get defprop()", "    x = 4",
            "    defprop = x End Property End Class", "Set o = New C"}),
     "o + 1", I(5)},
    {"IsDate of an object without a default member is False",
     Lines({"Class C", "  Public x", "End Class", "Set o = New C", "Set r = New RegExp"}),
     "IsDate(o) & IsDate(r) & IsDate(Nothing)", Variant("FalseFalseFalse")},
    {"IsNumeric of an object without a default member is False",
     Lines({"Class C", "  Public x", "End Class", "Set o = New C", "Set r = New RegExp"}),
     "IsNumeric(o) & IsNumeric(r) & IsNumeric(New C) & IsNumeric(Nothing)", Variant("FalseFalseFalseFalse")},
    {"IsDate of an object tests its default member",
     Lines({"Class C", "  Public Default Property Get Value()", "    Value = \"2024-02-29\"",
            "  End Property", "End Class", "Set o = New C"}),
     "IsDate(o)", Variant(true)},
    {".name outside a With is run-time error 505", Lines({"On Error Resume Next", "x = .Pattern"}),
     "Err.Number", L(505)},
    {"&hFFFF& is the Long 65535", Lines({"x = &hFFFF&", "y = &hFFFF"}), "TypeName(x) & x & TypeName(y) & y",
     Variant("Long65535Integer-1")},
    {"-3^2 and 2^3^2", Lines({"x = -3^2", "y = 2^3^2"}), "x & \" \" & y", Variant("9 64")},
    {"Err.Raise keeps the help file and context",
     Lines({"On Error Resume Next", "Err.Raise 5, , , \"app.hlp\", 42"}),
     "Err.HelpFile & \"|\" & Err.HelpContext & \"|\" & Err.Source & \"|\" & Err.Description",
     Variant("app.hlp|42|Microsoft VBScript runtime error|Invalid procedure call or argument")},
    {"Err.Raise of a number of one's own takes VBScript's defaults",
     Lines({"On Error Resume Next", "Err.Raise 1000"}), "Err.Source & \"|\" & Err.Description",
     Variant("Microsoft VBScript runtime error|Unknown runtime error")},
    {"conversion functions called as statements with Null",
     Lines({"On Error Resume Next", "s = \"\"", "CInt Null: s = s & Err.Number: Err.Clear",
            "CLng Null: s = s & Err.Number: Err.Clear", "CDbl Null: s = s & Err.Number: Err.Clear",
            "CBool Null: s = s & Err.Number: Err.Clear", "CByte Null: s = s & Err.Number: Err.Clear",
            "CStr Null: s = s & Err.Number: Err.Clear", "CDate Null: s = s & Err.Number: Err.Clear",
            "Call CCur(Null): s = s & Err.Number"}),
     "s", Variant("9494949494949494")},
    {"a failed ReDim Preserve leaves the variable as it was",
     Lines({"Dim x", "ReDim x(2)", "x(1) = \"kept\"", "On Error Resume Next", "ReDim Preserve x(2, 2)",
            "e = Err.Number", "On Error GoTo 0", "s = e & UBound(x) & x(1)", "x = Array(1, 2)"}),
     "s & UBound(x)", Variant("92kept1")},
};

// Runs the rows of accepted forms in the ScriptStatements suite under their own prefix. Traces:
// -3^2 is 9 because the sign binds first. A trailing & makes &hFFFF& the Long 65535, while &hFFFF
// is the Integer -1. Each conversion called as a statement with Null adds "94", eight times over.
// In the failed ReDim Preserve row, e is 9, UBound stays 2 and x(1) stays "kept", and the later
// Array(1, 2) has UBound 1, giving "92kept1".
INSTANTIATE_TEST_SUITE_P(VBScriptForms, ScriptStatements, testing::ValuesIn(kVBScriptForms),
                         [](const testing::TestParamInfo<ProgramCase>& testCase) {
                             // TestName strips the row descriptions' signs, such as "=>" and "><",
                             // so the names stay valid identifiers.
                             return TestName(testCase.param.what);
                         });

// Redefinition trace: F(1) and F(2) give old1 and old2. The ExecuteGlobal at i = 2 replaces F, so
// F(3) gives new3, and S's trail gets "s", "s" and then "S". The first Again() replaces itself but
// still returns "first", and the second returns "new". Inside G, ReDim makes F an array there, so
// G's second F(i) reads "element". After Dim F, the global F(2) fails with 13.
INSTANTIATE_TEST_SUITE_P(Table, ScriptClasses, testing::ValuesIn(kClassCases),
                         [](const testing::TestParamInfo<ProgramCase>& testCase) {
                             // This reuses the prefix "Table" from the ScriptStatements
                             // instantiation; the two suites differ, so the generated names do not
                             // clash.
                             return TestName(testCase.param.what);
                         });

// ---- Error resumption: an error in a condition goes on inside the block it guards ----

const ProgramCase kResumeCases[] = {
    {"If: the Then block runs",
     Lines({"On Error Resume Next", "s = \"\"", "If 1 / 0 Then", "  s = s & \"then\"", "Else",
            "  s = s & \"else\"", "End If", "s = s & Err.Number"}),
     "s", Variant("then11")},
    {"ElseIf: its block runs",
     Lines({"On Error Resume Next", "If False Then", "  s = \"a\"", "ElseIf CLng(\"x\") Then", "  s = \"b\"",
            "Else", "  s = \"c\"", "End If"}),
     "s", Variant("b")},
    {"single-line If", Lines({"On Error Resume Next", "If x(1) Then s = \"then\" Else s = \"else\""}), "s",
     Variant("then")},
    {"Select Case: no Case runs",
     Lines({"On Error Resume Next", "s = \"\"", "Select Case 1 / 0", "Case True", "  s = \"true\"",
            "Case Else", "  s = \"else\"", "End Select", "s = s & \"after\" & Err.Number"}),
     "s", Variant("after11")},
    {"With: the body runs, its members of the object fail",
     Lines({"On Error Resume Next", "s = \"\"", "With CreateObject(\"No.Such\")", "  s = s & \"body\"",
            "  x = .Missing", "  s = s & Err.Number", "End With", "s = s & \"after\""}),
     "s", Variant("body424after")},
    {"Do While: the body runs, the loop goes on",
     Lines({"On Error Resume Next", "n = 0", "Do While n < 3 And CLng(\"x\")", "  n = n + 1",
            "  If n = 3 Then Exit Do", "Loop"}),
     "n", I(3)},
    {"Loop Until: the loop ends",
     Lines({"On Error Resume Next", "n = 0", "Do", "  n = n + 1", "Loop Until 1 / 0"}), "n", I(1)},
    {"While: the body runs",
     Lines({"On Error Resume Next", "n = 0", "While 1 / (n - 1) Or n = 0", "  n = n + 1", "Wend"}), "n",
     I(3)},
    {"For bound: the body runs once",
     Lines({"On Error Resume Next", "n = 0", "For i = 1 To 1 / 0", "  n = n + 1", "Next"}), "n", I(1)},
    {"without a handler the error stops the script",
     Lines({"Function F()", "  If 1 / 0 Then F = 1", "End Function", "On Error Resume Next", "r = F()"}),
     "IsEmpty(r) & Err.Number", Variant("True11")},
};

// Resume traces, run under ScriptClasses. In the While row, n = 0 gives 1/(-1) Or True, so the
// body runs. n = 1 divides by zero, and the error enters the body. n = 2 gives 1 Or False, which
// is true. n = 3 ends the loop, leaving 3. In Do While, every test fails, and the body counts up
// to its Exit Do. In the last row, F has no handler of its own, so r stays Empty and the caller's
// Resume Next keeps 11.
INSTANTIATE_TEST_SUITE_P(Resume, ScriptClasses, testing::ValuesIn(kResumeCases),
                         [](const testing::TestParamInfo<ProgramCase>& testCase) {
                             // Names the rows for the "Resume" prefix. Descriptions such as "If:
                             // the Then block runs" lose their colons.
                             return TestName(testCase.param.what);
                         });

// ---- The run-time library ----

Variant D(double d) {
    // Builds a Double for library rows that return that subtype, such as Int(-2.5) giving -3 as a
    // Double and not as an Integer.
    return Variant(d);
}

// Int rounds down, so -2.5 becomes -3, while Fix cuts toward zero, giving -2. Round halves to
// even. Hex(-1) has four digits because -1 is an Integer, while -65536 is a Long and shows eight.
// RGB(255, 0, 1) = 255 + 0 * 256 + 1 * 65536 = 65791. CCur keeps four decimals, so 1.23456 becomes
// 1.2346. Sgn's three results join as "-1", "0" and "1" into "-101".
TEST(ScriptLibrary, NumbersFollowVBScript) {
    // IsDate refuses a day that the month does not have, and refuses a bare number such as 5.
    CheckExpressions({
        {"Abs(-3)", I(3)},
        {"Abs(-2.5)", D(2.5)},
        {"Int(-2.5)", D(-3)},
        {"Fix(-2.5)", D(-2)},
        {"Int(7)", I(7)},
        {"Round(2.5)", D(2)}, // banker's rounding
        {"Round(3.5)", D(4)},
        {"Round(1.2345, 2)", D(1.23)},
        {"Round(7)", I(7)},
        {"Sgn(-0.1) & Sgn(0) & Sgn(9)", Variant("-101")},
        {"Sqr(16)", D(4)},
        {"Exp(0)", D(1)},
        {"Log(1)", D(0)},
        {"Atn(0) + Sin(0) + Tan(0)", D(0)},
        {"Cos(0)", D(1)},
        {"Hex(255) & \"/\" & Hex(-1) & \"/\" & Hex(-65536)", Variant("FF/FFFF/FFFF0000")},
        {"Oct(8)", Variant("10")},
        {"RGB(255, 0, 1)", L(65791)},
        {"Int(Null) & \"\"", Variant("")},
        {"CByte(\"200\") + 1", I(201)},
        {"CCur(1.23456)", D(1.2346)},
        {"CDate(\"2024-02-29\") = DateSerial(2024, 2, 29)", Variant(true)},
        {"IsDate(\"2024-02-30\") & IsDate(\"2024-02-29\") & IsDate(5)", Variant("FalseTrueFalse")},
        {"IsObject(Err) & IsObject(1)", Variant("TrueFalse")},
        {"ScriptEngine & ScriptEngineMajorVersion", Variant("VBScript5")},
    });
}

// All three rows share one engine, so the random sequence carries over between them. A negative
// argument reseeds, so two Rnd(-1) calls return the same value.
TEST(ScriptLibrary, RndRepeatsForASeed) {
    CheckExpressions({
        {"Rnd(-1) = Rnd(-1)", Variant(true)},
        {"Rnd(-5) <> Rnd()", Variant(true)},
        {"Rnd() >= 0 And Rnd() < 1", Variant(true)},
    });
}

// DateSerial lets month 14 roll into the following year. Hour, Minute and Second join as "13", "5"
// and "7" into "1357". Weekday counts the day of the row's date as 1 by default and as 7 when the
// week starts on vbMonday. DateAdd "m" clamps to the last day of a shorter month. Date literals
// are read month first, while CStr and vbShortDate print the day first.
TEST(ScriptLibrary, DatesAndTheirParts) {
    // The DateDiff "s" result 2145916800 still fits below the Long maximum 2147483647. A longer
    // span overflows with error 6, as the error-number table shows.
    CheckExpressions({
        {"Year(DateSerial(2024, 14, 1))", I(2025)},
        {"Hour(TimeSerial(13, 5, 7)) & Minute(TimeSerial(13, 5, 7)) & Second(TimeSerial(13, 5, 7))",
         Variant("1357")},
        {"Weekday(#1/7/2024#)", I(1)},
        {"Weekday(#1/7/2024#, vbMonday)", I(7)},
        {"WeekdayName(2) & MonthName(3, True)", Variant("MondayMar")},
        {"DateAdd(\"m\", 1, #1/31/2024#) = #2/29/2024#", Variant(true)},
        {"DateDiff(\"d\", #1/1/2024#, #3/1/2024#)", L(60)},
        {"DateDiff(\"s\", #1/1/1970#, #1/1/2038#)", L(2145916800)},
        {"DateDiff(\"n\", #1/1/2000#, #1/1/1900#)", L(-52594560)},
        {"DateAdd(\"s\", 1500000000, #1/1/1970#) = #7/14/2017 2:40:00 AM#", Variant(true)},
        {"DateAdd(\"n\", -100000000, #1/1/2000#) = #11/13/1809 1:20 PM#", Variant(true)},
        {"CStr(#11/13/1809 13:20#)", Variant("13/11/1809 13:20:00")},
        {"DatePart(\"q\", #8/15/2024#) & DatePart(\"y\", #2/1/2024#)", Variant("332")},
        {"DateValue(\"2024-05-06 10:11:12\") = #5/6/2024#", Variant(true)},
        {"Hour(TimeValue(\"2024-05-06 10:11:12\"))", I(10)},
        {"FormatDateTime(#5/6/2024 13:02:03#, vbShortDate)", Variant("06/05/2024")},
        {"FormatDateTime(#5/6/2024 13:02:03#, vbShortTime)", Variant("13:02")},
    });
}

// Every named constant of the language's reference, group by group, with its value.
TEST(ScriptLibrary, NamedConstantsMatchTheLanguageReference) {
    // Each name is paired with the value it must have as a number.
    const std::pair<const char*, long> numbers[] = {
        // colour
        {"vbBlack", 0},
        {"vbRed", 255},
        {"vbGreen", 65280},
        {"vbYellow", 65535},
        {"vbBlue", 16711680},
        {"vbMagenta", 16711935},
        {"vbCyan", 16776960},
        {"vbWhite", 16777215},
        // comparison
        {"vbBinaryCompare", 0},
        {"vbTextCompare", 1},
        {"vbDatabaseCompare", 2},
        // date and time
        {"vbSunday", 1},
        {"vbMonday", 2},
        {"vbTuesday", 3},
        {"vbWednesday", 4},
        {"vbThursday", 5},
        {"vbFriday", 6},
        {"vbSaturday", 7},
        {"vbUseSystem", 0},
        {"vbUseSystemDayOfWeek", 0},
        {"vbFirstJan1", 1},
        {"vbFirstFourDays", 2},
        {"vbFirstFullWeek", 3},
        // date format
        {"vbGeneralDate", 0},
        {"vbLongDate", 1},
        {"vbShortDate", 2},
        {"vbLongTime", 3},
        {"vbShortTime", 4},
        // miscellaneous
        {"vbObjectError", -2147221504},
        // MsgBox: buttons, icons, defaults, modality, options and answers
        {"vbOKOnly", 0},
        {"vbOKCancel", 1},
        {"vbAbortRetryIgnore", 2},
        {"vbYesNoCancel", 3},
        {"vbYesNo", 4},
        {"vbRetryCancel", 5},
        {"vbCritical", 16},
        {"vbQuestion", 32},
        {"vbExclamation", 48},
        {"vbInformation", 64},
        {"vbDefaultButton1", 0},
        {"vbDefaultButton2", 256},
        {"vbDefaultButton3", 512},
        {"vbDefaultButton4", 768},
        {"vbApplicationModal", 0},
        {"vbSystemModal", 4096},
        {"vbMsgBoxHelpButton", 16384},
        {"vbMsgBoxSetForeground", 65536},
        {"vbMsgBoxRight", 524288},
        {"vbMsgBoxRtlReading", 1048576},
        {"vbOK", 1},
        {"vbCancel", 2},
        {"vbAbort", 3},
        {"vbRetry", 4},
        {"vbIgnore", 5},
        {"vbYes", 6},
        {"vbNo", 7},
        // tristate
        {"vbUseDefault", -2},
        {"vbTrue", -1},
        {"vbFalse", 0},
        // VarType
        {"vbEmpty", 0},
        {"vbNull", 1},
        {"vbInteger", 2},
        {"vbLong", 3},
        {"vbSingle", 4},
        {"vbDouble", 5},
        {"vbCurrency", 6},
        {"vbDate", 7},
        {"vbString", 8},
        {"vbObject", 9},
        {"vbError", 10},
        {"vbBoolean", 11},
        {"vbVariant", 12},
        {"vbDataObject", 13},
        {"vbDecimal", 14},
        {"vbByte", 17},
        {"vbArray", 8192},
    };
    // Holds pointers into texts, so texts must outlive the CheckExpressions call that reads them.
    std::vector<ExprCase> cases;
    std::vector<std::string> texts;
    // ExprCase keeps c_str() pointers into these strings. Growing the vector would move them and
    // could leave the pointers dangling, since short strings live inside the string object itself.
    // Reserving space for every name before any pointer is taken prevents that.
    texts.reserve(std::size(numbers));
    for (const auto& [name, value] : numbers) {
        // Wraps each name in CLng, so every expected value is a Long whatever the constant's own
        // subtype. For example, "vbRed" becomes "CLng(vbRed)", expected to be 255.
        texts.push_back(std::string("CLng(") + name + ")");
        cases.push_back({texts.back().c_str(), L(value)});
    }
    // string
    cases.insert(cases.end(),
                 {{"vbCr & vbLf = vbCrLf", Variant(true)},
                  {"vbNewLine = vbCrLf", Variant(true)},
                  {"AscW(vbCr) & AscW(vbLf) & AscW(vbFormFeed) & AscW(vbTab) & AscW(vbVerticalTab)",
                   Variant("131012911")},
                  {"AscW(vbNullChar) & Len(vbNullString)", Variant("00")}});
    // The string constants are checked by their character codes: 13, 10, 12, 9 and 11 concatenate
    // to "131012911". vbNullChar has code 0 and vbNullString has length 0, giving "00".
    CheckExpressions(cases);
}

// Unescape decodes both %XX and %uXXXX forms and leaves a malformed escape such as %zz as it
// stands. FormatPercent multiplies by 100, so 0.256 with one decimal shows as 25.6%.
TEST(ScriptLibrary, TextFunctions) {
    CheckExpressions({
        {"Escape(\"a b&c/\xE9\")", Variant("a%20b%26c/%E9")},
        {"Unescape(\"a%20b%u0041%zz\")", Variant("a bA%zz")},
        {"ChrW(65) & AscW(\"B\")", Variant("A66")},
        {"FormatPercent(0.256, 1)", Variant("25.6%")},
        {"FormatCurrency(-1234.5)", Variant("-\xA3"
                                            "1,234.50")},
        {"StrComp(\"a\", \"B\", vbTextCompare)", I(-1)},
        {"InStrRev(\"abcabc\", \"b\")", L(5)},
        {"Join(Filter(Array(\"ab\", \"cd\", \"abc\"), \"ab\"), \",\")", Variant("ab,abc")},
        {"StrReverse(\"abc\")", Variant("cba")},
    });
}

// Each expression gets its own engine and must raise the listed number. For example, DateDiff "s"
// over a century counts about 3.16 billion seconds, above the Long maximum 2147483647, which gives
// 6. 1E308 * 10 leaves the Double range, which also gives 6.
TEST(ScriptLibrary, ErrorsHaveVBScriptNumbers) {
    const std::pair<const char*, long> cases[] = {
        {"Sqr(-1)", 5},
        {"Log(0)", 5},
        {"CByte(256)", 6},
        {"Exp(1000)", 6},
        {"MonthName(13)", 5},
        {"DateAdd(\"x\", 1, Now)", 5},
        {"CDate(\"nope\")", 13},
        {"Asc(Null)", 94},
        {"New Missing", 506},
        {"1E308 * 10", 6},
        {"1E308 + 1E308", 6},
        {"5 Mod 0", 11},
        {"5 \\ 0", 11},
        {"DateDiff(\"s\", #1/1/1900#, #1/1/2000#)", 6},
        {"DateDiff(\"n\", #1/1/1000#, #1/1/9000#)", 6},
        {"DateAdd(\"s\", 1E12, #1/1/1970#)", 5},
        {"DateAdd(\"yyyy\", 1E12, #1/1/1970#)", 5},
    };
    for (const auto& [expression, number] : cases) {
        SCOPED_TRACE(expression);
        Engine e;
        try {
            // The value is discarded; only whether the call raises, and which number it raises,
            // matters.
            e.sc.Eval(expression);
            // Reaching this statement means the expression returned normally.
            ADD_FAILURE() << "no error";
        } catch (const vb::Error& err) {
            // The description is printed so that a wrong number shows which error came instead.
            EXPECT_EQ(err.Number(), number) << err.Description();
        }
    }
}

// ---- The Byte, Single and Currency subtypes ----

// Each expression's subtype and text, as "TypeName:CStr".
void CheckKindsAndTexts(const std::vector<std::pair<const char*, const char*>>& cases) {
    // One engine serves every row. Each row is evaluated in a single Eval that joins its subtype
    // name and its value with a colon. For example, "CByte(1) + 1" becomes "TypeName(CByte(1) + 1)
    // & \":\" & (CByte(1) + 1)", which gives "Integer:2".
    Engine e;
    for (const auto& [expression, expected] : cases) {
        SCOPED_TRACE(expression);
        // The parentheses around the second copy matter for rows that compare. & binds tighter
        // than =, so without them a row ending in "= #1/2/2000#" would compare the whole joined
        // text with a date.
        const std::string shown = std::string("TypeName(") + expression + ") & \":\" & (" + expression + ")";
        try {
            // A row whose expression already returns text reports String as its subtype, which is
            // how the TypeName row yields "String:Date".
            EXPECT_EQ(e.sc.Eval(shown), Variant(expected));
        } catch (const vb::Error& err) {
            ADD_FAILURE() << "error " << err.Number() << ": " << err.Description();
        }
    }
}

// Each row gets a fresh engine and must raise exactly its listed number. A row that returns a
// value is reported as a failure.
void CheckErrorNumbers(const std::vector<std::pair<const char*, long>>& cases) {
    for (const auto& [expression, number] : cases) {
        SCOPED_TRACE(expression);
        Engine e;
        try {
            e.sc.Eval(expression);
            ADD_FAILURE() << "no error";
        } catch (const vb::Error& err) {
            EXPECT_EQ(err.Number(), number) << err.Description();
        }
    }
}

// Byte and Currency conversions halve to even. CSng prints seven significant digits and switches
// to E notation beyond them, so 12345678 shows as 1.234568E+07. CDbl of CSng(0.1) prints the
// float's own binary value, not 0.1. The Currency limits ±922337203685477.5807/.5808 are the
// signed 64-bit limits divided by 10,000.
TEST(ScriptSubtypes, ConversionsGiveTheSubtypeAndItsText) {
    CheckKindsAndTexts({
        {"CByte(200)", "Byte:200"},
        {"CByte(2.5)", "Byte:2"}, // halves to even
        {"CByte(3.5)", "Byte:4"},
        {"CByte(-0.5)", "Byte:0"},
        {"CByte(\" 255 \")", "Byte:255"},
        {"CSng(1)", "Single:1"},
        {"CSng(1 / 3)", "Single:0.3333333"}, // seven significant digits
        {"CSng(-2.5)", "Single:-2.5"},
        {"CSng(1234567)", "Single:1234567"},
        {"CSng(12345678)", "Single:1.234568E+07"},
        {"CSng(0.0001)", "Single:0.0001"},
        {"CSng(0.00001)", "Single:1E-05"},
        {"CSng(\"1.5\")", "Single:1.5"},
        {"CCur(1.23456)", "Currency:1.2346"}, // four decimals
        {"CCur(100)", "Currency:100"},
        {"CCur(-0.5)", "Currency:-0.5"},
        {"CCur(1234567890.5)", "Currency:1234567890.5"},
        {"CCur(\"0.00015\")", "Currency:0.0002"}, // halves to even
        {"CCur(\"0.00025\")", "Currency:0.0002"},
        {"CCur(\"-0.00025\")", "Currency:-0.0002"},
        {"CCur(\"0.000250001\")", "Currency:0.0003"},
        {"CCur(\"922337203685477.5807\")", "Currency:922337203685477.5807"},
        {"CCur(\"-922337203685477.5808\")", "Currency:-922337203685477.5808"},
        {"CCur(\"1E3\")", "Currency:1000"},
        {"CCur(\"1,000.5\")", "Currency:1000.5"},
        {"CCur(CSng(1.5))", "Currency:1.5"},
        {"CCur(True)", "Currency:-1"},
        {"CSng(CCur(2.5))", "Single:2.5"},
        {"CByte(CCur(2.5))", "Byte:2"},
        {"CLng(CCur(2.5))", "Long:2"},
        {"CInt(CSng(3.5))", "Integer:4"},
        {"CDbl(CSng(0.5))", "Double:0.5"},
        {"CDbl(CSng(0.1))", "Double:0.100000001490116"}, // the Single's own value
        {"CStr(CCur(2.5))", "String:2.5"},
    });
    // VarType's three codes join as 17, 4 and 6 into "1746". CSng(0.1) = 0.1 is False because the
    // Single widened to a Double is not the Double 0.1, while 0.5 is exact in both.
    CheckExpressions({
        {"VarType(CByte(1)) & VarType(CSng(1)) & VarType(CCur(1))", Variant("1746")},
        {"IsNumeric(CByte(1)) And IsNumeric(CSng(1)) And IsNumeric(CCur(1))", Variant(true)},
        {"CSng(0.1) = 0.1", Variant(false)}, // compared as Doubles
        {"CSng(0.5) = 0.5", Variant(true)},
        {"CCur(0.1) + CCur(0.2) = CCur(0.3)", Variant(true)}, // Currency is exact
        {"CCur(\"922337203685477.5807\") > CCur(\"922337203685477.5806\")", Variant(true)},
        {"CByte(1) = 1", Variant(true)},
        {"CCur(1) < \"a\"", Variant(true)}, // a number is less than a text
        {"CByte(7) & CSng(0.5) & CCur(0.25)", Variant("70.50.25")},
        {"TypeName(Rnd) & TypeName(Timer)", Variant("SingleSingle")},
    });
}

TEST(ScriptSubtypes, ArithmeticGivesVBScriptsResultSubtype) {
    // Currency products keep four decimals, rounding the fifth to even. Mixing a Single with a
    // Long, or a Currency with a Double in *, gives a Double.
    CheckKindsAndTexts({
        // + and -
        {"CByte(1) + CByte(2)", "Byte:3"},
        {"CByte(200) + CByte(100)", "Integer:300"}, // a Byte that overflows becomes an Integer
        {"CByte(1) - CByte(2)", "Integer:-1"},
        {"CByte(1) + Empty", "Byte:1"},
        {"CByte(1) + True", "Integer:0"},
        {"CByte(1) + 1", "Integer:2"},
        {"CByte(1) + 100000", "Long:100001"},
        {"CByte(1) + 1.5", "Double:2.5"},
        {"CSng(1.5) + 1", "Single:2.5"},
        {"CSng(1.5) + CByte(1)", "Single:2.5"},
        {"CSng(1.5) + True", "Single:0.5"},
        {"CSng(1.5) + CLng(1)", "Double:2.5"}, // a Single with a Long
        {"CSng(1.5) + 1.5", "Double:3"},
        {"CSng(1.5) + \"1\"", "Double:2.5"},
        {"CSng(0.1) + CSng(0.2)", "Single:0.3"},
        {"CSng(3E+38) + CSng(3E+38)", "Double:6.00000001099551E+38"}, // a Single that overflows: a Double
        {"CCur(1) + 1.5", "Currency:2.5"},
        {"CCur(1) + CSng(0.5)", "Currency:1.5"},
        {"CCur(1) + CLng(2)", "Currency:3"},
        {"CCur(1) + \"0.5\"", "Currency:1.5"},
        {"CCur(1) - CCur(0.0001)", "Currency:0.9999"},
        {"#1/1/2000# + CCur(1) = #1/2/2000#", "Boolean:True"},
        {"TypeName(#1/1/2000# + CSng(1))", "String:Date"},
        // *
        {"CByte(16) * CByte(15)", "Byte:240"},
        {"CByte(16) * CByte(16)", "Integer:256"},
        {"CSng(1.5) * 2", "Single:3"},
        {"CSng(1.5) * CLng(2)", "Double:3"},
        {"CCur(1.5) * 2", "Currency:3"},
        {"CCur(1.5) * CCur(1.5)", "Currency:2.25"},
        {"CCur(0.1) * CCur(0.1)", "Currency:0.01"},
        {"CCur(\"0.0001\") * CCur(\"0.5\")", "Currency:0"},      // 0.00005: halves to even
        {"CCur(\"0.0003\") * CCur(\"0.5\")", "Currency:0.0002"}, // 0.00015
        {"CCur(1.5) * CSng(2)", "Currency:3"},
        {"CCur(1.5) * 1.5", "Double:2.25"}, // a Double outranks a Currency in *
        {"CCur(1.5) * \"2\"", "Double:3"},
        // /
        {"CSng(1) / 4", "Single:0.25"},
        {"CSng(1) / CSng(3)", "Single:0.3333333"},
        {"CSng(1) / CByte(4)", "Single:0.25"},
        {"CSng(1) / CLng(4)", "Double:0.25"},
        {"CSng(1) / 0.5", "Double:2"},
        {"CByte(1) / CByte(4)", "Double:0.25"},
        {"CCur(1) / CCur(4)", "Double:0.25"},
        {"CCur(1) / 3", "Double:0.333333333333333"},
        // \ , Mod and ^
        {"CByte(7) \\ CByte(2)", "Byte:3"},
        {"CByte(7) Mod CByte(4)", "Byte:3"},
        {"CByte(7) \\ 2", "Integer:3"},
        {"CSng(7.5) \\ 2", "Long:4"}, // operands rounded to even first
        {"CCur(7) Mod 4", "Long:3"},
        {"CSng(2) ^ 2", "Double:4"},
        // unary operators and bitwise ones
        {"-CByte(1)", "Integer:-1"},
        {"-CSng(1.5)", "Single:-1.5"},
        {"-CCur(1.5)", "Currency:-1.5"},
        {"Not CByte(1)", "Byte:254"},
        {"Not CSng(1)", "Long:-2"},
        {"Not CCur(1)", "Long:-2"},
        {"CByte(5) And CByte(3)", "Byte:1"},
        {"CByte(5) Or CByte(3)", "Byte:7"},
        {"CByte(5) Eqv CByte(3)", "Byte:249"},
        {"CByte(5) And 3", "Integer:1"},
    });
    // A For counter keeps the subtype its additions give.
    CheckExpressions({{"n & \":\" & TypeName(i) & \":\" & i", Variant("5:Currency:1.25")}},
                     Lines({"For i = CCur(0) To 1 Step CCur(0.25)", "  n = n + 1", "Next"}));
}

// Round halves to even on Currency and Single, while FormatNumber halves away from zero. So
// Round(CCur("0.125"), 2) gives 0.12, and FormatNumber(CCur("-0.125"), 2) gives -0.13.
// Hex(CSng(255.5)) rounds to the even 256, which is hex 100. A FormatNumber of a Currency shows
// its exact digits, up to all four decimals.
TEST(ScriptSubtypes, LibraryFunctionsKeepTheSubtype) {
    // Int rounds down and Fix cuts toward zero, so -1.5 gives -2 and -1 while keeping the Currency
    // or Single subtype.
    CheckKindsAndTexts({
        {"Abs(CByte(3))", "Byte:3"},
        {"Abs(CSng(-1.5))", "Single:1.5"},
        {"Abs(CCur(-1.5))", "Currency:1.5"},
        {"Int(CCur(-1.5))", "Currency:-2"},
        {"Fix(CCur(-1.5))", "Currency:-1"},
        {"Int(CSng(-1.5))", "Single:-2"},
        {"Fix(CByte(7))", "Byte:7"},
        {"Round(CCur(2.5))", "Currency:2"}, // halves to even
        {"Round(CCur(\"0.125\"), 2)", "Currency:0.12"},
        {"Round(CCur(\"1.23456\"), 3)", "Currency:1.235"},
        {"Round(CCur(\"-1.5\"))", "Currency:-2"},
        {"Round(CCur(\"1.2345\"), 6)", "Currency:1.2345"},
        {"Round(CSng(2.5))", "Single:2"},
        {"Round(CSng(1.25), 1)", "Single:1.2"},
        {"Round(CByte(3))", "Byte:3"},
        {"Sgn(CCur(-2))", "Integer:-1"},
        {"Sgn(CSng(0.5))", "Integer:1"},
        {"Hex(CByte(255))", "String:FF"},
        {"Hex(CSng(255.5))", "String:100"},
        {"Oct(CCur(8))", "String:10"},
        {"FormatNumber(CCur(1234.5))", "String:1,234.50"},
        {"FormatNumber(CCur(\"922337203685477.5807\"), 4)", "String:922,337,203,685,477.5807"}, // exact
        {"FormatNumber(CCur(\"922337203685477.5807\"), 3)", "String:922,337,203,685,477.581"},
        {"FormatNumber(CCur(\"-0.125\"), 2)", "String:-0.13"}, // halves away from zero
        {"FormatNumber(CCur(\"0.0004\"), 2)", "String:0.00"},
        {"FormatNumber(CCur(\"-0.0004\"), 2)", "String:0.00"},
        {"FormatNumber(CCur(\"0.5\"), 6, 0)", "String:.500000"},
        {"FormatNumber(CCur(\"12.5\"), 0)", "String:13"},
        {"FormatPercent(CCur(\"0.1234\"), 1)", "String:12.3%"},
        {"FormatNumber(CSng(0.5), 1)", "String:0.5"},
        {"FormatNumber(CByte(200), 0)", "String:200"},
        {"FormatCurrency(CCur(-1234.5))", "String:-\xA3"
                                          "1,234.50"},
    });
}

// One step past either Currency limit raises 6: the maximum plus 0.0001, and the minimum minus 1.
// Negating or taking Abs of the minimum would land 0.0001 above the maximum. CCur(1E+14) * 100 =
// 1E+16 is far out of range. Rounding the maximum would need ...478 and so overflows.
TEST(ScriptSubtypes, OverflowAndTypeMismatch) {
    // Division by zero gives 11 for Single and Byte operands, but CCur(0) / CCur(0) gives 6
    // instead.
    CheckErrorNumbers({
        {"CByte(256)", 6},
        {"CByte(-1)", 6},
        {"CByte(255.5)", 6}, // rounds to 256
        {"CByte(\"x\")", 13},
        {"CByte(Null)", 94},
        {"CSng(1E+39)", 6},
        {"CSng(\"x\")", 13},
        {"CSng(Null)", 94},
        {"CCur(1E+15)", 6},
        {"CCur(\"922337203685477.5808\")", 6},
        {"CCur(\"99999999999999999999999\")", 6},
        {"CCur(\"x\")", 13},
        {"CCur(\"\")", 13},
        {"CCur(Null)", 94},
        {"CCur(\"922337203685477.5807\") + CCur(\"0.0001\")", 6},
        {"CCur(\"-922337203685477.5808\") - 1", 6},
        {"CCur(1E+14) * 100", 6},
        {"CCur(1E+14) * CCur(1E+14)", 6},
        {"CCur(1) + 1E+300", 6},
        {"-CCur(\"-922337203685477.5808\")", 6},
        {"Abs(CCur(\"-922337203685477.5808\"))", 6},
        {"Round(CCur(\"922337203685477.5807\"))", 6},
        {"CSng(1) / 0", 11},
        {"CCur(0) / CCur(0)", 6},
        {"CByte(1) \\ CByte(0)", 11},
    });
}

// Values reach the host in the host's own types. A Byte arrives as uint8_t, and a Single and a
// Currency arrive as doubles. CSng(0.1) arrives as 0.1f widened, not as 0.1.
TEST(ScriptSubtypes, TheHostSeesTheNearestTypeItHas) {
    Engine e;
    // Kind returns the subtype and text of its argument, so Run can show what a host value becomes
    // inside the script.
    e.sc.AddCode(Lines({"Function Kind(x)", "  Kind = TypeName(x) & \":\" & x", "End Function"}));
    EXPECT_EQ(e.sc.Eval("CByte(7)"), Variant(std::uint8_t{7}));
    EXPECT_EQ(e.sc.Eval("CSng(0.5)"), Variant(0.5));
    EXPECT_EQ(e.sc.Eval("CSng(0.1)"), Variant(static_cast<double>(0.1f)));
    EXPECT_EQ(e.sc.Eval("CCur(\"1.2345\")"), Variant(1.2345));
    // A uint8_t passed from the host arrives in the script as the Byte subtype.
    EXPECT_EQ(e.sc.Run("Kind", {Variant(std::uint8_t{200})}), Variant("Byte:200"));
}

// ---- Objects: Dictionary, RegExp, FileSystemObject ----

const ProgramCase kObjectCases[] = {
    {"Dictionary: add, read, change, count, keys in order",
     Lines({"Set d = CreateObject(\"Scripting.Dictionary\")", "d.Add \"b\", 1", "d.Add \"a\", 2",
            "d(\"b\") = 10", "d.Item(\"c\") = 3",
            "s = Join(d.Keys, \",\") & \"|\" & d(\"b\") + d(\"a\") & \"|\" & d.Count"}),
     "s", Variant("b,a,c|12|3")},
    {"Dictionary: numbers are keys by value, texts apart from numbers",
     Lines({"Set d = CreateObject(\"Scripting.Dictionary\")", "d.Add 1, \"one\"", "d(1.0) = \"uno\"",
            "d.Add \"1\", \"text\""}),
     "d(1) & d(\"1\") & d.Count", Variant("unotext2")},
    {"Dictionary: a missing key read is added, Exists, Remove, RemoveAll",
     Lines({"Set d = CreateObject(\"Scripting.Dictionary\")", "x = d(\"ghost\")", "n1 = d.Count",
            "e = d.Exists(\"ghost\")", "d.Remove \"ghost\"", "d.Add \"k\", 1", "d.RemoveAll"}),
     "n1 & e & d.Count", Variant("1True0")},
    {"Dictionary: text compare mode, objects as keys, arrays as items, For Each over keys",
     Lines({"Set d = CreateObject(\"Scripting.Dictionary\")", "d.CompareMode = vbTextCompare",
            "d.Add \"Key\", Array(1, 2)", "Set o = New RegExp", "d.Add o, \"obj\"", "s = \"\"",
            "For Each k In d.Keys", "  If IsObject(k) Then s = s & d(k) Else s = s & k", "Next"}),
     "d(\"KEY\")(1) & s & d.Exists(o)", Variant("2KeyobjTrue")},
    {"Dictionary: Key renames",
     Lines({"Set d = CreateObject(\"Scripting.Dictionary\")", "d.Add \"a\", 1", "d.Key(\"a\") = \"z\""}),
     "d.Exists(\"a\") & d(\"z\")", Variant("False1")},
    {"RegExp: Test, IgnoreCase and Global Replace with groups",
     Lines({"Set re = New RegExp", "re.Pattern = \"(\\w+)@(\\w+)\\.com\"", "re.IgnoreCase = True",
            "re.Global = True", "t = re.Test(\"X@Y.COM\")",
            "r = re.Replace(\"a@b.com, c@d.com\", \"$2 at $1 [$&] $$\")"}),
     "t & \"|\" & r", Variant("True|b at a [a@b.com] $, d at c [c@d.com] $")},
    {"RegExp: Execute gives matches, positions and submatches",
     Lines({"Set re = CreateObject(\"VBScript.RegExp\")", "re.Pattern = \"(\\d)(x)?\"", "re.Global = True",
            "Set ms = re.Execute(\"a1b2x\")", "s = ms.Count & \":\"", "For Each m In ms",
            // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one script line in two pieces
            "  s = s & m.FirstIndex & m.Value & m.Length & \"[\" & m.SubMatches(0) & "
            "IsEmpty(m.SubMatches(1)) & \"]\"",
            "Next"}),
     "s & ms(1)", Variant("2:111[1True]32x2[2False]2x")},
    {"RegExp: without Global only the first match is replaced; Multiline anchors",
     Lines({"Set re = New RegExp", "re.Pattern = \"^a\"", "re.Multiline = True",
            "r = re.Replace(\"ab\" & vbLf & \"ac\", \"-\")", "re.Global = True",
            "g = re.Replace(\"ab\" & vbCrLf & \"ac\", \"-\")"}),
     "r & \"|\" & g", Variant("-b\nac|-b\r\n-c")},
    {"RegExp: JavaScript escapes", Lines({"Set re = New RegExp", "re.Pattern = \"\\u0041\\x42[^]\""}),
     "re.Test(\"ABC\")", Variant(true)},
};

// Object rows, run under ScriptClasses. In the Dictionary rows, 1 and 1.0 are the same key while
// "1" is another, giving two entries, and merely reading a missing key adds it. In Replace, $1 and
// $2 are the groups, $& is the whole match and $$ is a literal $. Execute finds "1" at position 1
// with length 1 and "2x" at 3 with length 2, which gives "2:111[1True]32x2[2False]" and then ms(1)
// = "2x".
INSTANTIATE_TEST_SUITE_P(Objects, ScriptClasses, testing::ValuesIn(kObjectCases),
                         [](const testing::TestParamInfo<ProgramCase>& testCase) {
                             // Objects rows describe themselves with colons and commas, which
                             // TestName drops.
                             return TestName(testCase.param.what);
                         });

// Each row builds a three-line script in a fresh engine. AddCode runs that script at once, so any
// pattern error or match error escapes from AddCode. The last subject is 5000 a's followed by "!".
// (a|aa)+ can split that run in a huge number of ways before $ fails at the "!", and the
// interpreter stops this with error 5.
TEST(ScriptObjects, RegExpErrorsAndBoundedBacktracking) {
    struct Case {
        // Placed between double quotes in a VBScript literal, so it must not contain a double
        // quote.
        const char* pattern;
        // A VBScript expression, not a literal, so a row can build a long subject with String().
        const char* subject;
        long number;
    };
    const Case cases[] = {
        {"(a", "\"abc\"", 5020},
        {"[a", "\"abc\"", 5019},
        {"a**", "\"abc\"", 5018},
        {"[z-a]", "\"abc\"", 5021},
        {"(a|aa)+$", "String(5000, \"a\") & \"!\"", 5}, // catastrophic backtracking is cut short
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        Engine e;
        try {
            // The error may come from the Pattern assignment or from Test; the row checks only its
            // number.
            e.sc.AddCode(
                Lines({"Set x = New RegExp", ("x.Pattern = \"" + std::string(c.pattern) + "\"").c_str(),
                       ("r = x.Test(" + std::string(c.subject) + ")").c_str()}));
            // If this runs, the script compiled and matched without any error.
            ADD_FAILURE() << "no error";
        } catch (const vb::Error& err) {
            EXPECT_EQ(err.Number(), c.number) << err.Description();
        }
    }
}

// One engine holds a dictionary that already has key 1. Each bad call must raise 438, 429 or 457;
// the test does not fix which number belongs to which call. d.Add(1, 2) repeats key 1, and as an
// expression it puts parentheses around two arguments.
TEST(ScriptObjects, RuntimeObjectsReportUnknownMembers) {
    Engine e;
    e.sc.AddCode(Lines({"Set d = CreateObject(\"Scripting.Dictionary\")", "d.Add 1, 1"}));
    for (const char* bad : {"d.Nope", "CreateObject(\"No.Such.Class\")", "d.Add(1, 2)"}) {
        SCOPED_TRACE(bad);
        try {
            e.sc.Eval(bad);
            ADD_FAILURE() << "no error";
        } catch (const vb::Error& err) {
            // Accepts any of the three numbers for every call.
            EXPECT_TRUE(err.Number() == 438 || err.Number() == 429 || err.Number() == 457) << err.Number();
        }
    }
}

// One rule for the run-time objects' argument counts: one too many or too few is 450, a required
// argument left out 449; every member the file system object serves is one it lists.
TEST(ScriptObjects, RuntimeObjectsCheckTheirArgumentCounts) {
    // One engine serves all rows, so the check on Count at the end shows that none of the failed
    // calls changed the dictionary.
    Engine e;
    e.sc.AddCode(Lines({"Set d = CreateObject(\"Scripting.Dictionary\")", "d.Add 1, 1", "Set re = New RegExp",
                        "Set f = CreateObject(\"Scripting.FileSystemObject\")"}));
    // Rows with 0 are calls whose argument count is right; they sit in the same table as the
    // failing ones.
    const struct {
        const char* call;
        long number;
    } cases[] = {
        {"d.Exists(1, 2)", 450},
        {"d.Count(1)", 450},
        {"d.Item()", 450},
        {"d.Key(1)", 450}, // write-only
        {"d.Exists(, )", 450},
        {"d.RemoveAll(1)", 450}, // a method runs no part of itself
        {"d.Keys(0)", 450},
        {"re.Pattern(1)", 450},
        {"re.Test(\"a\", \"b\")", 450},
        {"re.Replace(\"a\")", 450},
        {"f.FileExists(\"C:\\x.txt\", 1)", 450},
        {"f.GetFileName(\"a\", \"b\")", 450},
        {"f.BuildPath(\"a\", \"b\", \"c\")", 450},
        {"f.GetAbsolutePathName(\"C:\\a\", 1)", 450},
        {"f.OpenTextFile(\"C:\\x.txt\", 1, False, 0, 5)", 450},
        {"f.FileExists()", 450},
        {"f.BuildPath(, \"b\")", 449},
        {"d.Add(, 2)", 449},
        {"f.GetFileName(\"C:\\a\\b.txt\")", 0},
        {"f.GetAbsolutePathName(\"C:\\a\\..\\b\")", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // EXPECT_VB_ERROR evaluates the call and compares the number it raises with the row's
        // number.
        EXPECT_VB_ERROR(c.number, e.sc.Eval(c.call));
    }
    // Count is still 1 after the rows ran: neither d.Add(, 2) nor RemoveAll(1) ran any part of
    // itself.
    EXPECT_EQ(e.sc.Eval("d.Count"), Variant(1L));
    Engine members;
    // Passing true as the third argument makes the object's members callable by bare name, as the
    // Eval below does without any prefix.
    members.sc.AddObject("fso", com::CreateObject("Scripting.FileSystemObject"), true);
    // The absolute path of "C:\a\b.txt" still ends in "b.txt", so GetFileName returns it.
    EXPECT_EQ(members.sc.Eval("GetFileName(GetAbsolutePathName(\"C:\\a\\b.txt\"))"), Variant("b.txt"));
}

// The file system object's name functions split a path by the platform's one rule: at the last "\" or
// "/", or after the drive of "C:name"; a root has no parent folder.
TEST(ScriptObjects, FileSystemNamePartsOfAPath) {
    // Path traces: "C:b.txt" splits after the drive, so its parent is "C:". "C:\a\b\" ignores its
    // trailing separator, giving the name b and the parent C:\a. The roots "C:\", "C:" and "\",
    // and the empty path, give empty strings for all four parts.
    const struct {
        const char* path;
        const char* fileName;
        const char* parent;
        const char* baseName;
        const char* extension;
    } cases[] = {
        {"C:\\a\\b.txt", "b.txt", "C:\\a", "b", "txt"},
        {"C:\\b.txt", "b.txt", "C:\\", "b", "txt"},
        {"C:\\a\\b\\", "b", "C:\\a", "b", ""},
        {"a/b.c/d", "d", "a/b.c", "d", ""},
        {"C:b.txt", "b.txt", "C:", "b", "txt"},
        {"\\b", "b", "\\", "b", ""},
        {"C:\\", "", "", "", ""},
        {"C:", "", "", "", ""},
        {"\\", "", "", "", ""},
        {"", "", "", "", ""},
    };
    // One engine and one file system object serve every row.
    Engine e;
    e.sc.AddCode("Set f = CreateObject(\"Scripting.FileSystemObject\")");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The C++ escapes "\\" reach the script as single backslashes. VBScript string literals
        // have no backslash escapes, so the functions see the path exactly as the row writes it.
        const std::string quoted = "(\"" + std::string(c.path) + "\")";
        // Each row checks all four name functions on the same path.
        EXPECT_EQ(e.sc.Eval("f.GetFileName" + quoted), Variant(c.fileName));
        EXPECT_EQ(e.sc.Eval("f.GetParentFolderName" + quoted), Variant(c.parent));
        EXPECT_EQ(e.sc.Eval("f.GetBaseName" + quoted), Variant(c.baseName));
        EXPECT_EQ(e.sc.Eval("f.GetExtensionName" + quoted), Variant(c.extension));
    }
}

// What the interpreter does not support ends with an error that names it (the README lists them).
TEST(ScriptObjects, UnsupportedPartsNameThemselvesInTheirError) {
    // The line break ends the Set statement, so the row's own statement starts on a line of its
    // own.
    const std::string fso = "Set f = CreateObject(\"Scripting.FileSystemObject\")\r\n";
    // Each description must match exactly, including the name quoted after the colon, which for
    // CopyFile appears in lower case.
    const std::pair<std::string, const char*> cases[] = {
        {"x = GetRef(\"F\")", "Type mismatch: 'GetRef'"},
        {"Set o = GetObject(\"winmgmts:\")", "ActiveX component can't create object: 'GetObject'"},
        {"x = LenB(\"ab\")", "Type mismatch: 'LenB'"},
        {fso + "f.CopyFile \"a.txt\", \"b.txt\"",
         "Object doesn't support this property or method: 'copyfile'"},
        {fso + "Set t = f.CreateTextFile(\"u.txt\", True, True)",
         "Invalid procedure call or argument: 'Unicode text stream'"},
        {fso + "Set t = f.OpenTextFile(\"u.txt\", 2, True, -1)",
         "Invalid procedure call or argument: 'Unicode text stream'"},
    };
    for (const auto& [code, description] : cases) {
        SCOPED_TRACE(code);
        Engine e;
        try {
            // AddCode runs the code, so an unsupported call fails here.
            e.sc.AddCode(code);
            ADD_FAILURE() << "no error";
        } catch (const vb::Error& err) {
            // Only the description is compared; the error number is not checked.
            EXPECT_EQ(err.Description(), description);
        }
    }
}

// ---- Errors with their numbers and positions ----

struct ErrorCase {
    // Becomes the parameter's name through TestName.
    const char* what;
    std::string code;
    // The number that both the thrown error and the control's error record must carry.
    long number;
    // Counted from 1, and it can be one past the last written line when the code ends early, as
    // with a missing End If.
    long line;
    // Counted from 0. In "x = 1 2", the stray 2 sits at column 6.
    long column;
};

// Parameterised suite for scripts that must fail while being added.
class ScriptErrors : public testing::TestWithParam<ErrorCase> {};

// Concatenates piece times times; zero or fewer times gives an empty string. It builds the long
// scripts for the nesting rows.
std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// The error must escape AddCode. The thrown error and the control's error record must then agree
// on number and description, and the record must give the row's line and column.
TEST_P(ScriptErrors, ReportNumberLineAndColumn) {
    const ErrorCase& c = GetParam();
    Engine e;
    // With the UI turned off, the MsgBox and InputBox rows fail with error 70, as their rows
    // expect.
    e.sc.SetAllowUI(false);
    try {
        e.sc.AddCode(c.code);
        // Reached only when the script was added without any error.
        FAIL() << "no error";
    } catch (const vb::Error& err) {
        EXPECT_EQ(err.Number(), c.number) << err.Description();
        // The control's error record must carry the same number as the thrown error.
        EXPECT_EQ(e.sc.Error().Number(), c.number);
        EXPECT_EQ(e.sc.Error().Line(), c.line);
        EXPECT_EQ(e.sc.Error().Column(), c.column);
        // Both places must carry the same description text, not just the same number.
        EXPECT_EQ(err.Description(), e.sc.Error().Description());
    }
}

// Position traces: eight blanks put MsgBox at column 8, covering 8–13, with a blank at 14 and the
// first = at 15, so 16 is the second =. In "If x x = 1", column 5 is the second x. A run-time
// error gives the column where its statement starts: "  c = ..." reports 2, and "x = 1: x = d.rem:
// y = 2" reports 7, the second statement.
const ErrorCase kErrorCases[] = {
    // Compile errors: the position of the offending token.
    {"the classic double equals", Lines({"Sub Main", "        MsgBox == \"Hello World\"", "End Sub"}), 1002,
     2, 16},
    {"missing End If", Lines({"If x Then", "x = 1"}), 1014, 3, 0},
    {"missing Next", Lines({"For i = 1 To 2", "x = 1"}), 1020, 3, 0},
    {"missing Loop", Lines({"Do", "x = 1"}), 1019, 3, 0},
    {"missing Wend", Lines({"While x", "x = 1"}), 1018, 3, 0},
    {"End Function closing a Sub", Lines({"Sub S", "End Function"}), 1016, 2, 4},
    {"missing Then", Lines({"If x x = 1"}), 1017, 1, 5},
    {"unterminated string", Lines({"x = \"abc"}), 1033, 1, 8},
    {"two expressions", Lines({"x = 1 2"}), 1025, 1, 6},
    {"parentheses around Sub arguments", Lines({"Sub F(a, b)", "End Sub", "F(1, 2)"}), 1044, 3, 1},
    {"Exit Do outside Do", Lines({"For i = 1 To 2", "  Exit Do", "Next"}), 1039, 2, 2},
    {"Exit Function in a Sub", Lines({"Sub S", "Exit Function", "End Sub"}), 1039, 2, 0},
    {"Exit Do in While", Lines({"While True", "Exit Do", "Wend"}), 1039, 2, 0},
    {"name declared twice", Lines({"Dim a, b", "Dim a"}), 1041, 2, 4},
    {"parameter declared again", Lines({"Function F(a)", "  Dim a", "End Function"}), 1041, 2, 6},
    {"invalid character", Lines({"x = 1 @ 2"}), 1032, 1, 6},
    {"Loop without Do", Lines({"x = 1", "Loop"}), 1038, 2, 0},
    {"Next without For", Lines({"Next"}), 1055, 1, 0},
    {"Const needs a literal", Lines({"Const c = x"}), 1045, 1, 10},
    {"statement before the first Case", Lines({"Select Case x", "x = 1", "End Select"}), 1021, 2, 0},
    {"missing closing parenthesis", Lines({"x = (1 + 2"}), 1006, 1, 10},
    {"missing expression", Lines({"x = "}), 1023, 1, 4},
    {"Dim with a variable size", Lines({"Dim a(n)"}), 1026, 1, 6},
    {"GoTo a label", Lines({"On Error GoTo Handler"}), 1002, 1, 14},
    {"nested function", Lines({"Function F()", "Function G()", "End Function", "End Function"}), 1024, 2, 0},
    {"a member chain too long", "x" + Repeat(".a", 400), 1001, 1, 600},
    {"too deep nesting", "x = " + std::string(500, '(') + "1" + std::string(500, ')'), 1001, 1, 104},
    {"ten thousand nested Ifs", Repeat("If x Then\r\n", 10000) + Repeat("End If\r\n", 10000), 1001, 101, 3},
    {"ten thousand nested Fors", Repeat("For i = 1 To 2\r\n", 10000) + Repeat("Next\r\n", 10000), 1001, 101,
     8},
    {"ten thousand single-line Ifs", Repeat("If x Then ", 10000) + "x = 1", 1001, 1, 1003},
    {"ten thousand signs", "x = " + Repeat("-", 10000) + "1", 1001, 1, 103},
    {"ten thousand Nots", "x = " + Repeat("Not ", 10000) + "1", 1001, 1, 400},
    {"ten thousand operators", "x = " + Repeat("1 + ", 10000) + "1", 1001, 1, 1202},
    // Run-time errors: the position of the failing statement.
    {"division by zero", Lines({"x = 1 / 0"}), 11, 1, 0},
    {"type mismatch on line 3", Lines({"a = 1", "b = 2", "  c = \"x\" * 2"}), 13, 3, 2},
    {"subscript out of range", Lines({"Dim a(2)", "a(3) = 1"}), 9, 2, 0},
    {"wrong number of arguments", Lines({"Function F(a)", "End Function", "x = F(1, 2)"}), 450, 3, 0},
    {"built-in with too few arguments", Lines({"x = Left(\"a\")"}), 450, 1, 0},
    {"undefined variable under Option Explicit", Lines({"Option Explicit", "Dim a", "a = 1", "b = 2"}), 500,
     4, 0},
    {"reading an undefined variable under Option Explicit", Lines({"Option Explicit", "Dim a", "a = b"}), 500,
     3, 0},
    {"calling an undefined function", Lines({"x = Nope(1)"}), 13, 1, 0},
    {"assigning to a constant", Lines({"Const c = 1", "c = 2"}), 501, 2, 0},
    {"assigning to a built-in constant", Lines({"vbCrLf = 1"}), 501, 1, 0},
    {"Err.Raise with a number of one's own", Lines({"Err.Raise 1000"}), 1000, 1, 0},
    {"invalid use of Null", Lines({"x = CStr(Null)"}), 94, 1, 0},
    {"overflow", Lines({"x = CInt(40000)"}), 6, 1, 0},
    {"Set with a plain value", Lines({"Set x = 1"}), 424, 1, 0},
    {"member of Nothing", Lines({"Set o = Nothing", "x = o.Name"}), 424, 2, 0},
    // "Rem" after a dot is a member's name, not a comment: the line runs, and fails at run time.
    {"a member named Rem",
     Lines({"Set d = CreateObject(\"Scripting.Dictionary\")", "x = 1: x = d.rem: y = 2"}), 438, 2, 7},
    {"a member named Rem in a With block",
     Lines({"Set d = CreateObject(\"Scripting.Dictionary\")", "With d", "  .Rem 1", "End With"}), 438, 3, 2},
    {"a name the global object lacks", Lines({"x = 1", "y = Me.Nope"}), 438, 2, 0},
    {"Me alone as a statement", Lines({"x = 1", "Me"}), 1037, 2, 0},

    {"unknown member of Err", Lines({"x = Err.Nope"}), 438, 1, 0},
    {"ReDim of a fixed array", Lines({"Dim a(1)", "ReDim a(3)"}), 10, 2, 0},
    {"For Each over a number", Lines({"For Each x In 5", "Next"}), 451, 1, 0},
    {"indexing a text", Lines({"s = \"abc\"", "x = s(1)"}), 13, 2, 0},
    {"ReDim Preserve changing an inner dimension", Lines({"ReDim a(1, 1)", "ReDim Preserve a(2, 1)"}), 9, 2,
     0},
    {"MsgBox while AllowUI is off", Lines({"MsgBox \"hi\""}), 70, 1, 0},
    {"InputBox while AllowUI is off", Lines({"x = InputBox(\"name?\")"}), 70, 1, 0},
    {"error inside a procedure reports the procedure's line",
     Lines({"Function F()", "  F = 1", "  F = F / 0", "End Function", "x = F()"}), 11, 3, 2},
    {"On Error GoTo 0 lets errors through again",
     Lines({"On Error Resume Next", "On Error GoTo 0", "x = 1 / 0"}), 11, 3, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, ScriptErrors, testing::ValuesIn(kErrorCases),
                         [](const testing::TestParamInfo<ErrorCase>& testCase) {
                             // The error rows' descriptions become names under the "Table" prefix
                             // of the ScriptErrors suite.
                             return TestName(testCase.param.what);
                         });

} // namespace
} // namespace script
