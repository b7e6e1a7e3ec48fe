/*
 * Implements the script language's built-in functions and named constants, and the sorted table
 * that `FindBuiltin` searches by lower-case name. Each entry takes the interpreter and the
 * argument vector and returns a `Value`. Text results go through `Interpreter::MakeText`, and
 * large results are first sized against `CheckTextRoom`. Long scans share the progress object from
 * `Work`, so a time-out can stop them. Most one-argument text and date functions pass a Null
 * argument straight back. Script errors are raised as `vb::Error` exceptions.
 */
#include "platform/script/Builtins.h"

#include "platform/script/Errors.h"
#include "platform/script/Interpreter.h"
#include "platform/script/Library.h"
#include "platform/script/Operators.h"
#include "platform/script/Subtypes.h"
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

// An argument counts as given only when it is present and not marked omitted, so `f(a, , c)`
// leaves index 1 absent and the caller's default applies.
bool Has(const Args& a, std::size_t i) {
    return a.size() > i && !a[i].IsOmitted();
}

std::string Text(const Value& v) {
    return ToText(v);
}

// A text argument seen in place when it is a string already, converted otherwise; for passing
// arguments on without copying them.
class TextOf {
public:
    // Only a string argument is viewed in place, so the viewed `Value` must outlive this object;
    // any other kind is converted into the owned scratch text, and the view points there.
    explicit TextOf(const Value& v) {
        if (v.IsString()) {
            m_view = v.Str();
        } else {
            m_scratch = ToText(v);
            m_view = m_scratch;
        }
    }
    // Copying is deleted because the view may point into `m_scratch`; a copy would keep pointing
    // at the original's buffer.
    TextOf(const TextOf&) = delete;
    TextOf& operator=(const TextOf&) = delete;
    operator std::string_view() const noexcept { return m_view; }
    std::string_view View() const noexcept { return m_view; }

private:
    std::string m_scratch;
    std::string_view m_view;
};

// Reads the optional compare argument at index `i`. Absent means binary, 1 means text, 0 means
// binary, and any other number raises InvalidProcedureCall.
vb::Compare CompareMode(const Args& a, std::size_t i) {
    if (!Has(a, i))
        return vb::Compare::Binary;
    const long mode = ToLong(a[i]);
    if (mode != 0 && mode != 1)
        throw vb::Error(vb::err::InvalidProcedureCall);
    return mode == 1 ? vb::Compare::Text : vb::Compare::Binary;
}

// Wraps a long as the script's Integer kind; `Int32` below does the same for the Long kind. Both
// narrow with `static_cast`.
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

// The progress of a string function's scan (Interpreter::ScanWork): none without a time-out.
const vb::ScanProgress kNoProgress;

// A negative `timeoutMs` means there is no time-out, so scans get the shared empty progress object
// instead of the interpreter's scan work.
const vb::ScanProgress& Work(Interpreter& in) {
    return in.Config().timeoutMs < 0 ? kNoProgress : in.ScanWork();
}

// Returns the array a `Value` holds by reference, or raises TypeMismatch for any non-array
// argument.
const ArrayPtr& ArrayArg(const Value& v) {
    if (!v.IsArray())
        throw vb::Error(vb::err::TypeMismatch);
    return v.Arr();
}

// ---- Text ----

Value Len(Interpreter&, Args& a) {
    // Null in, Null out: the argument itself is returned rather than a length.
    if (a[0].IsNull())
        return a[0];
    return Position(vb::Len(TextOf(a[0])));
}

Value Left(Interpreter& in, Args& a) {
    if (a[0].IsNull())
        return a[0];
    return in.MakeText(vb::Left(TextOf(a[0]), ToLong(a[1])));
}

Value Right(Interpreter& in, Args& a) {
    if (a[0].IsNull())
        return a[0];
    return in.MakeText(vb::Right(TextOf(a[0]), ToLong(a[1])));
}

Value Mid(Interpreter& in, Args& a) {
    if (a[0].IsNull())
        return a[0];
    // With no length argument, `Mid` takes the rest of the text from `start`.
    const TextOf s(a[0]);
    const long start = ToLong(a[1]);
    return in.MakeText(Has(a, 2) ? vb::Mid(s, start, ToLong(a[2])) : vb::Mid(s, start));
}

// With three or more arguments, the first is the start position and the compare mode sits at index
// 3. With two arguments, `CompareMode(a, 3)` finds nothing there and falls back to binary.
Value InStr(Interpreter& in, Args& a) {
    // InStr(s1, s2) or InStr(start, s1, s2 [, compare])
    const bool withStart = a.size() >= 3;
    const long start = withStart ? ToLong(a[0]) : 1;
    const Value& s1 = a[withStart ? 1 : 0];
    const Value& s2 = a[withStart ? 2 : 1];
    if (s1.IsNull() || s2.IsNull())
        return Value(vb::Null{});
    return Position(vb::InStr(start, TextOf(s1), TextOf(s2), CompareMode(a, 3), Work(in)));
}

