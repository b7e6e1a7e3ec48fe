/*
 * Checks the VB string functions against tables of cases, each row feeding one call with its
 * expected result and streaming its inputs into the failure message. The boundaries the header
 * promises get their own rows: starts one past the end, empty texts and finds, limits of 0 and 1,
 * and errors 5 and 93 through EXPECT_VB_ERROR. The two ScanProgress tests run every scanning
 * function on long texts with and without a counting progress. They require the same answers both
 * ways, then check the reported total against a lower bound derived from the bytes the scan must
 * compare.
 */
#include "platform/vb/Strings.h"
#include "platform/vb/TestError.h"

#include "platform/vb/Error.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

using vb::Compare;

// Each row gives the input, then the Trim, LTrim and RTrim results. The tab and line-break rows
// show that only character 32 is removed, even a blank sitting in front of a line break at the
// edge.
TEST(Trim, RemovesBlanksOnlyAndKeepsTabsAndLineBreaks) {
    struct Case {
        const char* in;
        const char* trim;
        const char* ltrim;
        const char* rtrim;
    } cases[] = {
        {"  a b  ", "a b", "a b  ", "  a b"},
        {"\ta\t", "\ta\t", "\ta\t", "\ta\t"},
        {" \r\nx \n", "\r\nx \n", "\r\nx \n", " \r\nx \n"},
        {"    ", "", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        // The input is bracketed in the message so that leading and trailing blanks show.
        EXPECT_EQ(vb::Trim(c.in), c.trim) << '[' << c.in << ']';
        EXPECT_EQ(vb::LTrim(c.in), c.ltrim) << '[' << c.in << ']';
        EXPECT_EQ(vb::RTrim(c.in), c.rtrim) << '[' << c.in << ']';
    }
}

// Covers the start rules. An empty find at one past the end answers start (4 for "abc"), while
// further past it answers 0, and an empty s1 answers 0 even with an empty find. The last row finds
// "aa" in "aaa" from start 2 at position 2.
TEST(InStr, FollowsVbRulesForStartAndEmptyTexts) {
    struct Case {
        long start;
        const char* s1;
        const char* s2;
        Compare compare;
        long expected;
    } cases[] = {
        {1, "a,b,c", ",", Compare::Binary, 2},
        {3, "a,b,c", ",", Compare::Binary, 4},
        {5, "a,b,c", ",", Compare::Binary, 0},
        {6, "a,b,c", ",", Compare::Binary, 0}, // start past the end
        {99, "a,b,c", "", Compare::Binary, 0}, // empty find, start past the end
        {1, "abc", "", Compare::Binary, 1},    // empty find gives start
        {3, "abc", "", Compare::Binary, 3},
        {4, "abc", "", Compare::Binary, 4}, // one past the end still answers start
        {1, "", "", Compare::Binary, 0},    // empty text gives 0
        {1, "", "a", Compare::Binary, 0},
        {1, "abc", "abcd", Compare::Binary, 0},
        {1, "Hello", "LL", Compare::Binary, 0},
        {1, "Hello", "LL", Compare::Text, 3},
        {1,
         "Stra\xDF"
         "e \xC4PFEL",
         "\xE4pfel", Compare::Text, 8}, // code-page letters fold too
        {2, "aaa", "aa", Compare::Binary, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vb::InStr(c.start, c.s1, c.s2, c.compare), c.expected)
            << c.start << " [" << c.s1 << "] [" << c.s2 << ']';
    // The overload without a start searches from position 1.
    EXPECT_EQ(vb::InStr("x=1", "="), 2);
}

TEST(InStr, StartBelowOneIsError5) {
    EXPECT_VB_ERROR(5, vb::InStr(0, "abc", "a"));
    // The start check comes before the empty-text rule, so even an empty s1 and s2 raise error 5.
    EXPECT_VB_ERROR(5, vb::InStr(-1, "", ""));
}

// A match must end at or before start. With start 5, the second "abc" of "abcabc" (positions 4..6)
// is out of reach, so the first answers 1; -1 stands for the end of s1.
TEST(InStrRev, FindsTheLastMatchEndingAtOrBeforeStart) {
    struct Case {
        const char* s1;
        const char* s2;
        long start;
        Compare compare;
        long expected;
    } cases[] = {
        {"C:\\a\\b.bas", "\\", -1, Compare::Binary, 5},
        {"C:\\a\\b.bas", "\\", 4, Compare::Binary, 3},
        {"abcabc", "abc", 5, Compare::Binary, 1}, // the second "abc" ends at 6, past start
        {"abcabc", "abc", 6, Compare::Binary, 4},
        {"abc", "", -1, Compare::Binary, 3},
        {"abc", "", 2, Compare::Binary, 2},
        {"abc", "a", 4, Compare::Binary, 0}, // start past the end
        {"", "", -1, Compare::Binary, 0},
        {"xXx", "X", -1, Compare::Binary, 2},
        {"xXx", "X", -1, Compare::Text, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vb::InStrRev(c.s1, c.s2, c.start, c.compare), c.expected)
            << c.s1 << ' ' << c.s2 << ' ' << c.start;
    // 0 and any start below -1 are error 5; only -1 stands for the end.
    EXPECT_VB_ERROR(5, vb::InStrRev("abc", "a", 0));
    EXPECT_VB_ERROR(5, vb::InStrRev("abc", "a", -2));
}

// Mid clamps a length past the end and answers "" for a start past the end or a zero length. Left
// and Right clamp a length past the end to the whole text, and all of them raise error 5 for a
// start below 1 or a negative length.
TEST(Mid, CutsAndRaisesLikeVb) {
    EXPECT_EQ(vb::Mid("abcdef", 3), "cdef");
    EXPECT_EQ(vb::Mid("abcdef", 3, 2), "cd");
    EXPECT_EQ(vb::Mid("abcdef", 5, 99), "ef");
    EXPECT_EQ(vb::Mid("abcdef", 7), "");
    EXPECT_EQ(vb::Mid("abcdef", 99, 1), "");
    EXPECT_EQ(vb::Mid("abcdef", 2, 0), "");
    EXPECT_VB_ERROR(5, vb::Mid("abc", 0));
    EXPECT_VB_ERROR(5, vb::Mid("abc", 1, -1));
    EXPECT_EQ(vb::Left("abc", 2), "ab");
    EXPECT_EQ(vb::Left("abc", 9), "abc");
    EXPECT_EQ(vb::Right("abc", 2), "bc");
    EXPECT_EQ(vb::Right("abc", 9), "abc");
    EXPECT_EQ(vb::Right("abc", 0), "");
    EXPECT_VB_ERROR(5, vb::Left("abc", -1));
    EXPECT_VB_ERROR(5, vb::Right("abc", -1));
}

TEST(MidStatement, OverwritesInPlaceWithoutChangingTheLength) {
    struct Case {
        const char* target;
        long start;
        // A length of -1 picks the overload without a length, so one table exercises both
        // MidAssign overloads.
        long length; // -1: not given
        const char* text;
        const char* expected;
    } cases[] = {
        {"abcdef", 2, -1, "XY", "aXYdef"},
        {"abcdef", 5, -1, "XYZ", "abcdXY"}, // cut at the end of the target
        {"abcdef", 2, 1, "XYZ", "aXcdef"},  // cut at length
        {"abcdef", 2, 5, "X", "aXcdef"},    // cut at the text
        {"abcdef", 6, -1, "XYZ", "abcdeX"},
        {"abcdef", 1, 0, "XYZ", "abcdef"},
    };
    for (const auto& c : cases) {
        std::string target = c.target;
        if (c.length < 0)
            vb::MidAssign(target, c.start, c.text);
        else
            vb::MidAssign(target, c.start, c.length, c.text);
        EXPECT_EQ(target, c.expected) << c.target << ' ' << c.start << ' ' << c.text;
    }
    std::string s = "abc";
    EXPECT_VB_ERROR(5, vb::MidAssign(s, 0, "x"));
    // Start 4 is one past the end of "abc", which MidAssign rejects although Mid accepts it and
    // answers "".
    EXPECT_VB_ERROR(5, vb::MidAssign(s, 4, "x"));
    EXPECT_VB_ERROR(5, vb::MidAssign(s, 1, -1, "x"));
    // All three failed calls left s as it was.
    EXPECT_EQ(s, "abc");
}

// Replace answers only the text from start on, so a start of 3 drops "aX". The "aaaa" row shows
// that matches do not overlap, and the "abab" row that inserted text is not searched again.
TEST(Replace, AnswersTheTextFromStartOn) {
    struct Case {
        const char* expr;
        const char* find;
        const char* repl;
        long start;
        long count;
        Compare compare;
        const char* expected;
    } cases[] = {
        {"aXbXc", "X", "-", 1, -1, Compare::Binary, "a-b-c"},
        {"aXbXc", "X", "-", 3, -1, Compare::Binary, "b-c"}, // the leading "aX" is gone
        {"aXbXc", "X", "-", 1, 1, Compare::Binary, "a-bXc"},
        {"aXbXc", "X", "-", 1, 0, Compare::Binary, "aXbXc"},
        {"aXbXc", "", "-", 2, -1, Compare::Binary, "XbXc"},
        {"aXbXc", "X", "-", 6, -1, Compare::Binary, ""},
        {"", "X", "-", 1, -1, Compare::Binary, ""},
        {"axbXc", "X", "", 1, -1, Compare::Text, "abc"},
        {"axbXc", "X", "", 1, -1, Compare::Binary, "axbc"},
        {"aaaa", "aa", "b", 1, -1, Compare::Binary, "bb"},
        {"abab", "ab", "abab", 1, -1, Compare::Binary, "abababab"}, // no re-scan of replaced text
        {"line\r\nline", "\r\n", "\n", 1, -1, Compare::Binary, "line\nline"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vb::Replace(c.expr, c.find, c.repl, c.start, c.count, c.compare), c.expected)
            << c.expr << ' ' << c.find << ' ' << c.start << ' ' << c.count;
    // Start 0 and a count of -2 are error 5; only -1 means replace all.
    EXPECT_VB_ERROR(5, vb::Replace("a", "a", "b", 0));
    EXPECT_VB_ERROR(5, vb::Replace("a", "a", "b", 1, -2));
}

// Limit 1 answers the whole expression, limit 2 splits once, and a limit above the number of parts
// changes nothing. The "," row shows that a trailing delimiter gives a trailing empty element.
TEST(Split, EmptyInputGivesAnEmptyArrayAndLimitKeepsTheRest) {
    using V = std::vector<std::string>;
    struct Case {
        const char* expr;
        const char* delim;
        long limit;
        Compare compare;
        V expected;
    } cases[] = {
        {"", " ", -1, Compare::Binary, V{}},
        {"", ",", 3, Compare::Binary, V{}},
        {"a b  c", " ", -1, Compare::Binary, V{"a", "b", "", "c"}},
        {"a,b,c", ",", 2, Compare::Binary, V{"a", "b,c"}},
        {"a,b,c", ",", 1, Compare::Binary, V{"a,b,c"}},
        {"a,b,c", ",", 0, Compare::Binary, V{}},
        {"a,b,c", ",", 9, Compare::Binary, V{"a", "b", "c"}},
        {"a,b,c", "", -1, Compare::Binary, V{"a,b,c"}},
        {",", ",", -1, Compare::Binary, V{"", ""}},
        {"1x2X3", "x", -1, Compare::Text, V{"1", "2", "3"}},
        {"1x2X3", "x", -1, Compare::Binary, V{"1", "2X3"}},
        {"a\r\nb\r\n", "\r\n", -1, Compare::Binary, V{"a", "b", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vb::Split(c.expr, c.delim, c.limit, c.compare), c.expected) << c.expr << ' ' << c.limit;
    // Without a delimiter, Split splits at blanks.
    EXPECT_EQ(vb::Split("x y"), (V{"x", "y"})); // default delimiter is a blank
    // A limit below -1 is error 5.
    EXPECT_VB_ERROR(5, vb::Split("a", ",", -2));
}

// An empty list joins to "", and two empty items join to the delimiter alone.
TEST(Join, PutsTheDelimiterBetweenItems) {
    EXPECT_EQ(vb::Join({"a", "b", "c"}, ", "), "a, b, c");
    EXPECT_EQ(vb::Join({"a", "b"}), "a b");
    EXPECT_EQ(vb::Join({}, ","), "");
    EXPECT_EQ(vb::Join({"", ""}, ","), ",");
    // Join undoes Split with the same delimiter, empty elements included.
    EXPECT_EQ(vb::Join(vb::Split("a;b;;c", ";"), ";"), "a;b;;c");
}

// Each row holds the lower and upper form of the same letters, checked in both directions, with
// each byte taken as one Windows-1252 character.
TEST(Case, ConvertsCodePageLettersNotUtf8Bytes) {
    struct Case {
        std::string lower;
        std::string upper;
    } cases[] = {
        {"abc xyz 123", "ABC XYZ 123"},
        {"\xE4\xF6\xFC", "\xC4\xD6\xDC"},         // ä ö ü
        {"\xE0\xFE", "\xC0\xDE"},                 // the ends of the accented block
        {"\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F"}, // š œ ž ÿ
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vb::UCase(c.lower), c.upper) << c.lower;
        EXPECT_EQ(vb::LCase(c.upper), c.lower) << c.upper;
    }
    // Neither case: division and multiplication signs, sharp s, micro sign stay as they are.
    for (const std::string same : {"\xF7", "\xD7", "\xDF", "\xB5", "_[]@"}) {
        // Bytes that have no other case must come back unchanged from both functions.
        EXPECT_EQ(vb::UCase(same), same) << same;
        EXPECT_EQ(vb::LCase(same), same) << same;
    }
}

// Binary order goes by character value, so "abc" sorts after "ABC" and a longer text after its own
// prefix.
TEST(StrComp, ComparesBinaryByCharacterValueAndTextWithoutCase) {
    struct Case {
        const char* a;
        const char* b;
        Compare compare;
        int expected;
    } cases[] = {
        {"abc", "abc", Compare::Binary, 0},   {"abc", "ABC", Compare::Binary, 1},
        {"abc", "ABC", Compare::Text, 0},     {"ab", "abc", Compare::Binary, -1},
        {"b", "abc", Compare::Binary, 1},     {"", "", Compare::Binary, 0},
        {"\x80", "\xE9", Compare::Binary, 1}, // the euro sign sorts after é by its character value
        {"\xE9", "\xC9", Compare::Text, 0},   // é and É
    };
    // In the high-byte row the raw bytes order 0x80 before 0xE9, yet the answer is 1, because
    // binary comparison goes through CodePoint.
    for (const auto& c : cases)
        EXPECT_EQ(vb::StrComp(c.a, c.b, c.compare), c.expected) << c.a << ' ' << c.b;
}

// With a progress, the scans go a piece at a time: they answer what they answer without one, a
// match across the border of two pieces included, and report the bytes they compare as they go.
TEST(ScanProgress, PiecewiseScansAnswerAsWholeOnesAndReportTheirWork) {
    const std::size_t piece = vb::kScanBytesPerProgress;
    // Three whole pieces plus 100 bytes, so the piecewise scans cross two borders.
    std::string text(3 * piece + 100, 'a');
    // Placed at piece - 2, this copy spans the first border, which the binary search's memchr
    // pieces must not miss.
    text.replace(piece - 2, 5, "NeEdL");     // across the first border
    text.replace(2 * piece + 7, 5, "needl"); // inside the third piece
    std::size_t reported = 0;
    const vb::ScanProgress progress = [&reported](std::size_t bytes) { reported += bytes; };
    // reported is reset before each group, so each lower bound covers only that group's calls.
    for (const Compare compare : {Compare::Binary, Compare::Text}) {
        SCOPED_TRACE(compare == Compare::Text ? "text" : "binary");
        reported = 0;
        // In text mode both finds stop at the mixed-case copy across the border; in binary mode
        // each finds its own copy.
        EXPECT_EQ(vb::InStr(1, text, "needl", compare, progress), vb::InStr(1, text, "needl", compare));
        EXPECT_EQ(vb::InStr(1, text, "NeEdL", compare, progress), vb::InStr(1, text, "NeEdL", compare));
        EXPECT_EQ(vb::InStr(1, text, "absent", compare, progress), 0);
        // The failed search alone compares more than the whole text.
        EXPECT_GE(reported, text.size()); // the failed search at least
        reported = 0;
        EXPECT_EQ(vb::InStrRev(text, "needl", -1, compare, progress),
                  vb::InStrRev(text, "needl", -1, compare));
        EXPECT_EQ(vb::InStrRev(text, "NeEdL", -1, compare, progress),
                  vb::InStrRev(text, "NeEdL", -1, compare));
        EXPECT_GE(reported, piece);
        reported = 0;
        EXPECT_EQ(vb::Replace(text, "needl", "-", 1, -1, compare, progress),
                  vb::Replace(text, "needl", "-", 1, -1, compare));
        EXPECT_EQ(vb::Replace(text, "a", "", 1, -1, compare, progress),
                  vb::Replace(text, "a", "", 1, -1, compare));
        // Removing "a" matches at nearly every byte, each match counting its matched byte plus
        // one, so about twice the text is reported. The bound leaves room for remainders that stay
        // unreported.
        EXPECT_GE(reported, 2 * text.size() - 2 * piece);
        reported = 0;
        EXPECT_EQ(vb::Split(text, "needl", -1, compare, progress), vb::Split(text, "needl", -1, compare));
        EXPECT_EQ(vb::Split(text, "L", 2, compare, progress), vb::Split(text, "L", 2, compare));
        EXPECT_GE(reported, piece);
        reported = 0;
        EXPECT_EQ(vb::StrComp(text, text, compare, progress), 0);
        // StrComp counts each equal byte, text.size() in all. Less than one piece can stay
        // pending, hence the bound text.size() - piece.
        EXPECT_GE(reported, text.size() - piece);
    }
    // A progress that throws ends the scan.
    const vb::ScanProgress stop = [](std::size_t) { throw std::runtime_error("stopped"); };
    // A throwing progress propagates out of InStr and Replace, so the caller's exception can end a
    // scan midway.
    EXPECT_THROW(vb::InStr(1, text, "absent", Compare::Binary, stop), std::runtime_error);
    EXPECT_THROW(vb::Replace(text, "a", "b", 1, -1, Compare::Text, stop), std::runtime_error);
}

// The work reported is the bytes compared: a find that nearly matches at every start reports all
// its bytes at each, not one a start.
TEST(ScanProgress, AFindThatNearlyMatchesEverywhereReportsEveryByteCompared) {
    const std::string text(20000, 'a');
    const std::string find = std::string(1000, 'a') + "b";
    // Each start that leaves room for find compares its 1000 'a' bytes before the 'b' differs:
    // (20000 - 1001 + 1) * 1000 = 19,000,000.
    const std::size_t compared = (text.size() - find.size() + 1) * 1000;
    std::size_t reported = 0;
    const vb::ScanProgress progress = [&reported](std::size_t bytes) { reported += bytes; };
    for (const Compare compare : {Compare::Binary, Compare::Text}) {
        SCOPED_TRACE(compare == Compare::Text ? "text" : "binary");
        // Each scan must find no match: InStr and InStrRev answer 0, Replace returns the text
        // unchanged, and Split gives one element.
        const std::pair<const char*, std::function<bool()>> scans[] = {
            {"InStr", [&] { return vb::InStr(1, text, find, compare, progress) == 0; }},
            {"InStrRev", [&] { return vb::InStrRev(text, find, -1, compare, progress) == 0; }},
            {"Replace", [&] { return vb::Replace(text, find, "x", 1, -1, compare, progress) == text; }},
            {"Split", [&] { return vb::Split(text, find, -1, compare, progress).size() == 1; }},
        };
        for (const auto& [what, scan] : scans) {
            SCOPED_TRACE(what);
            reported = 0;
            // The bound is 1000 times the number of starts, so counting only one byte a start
            // could not reach it.
            EXPECT_TRUE(scan());
            EXPECT_GE(reported + vb::kScanBytesPerProgress, compared); // the last piece may stay unreported
        }
    }
}

// Every call in bad must raise error 5: negative counts, an empty text or a code past 255 for
// String, Asc of "", and Chr outside 0..255.
TEST(Characters, SpaceStringAscChrAndReverse) {
    EXPECT_EQ(vb::Space(3), "   ");
    EXPECT_EQ(vb::Space(0), "");
    EXPECT_EQ(vb::String(3, '*'), "***");
    EXPECT_EQ(vb::String(2, 65), "AA");
    // String given a text repeats only its first character.
    EXPECT_EQ(vb::String(2, std::string_view("xyz")), "xx");
    EXPECT_EQ(vb::Asc("A"), 65);
    EXPECT_EQ(vb::Asc("\xE4"), 228); // a code-page byte is never negative
    EXPECT_EQ(vb::Chr(228), "\xE4");
    // Chr(0) gives a one-character string holding a zero byte, not an empty string.
    EXPECT_EQ(vb::Chr(0), std::string(1, '\0'));
    EXPECT_EQ(vb::StrReverse("abc"), "cba");
    EXPECT_EQ(vb::Len(vb::vbCrLf), 2);
    EXPECT_EQ(vb::Len(vb::vbNullChar), 1);

    struct Bad {
        const char* what;
        std::function<void()> call;
    } bad[] = {
        {"Space(-1)", [] { vb::Space(-1); }},
        {"String(-1)", [] { vb::String(-1, 'x'); }},
        {"String(\"\")", [] { vb::String(2, std::string_view()); }},
        {"String(256)", [] { vb::String(2, 256); }},
        {"Asc(\"\")", [] { vb::Asc(""); }},
        {"Chr(256)", [] { vb::Chr(256); }},
        {"Chr(-1)", [] { vb::Chr(-1); }},
    };
    for (const auto& b : bad)
        EXPECT_VB_ERROR(5, b.call()) << b.what;
}

// The rows cover each pattern element. In a set "*" is a literal and a trailing "-" is a member,
// "[]" matches no character so "a[]b" matches "ab", and "[!]" is a set holding "!".
TEST(Like, MatchesVbPatterns) {
    struct Case {
        const char* text;
        const char* pattern;
        bool expected;
    } cases[] = {
        {"frmMain", "frm*", true},
        {"FRMMAIN", "frm*", false}, // binary comparison by default
        {"cmdOK", "cmd??", true},
        {"cmdOK", "cmd?", false},
        {"a1b", "a#b", true},
        {"axb", "a#b", false},
        {"F", "[A-Z]", true},
        {"f", "[A-Z]", false},
        {"f", "[!A-Z]", true},
        {"-", "[a-]", true}, // a "-" at the end of a set is itself
        {"*", "[*]", true},  // special characters are literal in a set
        {"a*b", "a[*]b", true},
        {"aXXb", "a[*]b", false},
        {"", "*", true},
        {"", "", true},
        {"a", "", false},
        {"abc", "a*c*", true},
        {"abcabd", "*ab?", true},
        {"ab", "a[]b", true}, // an empty set matches nothing at all
        {"!", "[!]", true},
        {"txt1.bas", "*.bas", true},
        {"txt1.cls", "*.bas", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vb::Like(c.text, c.pattern), c.expected) << c.text << " Like " << c.pattern;
    // Text mode folds case for literals and for set ranges alike.
    EXPECT_TRUE(vb::Like("FRMMAIN", "frm*", Compare::Text));
    // The upper-case byte folds into the lower-case range before the range check.
    EXPECT_TRUE(vb::Like("\xC4", "[\xE0-\xE5]", Compare::Text));
    // A pattern with many stars answers at once, without trying every split of the text.
    EXPECT_FALSE(vb::Like(std::string(5000, 'a'), "*a*a*a*a*a*a*a*a*a*a*b"));
    // An unclosed "[" and a descending range are both rejected while parsing, before any text is
    // matched.
    EXPECT_VB_ERROR(93, vb::Like("a", "[a"));
    EXPECT_VB_ERROR(93, vb::Like("a", "[z-a]"));
}

} // namespace
