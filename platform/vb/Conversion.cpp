/*
 * Implements VB-style conversions over a Variant. Text reaches numbers along two paths: Val strips
 * blanks, tabs and line feeds and reads whatever number leads, while ParseNumber, behind CDbl and
 * IsNumeric, trims the ends and accepts the text only when ScanDecimal or RadixLiteral consumes
 * all of it. Dates are parsed by splitting the text into number, word and separator tokens, taking
 * the time out with TakeTime and reading what remains with TakeDay. CLng, CInt and CByte all go
 * through CDbl, round halves to even and then check the range, while CStr and CDate visit the
 * Variant's alternatives directly.
 */
#include "platform/vb/Conversion.h"

#include "platform/vb/DateTime.h"
#include "platform/vb/Error.h"
#include "platform/vb/ResumeNext.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace vb {

namespace {

bool IsDigit(char c) noexcept {
    return c >= '0' && c <= '9';
}
bool IsSpace(char c) noexcept {
    return IsBlank(c) || IsLineBreak(c);
}

// Hex letters are read in either case; 99 lies above any base used here, so the digit loops stop
// at any other character.
int DigitValue(char c) noexcept {
    if (IsDigit(c))
        return c - '0';
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper >= 'A' && upper <= 'F' ? upper - 'A' + 10 : 99;
}

// "&H..." / "&O..." after the '&': the number of its digits in `base`, as Integer when it fits 16
// bits and no '&' follows, else as Long. Sets `used` to the characters read (0: not a number).
double RadixLiteral(std::string_view s, std::size_t& used) {
    // used starts at 0 and is set only after the digits are read, so an early return or an
    // overflow raised inside the loop leaves it at 0.
    used = 0;
    if (s.size() < 2 || s[0] != '&')
        return 0;
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(s[1])));
    const int base = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
    if (base == 0)
        return 0;
    std::size_t i = 2;
    unsigned long long value = 0;
    for (; i < s.size() && DigitValue(s[i]) < base; ++i) {
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(DigitValue(s[i]));
        // Checked after each digit so the value cannot grow past 32 bits unnoticed: "&H123456789"
        // raises on its ninth digit.
        if (value > 0xFFFFFFFFull)
            Raise(err::Overflow);
    }
    if (i == 2)
        return 0;
    const bool asLong = i < s.size() && s[i] == '&';
    used = asLong ? i + 1 : i;
    // Traced: "&HFFFF" gives 65535, which fits 16 bits and reinterprets as Integer -1; "&HFFFF&"
    // skips this and stays Long 65535; "&H10000" does not fit 16 bits and stays 65536.
    if (!asLong && value <= 0xFFFF)
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// Reads [sign] digits [. digits] [E|D [sign] digits] from the start of s into `number` (with 'D'
// written as 'E' and commas dropped when allowed); answers the characters read.
std::size_t ScanDecimal(std::string_view s, std::string& number, bool allowCommas) {
    // A leading sign is copied before any digit is seen; a sign with no digits after it still
    // answers 0.
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        number += s[i++];
    bool digits = false;
    for (; i < s.size(); ++i) {
        if (IsDigit(s[i])) {
            number += s[i];
            digits = true;
        } else if (!(allowCommas && digits && s[i] == ',')) {
            break;
        }
    }
    if (i < s.size() && s[i] == '.') {
        number += s[i++];
        for (; i < s.size() && IsDigit(s[i]); ++i) {
            number += s[i];
            digits = true;
        }
    }
    if (!digits)
        return 0;
    // The exponent is taken only when a digit follows its optional sign; otherwise i stays before
    // the letter, so "1e" reads as 1 and ParseNumber rejects it for not reaching the end.
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && IsDigit(s[j])) {
            number += 'E';
            number.append(s.substr(i + 1, j - i - 1));
            for (; j < s.size() && IsDigit(s[j]); ++j)
                number += s[j];
            i = j;
        }
    }
    return i;
}

// Exact halves go to the even neighbour: 2.5 gives 2 * round(1.25) = 2, 3.5 gives 2 * round(1.75)
// = 4 and -2.5 gives -2; other values round normally.
double RoundHalfEven(double x) noexcept {
    const double r = std::round(x);
    if (std::fabs(x - std::trunc(x)) == 0.5)
        return 2.0 * std::round(x / 2.0);
    return r;
}

double CheckedNumber(double d) {
    if (!std::isfinite(d))
        Raise(err::Overflow);
    return d;
}

template <typename Int> Int ToWhole(const Variant& value) {
    const double rounded = RoundHalfEven(CDbl(value));
    // The range check follows rounding, so 32767.5 rounds to 32768 and overflows Integer while
    // 32766.5 rounds to 32766 and fits.
    if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<Int>::max()))
        Raise(err::Overflow);
    return static_cast<Int>(rounded);
}

