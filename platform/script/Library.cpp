#include "platform/script/Library.h"

#include "platform/script/Errors.h"
#include "platform/script/Interpreter.h"
#include "platform/script/Operators.h"
#include "platform/script/Subtypes.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Text.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace script::library {

namespace {

using Kind = Value::Kind;

[[noreturn]] void InvalidArgument() {
    throw vb::Error(vb::err::InvalidProcedureCall);
}
[[noreturn]] void Overflow() {
    throw vb::Error(vb::err::Overflow);
}

Value Int16(long n) {
    return Value(static_cast<std::int16_t>(n));
}
Value Int32(long n) {
    return Value(static_cast<std::int32_t>(n));
}

// An argument counts as given only when it exists and is not Empty, so an explicit Empty takes the
// default.
bool Has(const Args& a, std::size_t i) {
    return a.size() > i && !a[i].IsEmpty();
}

// A whole-number result of the operand's own subtype where it has one, else a Double.
Value SameKind(const Value& v, double result) {
    // For example, Abs of the Integer -32768 gives the Long 32768, a Long result beyond 32 bits
    // becomes a Double, a Byte result below 0 becomes an Integer, and a Boolean operand gives an
    // Integer; Double, String and other kinds give a Double.
    switch (v.Type()) {
    case Kind::Empty:
    case Kind::Integer:
        if (result >= -32768 && result <= 32767)
            return Int16(static_cast<long>(result));
        return Int32(static_cast<long>(result));
    case Kind::Boolean:
        return Int16(static_cast<long>(result));
    case Kind::Long:
        if (result >= -2147483648.0 && result <= 2147483647.0)
            return Int32(static_cast<long>(result));
        return Value(result);
    case Kind::Byte:
        if (result >= 0 && result <= 255)
            return Value(static_cast<std::uint8_t>(result));
        return Int16(static_cast<long>(result));
    case Kind::Single:
        return SingleOrDouble(result);
    // A Date operand keeps the Date subtype, so Int of a date-time yields a Date.
    case Kind::Date:
        return Value(vb::Date{result});
    default:
        return Value(result);
    }
}

// A Currency result computed on the exact value, or f's result for any other operand.
template <typename C, typename F> Value ExactForCurrency(const Value& raw, C onCurrency, F other) {
    // Plain runs before the Currency test, and the other path receives the already plain value.
    const Value v = Plain(raw);
    if (v.Type() == Kind::Currency)
        return Value::FromCurrency(onCurrency(v.Currency()));
    return other(v);
}

// A function of one number: Null gives Null.
template <typename F> Value OfNumber(const Value& raw, F f) {
    Value v = Plain(raw);
    if (v.IsNull())
        return v;
    return f(v, ToDouble(v));
}

// Results that overflow to infinity, as Exp(1000) does, or come out NaN raise Overflow instead of
// being returned.
Value Checked(double d) {
    if (!std::isfinite(d))
        Overflow();
    return Value(d);
}

} // namespace

// ---- Numbers ----

Value Abs(Interpreter&, Args& a) {
    // The Currency path negates the exact scaled value with CurrencyNegate instead of going
    // through a double.
    return ExactForCurrency(
        a[0], [](std::int64_t c) { return c < 0 ? CurrencyNegate(c) : c; },
        [](const Value& v) {
            return OfNumber(v, [](const Value& n, double d) { return SameKind(n, std::fabs(d)); });
        });
}

Value Int(Interpreter&, Args& a) {
    return ExactForCurrency(a[0], CurrencyFloor, [](const Value& v) {
        return OfNumber(v, [](const Value& n, double d) { return SameKind(n, vb::Int(d)); });
    });
}

Value Fix(Interpreter&, Args& a) {
    return ExactForCurrency(a[0], CurrencyTruncate, [](const Value& v) {
        return OfNumber(v, [](const Value& n, double d) { return SameKind(n, vb::Fix(d)); });
    });
}