// Absent start is passed as -1 to `vb::InStrRev`, which the caller treats as the search's default
// end position.
Value InStrRev(Interpreter& in, Args& a) {
    if (a[0].IsNull() || a[1].IsNull())
        return Value(vb::Null{});
    const long start = Has(a, 2) ? ToLong(a[2]) : -1;
    return Position(vb::InStrRev(TextOf(a[0]), TextOf(a[1]), start, CompareMode(a, 3), Work(in)));
}

// Every argument of `Replace` is converted to text; unlike the other text functions, this one has
// no Null pass-through.
Value Replace(Interpreter& in, Args& a) {
    const TextOf expressionText(a[0]), findText(a[1]), replacementText(a[2]);
    const std::string_view expression = expressionText, find = findText, replacement = replacementText;
    const long start = Has(a, 3) ? ToLong(a[3]) : 1;
    const long count = Has(a, 4) ? ToLong(a[4]) : -1;
    const vb::Compare compare = CompareMode(a, 5);
    const vb::ScanProgress& work = Work(in);
    // Know the result's size before building it: a replacement longer than what it replaces can
    // multiply the text.
    if (!find.empty() && replacement.size() > find.size() && start >= 1 && count != 0) {
        // Counts the matches `vb::Replace` would make, scanning from `start` and stopping at
        // `count` hits. Each search resumes just past the previous match, so matches never
        // overlap.
        std::size_t hits = 0;
        long at = start;
        while (at <= vb::Len(expression) && (count < 0 || static_cast<long>(hits) < count)) {
            const long found = vb::InStr(at, expression, find, compare, work);
            if (found == 0)
                break;
            ++hits;
            at = found + static_cast<long>(find.size());
        }
        const std::size_t growth = replacement.size() - find.size();
        // Guards the multiplication: when `hits * growth` would pass 2^40, the room check is made
        // against 2^40 instead of an overflowing product. Example: 2^20 hits that each grow by
        // 2^21 bytes take this branch.
        if (hits > 0 && growth > (std::size_t{1} << 40) / hits)
            in.CheckTextRoom(std::size_t{1} << 40);
        // With 10 hits of "a"→"abc" in a 100-byte text, this asks for room for 100 + 10 × 2 = 120
        // bytes before anything is built.
        in.CheckTextRoom(expression.size() + hits * growth);
    }
    return in.MakeText(vb::Replace(expression, find, replacement, start, count, compare, work));
}

Value UCase(Interpreter& in, Args& a) {
    return a[0].IsNull() ? a[0] : in.MakeText(vb::UCase(TextOf(a[0])));
}
Value LCase(Interpreter& in, Args& a) {
    return a[0].IsNull() ? a[0] : in.MakeText(vb::LCase(TextOf(a[0])));
}
// Trimming reads the text: its length is work (a text of blanks leaves no result to count it).
Value Trim(Interpreter& in, Args& a) {
    // Charged before the Null test, so every call pays for reading its argument.
    a[0].ChargeReading();
    return a[0].IsNull() ? a[0] : in.MakeText(vb::Trim(TextOf(a[0])));
}
Value LTrim(Interpreter& in, Args& a) {
    a[0].ChargeReading();
    return a[0].IsNull() ? a[0] : in.MakeText(vb::LTrim(TextOf(a[0])));
}
Value RTrim(Interpreter& in, Args& a) {
    a[0].ChargeReading();
    return a[0].IsNull() ? a[0] : in.MakeText(vb::RTrim(TextOf(a[0])));
}

Value Space(Interpreter& in, Args& a) {
    const long n = ToLong(a[0]);
    // Only a positive count is checked for room; zero or negative counts go straight to
    // `vb::Space`.
    if (n > 0)
        in.CheckTextRoom(static_cast<std::size_t>(n));
    return in.MakeText(vb::Space(n));
}

Value String(Interpreter& in, Args& a) {
    // The count is converted before the Null test, so a bad count raises its error even when the
    // character argument is Null.
    const long n = ToLong(a[0]);
    if (a[1].IsNull())
        return a[1];
    if (n > 0)
        in.CheckTextRoom(static_cast<std::size_t>(n));
    // A text argument supplies its own characters to `vb::String`. A number is taken as a
    // character code and masked to its low 8 bits, so 321 gives code 65.
    const Value c = Plain(a[1]);
    if (c.IsString())
        return in.MakeText(vb::String(n, std::string_view(c.Str())));
    return in.MakeText(vb::String(n, static_cast<int>(ToLong(c) & 0xFF)));
}

Value StrComp(Interpreter& in, Args& a) {
    if (a[0].IsNull() || a[1].IsNull())
        return Value(vb::Null{});
    // The comparison result is returned as an Integer; Null in either text returns Null.
    return Int16(vb::StrComp(TextOf(a[0]), TextOf(a[1]), CompareMode(a, 2), Work(in)));
}