[[noreturn]] void NullUse() {
    Raise(err::InvalidUseOfNull);
}

// A run of digits as a number; too long a run answers -1, which no date part accepts.
long DigitsValue(const std::string& digits) {
    // Nine digits always fit a long; a longer run gives -1, which the negative checks in TakeTime
    // and TakeDay reject.
    return digits.size() > 9 ? -1 : std::strtol(digits.c_str(), nullptr, 10);
}

// Date text tokens.
struct Token {
    enum Kind { Number, Word, Separator } kind;
    std::string text;
};

// Splits into runs of digits, runs of letters and single other characters, dropping white-space
// separators: "2:05:09 PM" becomes 2, :, 05, :, 09, PM.
std::vector<Token> Tokenize(std::string_view s) {
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t j = i + 1;
        Token::Kind kind = Token::Separator;
        if (IsDigit(s[i])) {
            kind = Token::Number;
            while (j < s.size() && IsDigit(s[j]))
                ++j;
        } else if (std::isalpha(c)) {
            kind = Token::Word;
            while (j < s.size() && std::isalpha(static_cast<unsigned char>(s[j])))
                ++j;
        }
        if (kind != Token::Separator || !IsSpace(s[i]))
            tokens.push_back({kind, std::string(s.substr(i, j - i))});
        i = j;
    }
    return tokens;
}

// Matches the full English month name or its first three letters in any case; 0 means no month.
int MonthOfName(const std::string& word) {
    const auto name = LCase(word);
    for (int m = 1; m <= 12; ++m) {
        const auto full = LCase(MonthName(m));
        if (name == full || name == full.substr(0, 3))
            return m;
    }
    return 0;
}

bool ValidDay(long y, long m, long d) {
    if (m < 1 || m > 12 || d < 1)
        return false;
    // The month's length is the serial distance from its first day to the next month's first, with
    // DateSerial carrying month 13 into January; for February 2026 that is 28.
    const long nextMonth = static_cast<long>(DateSerial(y, m + 1, 1).serial);
    const long thisMonth = static_cast<long>(DateSerial(y, m, 1).serial);
    return d <= nextMonth - thisMonth;
}

// Takes the time (h:nn[:ss] [AM|PM]) out of the tokens; false when it is malformed.
bool TakeTime(std::vector<Token>& tokens, bool& present, double& time) {
    present = false;
    std::size_t colon = 0;
    // Only the first ":" is considered, and the hour is the number token just before it.
    while (colon < tokens.size() && tokens[colon].text != ":")
        ++colon;
    if (colon == tokens.size())
        return true;
    if (colon == 0 || tokens[colon - 1].kind != Token::Number)
        return false;
    const std::size_t first = colon - 1;
    std::vector<long> parts{DigitsValue(tokens[first].text.c_str())};
    std::size_t i = colon;
    // At most three parts (hour, minute, second) are taken; a further ":" stays in the tokens,
    // where TakeDay rejects it as a separator.
    while (i + 1 < tokens.size() && tokens[i].text == ":" && tokens[i + 1].kind == Token::Number &&
           parts.size() < 3) {
        parts.push_back(DigitsValue(tokens[i + 1].text.c_str()));
        i += 2;
    }
    if (parts.size() < 2)
        return false;
    long hour = parts[0];
    // An AM/PM word, or just A or P, must follow directly and needs an hour of 1 to 12; hour % 12
    // plus 12 for PM maps 12 AM to 0 and 2 PM to 14.
    if (i < tokens.size() && tokens[i].kind == Token::Word) {
        const auto word = UCase(tokens[i].text);
        const bool pm = word == "PM" || word == "P";
        if (!pm && word != "AM" && word != "A")
            return false;
        if (hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + (pm ? 12 : 0);
        ++i;
    }
    const long second = parts.size() > 2 ? parts[2] : 0;
    if (hour < 0 || hour > 23 || parts[1] < 0 || parts[1] > 59 || second < 0 || second > 59)
        return false;
    // Erasing the time tokens, AM/PM included, leaves only date tokens for TakeDay.
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(first),
                 tokens.begin() + static_cast<std::ptrdiff_t>(i));
    present = true;
    // The time becomes a fraction of a day: 14:05:09 is 50709 seconds, divided by 86400.
    time = (hour * 3600.0 + parts[1] * 60.0 + second) / 86400.0;
    return true;
}

