#pragma once
// The run-time library's number, conversion and date functions, as the built-in table calls them
// (Builtins.cpp). Each takes the interpreter and its already evaluated arguments; the table checks
// the argument count. Errors are VBScript's: 5 for an argument out of its domain, 6 for an overflow,
// 13 for a text that is no number or date, 94 for Null where no Null is accepted.
//
// Choices this run-time makes:
// - Rnd is VBScript's 24-bit generator (seed 327680 at start; Rnd(negative) reseeds from the
//   number, Rnd(0) repeats the last value); Randomize without a number seeds from Timer. Rnd and
//   Timer answer a Single.
// - Dates are shown in the runtime's one fixed locale (platform/vb/Format.h): FormatDateTime's
//   vbLongDate is "dd mmmm yyyy", FormatCurrency's symbol is the pound sign.
// - CByte, CSng and CCur answer a Byte, a Single and a Currency (Subtypes.h), 6 out of their
//   ranges; Abs, Int, Fix and Round keep those subtypes, and work on a Currency exactly.
#include "platform/script/Value.h"

#include <vector>

namespace script {

class Interpreter;

namespace library {

using Args = std::vector<Value>;

// Numbers
Value Abs(Interpreter&, Args&);
Value Int(Interpreter&, Args&);
Value Fix(Interpreter&, Args&);
Value Round(Interpreter&, Args&);
Value Sgn(Interpreter&, Args&);
Value Sqr(Interpreter&, Args&);
Value Exp(Interpreter&, Args&);
Value Log(Interpreter&, Args&);
Value Atn(Interpreter&, Args&);
Value Sin(Interpreter&, Args&);
Value Cos(Interpreter&, Args&);
Value Tan(Interpreter&, Args&);
Value Rnd(Interpreter&, Args&);
Value Randomize(Interpreter&, Args&);
Value Hex(Interpreter&, Args&);
Value Oct(Interpreter&, Args&);
Value RGB(Interpreter&, Args&);

// Conversions and tests
Value CByte(Interpreter&, Args&);
Value CSng(Interpreter&, Args&);
Value CCur(Interpreter&, Args&);
Value CDate(Interpreter&, Args&);
Value IsDate(Interpreter&, Args&);

// Dates
Value Time(Interpreter&, Args&);
Value Timer(Interpreter&, Args&);
Value Hour(Interpreter&, Args&);
Value Minute(Interpreter&, Args&);
Value Second(Interpreter&, Args&);
Value Weekday(Interpreter&, Args&);
Value WeekdayName(Interpreter&, Args&);
Value MonthName(Interpreter&, Args&);
Value DateAdd(Interpreter&, Args&);
Value DateDiff(Interpreter&, Args&);
Value DatePart(Interpreter&, Args&);
Value DateSerial(Interpreter&, Args&);
Value TimeSerial(Interpreter&, Args&);
Value DateValue(Interpreter&, Args&);
Value TimeValue(Interpreter&, Args&);
Value FormatDateTime(Interpreter&, Args&);

// Text
Value Escape(Interpreter&, Args&);
Value Unescape(Interpreter&, Args&);
Value ChrW(Interpreter&, Args&);

// A date argument: a date, a text that reads as one, or a serial number (5 when out of range).
vb::Date DateArg(const Value& v);

} // namespace library
} // namespace script
