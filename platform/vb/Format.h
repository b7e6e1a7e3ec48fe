#pragma once
// vb::Format(value, pattern): VB's Format function for numbers, dates and text.
//
// Locale. This runtime answers for one fixed locale: date separator "/", time separator ":",
// decimal point ".", thousands separator ",", currency symbol "£" (Windows-1252 byte 0xA3), a
// 24-hour clock, English month and day names. The named formats are:
//   "General Date" dates as CStr writes them ("dd/mm/yyyy hh:nn:ss", the date or time alone when
//                  the other part is zero)       "Short Date" "dd/mm/yyyy"    "Long Date" "dd mmmm yyyy"
//   "Medium Date"  "dd-mmm-yy"   "Long Time" "hh:nn:ss"   "Medium Time" "hh:nn AMPM"   "Short Time" "hh:nn"
//   "General Number" as CStr   "Fixed" "0.00"   "Standard" "#,##0.00"   "Percent" "0.00%"
//   "Currency" "£#,##0.00"   "Scientific" "0.00E+00"   "Yes/No", "True/False", "On/Off"
// Names compare without regard to case.
//
// Number patterns: up to four sections "positive;negative;zero;null"; 0 (digit or zero), # (digit or
// nothing), "." decimal point, "," thousands separator between digit placeholders (a "," right of the
// last integer placeholder divides by 1000), "%" (times 100), E+ E- e+ e- (exponent); "text" and \c
// are literal. Rounding is to the nearest with halves away from zero, on the value's 15 significant
// decimal digits (Format(2.5, "0") = "3", Format(1.005, "0.00") = "1.01"); the integer part never
// loses digits. A negative value formatted by the first section gets a leading "-".
//
// Date patterns: d dd ddd dddd ddddd (short date) dddddd (long date), w ww, m mm mmm mmmm (m after
// an h is minutes), q, y (day of the year) yy yyyy, h hh, n nn, s ss, ttttt (long time), c (general
// date), AM/PM am/pm A/P a/p AMPM (12-hour clock), "/" and ":" separators. Letters are compared
// without regard to case.
//
// Text patterns: @ (character or blank), & (character or nothing), < (lower case), > (upper case),
// ! (fill from the left). A pattern of only < or > changes the case of the whole text.
//
// How a value meets a pattern: a pattern with a digit placeholder (0 or #) formats numbers, else
// one with @, &, < or > formats text, else one with date tokens formats dates; a date meeting a
// number pattern is formatted as its serial, a number meeting a date pattern as the date of that
// serial. Text that is numeric is formatted as a number, text that is a date as a date; other text
// comes back unchanged under a number or date pattern. An empty pattern formats as CStr does (Null
// gives ""). Characters with no meaning in a pattern are copied as they are; there is no unknown
// pattern and Format never raises for a pattern. Null gives "" or the fourth section.
#include "platform/vb/Variant.h"

#include <string>
#include <string_view>

namespace vb {

std::string Format(const Variant& value, std::string_view pattern = {});

} // namespace vb