Value Round(Interpreter&, Args& a) {
    // The digits count is converted before the number is looked at; omitted or Empty means 0, and
    // a negative count is InvalidProcedureCall.
    const long digits = Has(a, 1) ? ToLong(a[1]) : 0;
    if (digits < 0)
        InvalidArgument();
    return ExactForCurrency(
        a[0], [digits](std::int64_t c) { return CurrencyRound(c, digits); },
        [digits](const Value& v) {
            return OfNumber(v, [digits](const Value& n, double d) {
                const double r = vb::Round(d, static_cast<int>(digits));
                // String and Date arguments give a Double; all others keep their subtype through
                // SameKind, so rounding a Long yields a Long.
                return n.Type() == Kind::String || n.Type() == Kind::Date ? Value(r) : SameKind(n, r);
            });
        });
}

Value Sgn(Interpreter&, Args& a) {
    // The sign is always the Integer -1, 0 or 1, whatever the argument's subtype.
    return OfNumber(a[0], [](const Value&, double d) { return Int16(d > 0 ? 1 : d < 0 ? -1 : 0); });
}

Value Sqr(Interpreter&, Args& a) {
    return OfNumber(a[0], [](const Value&, double d) {
        // Negative arguments are InvalidProcedureCall instead of producing NaN.
        if (d < 0)
            InvalidArgument();
        return Value(std::sqrt(d));
    });
}

Value Exp(Interpreter&, Args& a) {
    return OfNumber(a[0], [](const Value&, double d) { return Checked(std::exp(d)); });
}

Value Log(Interpreter&, Args& a) {
    return OfNumber(a[0], [](const Value&, double d) {
        // Zero and negative arguments are InvalidProcedureCall instead of producing infinity or
        // NaN.
        if (d <= 0)
            InvalidArgument();
        return Value(std::log(d));
    });
}

Value Atn(Interpreter&, Args& a) {
    return OfNumber(a[0], [](const Value&, double d) { return Value(std::atan(d)); });
}
Value Sin(Interpreter&, Args& a) {
    return OfNumber(a[0], [](const Value&, double d) { return Value(std::sin(d)); });
}
Value Cos(Interpreter&, Args& a) {
    return OfNumber(a[0], [](const Value&, double d) { return Value(std::cos(d)); });
}
Value Tan(Interpreter&, Args& a) {
    return OfNumber(a[0], [](const Value&, double d) { return Checked(std::tan(d)); });
}

namespace {

// The generator's state is 24 bits wide; each update masks the seed back into this range.
constexpr std::uint32_t kRndMask = 0xFFFFFF;

double NextRandom(std::uint32_t& seed) {
    // A linear congruential step modulo 2^24; dividing by 2^24 maps the new state into [0, 1).
    seed =
        static_cast<std::uint32_t>((static_cast<std::uint64_t>(seed) * 1140671485u + 12820163u) & kRndMask);
    return static_cast<double>(seed) / 16777216.0;
}

// The 24 bits a number seeds the generator with, from its single-precision pattern.
std::uint32_t SeedBits(double d) {
    // The number is narrowed to float first, so doubles that round to the same float give the same
    // bits.
    const float f = static_cast<float>(d);
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof f);
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

} // namespace

Value Rnd(Interpreter& in, Args& a) {
    // A reference to the interpreter's seed, so the state persists across calls and scripts share
    // one sequence.
    std::uint32_t& seed = in.RandomSeed();
    if (!a.empty()) {
        const double n = ToDouble(a[0]);
        // Rnd(0) returns the value of the current seed without advancing it, so it repeats the
        // most recent number.
        if (n == 0)
            return Value(static_cast<float>(static_cast<double>(seed) / 16777216.0));
        // A negative argument reseeds from its float bits folded with their top byte, so the same
        // negative number always gives the same next value; a positive argument just advances.
        if (n < 0) {
            const std::uint32_t bits = SeedBits(n);
            seed = (bits + (bits >> 24)) & kRndMask;
        }
    }
    return Value(static_cast<float>(NextRandom(seed)));
}

