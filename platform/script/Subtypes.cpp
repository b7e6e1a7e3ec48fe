/*
 * Implements the subtype rules and the exact Currency arithmetic declared in Subtypes.h.
 * ArithmeticKind picks a result subtype from the two operand kinds alone, using AdditiveKind for
 * the rows below Currency and Double. Each Currency operation widens to the 128-bit Wide, works
 * there, and comes back through Checked, which raises 6 rather than wrap. Text reaches Currency
 * through PlainDecimal first, so plain decimals stay exact, and only other forms go through a
 * Double. Rounding is halves to even everywhere except CurrencyFixed, which rounds halves away
 * from zero.
 */
#include "platform/script/Subtypes.h"

#include "platform/vb/Error.h"
#include "platform/vb/Text.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

namespace script {

namespace {

using Kind = Value::Kind;
// Two int64 values multiply to below 2^126 in magnitude, so the product fits before DivideToEven
// scales it back.
__extension__ typedef __int128 Wide; // products of two Currency values

[[noreturn]] void Overflow() {
    throw vb::Error(vb::err::Overflow);
}

bool Either(Kind a, Kind b, Kind k) {
    return a == k || b == k;
}

// Byte, Integer, Boolean or Empty: the operands whose integer results start as an Integer.
bool Narrow(Kind k) {
    return k == Kind::Empty || k == Kind::Boolean || k == Kind::Byte || k == Kind::Integer;
}

// The rows of + and - below Currency and Double (Subtypes.h).
Kind AdditiveKind(Kind a, Kind b) {
    // Examples: Single with Long gives Double; Byte with Empty gives Byte; Empty with Empty fails
    // the Byte test and gives Integer, as does Boolean with Byte.
    if (Either(a, b, Kind::Single))
        return Either(a, b, Kind::Long) ? Kind::Double : Kind::Single;
    if (Either(a, b, Kind::Long))
        return Kind::Long;
    if ((a == Kind::Byte || a == Kind::Empty) && (b == Kind::Byte || b == Kind::Empty) &&
        Either(a, b, Kind::Byte))
        return Kind::Byte;
    return Kind::Integer;
}

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Every wide Currency result returns to 64 bits here.
std::int64_t Checked(Wide n) {
    if (n > kMax || n < kMin)
        Overflow();
    return static_cast<std::int64_t>(n);
}

// n / divisor with halves to even (divisor > 0).
Wide DivideToEven(Wide n, Wide divisor) {
    // C++ division truncates toward zero, so a negative n leaves a negative remainder; the
    // adjustment turns it into floor division. Example: -25 / 10 gives q -2, r -5, adjusted to q
    // -3, r 5; the half with an odd q rounds to -2. And 15 / 10 gives q 1, r 5, which rounds to 2.
    Wide q = n / divisor;
    Wide r = n % divisor;
    if (r < 0) {
        --q;
        r += divisor;
    }
    // now n = q * divisor + r with 0 <= r < divisor
    if (2 * r > divisor || (2 * r == divisor && (q % 2 != 0)))
        ++q;
    return q;
}

// "[+|-]digits[.digits]" exactly, rounded to four decimals; nullopt for any other form.
std::optional<Wide> PlainDecimal(std::string_view s) {
    s = vb::TrimBlanks(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    Wide units = 0;    // ten-thousandths
    int decimals = -1; // digits seen after the point; -1 before it
    bool digits = false;
    int roundDigit = -1; // the fifth decimal
    bool beyond = false; // a non-zero decimal after the fifth
    for (const char c : s) {
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        digits = true;
        const int d = c - '0';
        if (decimals >= 4) {
            if (decimals == 4)
                roundDigit = d;
            else if (d != 0)
                beyond = true;
            ++decimals;
            continue;
        }
        units = units * 10 + d;
        // Past 2^80 the text is already far beyond Currency's range, and the cap keeps the later
        // multiplications by 10 inside 128 bits.
        if (units > (static_cast<Wide>(1) << 80))
            Overflow();
        if (decimals >= 0)
            ++decimals;
    }
    if (!digits)
        return std::nullopt;
    // Scales to ten-thousandths: "1.5" has units 15 and decimals 1, giving 15000; "12" has
    // decimals -1, giving 120000. "1." is accepted as 10000; "." and "" have no digits and give
    // nullopt.
    for (int i = decimals < 0 ? 0 : decimals; i < 4; ++i)
        units *= 10;
    // Rounds the magnitude before the sign is applied, so negatives round symmetrically. "0.00005"
    // gives 0 because units is even; "0.00015" gives 2 because units 1 is odd.
    if (roundDigit > 5 || (roundDigit == 5 && (beyond || units % 2 != 0)))
        ++units;
    return negative ? -units : units;
}

} // namespace

Kind ArithmeticKind(BinaryOp op, Kind a, Kind b) {
    switch (op) {
    case BinaryOp::Add:
    case BinaryOp::Subtract:
        // Exactly one Date operand gives a Date; two Dates fall through to Double.
        if ((a == Kind::Date) != (b == Kind::Date))
            return Kind::Date;
        if (a == Kind::Date)
            return Kind::Double;
        if (Either(a, b, Kind::Currency))
            return Kind::Currency;
        if (Either(a, b, Kind::Double))
            return Kind::Double;
        return AdditiveKind(a, b);
    case BinaryOp::Multiply:
        if (Either(a, b, Kind::Double) || Either(a, b, Kind::Date))
            return Kind::Double;
        if (Either(a, b, Kind::Currency))
            return Kind::Currency;
        return AdditiveKind(a, b);
    case BinaryOp::Divide: {
        const bool singleA = a == Kind::Single;
        const bool singleB = b == Kind::Single;
        // Single with Long, Currency, Double or Date divides as a Double.
        if ((singleA && (singleB || Narrow(b))) || (singleB && Narrow(a)))
            return Kind::Single;
        return Kind::Double;
    }
    case BinaryOp::IntDivide:
    case BinaryOp::Mod:
        if (a == Kind::Byte && b == Kind::Byte)
            return Kind::Byte;
        return Narrow(a) && Narrow(b) ? Kind::Integer : Kind::Long;
    // Every other operator answers Double.
    default:
        return Kind::Double;
    }
}

std::int64_t CurrencyFromDouble(double d) {
    // A NaN or infinite scaled value fails the range test and raises 6 as well; the lower end,
    // -2^63, is allowed.
    const double scaled = d * static_cast<double>(kCurrencyScale);
    // 2^63 is exact as a double; every double below it is an integer or rounds below it.
    if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0))
        Overflow();
    return static_cast<std::int64_t>(std::nearbyint(scaled)); // halves to even
}

