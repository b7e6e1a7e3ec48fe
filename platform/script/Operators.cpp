#include "platform/script/Operators.h"

#include "platform/script/Errors.h"
#include "platform/script/Subtypes.h"

#include "platform/vb/Conversion.h"
#include "platform/vb/Error.h"
#include "platform/vb/Strings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace script {

namespace {

using Kind = Value::Kind;

[[noreturn]] void TypeMismatch() {
    throw vb::Error(vb::err::TypeMismatch);
}
[[noreturn]] void Overflow() {
    throw vb::Error(vb::err::Overflow);
}

// Empty counts as integral, with value 0.
bool IsIntegral(Kind k) {
    return k == Kind::Empty || k == Kind::Boolean || k == Kind::Byte || k == Kind::Integer || k == Kind::Long;
}

// The integer value of an Empty, Boolean, Byte, Integer or Long.
std::int64_t IntegralOf(const Value& v) {
    switch (v.Type()) {
    case Kind::Boolean:
        return v.Bool() ? -1 : 0;
    case Kind::Byte:
        return v.Byte();
    case Kind::Integer:
        return v.Integer();
    case Kind::Long:
        return v.Long();
    default:
        return 0;
    }
}

// Kinds whose integer results are built with the narrow flag set by IntegerResult.
bool Narrow(Kind k) {
    return k == Kind::Empty || k == Kind::Boolean || k == Kind::Byte || k == Kind::Integer;
}

Value IntegerResult(std::int64_t n, bool narrow) {
    return detail::IntegerValue(n, narrow);
}

// An integer result of the subtype Subtypes.h's table gives (Byte, Integer or Long), widened
// when it does not fit.
Value IntegralResult(std::int64_t n, Kind kind) {
    // Byte is kept only when the value fits 0 to 255. Example: Byte 200 + Byte 100 = 300 goes on
    // to IntegerResult with narrow set.
    if (kind == Kind::Byte && n >= 0 && n <= 255)
        return Value(static_cast<std::uint8_t>(n));
    return IntegerResult(n, kind != Kind::Long);
}

Value DoubleResult(double d) {
    // An infinite or NaN result is error 6.
    if (!std::isfinite(d))
        Overflow();
    return Value(d);
}

// An object's default value where a plain value is needed: error 13 when that is an object again.
Value PlainScalar(const Value& object) {
    // Plain raises 91 for Nothing; a default value that is itself an object is 13.
    Value v = Plain(object);
    if (v.IsObject())
        TypeMismatch();
    return v;
}

// A string's number (ParseNumber), its reading charged as work.
std::optional<double> NumberInText(const Value& text) {
    // The reading is charged before the text is parsed.
    text.ChargeReading();
    return ParseNumber(text.Str());
}

// An operand of arithmetic: strings become Doubles, objects their default value.
Value Numeric(const Value& v) {
    if (v.IsObject())
        return Numeric(PlainScalar(v));
    switch (v.Type()) {
    case Kind::String: {
        auto n = NumberInText(v);
        if (!n)
            TypeMismatch();
        return Value(*n);
    }
    case Kind::Array:
    case Kind::Object:
        TypeMismatch();
    default:
        return v;
    }
}

// A Currency operand: whole numbers exactly, others rounded to four decimals.
std::int64_t CurrencyOf(const Value& v) {
    // A Currency operand is used as its raw scaled integer, and an integral one is multiplied by
    // kCurrencyScale, so Integer 3 becomes 3 * kCurrencyScale with no rounding.
    if (v.Type() == Kind::Currency)
        return v.Currency();
    if (IsIntegral(v.Type()))
        return IntegralOf(v) * kCurrencyScale;
    return CurrencyFromDouble(ToDouble(v));
}

Value CurrencyArithmetic(BinaryOp op, std::int64_t x, std::int64_t y) {
    switch (op) {
    case BinaryOp::Add:
        return Value::FromCurrency(CurrencyAdd(x, y));
    case BinaryOp::Subtract:
        return Value::FromCurrency(CurrencySubtract(x, y));
    // Only Add, Subtract and Multiply reach here, so the default is Multiply.
    default:
        return Value::FromCurrency(CurrencyMultiply(x, y));
    }
}

// +, - and * in the subtype of Subtypes.h's table.
Value Arithmetic(BinaryOp op, const Value& a, const Value& b) {
    const Kind kind = ArithmeticKind(op, a.Type(), b.Type());
    switch (kind) {
    case Kind::Byte:
    case Kind::Integer:
    case Kind::Long: {
        const std::int64_t x = IntegralOf(a);
        const std::int64_t y = IntegralOf(b);
        // The operands are at most 32-bit, so the result is exact in 64 bits. Example: Long
        // 2147483647 + 1 hands 2147483648 to IntegralResult with kind Long.
        return IntegralResult(op == BinaryOp::Add ? x + y : op == BinaryOp::Subtract ? x - y : x * y, kind);
    }
    case Kind::Currency:
        return CurrencyArithmetic(op, CurrencyOf(a), CurrencyOf(b));
    default:
        break;
    }
    const double x = ToDouble(a);
    const double y = ToDouble(b);
    double r = op == BinaryOp::Add ? x + y : op == BinaryOp::Subtract ? x - y : x * y;
    if (kind == Kind::Single)
        return SingleOrDouble(r);
    // Date plus or minus a number stays a date; the difference of two dates is a number.
    if (kind == Kind::Date) {
        // Results outside [-657434, 2958466) are error 6, not a date.
        if (!std::isfinite(r) || r < -657434.0 || r >= 2958466.0)
            Overflow();
        return Value(vb::Date{r});
    }
    return DoubleResult(r);
}

Value IntegerDivision(BinaryOp op, const Value& a, const Value& b) {
    // ToLong rounds half to even before dividing. Example: 7 Mod 2.5 becomes 7 % 2 = 1. The C++ %
    // keeps the dividend's sign, so -7 Mod 3 is -1.
    const std::int64_t x = ToLong(a);
    const std::int64_t y = ToLong(b);
    if (y == 0)
        throw vb::Error(vb::err::DivisionByZero);
    return IntegralResult(op == BinaryOp::IntDivide ? x / y : x % y, ArithmeticKind(op, a.Type(), b.Type()));
}

Value Power(const Value& a, const Value& b) {
    const double x = ToDouble(a);
    const double y = ToDouble(b);
    // A negative base with a fractional exponent is 5; zero raised to a negative power is 11.
    if (x < 0 && y != std::floor(y))
        throw vb::Error(vb::err::InvalidProcedureCall);
    if (x == 0 && y < 0)
        throw vb::Error(vb::err::DivisionByZero);
    return DoubleResult(std::pow(x, y));
}

Value Divide(const Value& a, const Value& b) {
    const double x = ToDouble(a);
    const double y = ToDouble(b);
    // 0 / 0 is error 6, while any other number divided by 0 is 11.
    if (y == 0)
        throw vb::Error(x == 0 ? vb::err::Overflow : vb::err::DivisionByZero);
    if (ArithmeticKind(BinaryOp::Divide, a.Type(), b.Type()) == Kind::Single)
        return SingleOrDouble(x / y);
    return DoubleResult(x / y);
}

Value Concat(const Value& a, const Value& b, const MeterRef& meter) {
    // Null & Null is Null, but a single Null joins as empty text: "a" & Null is "a".
    if (a.IsNull() && b.IsNull())
        return Value(vb::Null{});
    // Texts are joined without copying them first: scripts build long texts piece by piece.
    std::string scratchA, scratchB;
    auto text = [](const Value& v, std::string& scratch) -> std::string_view {
        if (v.IsString())
            return v.Str();
        if (!v.IsNull())
            scratch = ToText(v);
        return scratch;
    };
    const std::string_view x = text(a, scratchA);
    const std::string_view y = text(b, scratchB);
    // Room is checked before the joined text is allocated.
    if (meter)
        meter->CheckRoom(x.size() + y.size());
    std::string joined;
    joined.reserve(x.size() + y.size());
    joined.append(x).append(y);
    return Value::Text(std::move(joined), meter);
}

// Logical operators: Boolean on two Booleans, bitwise otherwise, with VBScript's Null rules.
Value Logical(BinaryOp op, const Value& a, const Value& b) {
    const bool nullA = a.IsNull();
    const bool nullB = b.IsNull();
    if (nullA || nullB) {
        // The known side decides where it can: False And Null is False, True Or Null is True.
        const Value& known = nullA ? b : a;
        if (nullA && nullB)
            return Value(vb::Null{});
        // A false known side decides And and keeps its kind. Example: False And Null is False, and
        // 0 And Null is 0 built with the narrow flag. A non-numeric text here is 13 from Numeric.
        if (op == BinaryOp::And && !ToBool(Numeric(known)))
            return known.Type() == Kind::Boolean ? Value(false) : IntegerResult(0, Narrow(known.Type()));
        if (op == BinaryOp::Or && known.Type() == Kind::Boolean && known.Bool())
            return Value(true);
        // Null Imp True is True, and False Imp Null is True; every other mix stays Null.
        if (op == BinaryOp::Imp && nullA && known.Type() == Kind::Boolean && known.Bool())
            return Value(true);
        if (op == BinaryOp::Imp && nullB && known.Type() == Kind::Boolean && !known.Bool())
            return Value(true);
        return Value(vb::Null{});
    }
    const Value x = Numeric(a);
    const Value y = Numeric(b);
    if (x.Type() == Kind::Boolean && y.Type() == Kind::Boolean) {
        const bool p = x.Bool();
        const bool q = y.Bool();
        switch (op) {
        case BinaryOp::And:
            return Value(p && q);
        case BinaryOp::Or:
            return Value(p || q);
        case BinaryOp::Xor:
            return Value(p != q);
        case BinaryOp::Eqv:
            return Value(p == q);
        default:
            return Value(!p || q);
        }
    }
    // Both sides are rounded to 32-bit and combined bit by bit. Example: 12 And 10 is 8; Imp
    // computes ~p | q.
    const std::int32_t p = ToLong(x);
    const std::int32_t q = ToLong(y);
    std::int32_t r = 0;
    switch (op) {
    case BinaryOp::And:
        r = p & q;
        break;
    case BinaryOp::Or:
        r = p | q;
        break;
    case BinaryOp::Xor:
        r = p ^ q;
        break;
    case BinaryOp::Eqv:
        r = ~(p ^ q);
        break;
    default:
        r = ~p | q;
        break;
    }
    // Byte with Byte stays a Byte, kept to its low 8 bits.
    if (x.Type() == Kind::Byte && y.Type() == Kind::Byte)
        return Value(static_cast<std::uint8_t>(r & 0xFF));
    // Narrow is set only when both sides are narrow, so an Integer with a Long has it cleared.
    return IntegerResult(r, Narrow(x.Type()) && Narrow(y.Type()));
}

int Sign(double d) {
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

// With a meter, a comparison of long texts is work charged to it (the clock is read as it goes);
// a short one needs no progress.
int CompareText(std::string_view a, std::string_view b, bool textCompare, MemoryMeter* meter) {
    const vb::Compare compare = textCompare ? vb::Compare::Text : vb::Compare::Binary;
    // Without a meter, or when the shorter text is below kScanBytesPerProgress, the comparison
    // runs without a progress callback.
    if (!meter || std::min(a.size(), b.size()) < vb::kScanBytesPerProgress)
        return vb::StrComp(a, b, compare);
    return vb::StrComp(a, b, compare, [meter](std::size_t bytes) { meter->ChargeWork(bytes); });
}

// Declared here because Comparison needs it before its definition below.
int ComparePlain(const Value& a, const Value& b, bool textCompare, MemoryMeter* meter);

// a and b are no objects.
Value Comparison(BinaryOp op, const Value& a, const Value& b, const MeterRef& meter) {
    // Any Null side makes every comparison Null.
    if (a.IsNull() || b.IsNull())
        return Value(vb::Null{});
    // Comparison operators always compare texts binary (case-sensitive).
    const int c = ComparePlain(a, b, false, meter.get());
    switch (op) {
    case BinaryOp::Equal:
        return Value(c == 0);
    case BinaryOp::NotEqual:
        return Value(c != 0);
    case BinaryOp::Less:
        return Value(c < 0);
    case BinaryOp::Greater:
        return Value(c > 0);
    case BinaryOp::LessEqual:
        return Value(c <= 0);
    default:
        return Value(c >= 0);
    }
}

} // namespace

namespace detail {
void RaiseOverflow() {
    Overflow();
}
void RaiseDivisionByZero() {
    throw vb::Error(vb::err::DivisionByZero);
}
} // namespace detail

std::optional<double> ParseNumber(std::string_view text) {
    auto n = vb::ParseNumber(text);
    if (!n || !std::isfinite(*n))
        return std::nullopt;
    return n;
}

Value Plain(const Value& v) {
    if (!v.IsObject())
        return v;
    if (!v.Obj())
        throw vb::Error(vb::err::ObjectVariableNotSet);
    return v.Obj()->DefaultValue();
}

double ToDouble(const Value& v) {
    if (v.IsObject())
        return ToDouble(PlainScalar(v));
    switch (v.Type()) {
    case Kind::Empty:
        return 0;
    case Kind::Null:
        throw vb::Error(vb::err::InvalidUseOfNull);
    case Kind::Boolean:
        return v.Bool() ? -1 : 0;
    case Kind::Integer:
        return v.Integer();
    case Kind::Long:
        return v.Long();
    case Kind::Double:
        return v.Double();
    case Kind::Date:
        return v.Date().serial;
    case Kind::Byte:
        return v.Byte();
    case Kind::Single:
        return v.Single();
    case Kind::Currency:
        return CurrencyToDouble(v.Currency());
    case Kind::String: {
        auto n = NumberInText(v);
        if (!n)
            TypeMismatch();
        return *n;
    }
    default:
        TypeMismatch();
    }
}

std::int32_t ToLong(const Value& v) {
    // NaN fails the range check as well, so it is error 6. Example: 2.5 becomes 2 and 3.5 becomes
    // 4.
    const double d = std::nearbyint(ToDouble(v)); // the default rounding mode rounds half to even
    if (!(d >= -2147483648.0 && d <= 2147483647.0))
        Overflow();
    return static_cast<std::int32_t>(d);
}

std::int16_t ToInteger(const Value& v) {
    const double d = std::nearbyint(ToDouble(v));
    if (!(d >= -32768.0 && d <= 32767.0))
        Overflow();
    return static_cast<std::int16_t>(d);
}

bool ToBool(const Value& v) {
    if (v.IsObject()) {
        const Value p = Plain(v);
        return p.IsObject() ? ToDouble(p) != 0 : ToBool(p);
    }
    switch (v.Type()) {
    case Kind::Boolean:
        return v.Bool();
    case Kind::String: {
        v.ChargeReading();
        // "True"/"False" are matched trimmed and case-insensitive, so " TRUE " is true. Any other
        // text must read as a number ("0" is false); otherwise it is 13.
        const std::string lower = vb::LCase(vb::Trim(v.Str()));
        if (lower == "true")
            return true;
        if (lower == "false")
            return false;
        auto n = ParseNumber(v.Str());
        if (!n)
            TypeMismatch();
        return *n != 0;
    }
    default:
        return ToDouble(v) != 0;
    }
}

std::string FormatDouble(double value) {
    return vb::DoubleToString(value);
}

std::string FormatDate(vb::Date date) {
    return vb::DateToString(date);
}

std::string ToText(const Value& v) {
    if (v.IsObject())
        return ToText(PlainScalar(v));
    switch (v.Type()) {
    case Kind::Empty:
        return {};
    case Kind::Null:
        throw vb::Error(vb::err::InvalidUseOfNull);
    case Kind::Boolean:
        return v.Bool() ? "True" : "False";
    case Kind::Integer:
        return std::to_string(v.Integer());
    case Kind::Long:
        return std::to_string(v.Long());
    case Kind::Double:
        return FormatDouble(v.Double());
    case Kind::Date:
        return FormatDate(v.Date());
    case Kind::Byte:
        return std::to_string(v.Byte());
    case Kind::Single:
        return SingleToText(v.Single());
    case Kind::Currency:
        return CurrencyToText(v.Currency());
    case Kind::String:
        return v.Str();
    default:
        TypeMismatch();
    }
}

bool IsNumericValue(const Value& raw) {
    Value v = raw;
    // Nothing is not unwrapped; it stays an object and answers false.
    if (raw.IsObject() && raw.Obj()) {
        try {
            v = raw.Obj()->DefaultValue();
        } catch (const vb::Error& e) {
            // Only a missing default member means "no number"; any other error propagates.
            if (e.Number() != err::NoSuchMember)
                throw;
            return false; // an object without a default value is no number
        }
    }
    switch (v.Type()) {
    case Kind::Empty:
    case Kind::Boolean:
    case Kind::Integer:
    case Kind::Long:
    case Kind::Double:
    case Kind::Byte:
    case Kind::Single:
    case Kind::Currency:
        return true;
    case Kind::String:
        return NumberInText(v).has_value();
    default:
        return false;
    }
}

bool Truth(const Value& v) {
    if (v.IsNull())
        return false;
    return ToBool(v);
}

namespace {

int ComparePlain(const Value& a, const Value& b, bool textCompare, MemoryMeter* meter) {
    if (a.IsArray() || b.IsArray())
        TypeMismatch();
    // Empty counts as text only against a string: Empty = "" compares equal, while Empty against 0
    // compares as numbers.
    const bool textA = a.IsString() || (a.IsEmpty() && b.IsString());
    const bool textB = b.IsString() || (b.IsEmpty() && a.IsString());
    if (textA && textB)
        return CompareText(a.IsEmpty() ? std::string_view() : std::string_view(a.Str()),
                           b.IsEmpty() ? std::string_view() : std::string_view(b.Str()), textCompare, meter);
    // Any text compares greater than any number, so "1" > 5 is True.
    if (textA)
        return 1; // a number is less than a string
    if (textB)
        return -1;
    // Two Currencies are compared on their scaled integers, exactly.
    if (a.Type() == Kind::Currency && b.Type() == Kind::Currency)
        return a.Currency() < b.Currency() ? -1 : a.Currency() > b.Currency() ? 1 : 0;
    // Empty and Boolean take part as 0 and -1.
    return Sign(ToDouble(a) - ToDouble(b));
}

// A binary operator other than Is on values that are no objects.
Value PlainBinary(BinaryOp op, const Value& a, const Value& b, const MeterRef& meter) {
    // When FastBinary fills result, the general path below is skipped.
    if (Value result; FastBinary(op, a, b, result))
        return result;
    switch (op) {
    case BinaryOp::Concat:
        return Concat(a, b, meter);
    case BinaryOp::Equal:
    case BinaryOp::NotEqual:
    case BinaryOp::Less:
    case BinaryOp::Greater:
    case BinaryOp::LessEqual:
    case BinaryOp::GreaterEqual:
        return Comparison(op, a, b, meter);
    case BinaryOp::And:
    case BinaryOp::Or:
    case BinaryOp::Xor:
    case BinaryOp::Eqv:
    case BinaryOp::Imp:
        return Logical(op, a, b);
    default:
        break;
    }
    // The remaining arithmetic operators turn any Null operand into Null.
    if (a.IsNull() || b.IsNull())
        return Value(vb::Null{});
    // + joins texts when both sides are text or Empty and at least one is text. Example: "1" + "2"
    // is "12", but "1" + 2 is 3.
    if (op == BinaryOp::Add && (a.IsString() || a.IsEmpty()) && (b.IsString() || b.IsEmpty()) &&
        (a.IsString() || b.IsString()))
        return Concat(a, b, meter);
    const Value x = Numeric(a);
    const Value y = Numeric(b);
    switch (op) {
    case BinaryOp::Add:
    case BinaryOp::Subtract:
    case BinaryOp::Multiply:
        return Arithmetic(op, x, y);
    case BinaryOp::Divide:
        return Divide(x, y);
    case BinaryOp::IntDivide:
    case BinaryOp::Mod:
        return IntegerDivision(op, x, y);
    default:
        return Power(x, y);
    }
}

} // namespace

int CompareValues(const Value& left, const Value& right, bool textCompare) {
    // Unlike Binary, there is no meter here, and the caller chooses binary or text comparison.
    if (left.IsObject() || right.IsObject())
        return ComparePlain(Plain(left), Plain(right), textCompare, nullptr);
    return ComparePlain(left, right, textCompare, nullptr);
}

Value Binary(BinaryOp op, const Value& left, const Value& right, const MeterRef& meter) {
    // Is needs two objects and compares identity, so two Nothings are the same: both pointers are
    // null.
    if (op == BinaryOp::Is) {
        if (!left.IsObject() || !right.IsObject())
            throw vb::Error(424, "Object required");
        return Value(left.Obj() == right.Obj());
    }
    // Objects are reduced to their default value before any other operator, and Nothing is 91.
    if (left.IsObject() || right.IsObject())
        return PlainBinary(op, Plain(left), Plain(right), meter);
    return PlainBinary(op, left, right, meter);
}

Value Negate(const Value& raw) {
    Value v = Plain(raw);
    // -Null is Null.
    if (v.IsNull())
        return v;
    const Value n = Numeric(v);
    switch (n.Type()) {
    case Kind::Empty:
        // -Empty is Integer 0.
        return Value(std::int16_t{0});
    case Kind::Boolean:
    case Kind::Integer:
        // -True is Integer 1.
        return IntegerResult(-IntegralOf(n), true);
    case Kind::Byte:
        // A negated Byte is built with the narrow flag set: -CByte(5) is -5.
        return IntegerResult(-IntegralOf(n), true);
    case Kind::Long:
        // Negating -2147483648 passes 2147483648 on to IntegerResult.
        return IntegerResult(-IntegralOf(n), false);
    case Kind::Single:
        return Value(-n.Single());
    case Kind::Currency:
        return Value::FromCurrency(CurrencyNegate(n.Currency()));
    case Kind::Date:
        // A negated date stays a date.
        return Value(vb::Date{-n.Date().serial});
    default:
        return Value(-n.Double());
    }
}

Value Not(const Value& raw) {
    Value v = Plain(raw);
    if (v.IsNull())
        return v;
    if (v.Type() == Kind::Boolean)
        return Value(!v.Bool());
    // A text that is no number is negated as a truth value: Not "True" is False, and Not "abc" is
    // 13 from ToBool. A numeric text goes on bitwise: Not "5" is -6.
    if (v.IsString() && !NumberInText(v))
        return Value(!ToBool(v));
    const Value n = Numeric(v);
    // A Byte stays a Byte: Not CByte(0) is 255.
    if (n.Type() == Kind::Byte)
        return Value(static_cast<std::uint8_t>(~n.Byte()));
    // Example: Not 0 is -1, built with the narrow flag when the operand kind is narrow.
    return IntegerResult(~static_cast<std::int64_t>(ToLong(n)), Narrow(n.Type()));
}

} // namespace script