Value Randomize(Interpreter& in, Args& a) {
    // Without an argument, Timer's seconds since midnight seed the generator.
    const double n = a.empty() ? vb::Timer() : ToDouble(a[0]);
    const std::uint32_t bits = SeedBits(n);
    std::uint32_t& seed = in.RandomSeed();
    // The low 8 bits of the old seed are kept; bits 8 to 23 are replaced by the XOR of the float
    // pattern's high and low 16 bits.
    seed = (seed & 0xFF) | (((bits >> 16) ^ bits) & 0xFFFF) << 8;
    seed &= kRndMask;
    // Randomize returns Empty.
    return Value();
}

namespace {

// Hex and Oct: an Integer that is negative shows its 16-bit pattern, as VBScript does.
template <typename F> Value Radix(Interpreter& in, const Value& raw, F convert) {
    Value v = Plain(raw);
    if (v.IsNull())
        return v;
    const std::int32_t n = ToLong(v);
    // Only Integer, Boolean and Empty values are masked: Hex of the Integer -1 becomes 0xFFFF and
    // shows "FFFF", while a negative Long goes to convert unchanged.
    if (v.Type() == Kind::Integer || v.Type() == Kind::Boolean || v.IsEmpty())
        return in.MakeText(convert(n < 0 ? (n & 0xFFFF) : n));
    return in.MakeText(convert(n));
}

} // namespace

Value Hex(Interpreter& in, Args& a) {
    return Radix(in, a[0], [](std::int32_t n) { return vb::Hex(n); });
}
Value Oct(Interpreter& in, Args& a) {
    return Radix(in, a[0], [](std::int32_t n) { return vb::Oct(n); });
}

Value RGB(Interpreter&, Args& a) {
    long parts[3];
    for (int i = 0; i < 3; ++i) {
        // Each component is converted separately; a negative one is InvalidProcedureCall, and one
        // above 255 is clamped to 255.
        const long c = ToLong(a[static_cast<std::size_t>(i)]);
        if (c < 0)
            InvalidArgument();
        parts[i] = c > 255 ? 255 : c;
    }
    // Red fills the low byte: RGB(255, 0, 300) gives 255 + 0 + 255 * 65536 = 16711935 as a Long.
    return Int32(parts[0] + parts[1] * 256 + parts[2] * 65536);
}

// ---- Conversions and tests ----

namespace {

double InRange(const Value& v, double low, double high) {
    const double d = ToDouble(v);
    // The negated test also rejects NaN, which fails every comparison.
    if (!(d >= low && d <= high))
        Overflow();
    return d;
}

} // namespace

Value CByte(Interpreter&, Args& a) {
    // The bounds admit values that can round into 0..255. 254.5 rounds to 254, while 255.5 rounds
    // to 256 and is caught by the next check; -0.5 rounds to -0, which passes as 0.
    const double d = std::nearbyint(InRange(a[0], -0.5, 255.5)); // halves to even
    if (d < 0 || d > 255)
        Overflow();
    return Value(static_cast<std::uint8_t>(d));
}

Value CSng(Interpreter&, Args& a) {
    return Value(SingleFromDouble(ToDouble(a[0])));
}

Value CCur(Interpreter&, Args& a) {
    Value v = Plain(a[0]);
    // A Currency argument is returned as it is.
    if (v.Type() == Kind::Currency)
        return v;
    // Text is parsed directly as Currency, so it is not routed through a double; unreadable text
    // is a TypeMismatch.
    if (v.IsString()) {
        v.ChargeReading();
        const auto c = CurrencyFromText(v.Str());
        if (!c)
            throw vb::Error(vb::err::TypeMismatch);
        return Value::FromCurrency(*c);
    }
    return Value::FromCurrency(CurrencyFromDouble(ToDouble(v)));
}

