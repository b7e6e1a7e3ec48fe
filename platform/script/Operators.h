#pragma once
// VBScript's conversions and operators on script::Value.
//
// The rules are VBScript's for Variants:
// - Empty is 0 in arithmetic and "" in text; Null propagates through arithmetic, comparison and
//   "&" (Null & "a" is "a"; only Null & Null is Null).
// - "+" on two strings joins them; otherwise strings are converted to numbers (error 13 when not
//   numeric). The subtype of an arithmetic result follows the table in Subtypes.h; integer
//   results widen Byte -> Integer -> Long -> Double instead of overflowing.
// - "/" answers Double (Single for Singles with small integers), "^" Double; "\" and Mod round
//   their operands to Long first (banker's rounding) and raise 11 for a zero divisor.
// - A number compared with a string is less than it; two strings compare by character codes, or
//   without regard to case with vbTextCompare.
// - And, Or, Xor, Eqv, Imp and Not are logical on Booleans and bitwise on numbers.
// Run-time errors are thrown as vb::Error with VBScript's numbers.
#include "platform/script/Value.h"

#include <cfloat>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace script {

enum class BinaryOp {
    Add,
    Subtract,
    Multiply,
    Divide,
    IntDivide,
    Mod,
    Power,
    Concat,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    Is,
    And,
    Or,
    Xor,
    Eqv,
    Imp
};

// The number a numeric text stands for ("  12.5 ", "-3e2", "1,000", "&HFF"), as IsNumeric accepts it;
// nullopt otherwise.
std::optional<double> ParseNumber(std::string_view text);

// The plain value of an object (its default property); other values unchanged.
Value Plain(const Value& v);

double ToDouble(const Value& v);     // error 13 (not numeric), 94 (Null)
std::int32_t ToLong(const Value& v); // banker's rounding, error 6 outside Long
std::int16_t ToInteger(const Value& v);
bool ToBool(const Value& v);         // numbers, "True"/"False" and numeric texts; error 13 otherwise
std::string ToText(const Value& v);  // CStr: error 94 for Null, 13 for arrays
bool IsNumericValue(const Value& v); // IsNumeric

// A condition of If, While, Do and Case: Null counts as False.
bool Truth(const Value& v);

// CStr of a Double and of a date, in the VB runtime's forms (platform/vb/Conversion.h).
std::string FormatDouble(double value);
std::string FormatDate(vb::Date date);

// A binary operator; meter counts the text made by "&" and "+" (may be null).
Value Binary(BinaryOp op, const Value& left, const Value& right, const MeterRef& meter);

namespace detail {
[[noreturn]] void RaiseOverflow();
[[noreturn]] void RaiseDivisionByZero();

// An integer result in the narrowest type VBScript gives it: Integer when narrow and it fits,
// else Long when it fits, else Double.
inline Value IntegerValue(std::int64_t n, bool narrow) {
    if (narrow && n >= INT16_MIN && n <= INT16_MAX)
        return Value(static_cast<std::int16_t>(n));
    if (n >= INT32_MIN && n <= INT32_MAX)
        return Value(static_cast<std::int32_t>(n));
    return Value(static_cast<double>(n));
}

inline bool IsIntegerOrLong(Value::Kind k) {
    return k == Value::Kind::Integer || k == Value::Kind::Long;
}

inline bool Compares(BinaryOp op, int c, Value& result) {
    switch (op) {
    case BinaryOp::Equal:
        result = Value(c == 0);
        return true;
    case BinaryOp::NotEqual:
        result = Value(c != 0);
        return true;
    case BinaryOp::Less:
        result = Value(c < 0);
        return true;
    case BinaryOp::Greater:
        result = Value(c > 0);
        return true;
    case BinaryOp::LessEqual:
        result = Value(c <= 0);
        return true;
    case BinaryOp::GreaterEqual:
        result = Value(c >= 0);
        return true;
    default:
        return false;
    }
}

inline bool IntegralBinary(BinaryOp op, const Value& a, const Value& b, Value& result) {
    const std::int64_t x = a.Type() == Value::Kind::Integer ? a.Integer() : a.Long();
    const std::int64_t y = b.Type() == Value::Kind::Integer ? b.Integer() : b.Long();
    const bool narrow = a.Type() == Value::Kind::Integer && b.Type() == Value::Kind::Integer;
    switch (op) {
    case BinaryOp::Add:
        result = IntegerValue(x + y, narrow);
        return true;
    case BinaryOp::Subtract:
        result = IntegerValue(x - y, narrow);
        return true;
    case BinaryOp::Multiply:
        result = IntegerValue(x * y, narrow);
        return true;
    case BinaryOp::IntDivide:
    case BinaryOp::Mod:
        if (y == 0)
            RaiseDivisionByZero();
        result = IntegerValue(op == BinaryOp::IntDivide ? x / y : x % y, narrow);
        return true;
    default:
        return Compares(op, x < y ? -1 : x > y ? 1 : 0, result);
    }
}

inline double NumberOf(const Value& v) {
    switch (v.Type()) {
    case Value::Kind::Integer:
        return v.Integer();
    case Value::Kind::Long:
        return v.Long();
    default:
        return v.Double();
    }
}

// Integer, Long and Double operands with at least one Double.
inline bool DoubleBinary(BinaryOp op, const Value& a, const Value& b, Value& result) {
    const double x = NumberOf(a);
    const double y = NumberOf(b);
    double r = 0;
    switch (op) {
    case BinaryOp::Add:
        r = x + y;
        break;
    case BinaryOp::Subtract:
        r = x - y;
        break;
    case BinaryOp::Multiply:
        r = x * y;
        break;
    default:
        return Compares(op, x < y ? -1 : x > y ? 1 : 0, result);
    }
    if (!(r >= -DBL_MAX && r <= DBL_MAX))
        RaiseOverflow();
    result = Value(r);
    return true;
}
} // namespace detail

// Arithmetic (+ - * \ Mod) and comparison of Integer, Long and Double operands, the common case of
// counters and sums, inline and without the general conversions; false, and result untouched, for
// other operands or operators. The results are Binary's.
inline bool FastBinary(BinaryOp op, const Value& a, const Value& b, Value& result) {
    const Value::Kind ka = a.Type();
    const Value::Kind kb = b.Type();
    if (detail::IsIntegerOrLong(ka) && detail::IsIntegerOrLong(kb))
        return detail::IntegralBinary(op, a, b, result);
    if ((ka == Value::Kind::Double && (kb == Value::Kind::Double || detail::IsIntegerOrLong(kb))) ||
        (kb == Value::Kind::Double && detail::IsIntegerOrLong(ka)))
        return detail::DoubleBinary(op, a, b, result);
    return false;
}
Value Negate(const Value& v);
Value Not(const Value& v);

// -1, 0 or 1 for two non-Null values, as the comparison operators see them; textCompare folds case.
int CompareValues(const Value& left, const Value& right, bool textCompare);

} // namespace script
