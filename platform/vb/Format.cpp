/*
 * Implements Format by first deciding from the pattern's unquoted characters whether it formats
 * numbers, text or dates, then converting the Variant to that kind and rendering it. Every parser
 * walks the pattern through Scan, which hands quoted and escaped text to a literal callback and
 * every other character to a visitor. Numbers pass through a Decimal of 15 significant digits and
 * are rounded as decimal digits rather than as a binary double, so 1.005 to two places gives 1.01.
 * Named formats are looked up before classification, and most of them map onto ordinary patterns.
 */
#include "platform/vb/Format.h"

#include "platform/vb/Conversion.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace vb {

namespace {

// std::tolower is undefined for negative char values other than EOF, so the byte goes through
// unsigned char first.
char Lower(char c) noexcept {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Calls f(index, character) for every character of the pattern outside quotes and escapes, and
// literal(text) for quoted and escaped text.
template <typename Visit, typename Literal>
void Scan(std::string_view pattern, Visit visit, Literal literal) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '"') {
            // An unclosed quote runs to the end of the pattern; i lands on the closing quote,
            // which the loop's ++i then skips.
            const auto close = pattern.find('"', i + 1);
            const auto end = close == std::string_view::npos ? pattern.size() : close;
            literal(pattern.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '\\') {
            // A backslash at the very end has nothing to escape and is dropped.
            if (i + 1 < pattern.size())
                literal(pattern.substr(++i, 1));
        } else {
            // The visitor returns the index of the last character it used, so a token of several
            // characters moves the loop past itself; returning i consumes one character.
            i = visit(i, c);
        }
    }
}

// Always returns at least one section, and an empty pattern gives one empty section. Quotes and
// escapes stay in the text so that each section can be scanned again, and an escaped or quoted ';'
// stays in its section. For example, 0;;"zero" splits into 0, an empty section and "zero".
std::vector<std::string> Sections(std::string_view pattern) {
    std::vector<std::string> sections(1);
    bool quoted = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '"')
            quoted = !quoted;
        if (!quoted && c == '\\' && i + 1 < pattern.size()) {
            sections.back() += c;
            sections.back() += pattern[++i];
            continue;
        }
        if (!quoted && c == ';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

// ---- Classification ------------------------------------------------------------------------------

enum class Kind { Number, Date, Text };

// Precedence decides the kind. Any 0 or # makes the pattern numeric even beside date letters;
// otherwise @ & < > make it text, and otherwise date letters make it a date. A pattern with none
// of these counts as numeric.
Kind Classify(std::string_view pattern) {
    bool digits = false, text = false, date = false;
    Scan(
        pattern,
        [&](std::size_t i, char c) {
            switch (Lower(c)) {
            case '0':
            case '#':
                digits = true;
                break;
            case '@':
            case '&':
            case '<':
            case '>':
                text = true;
                break;
            case 'd':
            case 'm':
            case 'y':
            case 'h':
            case 'n':
            case 's':
            case 'w':
            case 'q':
            case 'c':
                date = true;
                break;
            // A lone t is ordinary text; only the start of ttttt is a date token.
            case 't':
                date = date || StartsWithNoCase(pattern.substr(i), "ttttt");
                break;
            // Likewise a counts only as the start of am/pm, a/p or ampm, compared without regard
            // to case.
            case 'a':
                date = date || StartsWithNoCase(pattern.substr(i), "am/pm") ||
                       StartsWithNoCase(pattern.substr(i), "a/p") ||
                       StartsWithNoCase(pattern.substr(i), "ampm");
                break;
            default:
                break;
            }
            return i;
        },
        [](std::string_view) {});
    if (digits)
        return Kind::Number;
    if (text)
        return Kind::Text;
    return date ? Kind::Date : Kind::Number;
}

// ---- Numbers ---------------------------------------------------------------------------------------

// A non-negative decimal: 0.digits x 10^exponent, no leading or trailing zeros; empty digits is zero.
struct Decimal {
    std::string digits;
    // 1234.5 is held as digits 12345 with exponent 4.
    int exponent{0};
};

// Keeps the form after digits are cut or rounded: zero always ends up as empty digits with
// exponent 0.
void Normalise(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

// The value's 15 significant digits, which is all of a Double that VB shows.
Decimal ToDecimal(double v) {
    Decimal d;
    if (v == 0)
        return d;
    char buffer[64];
    // %.14e writes one digit, the point and 14 more, so buffer[0] and the 14 digits after the
    // point are the 15 significant digits. v must not be negative, or buffer[0] would be the sign;
    // every caller in this file passes a magnitude.
    std::snprintf(buffer, sizeof buffer, "%.14e", v);
    d.digits = std::string(1, buffer[0]) + std::string(buffer + 2, 14);
    // One is added because the printed exponent is for d.ddd, not 0.dddd. For example, 1234.5
    // prints as 1.23450000000000e+03, which gives exponent 4 and digits 12345 after Normalise.
    d.exponent = std::atoi(std::strchr(buffer, 'e') + 1) + 1;
    Normalise(d);
    return d;
}

// Rounds to `fraction` decimals, halves away from zero.
void RoundAt(Decimal& d, int fraction) {
    // keep counts the digits that survive, those before the point plus the wanted decimals. For
    // 1.005 to two places (digits 1005, exponent 1), keep is 3; the digit there is 5, so 100
    // becomes 101, which is 1.01. Rounding the magnitude makes halves go away from zero.
    const int keep = d.exponent + fraction;
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    // Here the first digit lies at least two places below the last kept place, so the value
    // becomes zero. A keep of exactly 0 still rounds, so 0.6 to no decimals gives 1.
    if (keep < 0) {
        d = {};
        return;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        // Carries through nines, and a new leading 1 adds a place when all were nines. For
        // example, 999.5 to no decimals gives 999, then 000, then 1000 with exponent 4.
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9')
            d.digits[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[static_cast<std::size_t>(i)];
        }
    }
    Normalise(d);
}

// Pads with zeros where the exponent reaches past the stored digits, so digits 1 with exponent 4
// give 1000. Values below 1 give an empty string, so a zero integer part shows only when a 0
// placeholder demands it.
std::string IntegerDigits(const Decimal& d) {
    if (d.exponent <= 0)
        return {};
    std::string s = d.digits.substr(0, static_cast<std::size_t>(d.exponent));
    s.resize(static_cast<std::size_t>(d.exponent), '0');
    return s;
}

// Positions outside the stored digits read as '0'. For example, digits 5 with exponent -1 and a
// count of 2 give 05.
std::string FractionDigits(const Decimal& d, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        const int at = d.exponent + i;
        s += at >= 0 && at < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(at)] : '0';
    }
    return s;
}

