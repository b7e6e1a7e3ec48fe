#include "platform/script/Builtins.h"

#include "platform/script/Errors.h"
#include "platform/script/Interpreter.h"
#include "platform/script/Operators.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/Strings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace script {

namespace {

using Args = std::vector<Value>;
using Kind = Value::Kind;

bool Has(const Args& a, std::size_t i) {
    return a.size() > i;
}

std::string Text(const Value& v) {
    return ToText(v);
}

vb::Compare CompareMode(const Args& a, std::size_t i) {
    if (!Has(a, i))
        return vb::Compare::Binary;
    const long mode = ToLong(a[i]);
    if (mode != 0 && mode != 1)
        throw vb::Error(vb::err::InvalidProcedureCall);
    return mode == 1 ? vb::Compare::Text : vb::Compare::Binary;
}

Value Int16(long n) {
    return Value(static_cast<std::int16_t>(n));
}
Value Int32(long n) {
    return Value(static_cast<std::int32_t>(n));
}

// Lengths and positions fit a Long: texts are bounded by the memory limit.
Value Position(long n) {
    return Int32(n);
}

const ArrayPtr& ArrayArg(const Value& v) {
    if (!v.IsArray())
        throw vb::Error(vb::err::TypeMismatch);
    return v.Arr();
}

// ---- Text ----

Value Len(Interpreter&, Args& a) {
    if (a[0].IsNull())
        return a[0];
    return Position(vb::Len(Text(a[0])));
}

Value Left(Interpreter& in, Args& a) {
    if (a[0].IsNull())
        return a[0];
    return in.MakeText(vb::Left(Text(a[0]), ToLong(a[1])));
}

Value Right(Interpreter& in, Args& a) {
    if (a[0].IsNull())
        return a[0];
    return in.MakeText(vb::Right(Text(a[0]), ToLong(a[1])));
}

Value Mid(Interpreter& in, Args& a) {
    if (a[0].IsNull())
        return a[0];
    const std::string s = Text(a[0]);
    const long start = ToLong(a[1]);
    return in.MakeText(Has(a, 2) ? vb::Mid(s, start, ToLong(a[2])) : vb::Mid(s, start));
}

Value InStr(Interpreter&, Args& a) {
    // InStr(s1, s2) or InStr(start, s1, s2 [, compare])
    const bool withStart = a.size() >= 3;
    const long start = withStart ? ToLong(a[0]) : 1;
    const Value& s1 = a[withStart ? 1 : 0];
    const Value& s2 = a[withStart ? 2 : 1];
    if (s1.IsNull() || s2.IsNull())
        return Value(vb::Null{});
    return Position(vb::InStr(start, Text(s1), Text(s2), CompareMode(a, 3)));
}

Value InStrRev(Interpreter&, Args& a) {
    if (a[0].IsNull() || a[1].IsNull())
        return Value(vb::Null{});
    const long start = Has(a, 2) ? ToLong(a[2]) : -1;
    return Position(vb::InStrRev(Text(a[0]), Text(a[1]), start, CompareMode(a, 3)));
}

Value Replace(Interpreter& in, Args& a) {
    const std::string expression = Text(a[0]);
    const std::string find = Text(a[1]);
    const std::string replacement = Text(a[2]);
    const long start = Has(a, 3) ? ToLong(a[3]) : 1;
    const long count = Has(a, 4) ? ToLong(a[4]) : -1;
    const vb::Compare compare = CompareMode(a, 5);
    // Know the result's size before building it: a replacement longer than what it replaces can
    // multiply the text.
    if (!find.empty() && replacement.size() > find.size() && start >= 1 && count != 0) {
        std::size_t hits = 0;
        long at = start;
        while (at <= vb::Len(expression) && (count < 0 || static_cast<long>(hits) < count)) {
            const long found = vb::InStr(at, expression, find, compare);
            if (found == 0)
                break;
            ++hits;
            at = found + static_cast<long>(find.size());
        }
        const std::size_t growth = replacement.size() - find.size();
        if (hits > 0 && growth > (std::size_t{1} << 40) / hits)
            in.CheckTextRoom(std::size_t{1} << 40);
        in.CheckTextRoom(expression.size() + hits * growth);
    }
    return in.MakeText(vb::Replace(expression, find, replacement, start, count, compare));
}

Value UCase(Interpreter& in, Args& a) {
    return a[0].IsNull() ? a[0] : in.MakeText(vb::UCase(Text(a[0])));
}
Value LCase(Interpreter& in, Args& a) {
    return a[0].IsNull() ? a[0] : in.MakeText(vb::LCase(Text(a[0])));
}
Value Trim(Interpreter& in, Args& a) {
    return a[0].IsNull() ? a[0] : in.MakeText(vb::Trim(Text(a[0])));
}
Value LTrim(Interpreter& in, Args& a) {
    return a[0].IsNull() ? a[0] : in.MakeText(vb::LTrim(Text(a[0])));
}
Value RTrim(Interpreter& in, Args& a) {
    return a[0].IsNull() ? a[0] : in.MakeText(vb::RTrim(Text(a[0])));
}

Value Space(Interpreter& in, Args& a) {
    const long n = ToLong(a[0]);
    if (n > 0)
        in.CheckTextRoom(static_cast<std::size_t>(n));
    return in.MakeText(vb::Space(n));
}

Value String(Interpreter& in, Args& a) {
    const long n = ToLong(a[0]);
    if (a[1].IsNull())
        return a[1];
    if (n > 0)
        in.CheckTextRoom(static_cast<std::size_t>(n));
    const Value c = Plain(a[1]);
    if (c.IsString())
        return in.MakeText(vb::String(n, std::string_view(c.Str())));
    return in.MakeText(vb::String(n, static_cast<int>(ToLong(c) & 0xFF)));
}

Value StrComp(Interpreter&, Args& a) {
    if (a[0].IsNull() || a[1].IsNull())
        return Value(vb::Null{});
    return Int16(vb::StrComp(Text(a[0]), Text(a[1]), CompareMode(a, 2)));
}

Value StrReverse(Interpreter& in, Args& a) {
    return in.MakeText(vb::StrReverse(Text(a[0])));
}

Value TextArray(Interpreter& in, const std::vector<std::string>& parts) {
    auto array = in.MakeArray({static_cast<long>(parts.size()) - 1});
    for (std::size_t i = 0; i < parts.size(); ++i)
        array->Item(i) = in.MakeText(parts[i]);
    return Value(array);
}

Value Split(Interpreter& in, Args& a) {
    const std::string expression = Text(a[0]);
    const std::string delimiter = Has(a, 1) ? Text(a[1]) : std::string(" ");
    const long limit = Has(a, 2) ? ToLong(a[2]) : -1;
    // Each part costs an element besides its text: check before splitting a long text finely.
    if (!delimiter.empty())
        in.CheckTextRoom(expression.size() / delimiter.size() * sizeof(Value));
    return TextArray(in, vb::Split(expression, delimiter, limit, CompareMode(a, 3)));
}

Value Join(Interpreter& in, Args& a) {
    const ArrayPtr& array = ArrayArg(a[0]);
    if (array->Dimensions() != 1)
        throw vb::Error(vb::err::InvalidProcedureCall);
    const std::string delimiter = Has(a, 1) ? Text(a[1]) : std::string(" ");
    std::vector<std::string> parts;
    std::size_t total = 0;
    for (const Value& item : array->Items()) {
        parts.push_back(item.IsNull() ? std::string() : Text(item));
        total += parts.back().size() + delimiter.size();
        in.CheckTextRoom(total);
    }
    return in.MakeText(vb::Join(parts, delimiter));
}

Value Filter(Interpreter& in, Args& a) {
    const ArrayPtr& array = ArrayArg(a[0]);
    if (array->Dimensions() != 1)
        throw vb::Error(vb::err::InvalidProcedureCall);
    const std::string match = Text(a[1]);
    const bool include = Has(a, 2) ? ToBool(a[2]) : true;
    const vb::Compare compare = CompareMode(a, 3);
    std::vector<std::string> kept;
    for (const Value& item : array->Items()) {
        std::string s = Text(item);
        if ((vb::InStr(1, s, match, compare) > 0) == include)
            kept.push_back(std::move(s));
    }
    return TextArray(in, kept);
}

Value Chr(Interpreter& in, Args& a) {
    return in.MakeText(vb::Chr(ToLong(a[0])));
}
Value Asc(Interpreter&, Args& a) {
    return Int16(vb::Asc(Text(a[0])));
}

// ---- Arrays ----

Value MakeArrayOf(Interpreter& in, Args& a) {
    auto array = in.MakeArray({static_cast<long>(a.size()) - 1});
    for (std::size_t i = 0; i < a.size(); ++i)
        array->Item(i) = CopyForStore(a[i]);
    return Value(array);
}

long Dimension(const Array& array, const Args& a) {
    const long d = Has(a, 1) ? ToLong(a[1]) : 1;
    if (d < 1 || static_cast<std::size_t>(d) > array.Dimensions())
        throw vb::Error(vb::err::SubscriptOutOfRange);
    return d;
}

Value UBound(Interpreter&, Args& a) {
    const ArrayPtr& array = ArrayArg(a[0]);
    return Int32(array->UBound(static_cast<std::size_t>(Dimension(*array, a) - 1)));
}

Value LBound(Interpreter&, Args& a) {
    Dimension(*ArrayArg(a[0]), a);
    return Int32(0);
}

// ---- Conversions and tests ----

Value CStr(Interpreter& in, Args& a) {
    return in.MakeText(Text(a[0]));
}
Value CInt(Interpreter&, Args& a) {
    return Value(ToInteger(a[0]));
}
Value CLng(Interpreter&, Args& a) {
    return Value(ToLong(a[0]));
}
Value CDbl(Interpreter&, Args& a) {
    return Value(ToDouble(a[0]));
}
Value CBool(Interpreter&, Args& a) {
    return Value(ToBool(a[0]));
}
Value IsEmpty(Interpreter&, Args& a) {
    return Value(a[0].IsEmpty());
}
Value IsNull(Interpreter&, Args& a) {
    return Value(a[0].IsNull());
}
Value IsNumeric(Interpreter&, Args& a) {
    return Value(IsNumericValue(a[0]));
}
Value IsArray(Interpreter&, Args& a) {
    return Value(a[0].IsArray());
}

Value TypeName(Interpreter& in, Args& a) {
    static constexpr std::array names{"Empty",  "Null", "Boolean", "Integer",  "Long",
                                      "Double", "Date", "String",  "Variant()"};
    const Value& v = a[0];
    if (v.IsObject())
        return in.MakeText(v.Obj() ? v.Obj()->TypeName() : "Nothing");
    return Value::Text(names[static_cast<std::size_t>(v.Type())]);
}

Value VarType(Interpreter&, Args& a) {
    switch (a[0].Type()) {
    case Kind::Empty:
        return Int16(0);
    case Kind::Null:
        return Int16(1);
    case Kind::Integer:
        return Int16(2);
    case Kind::Long:
        return Int16(3);
    case Kind::Double:
        return Int16(5);
    case Kind::Date:
        return Int16(7);
    case Kind::String:
        return Int16(8);
    case Kind::Object:
        return Int16(9);
    case Kind::Boolean:
        return Int16(11);
    default:
        return Int16(8204); // vbArray + vbVariant
    }
}

// "-1,234.50": digits after the point (-1 means 2), leading zero, parentheses for negatives and
// digit grouping as VB's tristates (-1 True, 0 False, -2 the default).
Value FormatNumber(Interpreter& in, Args& a) {
    const double value = ToDouble(a[0]);
    long digits = Has(a, 1) ? ToLong(a[1]) : -1;
    if (digits == -1)
        digits = 2;
    if (digits < 0 || digits > 99)
        throw vb::Error(vb::err::InvalidProcedureCall);
    auto tristate = [&](std::size_t i, bool fallback) {
        if (!Has(a, i))
            return fallback;
        const long t = ToLong(a[i]);
        return t == -2 ? fallback : t != 0;
    };
    const bool leadingZero = tristate(2, true);
    const bool parens = tristate(3, false);
    const bool group = tristate(4, true);
    // Halves round away from zero, as FormatNumber does.
    const double scale = std::pow(10.0, static_cast<double>(digits));
    double rounded = std::fabs(value);
    if (std::isfinite(rounded * scale) && rounded * scale < 1e15)
        rounded = std::round(rounded * scale) / scale;
    std::vector<char> buffer(512); // 309 digits, the point and 99 decimals at most
    std::snprintf(buffer.data(), buffer.size(), "%.*f", static_cast<int>(digits), rounded);
    std::string body = buffer.data();
    const std::size_t point = body.find('.');
    std::string whole = body.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : body.substr(point);
    if (whole == "0" && !leadingZero && !fraction.empty())
        whole.clear();
    if (group) {
        for (long i = static_cast<long>(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(static_cast<std::size_t>(i), ",");
    }
    std::string out = whole + fraction;
    const bool negative = value < 0 && out.find_first_not_of("0.,") != std::string::npos;
    if (negative)
        out = parens ? "(" + out + ")" : "-" + out;
    return in.MakeText(out);
}

// ---- Dates ----

Value Now(Interpreter&, Args&) {
    return Value(vb::Now());
}
Value Today(Interpreter&, Args&) {
    return Value(vb::Today());
}

vb::Date DateArg(const Value& raw) {
    const Value v = Plain(raw);
    if (v.Type() == Kind::Date)
        return v.Date();
    if (v.IsString()) {
        if (auto d = vb::ParseDate(v.Str()))
            return *d;
        if (!ParseNumber(v.Str()))
            throw vb::Error(vb::err::TypeMismatch);
    }
    const double serial = ToDouble(v);
    if (!vb::IsValidDateSerial(serial))
        throw vb::Error(vb::err::InvalidProcedureCall);
    return vb::Date{serial};
}

Value Year(Interpreter&, Args& a) {
    return a[0].IsNull() ? a[0] : Int16(vb::Year(DateArg(a[0])));
}
Value Month(Interpreter&, Args& a) {
    return a[0].IsNull() ? a[0] : Int16(vb::Month(DateArg(a[0])));
}
Value Day(Interpreter&, Args& a) {
    return a[0].IsNull() ? a[0] : Int16(vb::Day(DateArg(a[0])));
}

// ---- The host ----

Value MsgBox(Interpreter& in, Args& a) {
    const Settings& s = in.Config();
    if (!s.allowUI || !s.msgBox)
        throw vb::Error(vb::err::PermissionDenied);
    const int buttons = Has(a, 1) ? static_cast<int>(ToLong(a[1])) : 0;
    return Int16(s.msgBox(Text(a[0]), buttons, Has(a, 2) ? Text(a[2]) : std::string()));
}

Value InputBox(Interpreter& in, Args& a) {
    const Settings& s = in.Config();
    if (!s.allowUI || !s.inputBox)
        throw vb::Error(vb::err::PermissionDenied);
    return in.MakeText(s.inputBox(Text(a[0]), Has(a, 1) ? Text(a[1]) : std::string(),
                                  Has(a, 2) ? Text(a[2]) : std::string()));
}

Value Err(Interpreter& in, Args&) {
    return Value(in.ErrObject());
}

// ---- Constants ----

template <long N> Value IntegerConstant(Interpreter&, Args&) {
    return Int16(N);
}
template <long N> Value LongConstant(Interpreter&, Args&) {
    return Int32(N);
}
Value CrLf(Interpreter&, Args&) {
    return Value::Text("\r\n");
}
Value Cr(Interpreter&, Args&) {
    return Value::Text("\r");
}
Value Lf(Interpreter&, Args&) {
    return Value::Text("\n");
}
Value Tab(Interpreter&, Args&) {
    return Value::Text("\t");
}
Value NullString(Interpreter&, Args&) {
    return Value::Text("");
}
Value NullChar(Interpreter&, Args&) {
    return Value::Text(std::string(1, '\0'));
}

constexpr int kMany = 1 << 16;

// Sorted by name for the binary search below.
constexpr std::array kBuiltins{
    Builtin{"array", 0, kMany, MakeArrayOf, false},
    Builtin{"asc", 1, 1, Asc, false},
    Builtin{"cbool", 1, 1, CBool, false},
    Builtin{"cdbl", 1, 1, CDbl, false},
    Builtin{"chr", 1, 1, Chr, false},
    Builtin{"cint", 1, 1, CInt, false},
    Builtin{"clng", 1, 1, CLng, false},
    Builtin{"cstr", 1, 1, CStr, false},
    Builtin{"date", 0, 0, Today, false},
    Builtin{"day", 1, 1, Day, false},
    Builtin{"err", 0, 0, Err, false},
    Builtin{"filter", 2, 4, Filter, false},
    Builtin{"formatnumber", 1, 5, FormatNumber, false},
    Builtin{"inputbox", 1, 3, InputBox, false},
    Builtin{"instr", 2, 4, InStr, false},
    Builtin{"instrrev", 2, 4, InStrRev, false},
    Builtin{"isarray", 1, 1, IsArray, false},
    Builtin{"isempty", 1, 1, IsEmpty, false},
    Builtin{"isnull", 1, 1, IsNull, false},
    Builtin{"isnumeric", 1, 1, IsNumeric, false},
    Builtin{"join", 1, 2, Join, false},
    Builtin{"lbound", 1, 2, LBound, false},
    Builtin{"lcase", 1, 1, LCase, false},
    Builtin{"left", 2, 2, Left, false},
    Builtin{"len", 1, 1, Len, false},
    Builtin{"ltrim", 1, 1, LTrim, false},
    Builtin{"mid", 2, 3, Mid, false},
    Builtin{"month", 1, 1, Month, false},
    Builtin{"msgbox", 1, 3, MsgBox, false},
    Builtin{"now", 0, 0, Now, false},
    Builtin{"replace", 3, 6, Replace, false},
    Builtin{"right", 2, 2, Right, false},
    Builtin{"rtrim", 1, 1, RTrim, false},
    Builtin{"space", 1, 1, Space, false},
    Builtin{"split", 1, 4, Split, false},
    Builtin{"strcomp", 2, 3, StrComp, false},
    Builtin{"string", 2, 2, String, false},
    Builtin{"strreverse", 1, 1, StrReverse, false},
    Builtin{"trim", 1, 1, Trim, false},
    Builtin{"typename", 1, 1, TypeName, false},
    Builtin{"ubound", 1, 2, UBound, false},
    Builtin{"ucase", 1, 1, UCase, false},
    Builtin{"vartype", 1, 1, VarType, false},
    Builtin{"vbabort", 0, 0, IntegerConstant<3>, true},
    Builtin{"vbabortretryignore", 0, 0, IntegerConstant<2>, true},
    Builtin{"vbbinarycompare", 0, 0, IntegerConstant<0>, true},
    Builtin{"vbcancel", 0, 0, IntegerConstant<2>, true},
    Builtin{"vbcr", 0, 0, Cr, true},
    Builtin{"vbcritical", 0, 0, IntegerConstant<16>, true},
    Builtin{"vbcrlf", 0, 0, CrLf, true},
    Builtin{"vbexclamation", 0, 0, IntegerConstant<48>, true},
    Builtin{"vbfalse", 0, 0, IntegerConstant<0>, true},
    Builtin{"vbignore", 0, 0, IntegerConstant<5>, true},
    Builtin{"vbinformation", 0, 0, IntegerConstant<64>, true},
    Builtin{"vblf", 0, 0, Lf, true},
    Builtin{"vbnewline", 0, 0, CrLf, true},
    Builtin{"vbno", 0, 0, IntegerConstant<7>, true},
    Builtin{"vbnullchar", 0, 0, NullChar, true},
    Builtin{"vbnullstring", 0, 0, NullString, true},
    Builtin{"vbobjecterror", 0, 0, LongConstant<-2147221504>, true},
    Builtin{"vbok", 0, 0, IntegerConstant<1>, true},
    Builtin{"vbokcancel", 0, 0, IntegerConstant<1>, true},
    Builtin{"vbokonly", 0, 0, IntegerConstant<0>, true},
    Builtin{"vbquestion", 0, 0, IntegerConstant<32>, true},
    Builtin{"vbretry", 0, 0, IntegerConstant<4>, true},
    Builtin{"vbretrycancel", 0, 0, IntegerConstant<5>, true},
    Builtin{"vbtab", 0, 0, Tab, true},
    Builtin{"vbtextcompare", 0, 0, IntegerConstant<1>, true},
    Builtin{"vbtrue", 0, 0, IntegerConstant<-1>, true},
    Builtin{"vbusedefault", 0, 0, IntegerConstant<-2>, true},
    Builtin{"vbyes", 0, 0, IntegerConstant<6>, true},
    Builtin{"vbyesno", 0, 0, IntegerConstant<4>, true},
    Builtin{"vbyesnocancel", 0, 0, IntegerConstant<3>, true},
    Builtin{"year", 1, 1, Year, false},
};

constexpr bool Sorted() {
    for (std::size_t i = 1; i < kBuiltins.size(); ++i)
        if (!(std::string_view(kBuiltins[i - 1].name) < std::string_view(kBuiltins[i].name)))
            return false;
    return true;
}
static_assert(Sorted(), "built-ins must be sorted by name");

} // namespace

const Builtin* FindBuiltin(std::string_view lowerName) {
    const auto it =
        std::lower_bound(kBuiltins.begin(), kBuiltins.end(), lowerName,
                         [](const Builtin& b, std::string_view n) { return std::string_view(b.name) < n; });
    return it != kBuiltins.end() && it->name == lowerName ? &*it : nullptr;
}

} // namespace script
