/*
 * Table-driven tests of the conversions. Each table lists inputs with their expected value or VB
 * error number, and a row with error 0 expects the call to return normally. The tests cover Val's
 * lenient reading, half-even rounding and overflow in CLng, CInt and CByte, and what IsNumeric,
 * CDbl and CBool accept. They also check CStr's number and date forms, CDate's date forms with a
 * round trip through CStr, and the Int, Fix, Round, Hex and Oct helpers.
 */
#include "platform/vb/Conversion.h"
#include "platform/vb/TestError.h"

#include "platform/vb/DateTime.h"
#include "platform/vb/Error.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

namespace {

// Val drops blanks before reading, so "- 5" is -5. "--5" has no digit after its sign and reads 0,
// "1.5.2" stops at the second dot and "12%" stops at the percent sign.
TEST(Val, ReadsTheLeadingNumberAsVbDoes) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {" 1 2 3abc", 123},
        {"\t4\n5", 45}, // tabs and line feeds are skipped like blanks
        {"12\r3", 12},  // a carriage return is not
        {"abc", 0},
        {"", 0},
        {"-5", -5},
        {"- 5", -5},
        {"+7", 7},
        {"--5", 0},
        {"1.5.2", 1.5},
        {".5", 0.5},
        {"1e3", 1000},
        {"1E+2x", 100},
        {"2.5D-1", 0.25}, // D marks an exponent too
        {"1e", 1},        // an exponent without digits is not read
        {"3,000", 3},     // no thousands separators
        {"&HFF", 255},
        {"&hff", 255},
        {"&HFFFF", -1}, // four hex digits are a 16-bit Integer
        {"&H8000", -32768},
        {"&HFFFF&", 65535}, // the & suffix reads a Long
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},
        {"&H8000000F&", -2147483633.0},
        {"&O17", 15},
        {"&H", 0},
        {"&X1", 0},
        {"12%", 12},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(vb::Val(c.text), c.expected) << '[' << c.text << ']';
    // 1e400 is beyond a Double and "&H123456789" beyond 32 bits; both raise overflow instead of
    // returning a number.
    EXPECT_VB_ERROR(vb::err::Overflow, vb::Val("1e400"));
    EXPECT_VB_ERROR(vb::err::Overflow, vb::Val("&H123456789"));
}

TEST(WholeNumbers, RoundHalvesToEvenAndOverflowOutsideTheRange) {
    struct Case {
        vb::Variant value;
        long clng; // 0 with error set: the conversion raises
        long clngError;
        long cint;
        long cintError;
    } cases[] = {
        {2.5, 2, 0, 2, 0},
        {3.5, 4, 0, 4, 0},
        {-2.5, -2, 0, -2, 0},
        {-3.5, -4, 0, -4, 0},
        {0.5, 0, 0, 0, 0},
        {1.5, 2, 0, 2, 0},
        {2.5000001, 3, 0, 3, 0},
        {32767.5, 32768, 0, 0, 6}, // rounds up to 32768: overflow for Integer
        {32766.5, 32766, 0, 32766, 0},
        {-32768.5, -32768, 0, -32768, 0},
        {2147483647.5, 0, 6, 0, 6},
        {-2147483648.0, -2147483647 - 1, 0, 0, 6},
        {"2.5", 2, 0, 2, 0},
        {" 12 ", 12, 0, 12, 0},
        {"1,234", 1234, 0, 1234, 0},
        {"&H10", 16, 0, 16, 0},
        {"abc", 0, 13, 0, 13},
        {"", 0, 13, 0, 13},
        {"12abc", 0, 13, 0, 13},
        {"True", 0, 13, 0, 13},
        {true, -1, 0, -1, 0},
        {false, 0, 0, 0, 0},
        {vb::Variant(), 0, 0, 0, 0},
        {vb::Null{}, 0, 94, 0, 94},
        {vb::Date{45000.75}, 45001, 0, 0, 6},
    };
    // Each row runs CLng and CInt separately, so an overflow in one (32767.5 for CInt) does not
    // hide the other's result; 45000.75 rounds to 45001, past Integer's range.
    for (const auto& c : cases) {
        // The message text comes from CStr except for Null, where CStr itself would raise.
        const auto text = vb::IsNull(c.value) ? std::string("Null") : vb::CStr(c.value);
        long error = vb::testing::ErrorNumberOf([&] { EXPECT_EQ(vb::CLng(c.value), c.clng) << text; });
        EXPECT_EQ(error, c.clngError) << "CLng " << text;
        error = vb::testing::ErrorNumberOf([&] { EXPECT_EQ(vb::CInt(c.value), c.cint) << text; });
        EXPECT_EQ(error, c.cintError) << "CInt " << text;
    }
    // CByte takes 0 to 255, and 254.5 rounds to the even 254.
    EXPECT_VB_ERROR(6, vb::CByte(256));
    EXPECT_VB_ERROR(6, vb::CByte(-1));
    EXPECT_EQ(vb::CByte(254.5), 254);
}