// The date of the remaining tokens: d/m/y, y-m-d, d mmm y or mmm d, y.
bool TakeDay(const std::vector<Token>& tokens, bool& present, double& day) {
    std::vector<std::string> numbers;
    int month = 0;
    bool wordFirst = false;
    // Numbers are collected in order; one month word is allowed, and a second word of any kind
    // fails, as does any separator other than / - . or ,.
    for (const auto& t : tokens) {
        if (t.kind == Token::Number) {
            numbers.push_back(t.text);
        } else if (t.kind == Token::Word) {
            if (month != 0 || (month = MonthOfName(t.text)) == 0)
                return false;
            wordFirst = numbers.empty();
        } else if (t.text != "/" && t.text != "-" && t.text != "." && t.text != ",") {
            return false;
        }
    }
    present = !numbers.empty() || month != 0;
    if (!present)
        return true;
    long y = 0, m = 0, d = 0;
    if (month != 0 && numbers.size() == 2) {
        m = month;
        d = DigitsValue(numbers[0].c_str());
        y = DigitsValue(numbers[1].c_str());
        (void)wordFirst; // "13 Dec 2026" and "Dec 13, 2026" both give day then year
    } else if (month == 0 && numbers.size() == 3) {
        // Without a month name, a first number longer than two digits marks y-m-d ("2026-12-13"),
        // otherwise d/m/y ("13/12/2026"); any other count of numbers, such as "13/12", is no date.
        const bool yearFirst = numbers[0].size() > 2;
        y = DigitsValue(numbers[yearFirst ? 0 : 2].c_str());
        m = DigitsValue(numbers[1].c_str());
        d = DigitsValue(numbers[yearFirst ? 2 : 0].c_str());
    } else {
        return false;
    }
    if (y < 0 || m < 0 || d < 0)
        return false;
    // Two-digit years map 00 to 29 into the 2000s and 30 to 99 into the 1900s, so "13/12/26" is
    // 2026.
    if (y < 100)
        y += y < 30 ? 2000 : 1900;
    if (y < 100 || y > 9999 || !ValidDay(y, m, d))
        return false;
    day = DateSerial(y, m, d).serial;
    return true;
}

} // namespace

// Blanks, tabs and line feeds are dropped from the whole text before scanning, and anything after
// the number is ignored: " 1 2 3abc" becomes "123abc" and reads 123. Commas end the number.
double Val(std::string_view text) {
    std::string s;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n')
            s += c;
    std::size_t used = 0;
    if (!s.empty() && s[0] == '&')
        return RadixLiteral(s, used);
    std::string number;
    // Text with no number at its start is 0; a number too large becomes infinity in strtod and
    // raises overflow through CheckedNumber.
    if (ScanDecimal(s, number, false) == 0)
        return 0;
    return CheckedNumber(std::strtod(number.c_str(), nullptr));
}

std::optional<double> ParseNumber(std::string_view text) {
    const auto s = TrimSpace(text);
    if (s.empty())
        return std::nullopt;
    if (s[0] == '&') {
        std::size_t used = 0;
        std::optional<double> value;
        ResumeNext([&] { value = RadixLiteral(s, used); }); // a malformed literal is no number
        // RadixLiteral sets used only after a complete scan, so "&H" or "&HFFx" leaves used short
        // of the text's size and answers nullopt.
        return used == s.size() ? value : std::nullopt;
    }
    std::string number;
    // The decimal must consume the whole trimmed text, commas allowed: "1,234" reads 1234 but "1
    // 2" or "12a" does not. The value may be infinite, which callers check.
    if (ScanDecimal(s, number, true) != s.size())
        return std::nullopt;
    return std::strtod(number.c_str(), nullptr);
}

std::optional<Date> ParseDate(std::string_view text) {
    auto tokens = Tokenize(TrimSpace(text));
    bool hasTime = false, hasDay = false;
    double time = 0, day = 0;
    // The time is taken out first so its colons and AM/PM word never reach TakeDay.
    if (tokens.empty() || !TakeTime(tokens, hasTime, time) || !TakeDay(tokens, hasDay, day))
        return std::nullopt;
    if (!hasDay && !hasTime)
        return std::nullopt;
    // For a negative day the time is subtracted, so the fraction's size stays the time of day: day
    // -2 at 06:00 gives -2.25.
    return Date{day >= 0 ? day + time : day - time};
}

bool IsNull(const Variant& value) noexcept {
    return value.IsNull();
}
bool IsEmpty(const Variant& value) noexcept {
    return value.IsEmpty();
}
bool IsObject(const Variant& value) noexcept {
    return value.IsObject();
}

bool IsNumeric(const Variant& value) {
    // Empty counts as numeric; text is numeric when ParseNumber reads it and the value is finite,
    // so "1e999" is not.
    if (value.IsEmpty() || value.IsNumeric())
        return true;
    if (const auto* s = value.String()) {
        const auto number = ParseNumber(*s);
        return number && std::isfinite(*number);
    }
    return false;
}

