#pragma once
// The Byte, Single and Currency subtypes: their conversions, their text and the subtype an
// arithmetic operator answers.
//
// A Byte is 0 to 255 (VarType 17), a Single an IEEE single (VarType 4) and a Currency a 64-bit
// integer counting ten-thousandths (VarType 6, +-922,337,203,685,477.5807). Their text: a Single
// shows up to 7 significant digits ("0.3333333", "1E+07"), a Currency up to 4 decimals without
// trailing zeros and never in E notation.
//
// The subtype of a result, for operands that are numbers (a numeric text counts as a Double,
// Empty as 0); the first line that applies decides:
//
//   + and -    one operand a Date, the other not        Date      (Date - Date is a Double)
//              either a Currency                         Currency
//              either a Double                           Double
//              a Single with a Long                      Double
//              either a Single                           Single
//              either a Long                             Long
//              either an Integer or Boolean, or both Empty   Integer
//              Byte with Byte or Empty                   Byte
//   *          either a Double or a Date                 Double
//              either a Currency                         Currency
//              otherwise as for + and -
//   /          a Single with a Single, Byte, Integer, Boolean or Empty   Single
//              otherwise                                 Double
//   \ and Mod  Byte with Byte                            Byte
//              both Byte, Integer, Boolean or Empty      Integer
//              otherwise                                 Long      (operands rounded first)
//   ^          always                                    Double
//
// A result too large for its subtype widens: Byte to Integer, Integer to Long, Long and Single to
// Double. A Currency or Double that overflows raises 6 ("Overflow"). Operands meet in the
// result's subtype: for a Currency result each is first converted to Currency (rounded to four
// decimals, halves to even), and the Currency arithmetic is then exact.
//
// Unary minus keeps Single and Currency and makes a Byte an Integer; Not keeps a Byte and makes
// a Single or Currency a Long; And, Or, Xor, Eqv and Imp of two Bytes give a Byte.
#include "platform/script/Operators.h"
#include "platform/script/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace script {

// One Currency unit in the stored integer.
inline constexpr std::int64_t kCurrencyScale = 10000;

// The subtype +, -, *, /, \, Mod give two operands of these subtypes (Empty, Boolean, Byte,
// Integer, Long, Single, Double, Currency or Date), before any widening on overflow.
Value::Kind ArithmeticKind(BinaryOp op, Value::Kind left, Value::Kind right);

// A number as a Currency, rounded to four decimals with halves to even; 6 when out of range.
std::int64_t CurrencyFromDouble(double d);
// A numeric text as CCur reads it: plain decimals exactly, other forms (exponents, "&H")
// through a Double; nullopt when it is no number, 6 when out of range.
std::optional<std::int64_t> CurrencyFromText(std::string_view text);
double CurrencyToDouble(std::int64_t scaled) noexcept;

// Exact Currency arithmetic; 6 on overflow.
std::int64_t CurrencyAdd(std::int64_t a, std::int64_t b);
std::int64_t CurrencySubtract(std::int64_t a, std::int64_t b);
std::int64_t CurrencyMultiply(std::int64_t a, std::int64_t b);
std::int64_t CurrencyNegate(std::int64_t a);

// Int, Fix and Round of a Currency, exactly; Round keeps at most four decimals.
std::int64_t CurrencyFloor(std::int64_t a) noexcept;
std::int64_t CurrencyTruncate(std::int64_t a) noexcept;
std::int64_t CurrencyRound(std::int64_t a, long digits); // 6 when it rounds beyond the range

// A number as a Single; 6 when it is beyond the Single's range.
float SingleFromDouble(double d);
// A Single result, or a Double when it does not fit a Single (error 6 when not finite).
Value SingleOrDouble(double d);

std::string SingleToText(float value);
std::string CurrencyToText(std::int64_t scaled);
// The magnitude of a Currency times factor, with exactly `digits` decimals, halves rounded away
// from zero ("1234.50"): FormatNumber's digits, exact where a Double would lose some.
std::string CurrencyFixed(std::int64_t scaled, int factor, long digits);

} // namespace script