// Converts an argument for the date functions: a Date passes as it is, Null is InvalidUseOfNull,
// and text is parsed as a date first.
vb::Date DateArg(const Value& raw) {
    const Value v = Plain(raw);
    if (v.Type() == Kind::Date)
        return v.Date();
    if (v.IsNull())
        throw vb::Error(vb::err::InvalidUseOfNull);
    if (v.IsString()) {
        v.ChargeReading();
        if (auto d = vb::ParseDate(v.Str()))
            return *d;
        // Text that is no date but reads as a number falls through and is used as a serial number;
        // any other text is a TypeMismatch.
        if (!ParseNumber(v.Str()))
            throw vb::Error(vb::err::TypeMismatch);
    }
    // Numbers are taken as serials and must fall in the valid date range, or the call is
    // InvalidProcedureCall.
    const double serial = ToDouble(v);
    if (!vb::IsValidDateSerial(serial))
        InvalidArgument();
    return vb::Date{serial};
}

Value CDate(Interpreter&, Args& a) {
    return Value(DateArg(a[0]));
}

// An object's default value is tested; an object that has no default member is no date.
Value IsDate(Interpreter&, Args& a) {
    // Only non-null objects go through Plain; a null object reference stays an object and yields
    // False below.
    Value v = a[0];
    if (v.IsObject() && v.Obj()) {
        try {
            v = Plain(a[0]);
        } catch (const vb::Error& e) {
            // Errors other than a missing default member propagate to the caller.
            if (e.Number() != err::NoSuchMember)
                throw;
            return Value(false);
        }
    }
    if (v.Type() == Kind::Date)
        return Value(true);
    v.ChargeReading();
    // Only a Date, or text that parses as a date, counts; numbers give False even though DateArg
    // would accept them as serials.
    return Value(v.IsString() && vb::ParseDate(v.Str()).has_value());
}

// ---- Dates ----

Value Time(Interpreter&, Args&) {
    return Value(vb::Time());
}
Value Timer(Interpreter&, Args&) {
    // Timer's result is narrowed to a Single.
    return Value(static_cast<float>(vb::Timer()));
}

namespace {

template <typename F> Value OfDate(const Value& v, F part) {
    // Null yields Null; anything else goes through DateArg, so unreadable text still throws, and
    // the part comes back as an Integer.
    if (v.IsNull())
        return v;
    return Int16(part(DateArg(v)));
}

// Reads the optional first-day-of-week argument at index i: omitted, Empty or 0 means Sunday, 1 to
// 7 pass through, and anything else is InvalidProcedureCall.
int FirstDay(const Args& a, std::size_t i) {
    if (!Has(a, i))
        return vb::vbSunday;
    const long d = ToLong(a[i]);
    if (d < 0 || d > 7)
        InvalidArgument();
    return d == 0 ? vb::vbSunday : static_cast<int>(d); // vbUseSystemDayOfWeek: Sunday here
}

} // namespace

Value Hour(Interpreter&, Args& a) {
    return OfDate(a[0], vb::Hour);
}
Value Minute(Interpreter&, Args& a) {
    return OfDate(a[0], vb::Minute);
}
Value Second(Interpreter&, Args& a) {
    return OfDate(a[0], vb::Second);
}

Value Weekday(Interpreter&, Args& a) {
    const int first = FirstDay(a, 1);
    return OfDate(a[0], [first](vb::Date d) { return vb::Weekday(d, first); });
}

Value WeekdayName(Interpreter& in, Args& a) {
    // An out-of-range day number fails before the optional arguments are read.
    const long n = ToLong(a[0]);
    if (n < 1 || n > 7)
        InvalidArgument();
    const bool abbreviate = Has(a, 1) && ToBool(a[1]);
    return in.MakeText(vb::WeekdayName(static_cast<int>(n), abbreviate, FirstDay(a, 2)));
}

