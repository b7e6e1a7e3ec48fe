#pragma once
// VBScript's conversions and operators on script::Value.
//
// The rules are VBScript's for Variants:
// - Empty is 0 in arithmetic and "" in text; Null propagates through arithmetic, comparison and
//   "&" (Null & "a" is "a"; only Null & Null is Null).
// - "+" on two strings joins them; otherwise strings are converted to numbers (error 13 when not
//   numeric). Integer arithmetic widens Integer -> Long -> Double instead of overflowing.
// - "/" and "^" answer Double; "\" and Mod round their operands to Long first (banker's rounding)
//   and raise 11 for a zero divisor.
// - A number compared with a string is less than it; two strings compare by character codes, or
//   without regard to case with vbTextCompare.
// - And, Or, Xor, Eqv, Imp and Not are logical on Booleans and bitwise on numbers.
// Run-time errors are thrown as vb::Error with VBScript's numbers.
#include "platform/script/Value.h"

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
Value Negate(const Value& v);
Value Not(const Value& v);

// -1, 0 or 1 for two non-Null values, as the comparison operators see them; textCompare folds case.
int CompareValues(const Value& left, const Value& right, bool textCompare);

} // namespace script