TEST(CDbl, ReadsNumbersAndNumericTextOnly) {
    EXPECT_DOUBLE_EQ(vb::CDbl("1.5E3"), 1500);
    EXPECT_DOUBLE_EQ(vb::CDbl(" -0.25 "), -0.25);
    EXPECT_DOUBLE_EQ(vb::CDbl(true), -1);
    EXPECT_DOUBLE_EQ(vb::CDbl(vb::Date{1.5}), 1.5);
    // "1.2.3" is not numeric text, a type mismatch, whereas "1e999" is numeric but too large, an
    // overflow.
    EXPECT_VB_ERROR(13, vb::CDbl("1.2.3"));
    EXPECT_VB_ERROR(6, vb::CDbl("1e999"));
    EXPECT_VB_ERROR(13, vb::CDbl(vb::ObjectRef(std::make_shared<vb::Object>())));
}

// IsNumeric is stricter than Val: "1 2" and "12a" fail because the whole trimmed text must be a
// number, while "5." and "1,000" pass. A Date Variant is not numeric.
TEST(IsNumeric, AcceptsWhatTheConversionsRead) {
    struct Case {
        vb::Variant value;
        bool expected;
    } cases[] = {
        {"12", true},   {" 12 ", true}, {"-1.5", true},        {"+3", true},        {"1,000", true},
        {"1e5", true},  {".5", true},   {"5.", true},          {"&HFF", true},      {"", false},
        {"   ", false}, {"-", false},   {".", false},          {"12a", false},      {"1e", false},
        {",5", false},  {"&H", false},  {"True", false},       {"1 2", false},      {5, true},
        {2.5, true},    {true, true},   {vb::Variant(), true}, {vb::Null{}, false}, {vb::Date{1}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vb::IsNumeric(c.value), c.expected)
            << (c.value.IsString() ? *c.value.String() : "(non-text)");
}

// Text other than True or False must be numeric, so "yes" and "" raise 13; any non-zero number is
// True.
TEST(CBool, ReadsTrueFalseTextAndNumbers) {
    struct Case {
        vb::Variant value;
        bool expected;
        long error;
    } cases[] = {
        {"True", true, 0},       {"true", true, 0},         {" FALSE ", false, 0}, {"False", false, 0},
        {"0", false, 0},         {"-1", true, 0},           {"2", true, 0},        {0.0, false, 0},
        {0.1, true, 0},          {vb::Variant(), false, 0}, {"yes", false, 13},    {"", false, 13},
        {vb::Null{}, false, 94},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.IsString() ? *c.value.String() : "(non-text)");
        EXPECT_VB_ERROR(c.error, EXPECT_EQ(vb::CBool(c.value), c.expected));
    }
}