Value MonthName(Interpreter& in, Args& a) {
    const long n = ToLong(a[0]);
    if (n < 1 || n > 12)
        InvalidArgument();
    return in.MakeText(vb::MonthName(static_cast<int>(n), Has(a, 1) && ToBool(a[1])));
}

namespace {

std::string Interval(const Value& v) {
    // The interval is matched case-insensitively against the ten listed names; anything else,
    // including an empty string, is InvalidProcedureCall.
    std::string s = vb::LCase(ToText(v));
    static const char* const known[] = {"yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s"};
    for (const char* k : known)
        if (s == k)
            return s;
    // InvalidArgument never returns, so no value is needed after the loop.
    InvalidArgument();
}

} // namespace

Value DateAdd(Interpreter&, Args& a) {
    // The interval and the count are checked before the date, so a bad interval fails even when
    // the date is Null.
    const std::string interval = Interval(a[0]);
    const double n = ToDouble(a[1]);
    if (a[2].IsNull())
        return a[2];
    return Value(vb::DateAdd(interval, n, DateArg(a[2])));
}

Value DateDiff(Interpreter&, Args& a) {
    const std::string interval = Interval(a[0]);
    // Null in either date gives Null, but only after the interval has been validated.
    if (a[1].IsNull() || a[2].IsNull())
        return Value(vb::Null{});
    const long diff = vb::DateDiff(interval, DateArg(a[1]), DateArg(a[2]), FirstDay(a, 3));
    // A Long, as VBScript's: seconds or minutes over a long span do not fit one.
    if (diff < std::numeric_limits<std::int32_t>::min() || diff > std::numeric_limits<std::int32_t>::max())
        Overflow();
    return Int32(diff);
}

Value DatePart(Interpreter&, Args& a) {
    const std::string interval = Interval(a[0]);
    if (a[1].IsNull())
        return a[1];
    const vb::Date d = DateArg(a[1]);
    const int first = FirstDay(a, 2);
    const vb::DateParts p = vb::SplitDate(d);
    const vb::Date newYear = vb::DateSerial(p.year, 1, 1);
    // Each interval returns an Integer; since Interval admits only the listed names, the final
    // return serves "s".
    if (interval == "yyyy")
        return Int16(p.year);
    if (interval == "q")
        return Int16((p.month - 1) / 3 + 1);
    if (interval == "m")
        return Int16(p.month);
    // The day of the year: for 1 February the difference from 1 January is 31, giving 32.
    if (interval == "y")
        return Int16(static_cast<long>(std::floor(d.serial) - newYear.serial) + 1);
    if (interval == "d")
        return Int16(p.day);
    if (interval == "w")
        return Int16(vb::Weekday(d, first));
    // The week number counts week boundaries from 1 January under the chosen first day, plus one.
    if (interval == "ww")
        return Int16(vb::DateDiff("ww", newYear, d, first) + 1);
    if (interval == "h")
        return Int16(p.hour);
    if (interval == "n")
        return Int16(p.minute);
    return Int16(p.second);
}

Value DateSerial(Interpreter&, Args& a) {
    // Only a result outside the valid serial range is InvalidProcedureCall.
    const vb::Date d = vb::DateSerial(ToLong(a[0]), ToLong(a[1]), ToLong(a[2]));
    if (!vb::IsValidDateSerial(d.serial))
        InvalidArgument();
    return Value(d);
}

Value TimeSerial(Interpreter&, Args& a) {
    const vb::Date d = vb::TimeSerial(ToLong(a[0]), ToLong(a[1]), ToLong(a[2]));
    if (!vb::IsValidDateSerial(d.serial))
        InvalidArgument();
    return Value(d);
}

Value DateValue(Interpreter&, Args& a) {
    if (a[0].IsNull())
        return a[0];
    const vb::Date d = DateArg(a[0]);
    // Drops the time toward zero: serial -1.25 becomes -1 and 2.75 becomes 2.
    return Value(vb::Date{d.serial < 0 ? std::ceil(d.serial) : std::floor(d.serial)});
}

