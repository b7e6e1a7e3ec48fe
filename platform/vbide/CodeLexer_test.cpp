/*
 * Checks the lexer through its public functions with tables of lines and expected results, plus a
 * random-text run. SplitLine cases compare labels, comment flags and the statements rendered as
 * tokens joined by "|"; header cases cover declarations and look-alikes; continuation cases cover
 * the lone-underscore rule and the joined spacing.
 */
#include "platform/vbide/CodeLexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vbide {
namespace {

struct SplitCase {
    const char* line;
    const char* label;
    std::vector<std::string> statements; // tokens joined by "|"
    bool comment;
};

// Each statement becomes its token texts joined by "|", so a split or merged token shows as a
// different string.
std::vector<std::string> Render(const LineParts& parts) {
    std::vector<std::string> out;
    for (const auto& s : parts.statements) {
        std::string joined;
        for (const auto& t : s)
            joined += (joined.empty() ? "" : "|") + std::string(t.text);
        out.push_back(joined);
    }
    return out;
}

TEST(SplitLine, StatementsLabelsStringsAndComments) {
    // The cases pin the tricky choices: a quote and ":" inside a string, a reserved word before
    // ":", a date literal that holds colons, ":=" as one token, type suffixes on words and
    // numbers, and "!" as a bang.
    const std::vector<SplitCase> cases = {
        {"x = 1: y = 2", "", {"x|=|1", "y|=|2"}, false},
        {"s = \"a: 'b\"\"c\" ' note: x", "", {"s|=|\"a: 'b\"\"c\""}, true},
        {"Foo_Err: MsgBox Err.Description", "Foo_Err", {"MsgBox|Err|.|Description"}, false},
        {"Foo_Err:", "Foo_Err", {}, false},
        {"10  x = 1", "10", {"x|=|1"}, false},
        {"Else: x = 1", "", {"Else", "x|=|1"}, false},
        {"DoEvents: x = 1", "", {"DoEvents", "x|=|1"}, false},
        {"Rem a comment: x = 1", "", {}, true},
        {"x = 1: Rem note", "", {"x|=|1"}, true},
        {"t = #12:30:00 PM#: Print #1, t", "", {"t|=|#12:30:00 PM#", "Print|#|1|,|t"}, false},
        {"MsgBox Prompt:=\"x\"", "", {"MsgBox|Prompt|:=|\"x\""}, false},
        {"n& = &HFF& + 1.5E+3", "", {"n&|=|&HFF&|+|1.5E+3"}, false},
        {"Set c = rs!Name", "", {"Set|c|=|rs|!|Name"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const LineParts parts = SplitLine(c.line);
        EXPECT_EQ(parts.label, c.label);
        EXPECT_EQ(Render(parts), c.statements);
        EXPECT_EQ(parts.hasComment, c.comment);
    }
}

TEST(ProcHeaders, DeclarationsAndLookAlikes) {
    struct Case {
        const char* line;
        bool isHeader;
        const char* name;
        long kind;
        long scope;
        bool isStatic;
    };
    // Look-alikes must fail: Declare and Event lines, a variable whose name starts with "Sub", a
    // Static variable, a comment and a Property without accessor.
    const std::vector<Case> cases = {
        {"Sub Main()", true, "Main", 0, 2, false},
        {"Private Static Function Count$(ByVal x)", true, "Count", 0, 1, true},
        {"Static Friend Sub Touch", true, "Touch", 0, 3, true},
        {"Public Property Let Value(ByVal v As Long)", true, "Value", 1, 2, false},
        {"Property Set Font(f As Object)", true, "Font", 2, 2, false},
        {"friend property get Item() as long", true, "Item", 3, 3, false},
        {"Private Declare Sub Sleep Lib \"kernel32\" (ByVal ms As Long)", false, "", 0, 0, false},
        {"Public Event Changed()", false, "", 0, 0, false},
        {"Subtotal = 0", false, "", 0, 0, false},
        {"Static n As Long", false, "", 0, 0, false},
        {"' Sub Main()", false, "", 0, 0, false},
        {"Property Name()", false, "", 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto header = ParseProcHeaderLine(c.line);
        ASSERT_EQ(header.has_value(), c.isHeader);
        if (!header)
            continue;
        EXPECT_EQ(header->name, c.name);
        EXPECT_EQ(header->kind, c.kind);
        EXPECT_EQ(header->scope, c.scope);
        EXPECT_EQ(header->isStatic, c.isStatic);
    }
}

TEST(Continuations, OnlyAStandaloneUnderscoreContinues) {
    EXPECT_TRUE(EndsWithContinuation("x = a + _"));
    EXPECT_TRUE(EndsWithContinuation("x = a +\t_  "));
    EXPECT_TRUE(EndsWithContinuation("_"));
    EXPECT_FALSE(EndsWithContinuation("x = my_"));
    EXPECT_FALSE(EndsWithContinuation(""));
    // The blank kept before "_", the joining blank and the two leading blanks of "  y)" give four
    // blanks.
    EXPECT_EQ(JoinLogical({"Sub A(x, _", "  y)"}), "Sub A(x,    y)");
}

// Arbitrary text (unterminated strings and brackets, stray "#", ":" and "_") must be read without
// going past the line; the sanitizer build turns any overrun into a failure.
TEST(SplitLine, ArbitraryTextIsReadSafely) {
    const std::string alphabet = "ab1 \t\"'#:_[]().,&H!$%E+-=<>\xE9";
    // A fixed seed with a linear congruential step makes every run produce the same 20000 lines,
    // so a failure can be replayed.
    unsigned seed = 77;
    auto next = [&](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string line;
        const unsigned length = next(24);
        for (unsigned c = 0; c < length; ++c)
            line += alphabet[next(static_cast<unsigned>(alphabet.size()))];
        const LineParts parts = SplitLine(line);
        for (const auto& statement : parts.statements) {
            ASSERT_FALSE(statement.empty());
            for (const auto& token : statement) {
                // Every token must lie inside the line and be non-empty, which catches any scan
                // that steps past the end.
                ASSERT_LE(token.column + token.text.size(), line.size());
                ASSERT_FALSE(token.text.empty());
            }
        }
        // The results are ignored; these calls only have to finish without reading past the line.
        ParseProcHeaderLine(line);
        ParseProcEndLine(line);
    }
}

} // namespace
} // namespace vbide