Value StrReverse(Interpreter& in, Args& a) {
    return in.MakeText(vb::StrReverse(TextOf(a[0])));
}

// The default delimiter of Split and Join (a lasting value: TextOf views it).
const Value& DefaultDelimiter() {
    // Held in a function-local static so that a `TextOf` viewing it never outlives the string it
    // points into.
    static const Value space = Value::Text(" ");
    return space;
}

// Builds an array whose upper bound is `parts.size() - 1`, storing each part as text. No parts
// gives upper bound -1.
Value TextArray(Interpreter& in, std::vector<std::string> parts) {
    auto array = in.MakeArray({static_cast<long>(parts.size()) - 1});
    for (std::size_t i = 0; i < parts.size(); ++i)
        array->Item(i) = in.MakeText(std::move(parts[i]));
    return Value(array);
}

Value Split(Interpreter& in, Args& a) {
    const TextOf expression(a[0]);
    // The delimiter defaults to a single space when it is absent or omitted.
    const TextOf delimiter(Has(a, 1) ? a[1] : DefaultDelimiter());
    const long limit = Has(a, 2) ? ToLong(a[2]) : -1;
    // Each part costs an element besides its text: check before splitting a long text finely.
    if (!delimiter.View().empty())
        in.CheckTextRoom(expression.View().size() / delimiter.View().size() * sizeof(Value));
    return TextArray(in, vb::Split(expression, delimiter, limit, CompareMode(a, 3), Work(in)));
}

Value Join(Interpreter& in, Args& a) {
    const ArrayPtr& array = ArrayArg(a[0]);
    // Only one-dimensional arrays can be joined; any other shape raises InvalidProcedureCall.
    if (array->Dimensions() != 1)
        throw vb::Error(vb::err::InvalidProcedureCall);
    const TextOf delimiter(Has(a, 1) ? a[1] : DefaultDelimiter());
    const std::string_view between = delimiter;
    std::size_t known = 0; // the texts' own length, to make room once
    // Only items that are already strings add their length here; other items are converted later
    // and are covered by the check inside the loop below.
    for (const Value& item : array->Items())
        known += (item.IsString() ? item.Str().size() : 0) + between.size();
    in.CheckTextRoom(known);
    std::string joined;
    joined.reserve(known);
    for (const Value& item : array->Items()) {
        // The first element is recognised by its address, so the delimiter goes only between
        // items.
        if (&item != array->Items().data())
            joined.append(between);
        const std::size_t before = joined.size();
        // A Null item adds nothing, but the delimiter around it is still written.
        if (!item.IsNull())
            joined.append(TextOf(item).View());
        // After each item, room is checked for the text so far plus the next delimiter. Work is
        // charged for the bytes just added plus one element's cost.
        in.CheckTextRoom(joined.size() + between.size());
        in.Meter()->ChargeWork(joined.size() - before + sizeof(Value));
    }
    return in.MakeText(std::move(joined));
}

Value Filter(Interpreter& in, Args& a) {
    const ArrayPtr& array = ArrayArg(a[0]);
    if (array->Dimensions() != 1)
        throw vb::Error(vb::err::InvalidProcedureCall);
    // The match text is copied once, because `Text` returns a fresh string for any argument kind.
    const std::string match = Text(a[1]);
    const bool include = Has(a, 2) ? ToBool(a[2]) : true;
    const vb::Compare compare = CompareMode(a, 3);
    const vb::ScanProgress& work = Work(in);
    std::vector<std::string> kept;
    for (const Value& item : array->Items()) {
        const TextOf s(item);
        in.Meter()->ChargeWork(sizeof(Value));
        // An item is kept when "contains the match" equals `include`, so `include` = False keeps
        // exactly the items without it. Each item is first charged one element of work.
        if ((vb::InStr(1, s, match, compare, work) > 0) == include)
            kept.emplace_back(s.View());
    }
    return TextArray(in, std::move(kept));
}

Value Chr(Interpreter& in, Args& a) {
    return in.MakeText(vb::Chr(ToLong(a[0])));
}
Value Asc(Interpreter&, Args& a) {
    // `AscW` shares this entry, so both return the same value as an Integer.
    return Int16(vb::Asc(TextOf(a[0])));
}

// ---- Arrays ----

Value MakeArrayOf(Interpreter& in, Args& a) {
    // `Array()` with no arguments gives upper bound -1. Each argument goes through `CopyForStore`
    // before it becomes an element.
    auto array = in.MakeArray({static_cast<long>(a.size()) - 1});
    for (std::size_t i = 0; i < a.size(); ++i)
        array->Item(i) = CopyForStore(a[i]);
    return Value(array);
}