// A comma goes before each digit whose distance from the end is a multiple of three, so 1234567
// becomes 1,234,567.
std::string Group(const std::string& digits) {
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// placeholder holds 0 or # for digit items and the E or e to print for an exponent; text is used
// only by literals.
struct NumberItem {
    enum Kind { Literal, IntDigit, Point, FracDigit, Exponent } kind;
    char placeholder{0};
    std::string text;
};

struct NumberSection {
    std::vector<NumberItem> items;
    std::vector<char> intPlaceholders, fracPlaceholders;
    bool grouping{false};
    int scale{0}, percent{0};
    bool scientific{false}, exponentPlus{false};
    // Counts only 0 placeholders after the E; a # there adds no minimum digit.
    int exponentDigits{0};
};

NumberSection ParseNumberSection(std::string_view pattern) {
    NumberSection section;
    bool seenPoint = false, inExponent = false;
    auto literal = [&](std::string_view text) {
        section.items.push_back({NumberItem::Literal, 0, std::string(text)});
    };
    Scan(
        pattern,
        [&](std::size_t i, char c) -> std::size_t {
            if (c == '0' || c == '#') {
                // Exponent digits are only counted, because the single Exponent item prints them
                // all.
                if (inExponent) {
                    section.exponentDigits += c == '0';
                } else if (seenPoint) {
                    section.fracPlaceholders.push_back(c);
                    section.items.push_back({NumberItem::FracDigit, c, {}});
                } else {
                    section.intPlaceholders.push_back(c);
                    section.items.push_back({NumberItem::IntDigit, c, {}});
                }
                return i;
            }
            if (c == '.' && !seenPoint && !inExponent) {
                seenPoint = true;
                section.items.push_back({NumberItem::Point, 0, {}});
                return i;
            }
            if (c == ',' && !seenPoint && !inExponent) {
                // The whole run of commas is one token. Between integer placeholders it turns on
                // grouping. After them, with no placeholder following, each comma divides by 1000,
                // so #,##0,, sets grouping and a scale of 2. Commas before any integer placeholder
                // produce nothing, and commas after the point are literals.
                std::size_t end = i;
                while (end < pattern.size() && pattern[end] == ',')
                    ++end;
                const bool placeholderFollows =
                    end < pattern.size() && (pattern[end] == '0' || pattern[end] == '#');
                if (!section.intPlaceholders.empty() && placeholderFollows)
                    section.grouping = true;
                else if (!section.intPlaceholders.empty())
                    section.scale += static_cast<int>(end - i);
                return end - 1;
            }
            if (c == '%') {
                ++section.percent;
                literal("%");
                return i;
            }
            // E or e is an exponent only when a sign follows it; the sign is consumed here.
            if ((c == 'E' || c == 'e') && i + 1 < pattern.size() &&
                (pattern[i + 1] == '+' || pattern[i + 1] == '-') && !inExponent) {
                inExponent = section.scientific = true;
                section.exponentPlus = pattern[i + 1] == '+';
                section.items.push_back({NumberItem::Exponent, c, {}});
                return i + 1;
            }
            literal(std::string_view(&pattern[i], 1));
            return i;
        },
        literal);
    return section;
}

std::string RenderNumber(const NumberSection& section, double v) {
    // Scaling happens before rounding, so 1234567890 with a scale of 2 becomes 1234.56789 and
    // rounds to 1235.
    v *= std::pow(100.0, section.percent);
    v /= std::pow(1000.0, section.scale);
    const int intCount = static_cast<int>(section.intPlaceholders.size());
    const int fracCount = static_cast<int>(section.fracPlaceholders.size());

    Decimal d = ToDecimal(v);
    int exponent10 = 0;
    // Shifts the point so that intCount digits precede it and moves the difference into
    // exponent10. For 12345 with 0.00E+00, the exponent is 5 and there is one integer placeholder,
    // so exponent10 is 4 and 1.2345 rounds to 1.23.
    if (section.scientific && !d.digits.empty()) {
        exponent10 = d.exponent - intCount;
        d.exponent = intCount;
        RoundAt(d, fracCount);
        // A carry into a new integer digit moves into the exponent: 99999 with 0.0E+00 gives
        // 9.9999, which rounds to 10.0 and prints as 1.0E+05.
        if (d.exponent > intCount) {
            ++exponent10;
            d.exponent = intCount;
        }
    } else {
        RoundAt(d, fracCount);
    }

    std::string whole = IntegerDigits(d);
    int minimum = 0;
    // minimum counts the placeholders from the first 0 to the end. For #,##0 it is 1, so zero
    // still prints 0; 00000 pads 123 to 00123.
    for (int k = 0; k < intCount; ++k)
        if (section.intPlaceholders[static_cast<std::size_t>(k)] == '0') {
            minimum = intCount - k;
            break;
        }
    if (static_cast<int>(whole.size()) < minimum)
        whole.insert(0, static_cast<std::size_t>(minimum) - whole.size(), '0');
    // Grouping runs after padding, and its commas become characters of whole that the IntDigit
    // items hand out.
    if (section.grouping)
        whole = Group(whole);

    std::string fraction = FractionDigits(d, fracCount);
    auto kept = fraction.size();
    // Only trailing # positions lose their zeros, so 0.5 with #.## keeps 5 out of 50.
    while (kept > 0 && section.fracPlaceholders[kept - 1] == '#' && fraction[kept - 1] == '0')
        --kept;
    fraction.resize(kept);

    std::string out;
    int intIndex = 0, fracIndex = 0;
    const int wholeLength = static_cast<int>(whole.size());
    for (const auto& item : section.items) {
        switch (item.kind) {
        case NumberItem::Literal:
            out += item.text;
            break;
        case NumberItem::IntDigit: {
            // Digits fill the placeholders from the right; the first takes all that are left over.
            const int from = intIndex == 0 ? 0 : wholeLength - (intCount - intIndex);
            // Counting from the right, to is one past the last character this placeholder shows; a
            // result of to <= 0 means nothing is left for it. For 000-0000 and 5551234, the
            // placeholders show 5, 5, 5, then 1, 2, 3, 4 around the literal '-'.
            const int to = wholeLength - (intCount - intIndex - 1);
            if (to > 0)
                out.append(whole, static_cast<std::size_t>(std::max(from, 0)),
                           static_cast<std::size_t>(to - std::max(from, 0)));
            ++intIndex;
            break;
        }
        case NumberItem::Point:
            // With no integer placeholders, the integer digits are written before the point, so
            // 1.5 with .00 gives 1.50.
            if (intCount == 0)
                out += whole;
            out += '.';
            break;
        case NumberItem::FracDigit:
            if (fracIndex < static_cast<int>(fraction.size()))
                out += fraction[static_cast<std::size_t>(fracIndex)];
            ++fracIndex;
            break;
        case NumberItem::Exponent: {
            std::string digits = std::to_string(std::abs(exponent10));
            // The exponent is padded to the count of its 0 placeholders. A + appears only for E+,
            // and E- shows a sign only for negative exponents, so 12345 with 0.0e-0 gives 1.2e4.
            if (static_cast<int>(digits.size()) < section.exponentDigits)
                digits.insert(0, static_cast<std::size_t>(section.exponentDigits) - digits.size(), '0');
            out += item.placeholder;
            out += exponent10 < 0 ? "-" : section.exponentPlus ? "+" : "";
            out += digits;
            break;
        }
        }
    }
    return out;
}

std::string FormatNumber(double v, std::string_view pattern) {
    const auto sections = Sections(pattern);
    // A non-empty second section prints the magnitude with no added sign, leaving any sign or
    // brackets to that section. An empty second section falls through to the first section with a
    // leading '-'.
    if (v < 0 && sections.size() >= 2 && !sections[1].empty())
        return RenderNumber(ParseNumberSection(sections[1]), -v);
    // Only an exact zero selects the third section, not a value that merely rounds to zero.
    if (v == 0 && sections.size() >= 3 && !sections[2].empty())
        return RenderNumber(ParseNumberSection(sections[2]), 0);
    // Happens when the pattern begins with ';'.
    if (sections[0].empty())
        return DoubleToString(v);
    const auto text = RenderNumber(ParseNumberSection(sections[0]), std::fabs(v));
    return v < 0 ? "-" + text : text;
}

// ---- Dates -----------------------------------------------------------------------------------------

std::string Two(int n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    return buffer;
}

std::string FormatDate(Date date, std::string_view pattern);

std::string GeneralDate(Date date) {
    return DateToString(date);
}

// Counts days from the first of January of the same year, plus one, so that day is day 1.
int DayOfYear(Date date, const DateParts& p) {
    return static_cast<int>(DateDiff("d", DateSerial(p.year, 1, 1), date)) + 1;
}

// Whether an AM/PM token outside quotes asks for the 12-hour clock.
bool HasAmPm(std::string_view pattern) {
    // This is decided over the whole pattern before rendering, because an hour token may come
    // before its marker. A quoted am/pm is never visited and so keeps the 24-hour clock.
    bool found = false;
    Scan(
        pattern,
        [&](std::size_t i, char) {
            found = found || StartsWithNoCase(pattern.substr(i), "am/pm") ||
                    StartsWithNoCase(pattern.substr(i), "a/p") || StartsWithNoCase(pattern.substr(i), "ampm");
            return i;
        },
        [](std::string_view) {});
    return found;
}

std::string FormatDate(Date date, std::string_view pattern) {
    const auto p = SplitDate(date);
    const bool twelveHour = HasAmPm(pattern);
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int hour = twelveHour ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;
    std::string out;
    // Set when the last letter token was an hour, so that a following m or mm means minutes.
    // Separators, quoted text and the other early returns leave it unchanged, which is how hh:mm
    // still reads mm as minutes.
    bool afterHour = false;
    auto literal = [&](std::string_view text) { out.append(text); };
    Scan(
        pattern,
        [&](std::size_t i, char c) -> std::size_t {
            const char l = Lower(c);
            // run counts the letter's repeats regardless of case. take caps how many this token
            // uses, and the letters left over start a new token, so seven d's give the long date
            // followed by the day number.
            std::size_t run = 1;
            while (i + run < pattern.size() && Lower(pattern[i + run]) == l)
                ++run;
            auto take = [&](std::size_t most) { return std::min(run, most); };
            std::size_t used = 1;
            bool hourToken = false;
            switch (l) {
            case 'd':
                used = take(6);
                if (used == 1)
                    out += std::to_string(p.day);
                else if (used == 2)
                    out += Two(p.day);
                else if (used == 3)
                    out += WeekdayName(Weekday(date), true);
                else if (used == 4)
                    out += WeekdayName(Weekday(date));
                else if (used == 5)
                    out += FormatDate(date, "dd/mm/yyyy");
                else
                    out += FormatDate(date, "dd mmmm yyyy");
                break;
            case 'm':
                // Three or four m's are always a month name, even after an hour.
                used = take(4);
                if (afterHour && used <= 2)
                    out += used == 1 ? std::to_string(p.minute) : Two(p.minute);
                else if (used == 1)
                    out += std::to_string(p.month);
                else if (used == 2)
                    out += Two(p.month);
                else
                    out += MonthName(p.month, used == 3);
                break;
            case 'y':
                // A run of three y's uses two for the year, and the remaining y then gives the day
                // of the year.
                used = run >= 4 ? 4 : run >= 2 ? 2 : 1;
                if (used == 4)
                    out += std::to_string(p.year);
                else if (used == 2)
                    out += Two(p.year % 100);
                else
                    out += std::to_string(DayOfYear(date, p));
                break;
            case 'h':
                used = take(2);
                out += used == 1 ? std::to_string(hour) : Two(hour);
                hourToken = true;
                break;
            case 'n':
                used = take(2);
                out += used == 1 ? std::to_string(p.minute) : Two(p.minute);
                break;
            case 's':
                used = take(2);
                out += used == 1 ? std::to_string(p.second) : Two(p.second);
                break;
            case 'w':
                used = take(2);
                if (used == 1) {
                    out += std::to_string(Weekday(date));
                } else {
                    const Date newYear = DateSerial(p.year, 1, 1);
                    out += std::to_string(DateDiff("ww", newYear, date) + 1);
                }
                break;
            case 'q':
                // The quarter comes from the month: month 12 gives (12 - 1) / 3 + 1 = 4. Each q is
                // one token, so qq prints the quarter twice.
                out += std::to_string((p.month - 1) / 3 + 1);
                break;
            case 'c':
                out += GeneralDate(date);
                break;
            case 't':
                // Fewer than five t's are plain characters, each copied as itself.
                if (run < 5) {
                    out += c;
                    return i;
                }
                used = 5;
                out += FormatDate(date, "hh:nn:ss");
                break;
            case 'a': {
                const bool pm = p.hour >= 12;
                if (StartsWithNoCase(pattern.substr(i), "am/pm")) {
                    // Only the first letter's case decides the output's case, so am/pm gives pm;
                    // ampm always gives upper case.
                    const bool lower = c == 'a';
                    out += pm ? (lower ? "pm" : "PM") : (lower ? "am" : "AM");
                    return i + 4;
                }
                if (StartsWithNoCase(pattern.substr(i), "a/p")) {
                    const bool lower = c == 'a';
                    out += pm ? (lower ? "p" : "P") : (lower ? "a" : "A");
                    return i + 2;
                }
                if (StartsWithNoCase(pattern.substr(i), "ampm")) {
                    out += pm ? "PM" : "AM";
                    return i + 3;
                }
                out += c;
                return i;
            }
            default:
                out += c;
                return i;
            }
            afterHour = hourToken;
            return i + used - 1;
        },
        literal);
    return out;
}

// ---- Text ------------------------------------------------------------------------------------------

std::string FormatText(const std::string& value, std::string_view pattern) {
    // The first pass counts @ and & slots, notes !, and applies < and > to the whole text, with
    // the later one winning. The second pass therefore knows how the text lines up before it
    // writes any slot.
    std::size_t slots = 0;
    bool leftFill = false;
    std::string text = value;
    Scan(
        pattern,
        [&](std::size_t i, char c) {
            if (c == '@' || c == '&')
                ++slots;
            else if (c == '!')
                leftFill = true;
            else if (c == '<')
                text = LCase(text);
            else if (c == '>')
                text = UCase(text);
            return i;
        },
        [](std::string_view) {});
    // Without slots, only the case change applies, so > alone upper-cases the value.
    if (slots == 0)
        return text;
    // Extra characters are never cut. They are written at the first slot when filling from the
    // right, or after the last slot when filling from the left, so abcdef with @@@ stays abcdef.
    const std::size_t overflow = text.size() > slots ? text.size() - slots : 0;
    std::string out;
    std::size_t slot = 0;
    auto literal = [&](std::string_view s) { out.append(s); };
    Scan(
        pattern,
        [&](std::size_t i, char c) {
            if (c == '!' || c == '<' || c == '>')
                return i;
            if (c != '@' && c != '&') {
                out += c;
                return i;
            }
            // Index of the character this slot shows; slots past the text are blank or empty.
            std::optional<std::size_t> at;
            if (leftFill) {
                if (slot < text.size())
                    at = slot;
            } else if (slot + text.size() >= slots) {
                at = slot + text.size() - slots;
            }
            if (!leftFill && slot == 0 && overflow > 0)
                out.append(text, 0, overflow);
            if (at)
                out += text[*at];
            else if (c == '@')
                out += ' ';
            if (leftFill && slot + 1 == slots && overflow > 0)
                out.append(text, slots, std::string::npos);
            ++slot;
            return i;
        },
        literal);
    return out;
}

// ---- Named formats ---------------------------------------------------------------------------------

struct Named {
    const char* name;
    const char* pattern;
};

// FormatNamed matches these against the lower-cased name and formats through Format with the
// pattern; none of the patterns is itself a name, so the recursion stops there.
constexpr Named kNamed[] = {
    {"short date", "dd/mm/yyyy"},
    {"long date", "dd mmmm yyyy"},
    {"medium date", "dd-mmm-yy"},
    {"long time", "hh:nn:ss"},
    {"medium time", "hh:nn AMPM"},
    {"short time", "hh:nn"},
    {"fixed", "0.00"},
    {"standard", "#,##0.00"},
    {"percent", "0.00%"},
    {"currency", "\xA3#,##0.00"},
    {"scientific", "0.00E+00"},
};

// Numbers and Empty go through CDbl, otherwise a Date gives its serial and text goes through
// ParseNumber; any other value gives nothing, and the caller then falls back to CStr.
std::optional<double> NumberOf(const Variant& value) {
    if (value.IsEmpty() || value.IsNumeric())
        return CDbl(value);
    if (const auto* d = value.Get<Date>())
        return d->serial;
    if (const auto* s = value.String())
        return ParseNumber(*s);
    return std::nullopt;
}

// Text is tried as a date before its numeric value, and a number that is a valid date serial also
// becomes a Date.
std::optional<Date> DateOf(const Variant& value) {
    if (const auto* d = value.Get<Date>())
        return *d;
    if (const auto* s = value.String()) {
        if (const auto date = ParseDate(*s))
            return date;
    }
    const auto number = NumberOf(value);
    if (number && IsValidDateSerial(*number))
        return Date{*number};
    return std::nullopt;
}

// Returns nothing for an unknown name, so Format goes on to treat the pattern as an ordinary one.
// The yes/no style names give the first word for any non-zero number and the second word for zero;
// values that are not numbers come back as CStr.
std::optional<std::string> FormatNamed(const Variant& value, std::string_view pattern) {
    const auto name = LCase(pattern);
    if (name == "general date") {
        const auto date = DateOf(value);
        return date ? GeneralDate(*date) : CStr(value);
    }
    if (name == "general number") {
        const auto number = NumberOf(value);
        return number ? DoubleToString(*number) : CStr(value);
    }
    const char* words[][3] = {
        {"yes/no", "Yes", "No"}, {"true/false", "True", "False"}, {"on/off", "On", "Off"}};
    for (const auto& w : words) {
        if (name != w[0])
            continue;
        const auto number = NumberOf(value);
        if (!number)
            return CStr(value);
        return *number != 0 ? w[1] : w[2];
    }
    for (const auto& named : kNamed)
        if (name == named.name)
            return Format(value, named.pattern);
    return std::nullopt;
}

} // namespace