// 1/3 and 2/3 show the cut at 15 significant digits with the last digit rounded. 1e14 still prints
// in full but 1e15 switches to exponent form, and -0.0 prints "0".
TEST(CStr, WritesNumbersBooleansAndDatesLikeVb) {
    struct Case {
        vb::Variant value;
        const char* expected;
    } cases[] = {
        {1.0, "1"},
        {1.5, "1.5"},
        {-0.25, "-0.25"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {100000000000000.0, "100000000000000"},
        {1e15, "1E+15"},
        {123456789012345678.0, "1.23456789012346E+17"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.3"},
        {true, "True"},
        {false, "False"},
        {vb::Variant(), ""},
        {std::int16_t{-7}, "-7"},
        {std::uint8_t{200}, "200"},
        {"text", "text"},
        {vb::DateSerial(2026, 12, 13), "13/12/2026"},
        {vb::TimeSerial(14, 5, 9), "14:05:09"},
        {vb::DateSerial(2026, 1, 2) + vb::TimeSerial(3, 4, 5), "02/01/2026 03:04:05"},
        {vb::Date{0}, "00:00:00"}, // day 0 shows only its time
        {vb::DateSerial(1800, 1, 1) + vb::TimeSerial(6, 0, 0), "01/01/1800 06:00:00"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(vb::CStr(cases[i].value), cases[i].expected) << "case " << i;
    EXPECT_VB_ERROR(94, vb::CStr(vb::Null{}));
}

// Expected serials come from DateSerial and TimeSerial, so each form is compared with the same
// instant. "12:00 AM" is midnight, serial 0, and "13/12/26" takes its century from the two-digit
// rule.
TEST(CDate, ReadsTheFixedFormsBack) {
    const auto day = vb::DateSerial(2026, 12, 13).serial;
    const auto afternoon = vb::TimeSerial(14, 5, 9).serial;
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"13/12/2026", day},       {"13/12/2026 14:05:09", day + afternoon},
        {"2026-12-13", day},       {"2026-12-13 14:05:09", day + afternoon},
        {"13 Dec 2026", day},      {"13 December 2026", day},
        {"13-dec-2026", day},      {"Dec 13, 2026", day},
        {"13/12/26", day},         {"14:05:09", afternoon},
        {"2:05:09 PM", afternoon}, {"12:00 AM", 0},
        {"13.12.2026", day},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(vb::IsDate(c.text)) << c.text;
        EXPECT_DOUBLE_EQ(vb::CDate(c.text).serial, c.expected) << c.text;
    }
    // The bad texts include an impossible day, a month past 12, an hour past 23, too few numbers,
    // an unknown AM/PM word, an unknown month name and digit runs too long to read. Each is no
    // date for IsDate and error 13 for CDate.
    for (const char* bad : {"", "abc", "31/02/2026", "13/13/2026", "25:00", "13/12", "1.5", "12:00 XM",
                            "Foo 1 2026", "99999999999999999999/1/1", "1/1/2026 99999999999999999999:00"}) {
        EXPECT_FALSE(vb::IsDate(bad)) << bad;
        EXPECT_VB_ERROR(13, vb::CDate(bad)) << bad;
    }
    // What CStr writes, CDate reads back.
    for (const auto d : {vb::DateSerial(1999, 2, 28), vb::TimeSerial(23, 59, 59),
                         vb::DateSerial(2030, 6, 1) + vb::TimeSerial(0, 0, 1)})
        EXPECT_DOUBLE_EQ(vb::CDate(vb::CStr(d)).serial, d.serial);
    // A number converts to a date when it is in range (1e9 is not, so error 6), yet IsDate answers
    // false for a number.
    EXPECT_DOUBLE_EQ(vb::CDate(45000.5).serial, 45000.5);
    EXPECT_VB_ERROR(6, vb::CDate(1e9));
    EXPECT_FALSE(vb::IsDate(45000));
}

TEST(Rounding, IntFixRoundHex) {
    // Int floors, so -2.5 gives -3, while Fix truncates to -2; Round(1.25, 1) scales to 12.5 and
    // rounds to the even 12.
    EXPECT_EQ(vb::Int(-2.5), -3);
    EXPECT_EQ(vb::Fix(-2.5), -2);
    EXPECT_EQ(vb::Round(2.5), 2);
    EXPECT_EQ(vb::Round(3.5), 4);
    EXPECT_DOUBLE_EQ(vb::Round(1.25, 1), 1.2);
    EXPECT_DOUBLE_EQ(vb::Round(1.25, 400), 1.25); // more decimals than a Double holds
    EXPECT_VB_ERROR(5, vb::Round(1, -1));
    EXPECT_EQ(vb::Hex(255), "FF");
    EXPECT_EQ(vb::Hex(-1), "FFFFFFFF");
    EXPECT_EQ(vb::Oct(8), "10");
}

TEST(VariantLong, OutOfRangeLongIsOverflow) {
    // A long Variant is checked against the 32-bit range: 2147483648 is one past the largest Long.
    EXPECT_EQ(vb::Variant(2147483647L).Type(), vb::VarType::Long);
    EXPECT_VB_ERROR(6, vb::Variant(2147483648L));
    EXPECT_VB_ERROR(6, vb::Variant(-2147483649L));
}

} // namespace
