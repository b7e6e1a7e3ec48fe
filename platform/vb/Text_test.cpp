/*
 * Tests the text rules of Text.h: case folding and ordering, case-insensitive search, trimming and
 * line splitting. Most tests run a table of cases under SCOPED_TRACE, so a failure names its
 * input. FindLineBreak's word-at-a-time scan gets breaks placed inside, at the end of and across
 * eight-byte words.
 */
#include "platform/vb/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

TEST(NoCase, FoldsTheCodePageLettersAndNothingElse) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"VB_Name", "vb_name", true},
        {"\xC4pfel", "\xE4PFEL", true}, // "Äpfel", "äPFEL"
        {"\x8A", "\x9A", true},         // "Š", "š"
        {"\xDF", "SS", false},          // "ß" stays itself
        {"[", "{", false},              // not letters: 0x5B and 0x7B differ by the case bit only
        {"abc", "abcd", false},
        {"", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("[") + c.a + "] [" + c.b + "]");
        EXPECT_EQ(vb::EqualsNoCase(c.a, c.b), c.equal);
        EXPECT_EQ(vb::CompareNoCase(c.a, c.b) == 0, c.equal);
    }
}

TEST(NoCase, OrdersByFoldedValuesShorterFirst) {
    std::vector<std::string> names{"b", "A_", "a", "Ab", "B"};
    // stable_sort keeps "b" before "B" because they compare equal. "A_" precedes "Ab" because
    // folded '_' (0x5F) lies below folded 'b' (0x62).
    std::stable_sort(names.begin(), names.end(), vb::NoCaseLess{});
    EXPECT_EQ(names, (std::vector<std::string>{"a", "A_", "Ab", "b", "B"}));

    std::map<std::string, int, vb::NoCaseLess> keys{{"Caption", 1}};
    // count accepts a string_view because NoCaseLess declares is_transparent. "Captio" is a
    // shorter prefix, so it sorts before "Caption" and is absent.
    EXPECT_EQ(keys.count(std::string_view("CAPTION")), 1u);
    EXPECT_EQ(keys.count(std::string_view("Captio")), 0u);
}

TEST(NoCase, FindsAndMatchesPrefixes) {
    EXPECT_TRUE(vb::StartsWithNoCase("Rem comment", "REM"));
    EXPECT_FALSE(vb::StartsWithNoCase("Re", "REM"));
    EXPECT_EQ(vb::FindNoCase("x = 1: End Sub", "end sub"), 7u);
    // Starting from 1 skips the match at 0, leaving the one at 3.
    EXPECT_EQ(vb::FindNoCase("endend", "END", 1), 3u);
    EXPECT_EQ(vb::FindNoCase("abc", ""), std::string_view::npos);
    EXPECT_EQ(vb::FindNoCase("ab", "abc"), std::string_view::npos);
    // Candidates of either case, in order, up to the last place a match fits.
    EXPECT_EQ(vb::FindNoCase("oN Oon ON ERROR", "on error"), 7u);
    EXPECT_EQ(vb::FindNoCase("xxOn", "on"), 2u);
    // last is 2 here, so a from of 3 or 9 lies past any place a match can start.
    EXPECT_EQ(vb::FindNoCase("xxOn", "on", 3), std::string_view::npos);
    EXPECT_EQ(vb::FindNoCase("xxOn", "on", 9), std::string_view::npos);
    // '(' has one case, so a single stream tries position 1 and then matches at 5.
    EXPECT_EQ(vb::FindNoCase("a(b) (C)", "(c)"), 5u);
    // \xE4 at 2 fails; \xC4, its other case, matches at 7.
    EXPECT_EQ(vb::FindNoCase("gr\xE4n GR\xC4SS", "\xE4ss"), 7u) << "code-page letters fold too";
    EXPECT_EQ(vb::FindNoCase("\x8A\x9A", "\x9A\x9A"), 0u);
}