std::string Format(const Variant& value, std::string_view pattern) {
    // Null is never converted: only a fourth section produces output, rendered as if the value
    // were zero.
    if (value.IsNull()) {
        const auto sections = Sections(pattern);
        return sections.size() >= 4 ? RenderNumber(ParseNumberSection(sections[3]), 0) : std::string{};
    }
    if (pattern.empty())
        return CStr(value);
    // Names are tried first, because a name such as Short Date would otherwise classify as date
    // letters.
    if (auto named = FormatNamed(value, pattern))
        return *named;
    const auto kind = Classify(pattern);
    if (kind == Kind::Text)
        return FormatText(CStr(value), pattern);
    // A Date goes to date formatting under a numeric pattern only when the raw pattern holds no 0
    // or # at all. That means the pattern has no tokens of any kind, so FormatDate just copies its
    // characters.
    const bool isDate = value.Get<Date>() != nullptr;
    if (kind == Kind::Date ||
        (isDate && kind == Kind::Number && pattern.find_first_of("0#") == std::string_view::npos)) {
        const auto date = DateOf(value);
        return date ? FormatDate(*date, pattern) : CStr(value);
    }
    const auto number = NumberOf(value);
    return number ? FormatNumber(*number, pattern) : CStr(value);
}

} // namespace vb