bool IsDate(const Variant& value) {
    // Only a Date Variant or date text counts as a date; a number such as 45000 does not.
    if (value.Get<Date>())
        return true;
    const auto* s = value.String();
    return s && ParseDate(*s).has_value();
}

double CDbl(const Variant& value) {
    struct Visitor {
        double operator()(std::monostate) const { return 0; }
        double operator()(Null) const { NullUse(); }
        double operator()(bool b) const { return b ? -1 : 0; }
        double operator()(std::uint8_t n) const { return n; }
        double operator()(std::int16_t n) const { return n; }
        double operator()(std::int32_t n) const { return n; }
        double operator()(double d) const { return d; }
        double operator()(Date d) const { return d.serial; }
        double operator()(const std::string& s) const {
            // Text must parse completely; the finite check then makes "1e999" an overflow rather
            // than a type mismatch.
            const auto number = ParseNumber(s);
            if (!number)
                Raise(err::TypeMismatch);
            return CheckedNumber(*number);
        }
        double operator()(const ObjectRef&) const { Raise(err::TypeMismatch); }
    };
    return std::visit(Visitor{}, value.Value());
}

std::int32_t CLng(const Variant& value) {
    return ToWhole<std::int32_t>(value);
}
std::int16_t CInt(const Variant& value) {
    return ToWhole<std::int16_t>(value);
}
std::uint8_t CByte(const Variant& value) {
    return ToWhole<std::uint8_t>(value);
}

bool CBool(const Variant& value) {
    if (const auto* b = value.Get<bool>())
        return *b;
    if (const auto* s = value.String()) {
        // The words True and False are read before any number, in any case and with blanks
        // trimmed; other text must be numeric, so "yes" is error 13.
        const auto word = LCase(TrimSpace(*s));
        if (word == "true")
            return true;
        if (word == "false")
            return false;
    }
    return CDbl(value) != 0;
}

std::string DoubleToString(double value) {
    // Zero is answered first so -0.0 prints "0" rather than "-0". %.15G keeps 15 significant
    // digits, drops trailing zeros and uses exponent form below 1E-04 and from 1E+15 up.
    if (value == 0)
        return "0";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    return buffer;
}

std::string DateToString(Date value) {
    const auto p = SplitDate(value);
    char buffer[40];
    // The whole part of any serial between -1 and 1 is zero, so day 0 at midnight prints as the
    // time "00:00:00".
    const bool timeOnly = std::trunc(value.serial) == 0;
    const bool dateOnly = p.hour == 0 && p.minute == 0 && p.second == 0;
    if (timeOnly)
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    else if (dateOnly)
        std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", p.day, p.month, p.year);
    else
        std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour,
                      p.minute, p.second);
    return buffer;
}

std::string CStr(const Variant& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(Null) const { NullUse(); }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(std::uint8_t n) const { return std::to_string(n); }
        std::string operator()(std::int16_t n) const { return std::to_string(n); }
        std::string operator()(std::int32_t n) const { return std::to_string(n); }
        std::string operator()(double d) const { return DoubleToString(d); }
        std::string operator()(Date d) const { return DateToString(d); }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(const ObjectRef&) const { Raise(err::TypeMismatch); }
    };
    return std::visit(Visitor{}, value.Value());
}

Date CDate(const Variant& value) {
    if (value.IsNull())
        NullUse();
    if (const auto* d = value.Get<Date>())
        return *d;
    if (const auto* s = value.String()) {
        const auto date = ParseDate(*s);
        if (!date)
            Raise(err::TypeMismatch);
        return *date;
    }
    // Other values go through CDbl and must then lie in the valid date range: 45000.5 passes, 1e9
    // is an overflow.
    const double serial = CDbl(value);
    if (!IsValidDateSerial(serial))
        Raise(err::Overflow);
    return Date{serial};
}

double Int(double value) noexcept {
    return std::floor(value);
}
double Fix(double value) noexcept {
    return std::trunc(value);
}

double Round(double value, int digits) {
    if (digits < 0)
        Raise(err::InvalidProcedureCall);
    // Infinities and NaN pass through unchanged. Traced: Round(1.25, 1) scales to 12.5, which
    // rounds to the even 12 and gives 1.2.
    if (digits > 15 || !std::isfinite(value))
        return value; // a Double has no more decimals to round
    const double scale = std::pow(10.0, digits);
    return RoundHalfEven(value * scale) / scale;
}

std::string Hex(std::int32_t value) {
    char buffer[16];
    // The unsigned cast prints a negative number as its 32-bit pattern: -1 gives FFFFFFFF.
    std::snprintf(buffer, sizeof buffer, "%X", static_cast<std::uint32_t>(value));
    return buffer;
}

std::string Oct(std::int32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%o", static_cast<std::uint32_t>(value));
    return buffer;
}

} // namespace vb
