#pragma once
// VB's conversions between numbers, text, Booleans and dates.
//
// Val reads the number at the start of a text and never fails on text: blanks, tabs and line feeds
// are skipped anywhere inside the number ("1 2 3abc" is 123), "&H"/"&O" start hexadecimal and octal
// whole numbers (four digits or fewer read as a 16-bit Integer, so "&HFFFF" is -1; a trailing "&"
// reads them as a 32-bit Long), an exponent may follow (E or D). Too large a number is error 6.
//
// The C functions (CLng, CInt, CDbl, CBool, CStr, CDate) convert a Variant the way VB's do:
//  - numbers round to whole numbers with halves to the even neighbour (CLng(2.5) = 2, CLng(3.5) = 4,
//    CLng(-2.5) = -2); a result outside the type's range is error 6 (overflow);
//  - text must be numeric text as IsNumeric accepts it (blanks around, a sign, digits with ","
//    thousands separators, one ".", an exponent, or &H/&O), otherwise error 13 (type mismatch);
//  - True is -1 and False 0; Empty is 0 or ""; Null is error 94 (invalid use of Null);
//  - an object is error 13 (default properties are not modelled).
//
// CStr writes a Double with up to 15 significant digits, without trailing zeros or a trailing ".",
// in exponent form for exponents from 15 up and below -4 ("1E+15", "1E-05"). Dates are written in
// this runtime's fixed short form: "dd/mm/yyyy" for a date without a time, "hh:nn:ss" for a time
// on day 0 (midnight of day 0 too), "dd/mm/yyyy hh:nn:ss" otherwise. CDate and IsDate read those
// forms back, and also "yyyy-mm-dd" with an optional time, "d mmm yyyy" / "d mmmm yyyy" /
// "mmm d, yyyy", and times "h:nn[:ss]" with an optional AM/PM; an impossible date (31/02) is no date.
#include "platform/vb/Variant.h"

#include <optional>
#include <string>
#include <string_view>

namespace vb {

double Val(std::string_view text);

// Numeric text as the C functions accept it, as a number; nullopt when it is not numeric.
std::optional<double> ParseNumber(std::string_view text);
// A date text as CDate accepts it; nullopt when it is not a date.
std::optional<Date> ParseDate(std::string_view text);

bool IsNumeric(const Variant& value);
bool IsDate(const Variant& value);
bool IsNull(const Variant& value) noexcept;
bool IsEmpty(const Variant& value) noexcept;
bool IsObject(const Variant& value) noexcept;

double CDbl(const Variant& value);
std::int32_t CLng(const Variant& value);
std::int16_t CInt(const Variant& value);
std::uint8_t CByte(const Variant& value);
bool CBool(const Variant& value);
std::string CStr(const Variant& value);
Date CDate(const Variant& value);

// Text of a Double in VB's form (see above).
std::string DoubleToString(double value);
// Text of a date in the fixed form above.
std::string DateToString(Date value);

// Rounding functions: Int rounds down, Fix towards zero, Round to the even neighbour at
// `digits` decimals (error 5 for negative digits).
double Int(double value) noexcept;
double Fix(double value) noexcept;
double Round(double value, int digits = 0);

// Hex and Oct of a whole number (negative numbers as their 32-bit pattern), upper case.
std::string Hex(std::int32_t value);
std::string Oct(std::int32_t value);

} // namespace vb