std::optional<std::int64_t> CurrencyFromText(std::string_view text) {
    // Exponent or "&H" forms fail PlainDecimal and take the Double path.
    if (auto exact = PlainDecimal(text))
        return Checked(*exact);
    const auto n = ParseNumber(text);
    if (!n)
        return std::nullopt;
    return CurrencyFromDouble(*n);
}

double CurrencyToDouble(std::int64_t scaled) noexcept {
    return static_cast<double>(scaled) / static_cast<double>(kCurrencyScale);
}

std::int64_t CurrencyAdd(std::int64_t a, std::int64_t b) {
    return Checked(static_cast<Wide>(a) + b);
}

std::int64_t CurrencySubtract(std::int64_t a, std::int64_t b) {
    return Checked(static_cast<Wide>(a) - b);
}

std::int64_t CurrencyMultiply(std::int64_t a, std::int64_t b) {
    // The product carries eight decimals, so it is divided back by the scale. Example: 1.5 *
    // 0.0001 is 15000 * 1; 15000 / 10000 is an exact half with an odd quotient, so the result is
    // 2, that is 0.0002.
    return Checked(DivideToEven(static_cast<Wide>(a) * b, kCurrencyScale));
}

std::int64_t CurrencyNegate(std::int64_t a) {
    // Negating the most negative int64 overflows and raises 6.
    return Checked(-static_cast<Wide>(a));
}

