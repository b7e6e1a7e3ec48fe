#pragma once
// The functions and constants a script can call without defining them.
//
// Text: Len, Left, Right, Mid, InStr, InStrRev, Replace, UCase, LCase, Trim, LTrim, RTrim, Space,
// String, StrComp, StrReverse, Split, Join, Filter, Chr, Asc. Arrays: Array, UBound, LBound.
// Conversions and tests: CStr, CInt, CLng, CDbl, CBool, IsEmpty, IsNull, IsNumeric, IsArray,
// TypeName, VarType, FormatNumber. Dates: Now, Date, Year, Month, Day. The Err object. MsgBox and
// InputBox (error 70 while the control's AllowUI is off). Constants: vbCrLf, vbCr, vbLf, vbNewLine,
// vbTab, vbNullString, vbNullChar, vbBinaryCompare, vbTextCompare, vbUseDefault, vbTrue, vbFalse,
// the MsgBox button and answer numbers and vbObjectError.
// The text functions follow VB's rules (platform/vb/Strings.h); a Null text gives Null where VB's
// functions of that name do.
#include "platform/script/Value.h"

#include <string_view>
#include <vector>

namespace script {

class Interpreter;

using BuiltinFunction = Value (*)(Interpreter& interpreter, std::vector<Value>& args);

struct Builtin {
    const char* name; // lower case
    int minArgs;
    int maxArgs;
    BuiltinFunction function;
    bool constant; // a named constant: cannot be assigned to
};

// The built-in of that lower-case name, or nullptr.
const Builtin* FindBuiltin(std::string_view lowerName);

} // namespace script
