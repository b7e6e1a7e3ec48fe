/*
 * Drives vb::Format through tables of value, pattern and expected text, grouped into dates, named
 * formats, number placeholders and sections, values whose kind differs from the pattern's, and
 * text placeholders. Check runs each case and names the pattern in any failure, and At builds the
 * date-time values that the date tests share.
 */
#include "platform/vb/Format.h"

#include "platform/vb/DateTime.h"

#include <gtest/gtest.h>

namespace {

// Adds the TimeSerial of the hour, minute and second to the DateSerial; the time parts default to
// zero.
vb::Date At(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    return vb::DateSerial(y, m, d) + vb::TimeSerial(h, n, s);
}

struct Case {
    vb::Variant value;
    const char* pattern;
    const char* expected;
};

void Check(const std::vector<Case>& cases) {
    for (const auto& c : cases)
        EXPECT_EQ(vb::Format(c.value, c.pattern), c.expected) << "pattern [" << c.pattern << ']';
}

TEST(FormatDate, PatternsUsedByTheLogsAndTheAddIn) {
    // The hour is past 12, so the 24-hour cases differ from the AM/PM ones, where 14 shows as 2
    // and hour 0 as 12.
    const auto d = At(2026, 12, 13, 14, 5, 9);
    // In y q w ww, month 12 gives the quarter (12 - 1) / 3 + 1 = 4. In hh:mm, the mm follows an
    // hour token across the ':' and so reads as minutes.
    Check({
        {d, "dd/mm/yyyy hh:nn:ss", "13/12/2026 14:05:09"},
        {d, "yyyymmdd", "20261213"},
        {d, "ddmmyyyy", "13122026"},
        {d, "hh:nn:ss", "14:05:09"},
        {d, "dd mmm yyyy", "13 Dec 2026"},
        {d, "hh:nn dd/mmm/yyyy", "14:05 13/Dec/2026"},
        {d, "HH:NN DD/MMM/YYYY", "14:05 13/Dec/2026"}, // letters ignore case
        {d, "d/m/yy", "13/12/26"},
        {At(2026, 1, 2, 3, 4, 5), "d/m/yy h:n:s", "2/1/26 3:4:5"},
        {d, "dddd, d mmmm yyyy", "Sunday, 13 December 2026"},
        {d, "ddd", "Sun"},
        {d, "ddddd", "13/12/2026"},
        {d, "dddddd", "13 December 2026"},
        {d, "ttttt", "14:05:09"},
        {d, "c", "13/12/2026 14:05:09"},
        {d, "y q w ww", "347 4 1 51"},
        {d, "hh:mm", "14:05"}, // m after h is minutes
        {d, "mm/dd", "12/13"}, // otherwise the month
        {d, "h:nn AM/PM", "2:05 PM"},
        {d, "h:nn am/pm", "2:05 pm"},
        {d, "hA/P", "2P"},
        {At(2026, 12, 13, 0, 30), "h:nn AM/PM", "12:30 AM"},
        {At(2026, 12, 13, 0, 30), "hh:nn", "00:30"},
        {d, "\"Built \"yyyy", "Built 2026"},
        {d, "\\d\\a\\y d", "day 13"},
        {d, "hh:nn \"am/pm\"", "14:05 am/pm"}, // quoted AM/PM is text and keeps the 24-hour clock
    });
}

TEST(FormatDate, NamedFormats) {
    // Medium Time expands to hh:nn AMPM, so its hour is zero-padded on the 12-hour clock and 14
    // becomes 02.
    const auto d = At(2026, 12, 13, 14, 5, 9);
    Check({
        {d, "General Date", "13/12/2026 14:05:09"},
        {vb::DateSerial(2026, 12, 13), "General Date", "13/12/2026"},
        {vb::TimeSerial(14, 5, 9), "General Date", "14:05:09"},
        {d, "Long Date", "13 December 2026"},
        {d, "long date", "13 December 2026"},
        {d, "Medium Date", "13-Dec-26"},
        {d, "Short Date", "13/12/2026"},
        {d, "Long Time", "14:05:09"},
        {d, "Medium Time", "02:05 PM"},
        {d, "Short Time", "14:05"},
    });
}

TEST(FormatNumber, PlaceholdersGroupingAndRounding) {
    // Worked cases: 999.5 with #,##0 carries to 1000 and groups it. 99999 with 0.0E+00 rounds
    // 9.9999 to 10.0 and moves the extra digit into the exponent. 1234567890 with #,##0,, is
    // divided by 1000 twice to 1234.56789 before it rounds to 1,235.
    Check({
        {5, "0", "5"},
        {2.5, "0", "3"}, // Format rounds halves away from zero, unlike CLng
        {3.5, "0", "4"},
        {-2.5, "0", "-3"},
        {7, "00", "07"},
        {7, "000", "007"},
        {123.4, "00000", "00123"},
        {12, "0000", "0012"},
        {12345, "00", "12345"}, // the integer part never loses digits
        {1234567, "#,##0", "1,234,567"},
        {0, "#,##0", "0"},
        {999.5, "#,##0", "1,000"},
        {-1234, "#,##0", "-1,234"},
        {1.005, "0.00", "1.01"}, // rounded on decimal digits, not on the binary value
        {2, "0.00", "2.00"},
        {0.125, "0.00", "0.13"},
        {1234.5, "#,##0.00", "1,234.50"},
        {5, "#.##", "5."},
        {0.5, "#.##", ".5"},
        {1.5, ".00", "1.50"},
        {0.5, "0%", "50%"},
        {5, "0\\%", "5%"}, // an escaped % is only a character
        {12345, "0.00E+00", "1.23E+04"},
        {0.00012, "0.00E+00", "1.20E-04"},
        {12345, "0.0e-0", "1.2e4"},
        {99999, "0.0E+00", "1.0E+05"},
        {1234567890, "#,##0,,", "1,235"}, // commas before the end scale by thousands
        {5551234, "000-0000", "555-1234"},
        {42, "\"No. \"0", "No. 42"},
        {true, "0", "-1"},
        {vb::Variant(), "0", "0"},
        {vb::Date{1.5}, "0.00", "1.50"},
    });
}

TEST(FormatNumber, SectionsAndNamedFormats) {
    // -1234.5 takes the bracketed second section as its magnitude, with no minus. -3 meets an
    // empty second section and falls back to the first with a minus. Null reaches the fourth
    // section, whose quoted text prints as written.
    Check({
        {-1234.5, "#,##0.00;(#,##0.00)", "(1,234.50)"},
        {1234.5, "#,##0.00;(#,##0.00)", "1,234.50"},
        {0, "0;-0;\"zero\"", "zero"},
        {-3, "0;;\"zero\"", "-3"}, // an empty negative section falls back to the first with a sign
        {vb::Null{}, "0;-0;0;\"none\"", "none"},
        {vb::Null{}, "0", ""},
        {0.256, "Percent", "25.60%"},
        {1234.5, "Fixed", "1234.50"},
        {1234.5, "Standard", "1,234.50"},
        {1234.5, "Currency",
         "\xA3"
         "1,234.50"},
        {-1234.5, "Currency",
         "-\xA3"
         "1,234.50"},
        {12345, "Scientific", "1.23E+04"},
        {1.5, "General Number", "1.5"},
        {0, "Yes/No", "No"},
        {5, "Yes/No", "Yes"},
        {-1, "True/False", "True"},
        {0, "On/Off", "Off"},
    });
}

TEST(Format, ValuesMeetPatternsOfAnotherKind) {
    // Text is read as a number or a date only when the pattern calls for one, and text that parses
    // as neither comes back unchanged.
    Check({
        {1.5, "", "1.5"},
        {true, "", "True"},
        {vb::Variant(), "", ""},
        {vb::Null{}, "", ""},
        {"12.5", "0.00", "12.50"},              // numeric text is a number
        {"13/12/2026", "yyyymmdd", "20261213"}, // date text is a date
        {"abc", "0.00", "abc"},                 // other text is left alone
        {"abc", "dd/mm/yyyy", "abc"},
        {46369, "dd/mm/yyyy", "13/12/2026"}, // a number meets a date pattern as its serial
        {vb::Date{46369}, "", "13/12/2026"},
    });
}

TEST(FormatText, PlaceholdersAndCase) {
    // @ pads with blanks and & pads with nothing, on the left unless ! fills from the left. Text
    // longer than the slots keeps every character, with the surplus placed on the side away from
    // the fill.
    Check({
        {"abc", ">", "ABC"},
        {"ABC", "<", "abc"},
        {"abc", "@@@@@", "  abc"},
        {"abc", "!@@@@@", "abc  "},
        {"ab", "&&&&", "ab"},
        {"5551234567", "(@@@) @@@-@@@@", "(555) 123-4567"},
        {"abcdef", "@@@", "abcdef"}, // nothing is cut
        {"abcdef", "!@@@", "abcdef"},
        {12, "@@@@", "  12"},
    });
}

} // namespace