Value TimeValue(Interpreter&, Args& a) {
    if (a[0].IsNull())
        return a[0];
    const vb::Date d = DateArg(a[0]);
    // The time is the magnitude of the fractional part: -1.25 and 1.25 both give 0.25, that is
    // 6:00.
    return Value(vb::Date{std::fabs(d.serial - std::trunc(d.serial))});
}

Value FormatDateTime(Interpreter& in, Args& a) {
    static const char* const named[] = {"General Date", "Long Date", "Short Date", "Long Time", "Short Time"};
    // The kind argument, 0 to 4, indexes the named formats; omitted means "General Date".
    const long kind = Has(a, 1) ? ToLong(a[1]) : 0;
    if (kind < 0 || kind > 4)
        InvalidArgument();
    // Unlike most date functions here, Null is a TypeMismatch, and it is checked only after the
    // kind is validated.
    if (a[0].IsNull())
        throw vb::Error(vb::err::TypeMismatch);
    return in.MakeText(vb::Format(vb::Variant(DateArg(a[0])), named[kind]));
}

// ---- Text ----

Value Escape(Interpreter& in, Args& a) {
    if (a[0].IsNull())
        return a[0];
    const std::string s = ToText(a[0]);
    // Each byte becomes at most three characters ("%XX"), so room for three times the input is
    // checked before the result is built.
    in.CheckTextRoom(s.size() * 3);
    std::string out;
    out.reserve(s.size());
    static const char* const digits = "0123456789ABCDEF";
    for (const unsigned char c : s) {
        // ASCII letters, digits and @*_+-./ stay as they are. Every other byte, including each
        // byte of a multibyte character, becomes "%" with two upper-case hex digits, so a space
        // gives "%20".
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           std::string_view("@*_+-./").find(static_cast<char>(c)) != std::string_view::npos;
        if (plain && c != 0) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return in.MakeText(std::move(out));
}

namespace {

// The value of n hex digits at s[at], or -1.
long HexAt(const std::string& s, std::size_t at, int n) {
    // Too few characters left, or any non-hex digit, gives -1, which callers take as no escape.
    if (at + static_cast<std::size_t>(n) > s.size())
        return -1;
    long v = 0;
    for (int i = 0; i < n; ++i) {
        const int d = vb::HexDigitValue(s[at + static_cast<std::size_t>(i)]);
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

} // namespace

// %XX and %uXXXX back to characters (those beyond the narrow code page become "?").
Value Unescape(Interpreter& in, Args& a) {
    if (a[0].IsNull())
        return a[0];
    const std::string s = ToText(a[0]);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%') {
            // "%u" with four hex digits is tried first; if they are missing, "%XX" is tried, and
            // when that fails too the "%" is copied as it is.
            if (i + 1 < s.size() && s[i + 1] == 'u') {
                const long code = HexAt(s, i + 2, 4);
                if (code >= 0) {
                    // "%u0041" gives "A"; a code of 256 or more becomes "?".
                    out += code < 256 ? static_cast<char>(code) : '?';
                    // Together with the loop's increment this skips all six characters of
                    // "%uXXXX"; the "+= 2" below does the same for "%XX".
                    i += 5;
                    continue;
                }
            }
            const long code = HexAt(s, i + 1, 2);
            if (code >= 0) {
                out += static_cast<char>(code);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return in.MakeText(std::move(out));
}

Value ChrW(Interpreter& in, Args& a) {
    const long code = ToLong(a[0]);
    // Accepts both the signed and the unsigned 16-bit range; negative codes map to their unsigned
    // unit, so -1 becomes 65535.
    if (code < -32768 || code > 65535)
        InvalidArgument();
    const long unit = code < 0 ? code + 65536 : code;
    // Only units below 256 become that byte; all others become "?".
    return in.MakeText(unit < 256 ? std::string(1, static_cast<char>(unit)) : std::string("?"));
}

} // namespace script::library