long Dimension(const Array& array, const Args& a) {
    // The dimension is 1-based and defaults to 1. Zero, negative, or more than the array has
    // raises SubscriptOutOfRange.
    const long d = Has(a, 1) ? ToLong(a[1]) : 1;
    if (d < 1 || static_cast<std::size_t>(d) > array.Dimensions())
        throw vb::Error(vb::err::SubscriptOutOfRange);
    return d;
}

Value UBound(Interpreter&, Args& a) {
    const ArrayPtr& array = ArrayArg(a[0]);
    // `Array::UBound` takes a 0-based dimension index, hence the `- 1`.
    return Int32(array->UBound(static_cast<std::size_t>(Dimension(*array, a) - 1)));
}

Value LBound(Interpreter&, Args& a) {
    // Called only to validate the array and dimension; every lower bound here is 0.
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
    // By Value::Kind.
    static constexpr std::array names{"Empty", "Null", "Boolean", "Integer",  "Long",   "Double",
                                      "Date",  "Byte", "Single",  "Currency", "String", "Variant()"};
    const Value& v = a[0];
    if (v.IsObject())
        return in.MakeText(v.Obj() ? v.Obj()->TypeName() : "Nothing");
    return Value::Text(names[static_cast<std::size_t>(v.Type())]);
}

Value VarType(Interpreter&, Args& a) {
    // Maps each kind to its number; any kind not listed, such as arrays, falls to the default.
    switch (a[0].Type()) {
    case Kind::Empty:
        return Int16(0);
    case Kind::Null:
        return Int16(1);
    case Kind::Integer:
        return Int16(2);
    case Kind::Long:
        return Int16(3);
    case Kind::Single:
        return Int16(4);
    case Kind::Double:
        return Int16(5);
    case Kind::Currency:
        return Int16(6);
    case Kind::Date:
        return Int16(7);
    case Kind::String:
        return Int16(8);
    case Kind::Object:
        return Int16(9);
    case Kind::Boolean:
        return Int16(11);
    case Kind::Byte:
        return Int16(17);
    default:
        return Int16(8204); // vbArray + vbVariant
    }
}