// Rounds toward minus infinity: -15000 (-1.5) has whole -1 and remainder -5000, giving -20000.
// CurrencyTruncate gives -10000 for it.
std::int64_t CurrencyFloor(std::int64_t a) noexcept {
    std::int64_t whole = a / kCurrencyScale;
    if (a % kCurrencyScale < 0)
        --whole;
    return whole * kCurrencyScale;
}

std::int64_t CurrencyTruncate(std::int64_t a) noexcept {
    return a / kCurrencyScale * kCurrencyScale;
}

// A negative digits counts as 0. Example: 12345 (1.2345) with digits 2 uses unit 100; DivideToEven
// gives 123, so the result is 12300 (1.23). Rounding up near the range end can overflow, hence
// Checked.
std::int64_t CurrencyRound(std::int64_t a, long digits) {
    if (digits >= 4)
        return a;
    std::int64_t unit = 1;
    for (long i = digits < 0 ? 0 : digits; i < 4; ++i)
        unit *= 10;
    return Checked(DivideToEven(a, unit) * unit);
}

// NaN and infinities fail the test and raise 6.
float SingleFromDouble(double d) {
    if (!(d >= -FLT_MAX && d <= FLT_MAX))
        Overflow();
    return static_cast<float>(d);
}

// NaN fails the first test, so the isfinite check raises 6 for it and for infinities; finite
// values beyond the Single range stay Double.
Value SingleOrDouble(double d) {
    if (d >= -FLT_MAX && d <= FLT_MAX)
        return Value(static_cast<float>(d));
    if (!std::isfinite(d))
        Overflow();
    return Value(d);
}

std::string SingleToText(float value) {
    // Negative zero compares equal and also yields "0".
    if (value == 0)
        return "0";
    char buffer[32];
    // %G drops trailing zeros: 1/3 prints "0.3333333".
    std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(value));
    return buffer;
}

// Example: 12345 with factor 1 and digits 2 uses unit 100, so (12345 + 50) / 100 is 123, which
// gives "1.23". With digits 6 the magnitude stays 12345, giving "1.2345" plus two zeros. The loop
// keeps going until it has a digit before the point, so 0.5 shows "0.5000".
std::string CurrencyFixed(std::int64_t scaled, int factor, long digits) {
    Wide magnitude = static_cast<Wide>(scaled) * factor;
    if (magnitude < 0)
        magnitude = -magnitude;
    long decimals = 4;
    if (digits < decimals) {
        Wide unit = 1;
        for (; decimals > digits; --decimals)
            unit *= 10;
        magnitude = (magnitude + unit / 2) / unit;
    }
    std::string text; // the digits, lowest first
    for (; magnitude > 0 || static_cast<long>(text.size()) <= decimals; magnitude /= 10)
        text += static_cast<char>('0' + static_cast<int>(magnitude % 10));
    std::string out(text.rbegin(), text.rend());
    if (decimals > 0)
        out.insert(out.size() - static_cast<std::size_t>(decimals), ".");
    if (digits > decimals)
        out.append(static_cast<std::size_t>(digits - decimals), '0');
    return out;
}

std::string CurrencyToText(std::int64_t scaled) {
    const bool negative = scaled < 0;
    // The unsigned negation also covers the most negative value, which has no positive int64.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    std::string out = (negative ? "-" : "") + std::to_string(magnitude / kCurrencyScale);
    std::uint64_t fraction = magnitude % kCurrencyScale;
    if (fraction != 0) {
        char digits[8];
        // Zero-padding keeps leading decimals: a fraction of 5 prints "0005", which trims to
        // ".0005", while 5000 trims to ".5".
        std::snprintf(digits, sizeof digits, "%04llu", static_cast<unsigned long long>(fraction));
        std::string decimals = digits;
        decimals.erase(decimals.find_last_not_of('0') + 1);
        out += '.' + decimals;
    }
    return out;
}

} // namespace script