TEST(Trim, BlanksAreSpacesAndTabsAndSpaceAddsLineBreaks) {
    struct Case {
        const char* in;
        const char* blanks;
        const char* left;
        const char* right;
        const char* space;
    } cases[] = {
        {" \tx = 1\t ", "x = 1", "x = 1\t ", " \tx = 1", "x = 1"},
        {"\r\n a \r\n", "\r\n a \r\n", "\r\n a \r\n", "\r\n a \r\n", "a"},
        {" \t ", "", "", "", ""},
        {"", "", "", "", ""},
        // Long indentation: runs of spaces around eight, tabs within them, nothing after them.
        {"        x", "x", "x", "        x", "x"},
        {"                \t   If", "If", "If", "                \t   If", "If"},
        {"       \t        y ", "y", "y ", "       \t        y", "y"},
        {"         ", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("[") + c.in + "]");
        // The second case keeps its line breaks under every trim except TrimSpace. The
        // long-indentation cases take TrimLeftBlanks through its eight-space step and then its
        // byte loop, as sixteen spaces followed by a tab do.
        EXPECT_EQ(vb::TrimBlanks(c.in), c.blanks);
        EXPECT_EQ(vb::TrimLeftBlanks(c.in), c.left);
        EXPECT_EQ(vb::TrimRightBlanks(c.in), c.right);
        EXPECT_EQ(vb::TrimSpace(c.in), c.space);
    }
}

TEST(SplitLines, BreaksAtCrLfLoneCrAndLoneLf) {
    struct Case {
        const char* text;
        std::vector<std::string_view> lines;
        const char* withCrLf;
    } cases[] = {
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}, "a\r\nb\r\nc\r\nd"},
        {"a\r\n", {"a", ""}, "a\r\n"},
        {"a\n\r", {"a", "", ""}, "a\r\n\r\n"}, // LF then CR: two breaks, not one
        {"\r\r\n", {"", "", ""}, "\r\n\r\n"},
        {"", {""}, ""},
    };
    // In "a\n\r" the CR follows the LF, so each is a lone break and WithCrLf writes two CR LFs.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(vb::SplitLines(c.text), c.lines);
        EXPECT_EQ(vb::WithCrLf(c.text), c.withCrLf);
    }
}

TEST(SplitLines, FindLineBreakGivesTheLengthOfEachBreak) {
    const std::string_view text = "ab\r\ncd\re";
    const auto first = vb::FindLineBreak(text);
    EXPECT_EQ(first.at, 2u);
    EXPECT_EQ(first.length, 2u);
    const auto second = vb::FindLineBreak(text, 4);
    EXPECT_EQ(second.at, 6u);
    EXPECT_EQ(second.length, 1u);
    // From 7 only "e" remains, so the result is the empty LineBreak.
    EXPECT_EQ(vb::FindLineBreak(text, 7).length, 0u);
}

TEST(SplitLines, FindLineBreakFindsTheFirstBreakWhereverItLies) {
    // Long lines are searched a word of eight bytes at a time: breaks at each place in a word and
    // across two, beside tabs, code-page letters and other control characters.
    struct Case {
        std::string text;
        std::size_t from;
        std::size_t at; // npos: no break
        std::size_t length;
    } cases[] = {
        {"0123456\r\nabc", 0, 7, 2},
        {"01234567\r\n", 0, 8, 2},
        {"0123456789abcde\n", 0, 15, 1},
        {"0123456789abcdef\r", 0, 16, 1},
        {"\t\t\tx\x01\x0c\x0e\x1f\r", 0, 8, 1},
        {"gr\xE4n \xFF\xFF\x80\x8D\x8A\nrest", 0, 10, 1},
        {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x0d", 0, 7, 1},
        {"a\rb\r\n01234567890123456789\n", 2, 3, 2},
        {"a\rb\r\n01234567890123456789\n", 5, 25, 1},
        {"no break in this text at all....", 0, std::string::npos, 0},
        {"short", 9, std::string::npos, 0},
        {"0123456789abcdefghij\r\n", std::string::npos, std::string::npos, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " from " + std::to_string(c.from));
        // Bytes below 14, such as \x01 and \x0c, stop the word scan, and the byte loop steps over
        // them. That loop compares bytes unsigned, so \x8D is never taken for CR. A from at or
        // past the end, up to npos, finds no break.
        const auto found = vb::FindLineBreak(c.text, c.from);
        EXPECT_EQ(found.at, c.at);
        EXPECT_EQ(found.length, c.length);
    }
}

} // namespace