// FormatNumber, FormatCurrency and FormatPercent: the number (times scale) with its digits after
// the point (-1 means 2), leading zero, parentheses for negatives and digit grouping as VB's
// tristates (-1 True, 0 False, -2 the default), between prefix and suffix.
Value FormatAmount(Interpreter& in, Args& a, double scale, const char* prefix, const char* suffix) {
    // `value` carries the scale, so `FormatPercent` gets 0.125 → 12.5; it also decides the sign at
    // the end, even in the Currency branch.
    const double value = ToDouble(a[0]) * scale;
    long digits = Has(a, 1) ? ToLong(a[1]) : -1;
    if (digits == -1)
        digits = 2;
    // After -1 becomes 2, the digits must be 0 to 99, which keeps the printed decimals inside the
    // buffer below.
    if (digits < 0 || digits > 99)
        throw vb::Error(vb::err::InvalidProcedureCall);
    // Reads tristate argument `i`: absent or -2 gives `fallback`, 0 gives false, and any other
    // number gives true.
    auto tristate = [&](std::size_t i, bool fallback) {
        if (!Has(a, i))
            return fallback;
        const long t = ToLong(a[i]);
        return t == -2 ? fallback : t != 0;
    };
    const bool leadingZero = tristate(2, true);
    const bool parens = tristate(3, false);
    const bool group = tristate(4, true);
    std::string body;
    if (a[0].Type() == Kind::Currency) {
        // A Currency argument is formatted from its own value by `CurrencyFixed`, bypassing the
        // double rounding below.
        body = CurrencyFixed(a[0].Currency(), static_cast<int>(scale), digits);
    } else {
        // Halves round away from zero, as FormatNumber does.
        const double power = std::pow(10.0, static_cast<double>(digits));
        double rounded = std::fabs(value);
        // Rounds only while the scaled value stays below 1e15 and finite, where a double still
        // holds every whole number. Example: 2.345 with 2 digits gives `round(234.5)` = 235,
        // printed as "2.35". Larger values are left to `snprintf`'s own rounding.
        if (std::isfinite(rounded * power) && rounded * power < 1e15)
            rounded = std::round(rounded * power) / power;
        // A finite double prints with at most 309 integer digits; `%.*f` adds the point and up to
        // 99 decimals.
        std::vector<char> buffer(512); // 309 digits, the point and 99 decimals at most
        std::snprintf(buffer.data(), buffer.size(), "%.*f", static_cast<int>(digits), rounded);
        body = buffer.data();
    }
    // The text is split at the point: "1234.50" gives whole "1234" and fraction ".50". With 0
    // digits there is no point and the fraction stays empty.
    const std::size_t point = body.find('.');
    std::string whole = body.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : body.substr(point);
    // With leading zero turned off, 0.5 prints as ".50". A bare "0" with no fraction is kept.
    if (whole == "0" && !leadingZero && !fraction.empty())
        whole.clear();
    if (group) {
        // Inserts from the right in steps of three, so earlier inserts never shift the later
        // positions. For "1234567": i = 4 gives "1234,567", then i = 1 gives "1,234,567".
        for (long i = static_cast<long>(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(static_cast<std::size_t>(i), ",");
    }
    std::string out = prefix + whole + fraction + suffix;
    // A value that rounds to zero, such as -0.001 with 2 digits ("0.00"), gets no sign or
    // parentheses.
    const bool negative = value < 0 && (whole + fraction).find_first_not_of("0.,") != std::string::npos;
    if (negative)
        out = parens ? "(" + out + ")" : "-" + out;
    return in.MakeText(out);
}

Value FormatNumber(Interpreter& in, Args& a) {
    // `FormatNumber` and the next two entries all share `FormatAmount` and differ only in scale,
    // prefix and suffix.
    return FormatAmount(in, a, 1, "", "");
}
Value FormatCurrency(Interpreter& in, Args& a) {
    return FormatAmount(in, a, 1, "\xA3", "");
}
Value FormatPercent(Interpreter& in, Args& a) {
    return FormatAmount(in, a, 100, "", "%");
}

// ---- Code at run time and objects ----

Value Execute(Interpreter& in, Args& a) {
    // The text runs through `ExecuteText` with the flag false; `ExecuteGlobal` passes true. Both
    // return Empty.
    in.ExecuteText(Text(a[0]), false);
    return Value();
}

Value ExecuteGlobal(Interpreter& in, Args& a) {
    in.ExecuteText(Text(a[0]), true);
    return Value();
}

Value Eval(Interpreter& in, Args& a) {
    return in.EvalText(Text(a[0]));
}

Value CreateObject(Interpreter& in, Args& a) {
    return Value(in.CreateObject(Text(a[0])));
}

Value GetObject(Interpreter&, Args&) {
    // `GetObject` always raises CannotCreate, naming the function in the message.
    throw vb::Error(err::CannotCreate, ScriptErrorText(err::CannotCreate) + ": 'GetObject'");
}

Value IsObject(Interpreter&, Args& a) {
    return Value(a[0].IsObject());
}

Value ScriptEngine(Interpreter&, Args&) {
    return Value::Text("VBScript");
}
Value GetLocale(Interpreter&, Args&) {
    // `GetLocale` and `SetLocale` both return this same value; `SetLocale` ignores its argument.
    return Value(std::int32_t{2057});
}
Value SetLocale(Interpreter&, Args&) {
    return Value(std::int32_t{2057});
} // one fixed locale

// ---- Dates ----

Value Now(Interpreter&, Args&) {
    return Value(vb::Now());
}
Value Today(Interpreter&, Args&) {
    return Value(vb::Today());
}

using library::DateArg;

Value Year(Interpreter&, Args& a) {
    // The date functions return a Null argument as it is; other arguments go through
    // `library::DateArg` first.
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
    // `MsgBox` raises PermissionDenied unless UI is allowed and the host has set a `msgBox`
    // callback.
    const Settings& s = in.Config();
    if (!s.allowUI || !s.msgBox)
        throw vb::Error(vb::err::PermissionDenied);
    // Buttons default to 0 and the title to empty text; the callback's result is returned as an
    // Integer.
    const int buttons = Has(a, 1) ? static_cast<int>(ToLong(a[1])) : 0;
    return Int16(s.msgBox(Text(a[0]), buttons, Has(a, 2) ? Text(a[2]) : std::string()));
}

Value InputBox(Interpreter& in, Args& a) {
    const Settings& s = in.Config();
    // `InputBox` needs UI allowed and an `inputBox` callback; its title and default text are empty
    // when not given.
    if (!s.allowUI || !s.inputBox)
        throw vb::Error(vb::err::PermissionDenied);
    return in.MakeText(s.inputBox(Text(a[0]), Has(a, 1) ? Text(a[1]) : std::string(),
                                  Has(a, 2) ? Text(a[2]) : std::string()));
}

Value Err(Interpreter& in, Args&) {
    // Returns the interpreter's single error object, so every `Err` call sees the same state.
    return Value(in.ErrObject());
}

// ---- Constants ----

template <long N> Value IntegerConstant(Interpreter&, Args&) {
    // A template so that each numeric constant in the table is a distinct zero-argument function.
    return Int16(N);
}
template <long N> Value LongConstant(Interpreter&, Args&) {
    return Int32(N);
}
Value FormFeed(Interpreter&, Args&) {
    return Value::Text("\f");
}
Value VerticalTab(Interpreter&, Args&) {
    return Value::Text("\v");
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

// The maximum argument count for `Array`, the only entry with no fixed upper limit.
constexpr int kMany = 1 << 16;

// Sorted by name for the binary search below.
constexpr std::array kBuiltins{
    Builtin{"abs", 1, 1, library::Abs, false},
    Builtin{"array", 0, kMany, MakeArrayOf, false},
    Builtin{"asc", 1, 1, Asc, false},
    Builtin{"ascw", 1, 1, Asc, false},
    Builtin{"atn", 1, 1, library::Atn, false},
    Builtin{"cbool", 1, 1, CBool, false},
    Builtin{"cbyte", 1, 1, library::CByte, false},
    Builtin{"ccur", 1, 1, library::CCur, false},
    Builtin{"cdate", 1, 1, library::CDate, false},
    Builtin{"cdbl", 1, 1, CDbl, false},
    Builtin{"chr", 1, 1, Chr, false},
    Builtin{"chrw", 1, 1, library::ChrW, false},
    Builtin{"cint", 1, 1, CInt, false},
    Builtin{"clng", 1, 1, CLng, false},
    Builtin{"cos", 1, 1, library::Cos, false},
    Builtin{"createobject", 1, 2, CreateObject, false},
    Builtin{"csng", 1, 1, library::CSng, false},
    Builtin{"cstr", 1, 1, CStr, false},
    Builtin{"date", 0, 0, Today, false},
    Builtin{"dateadd", 3, 3, library::DateAdd, false},
    Builtin{"datediff", 3, 5, library::DateDiff, false},
    Builtin{"datepart", 2, 4, library::DatePart, false},
    Builtin{"dateserial", 3, 3, library::DateSerial, false},
    Builtin{"datevalue", 1, 1, library::DateValue, false},
    Builtin{"day", 1, 1, Day, false},
    Builtin{"err", 0, 0, Err, false},
    Builtin{"escape", 1, 1, library::Escape, false},
    Builtin{"eval", 1, 1, Eval, false},
    Builtin{"execute", 1, 1, Execute, false},
    Builtin{"executeglobal", 1, 1, ExecuteGlobal, false},
    Builtin{"exp", 1, 1, library::Exp, false},
    Builtin{"filter", 2, 4, Filter, false},
    Builtin{"fix", 1, 1, library::Fix, false},
    Builtin{"formatcurrency", 1, 5, FormatCurrency, false},
    Builtin{"formatdatetime", 1, 2, library::FormatDateTime, false},
    Builtin{"formatnumber", 1, 5, FormatNumber, false},
    Builtin{"formatpercent", 1, 5, FormatPercent, false},
    Builtin{"getlocale", 0, 0, GetLocale, false},
    Builtin{"getobject", 0, 2, GetObject, false},
    Builtin{"hex", 1, 1, library::Hex, false},
    Builtin{"hour", 1, 1, library::Hour, false},
    Builtin{"inputbox", 1, 3, InputBox, false},
    Builtin{"instr", 2, 4, InStr, false},
    Builtin{"instrrev", 2, 4, InStrRev, false},
    Builtin{"int", 1, 1, library::Int, false},
    Builtin{"isarray", 1, 1, IsArray, false},
    Builtin{"isdate", 1, 1, library::IsDate, false},
    Builtin{"isempty", 1, 1, IsEmpty, false},
    Builtin{"isnull", 1, 1, IsNull, false},
    Builtin{"isnumeric", 1, 1, IsNumeric, false},
    Builtin{"isobject", 1, 1, IsObject, false},
    Builtin{"join", 1, 2, Join, false},
    Builtin{"lbound", 1, 2, LBound, false},
    Builtin{"lcase", 1, 1, LCase, false},
    Builtin{"left", 2, 2, Left, false},
    Builtin{"len", 1, 1, Len, false},
    Builtin{"log", 1, 1, library::Log, false},
    Builtin{"ltrim", 1, 1, LTrim, false},
    Builtin{"mid", 2, 3, Mid, false},
    Builtin{"minute", 1, 1, library::Minute, false},
    Builtin{"month", 1, 1, Month, false},
    Builtin{"monthname", 1, 2, library::MonthName, false},
    Builtin{"msgbox", 1, 3, MsgBox, false},
    Builtin{"now", 0, 0, Now, false},
    Builtin{"oct", 1, 1, library::Oct, false},
    Builtin{"randomize", 0, 1, library::Randomize, false},
    Builtin{"replace", 3, 6, Replace, false},
    Builtin{"rgb", 3, 3, library::RGB, false},
    Builtin{"right", 2, 2, Right, false},
    Builtin{"rnd", 0, 1, library::Rnd, false},
    Builtin{"round", 1, 2, library::Round, false},
    Builtin{"rtrim", 1, 1, RTrim, false},
    Builtin{"scriptengine", 0, 0, ScriptEngine, false},
    Builtin{"scriptenginebuildversion", 0, 0, IntegerConstant<18000>, false},
    Builtin{"scriptenginemajorversion", 0, 0, IntegerConstant<5>, false},
    Builtin{"scriptengineminorversion", 0, 0, IntegerConstant<8>, false},
    Builtin{"second", 1, 1, library::Second, false},
    Builtin{"setlocale", 0, 1, SetLocale, false},
    Builtin{"sgn", 1, 1, library::Sgn, false},
    Builtin{"sin", 1, 1, library::Sin, false},
    Builtin{"space", 1, 1, Space, false},
    Builtin{"split", 1, 4, Split, false},
    Builtin{"sqr", 1, 1, library::Sqr, false},
    Builtin{"strcomp", 2, 3, StrComp, false},
    Builtin{"string", 2, 2, String, false},
    Builtin{"strreverse", 1, 1, StrReverse, false},
    Builtin{"tan", 1, 1, library::Tan, false},
    Builtin{"time", 0, 0, library::Time, false},
    Builtin{"timer", 0, 0, library::Timer, false},
    Builtin{"timeserial", 3, 3, library::TimeSerial, false},
    Builtin{"timevalue", 1, 1, library::TimeValue, false},
    Builtin{"trim", 1, 1, Trim, false},
    Builtin{"typename", 1, 1, TypeName, false},
    Builtin{"ubound", 1, 2, UBound, false},
    Builtin{"ucase", 1, 1, UCase, false},
    Builtin{"unescape", 1, 1, library::Unescape, false},
    Builtin{"vartype", 1, 1, VarType, false},
    Builtin{"vbabort", 0, 0, IntegerConstant<3>, true},
    Builtin{"vbabortretryignore", 0, 0, IntegerConstant<2>, true},
    Builtin{"vbapplicationmodal", 0, 0, IntegerConstant<0>, true},
    Builtin{"vbarray", 0, 0, IntegerConstant<8192>, true},
    Builtin{"vbbinarycompare", 0, 0, IntegerConstant<0>, true},
    Builtin{"vbblack", 0, 0, LongConstant<0>, true},
    Builtin{"vbblue", 0, 0, LongConstant<16711680>, true},
    Builtin{"vbboolean", 0, 0, IntegerConstant<11>, true},
    Builtin{"vbbyte", 0, 0, IntegerConstant<17>, true},
    Builtin{"vbcancel", 0, 0, IntegerConstant<2>, true},
    Builtin{"vbcr", 0, 0, Cr, true},
    Builtin{"vbcritical", 0, 0, IntegerConstant<16>, true},
    Builtin{"vbcrlf", 0, 0, CrLf, true},
    Builtin{"vbcurrency", 0, 0, IntegerConstant<6>, true},
    Builtin{"vbcyan", 0, 0, LongConstant<16776960>, true},
    Builtin{"vbdatabasecompare", 0, 0, IntegerConstant<2>, true},
    Builtin{"vbdataobject", 0, 0, IntegerConstant<13>, true},
    Builtin{"vbdate", 0, 0, IntegerConstant<7>, true},
    Builtin{"vbdecimal", 0, 0, IntegerConstant<14>, true},
    Builtin{"vbdefaultbutton1", 0, 0, IntegerConstant<0>, true},
    Builtin{"vbdefaultbutton2", 0, 0, IntegerConstant<256>, true},
    Builtin{"vbdefaultbutton3", 0, 0, IntegerConstant<512>, true},
    Builtin{"vbdefaultbutton4", 0, 0, IntegerConstant<768>, true},
    Builtin{"vbdouble", 0, 0, IntegerConstant<5>, true},
    Builtin{"vbempty", 0, 0, IntegerConstant<0>, true},
    Builtin{"vberror", 0, 0, IntegerConstant<10>, true},
    Builtin{"vbexclamation", 0, 0, IntegerConstant<48>, true},
    Builtin{"vbfalse", 0, 0, IntegerConstant<0>, true},
    Builtin{"vbfirstfourdays", 0, 0, IntegerConstant<2>, true},
    Builtin{"vbfirstfullweek", 0, 0, IntegerConstant<3>, true},
    Builtin{"vbfirstjan1", 0, 0, IntegerConstant<1>, true},
    Builtin{"vbformfeed", 0, 0, FormFeed, true},
    Builtin{"vbfriday", 0, 0, IntegerConstant<6>, true},
    Builtin{"vbgeneraldate", 0, 0, IntegerConstant<0>, true},
    Builtin{"vbgreen", 0, 0, LongConstant<65280>, true},
    Builtin{"vbignore", 0, 0, IntegerConstant<5>, true},
    Builtin{"vbinformation", 0, 0, IntegerConstant<64>, true},
    Builtin{"vbinteger", 0, 0, IntegerConstant<2>, true},
    Builtin{"vblf", 0, 0, Lf, true},
    Builtin{"vblong", 0, 0, IntegerConstant<3>, true},
    Builtin{"vblongdate", 0, 0, IntegerConstant<1>, true},
    Builtin{"vblongtime", 0, 0, IntegerConstant<3>, true},
    Builtin{"vbmagenta", 0, 0, LongConstant<16711935>, true},
    Builtin{"vbmonday", 0, 0, IntegerConstant<2>, true},
    Builtin{"vbmsgboxhelpbutton", 0, 0, IntegerConstant<16384>, true},
    Builtin{"vbmsgboxright", 0, 0, LongConstant<524288>, true},
    Builtin{"vbmsgboxrtlreading", 0, 0, LongConstant<1048576>, true},
    Builtin{"vbmsgboxsetforeground", 0, 0, LongConstant<65536>, true},
    Builtin{"vbnewline", 0, 0, CrLf, true},
    Builtin{"vbno", 0, 0, IntegerConstant<7>, true},
    Builtin{"vbnull", 0, 0, IntegerConstant<1>, true},
    Builtin{"vbnullchar", 0, 0, NullChar, true},
    Builtin{"vbnullstring", 0, 0, NullString, true},
    Builtin{"vbobject", 0, 0, IntegerConstant<9>, true},
    Builtin{"vbobjecterror", 0, 0, LongConstant<-2147221504>, true},
    Builtin{"vbok", 0, 0, IntegerConstant<1>, true},
    Builtin{"vbokcancel", 0, 0, IntegerConstant<1>, true},
    Builtin{"vbokonly", 0, 0, IntegerConstant<0>, true},
    Builtin{"vbquestion", 0, 0, IntegerConstant<32>, true},
    Builtin{"vbred", 0, 0, LongConstant<255>, true},
    Builtin{"vbretry", 0, 0, IntegerConstant<4>, true},
    Builtin{"vbretrycancel", 0, 0, IntegerConstant<5>, true},
    Builtin{"vbsaturday", 0, 0, IntegerConstant<7>, true},
    Builtin{"vbshortdate", 0, 0, IntegerConstant<2>, true},
    Builtin{"vbshorttime", 0, 0, IntegerConstant<4>, true},
    Builtin{"vbsingle", 0, 0, IntegerConstant<4>, true},
    Builtin{"vbstring", 0, 0, IntegerConstant<8>, true},
    Builtin{"vbsunday", 0, 0, IntegerConstant<1>, true},
    Builtin{"vbsystemmodal", 0, 0, IntegerConstant<4096>, true},
    Builtin{"vbtab", 0, 0, Tab, true},
    Builtin{"vbtextcompare", 0, 0, IntegerConstant<1>, true},
    Builtin{"vbthursday", 0, 0, IntegerConstant<5>, true},
    Builtin{"vbtrue", 0, 0, IntegerConstant<-1>, true},
    Builtin{"vbtuesday", 0, 0, IntegerConstant<3>, true},
    Builtin{"vbusedefault", 0, 0, IntegerConstant<-2>, true},
    Builtin{"vbusesystem", 0, 0, IntegerConstant<0>, true},
    Builtin{"vbusesystemdayofweek", 0, 0, IntegerConstant<0>, true},
    Builtin{"vbvariant", 0, 0, IntegerConstant<12>, true},
    Builtin{"vbverticaltab", 0, 0, VerticalTab, true},
    Builtin{"vbwednesday", 0, 0, IntegerConstant<4>, true},
    Builtin{"vbwhite", 0, 0, LongConstant<16777215>, true},
    Builtin{"vbyellow", 0, 0, LongConstant<65535>, true},
    Builtin{"vbyes", 0, 0, IntegerConstant<6>, true},
    Builtin{"vbyesno", 0, 0, IntegerConstant<4>, true},
    Builtin{"vbyesnocancel", 0, 0, IntegerConstant<3>, true},
    Builtin{"weekday", 1, 2, library::Weekday, false},
    Builtin{"weekdayname", 1, 3, library::WeekdayName, false},
    Builtin{"year", 1, 1, Year, false},
};

// Uses a strict less-than, so a duplicate name also fails the check, and the build stops at the
// `static_assert`.
constexpr bool Sorted() {
    for (std::size_t i = 1; i < kBuiltins.size(); ++i)
        if (!(std::string_view(kBuiltins[i - 1].name) < std::string_view(kBuiltins[i].name)))
            return false;
    return true;
}
static_assert(Sorted(), "built-ins must be sorted by name");

} // namespace

// The caller must lower-case the name first, since the table and comparison are case-sensitive.
// The result is the matching entry, or null when no name matches exactly.
const Builtin* FindBuiltin(std::string_view lowerName) {
    const auto it =
        std::lower_bound(kBuiltins.begin(), kBuiltins.end(), lowerName,
                         [](const Builtin& b, std::string_view n) { return std::string_view(b.name) < n; });
    // `lower_bound` gives the first entry not below the name, so "ascx" lands on "atn". The
    // equality test then rejects it and returns null.
    return it != kBuiltins.end() && it->name == lowerName ? &*it : nullptr;
}

} // namespace script
