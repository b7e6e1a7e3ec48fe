#pragma once
// script::Value: the interpreter's Variant.
//
// Like vb::Variant it holds Empty, Null, Boolean, Byte, Integer, Long, Double, Date or String, and
// in addition VBScript's Single and Currency (Subtypes.h), a VBScript array or an object reference
// (the Err object, or Nothing). Strings and arrays
// are shared, immutable-on-copy handles: copying a Value is cheap. Arrays keep VBScript's value
// semantics because the interpreter copies an array whenever it is stored in another variable
// (CopyForStore).
//
// Memory accounting: strings and arrays made while a script runs are created through a
// MemoryMeter, which charges their size when they are made and releases it when the last handle
// goes away. A script that tries to hold more than the meter's limit is stopped with "Out of
// memory" instead of exhausting the process. Values made without a meter (literals of the source,
// arguments handed in by the host) are not counted; their size is bounded by their origin.
#include "platform/vb/Variant.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <variant> // std::bad_variant_access
#include <vector>

namespace script {

// Thrown when a run must end at once, whatever error handler the script has set: the time-out,
// the memory limit and the stack limit. Carries the number and text the Error object reports.
class Abort {
public:
    Abort(long number, std::string description) : m_number(number), m_description(std::move(description)) {}
    long Number() const noexcept { return m_number; }
    const std::string& Description() const noexcept { return m_description; }

private:
    long m_number;
    std::string m_description;
};

// Live bytes held by one interpreter's strings and arrays, against a limit.
class MemoryMeter {
public:
    explicit MemoryMeter(std::size_t limit) : m_limit(limit) {}
    // Throws Abort (error 7) when bytes more would pass the limit; the bytes are not charged then.
    // Making them is work too (ChargeWork), so the time-out is checked first.
    void Charge(std::size_t bytes);
    void Release(std::size_t bytes) noexcept { m_used = bytes > m_used ? 0 : m_used - bytes; }
    // Checks without charging: for a result whose size is known before it is built.
    void CheckRoom(std::size_t bytes) const;
    std::size_t Used() const noexcept { return m_used; }
    std::size_t Limit() const noexcept { return m_limit; }
    // The bytes that may still be charged.
    std::size_t Room() const noexcept { return m_used >= m_limit ? 0 : m_limit - m_used; }
    void SetLimit(std::size_t limit) noexcept { m_limit = limit; }

    // The run's time-out, for the loops of run-time objects that take long without a step of the
    // script (a RegExp over millions of matches): CheckTime throws Abort once the time-out has
    // passed. The interpreter sets the check while it lives; without one CheckTime does nothing.
    void SetTimeCheck(std::function<void()> check) { m_timeCheck = std::move(check); }
    void CheckTime() const {
        if (m_timeCheck)
            m_timeCheck();
    }
    // Work whose cost grows with its input (bytes scanned, copied, made or written by a built-in)
    // counts towards the next CheckTime, which comes every kWorkPerTimeCheck bytes: a single call
    // over a long text then ends close to the time-out, however few steps of the script it takes.
    // Only a counter between the checks, so it may be charged in small pieces.
    static constexpr std::size_t kWorkPerTimeCheck = std::size_t{1} << 18;
    void ChargeWork(std::size_t bytes) {
        m_work += bytes;
        if (m_work >= kWorkPerTimeCheck) {
            m_work = 0;
            CheckTime();
        }
    }

private:
    std::size_t m_limit;
    std::size_t m_used{0};
    std::size_t m_work{0}; // bytes of work since the last CheckTime of ChargeWork
    std::function<void()> m_timeCheck;
};
using MeterRef = std::shared_ptr<MemoryMeter>;

// A string's storage, releasing its charge when the last handle goes. Its text changes only
// through Value::AppendInPlace, while a single Value holds it.
struct StringBox {
    std::string text;
    MeterRef meter;
    StringBox(std::string s, MeterRef m) : text(std::move(s)), meter(std::move(m)) {}
    StringBox(const StringBox&) = delete;
    StringBox& operator=(const StringBox&) = delete;
    ~StringBox();
};

class Value;
class Object;
using ObjectPtr = std::shared_ptr<Object>;

class Array;
using ArrayPtr = std::shared_ptr<Array>;

class Value {
public:
    enum class Kind : std::uint8_t {
        Empty,
        Null,
        Boolean,
        Integer,
        Long,
        Double,
        Date,
        Byte,
        Single,
        Currency, // a 64-bit count of ten-thousandths
        String,   // String, Array and Object (the last kinds) hold a pointer
        Array,
        Object
    };

    Value() noexcept { m_scalar.serial = 0; }
    Value(vb::Null) noexcept : m_kind(Kind::Null) { m_scalar.serial = 0; }
    Value(bool v) noexcept : m_kind(Kind::Boolean) { m_scalar.boolean = v; }
    Value(std::int16_t v) noexcept : m_kind(Kind::Integer) { m_scalar.integer = v; }
    Value(std::int32_t v) noexcept : m_kind(Kind::Long) { m_scalar.longValue = v; }
    Value(double v) noexcept : m_kind(Kind::Double) { m_scalar.serial = v; }
    Value(vb::Date v) noexcept : m_kind(Kind::Date) { m_scalar.serial = v.serial; }
    Value(std::uint8_t v) noexcept : m_kind(Kind::Byte) { m_scalar.byte = v; }
    Value(float v) noexcept : m_kind(Kind::Single) { m_scalar.single = v; }
    Value(ArrayPtr v) noexcept : m_kind(Kind::Array) { new (&m_array) ArrayPtr(std::move(v)); }
    Value(ObjectPtr v) noexcept : m_kind(Kind::Object) { new (&m_object) ObjectPtr(std::move(v)); }
    Value(const Value& other) noexcept : m_kind(other.m_kind) { CopyFrom(other); }
    Value(Value&& other) noexcept : m_kind(other.m_kind) { MoveFrom(other); }
    // The old content goes last, once this holds the new one: releasing an object can run script
    // code (Class_Terminate) that must see the assignment done, and the new value may live inside
    // the old one.
    Value& operator=(Value&& other) noexcept {
        if (HoldsPointer())
            return ReplacePointer(std::move(other));
        m_kind = other.m_kind; // nothing to release: a plain overwrite
        MoveFrom(other);
        return *this;
    }
    Value& operator=(const Value& other) noexcept {
        if (this != &other) {
            Value copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    ~Value() {
        if (HoldsPointer())
            DestroyPointer();
    }

    // An uncounted string (source literals, host values).
    static Value Text(std::string s) { return Value(std::make_shared<StringBox>(std::move(s), nullptr)); }
    // A counted string: charges the meter (Abort with error 7 when it is full).
    static Value Text(std::string s, const MeterRef& meter);
    static Value Nothing() { return Value(ObjectPtr{}); }
    // An argument left out of a call ("F(a, , c)"): Empty to the script, absent to the built-ins.
    static Value Omitted() noexcept {
        Value v;
        v.m_scalar.serial = kOmittedMark;
        return v;
    }
    // A Currency of scaled ten-thousandths (12345 is 1.2345).
    static Value FromCurrency(std::int64_t scaled) noexcept {
        Value v;
        v.m_kind = Kind::Currency;
        v.m_scalar.currency = scaled;
        return v;
    }

    // Appends to a string that no other Value shares, in place (amortised constant time per
    // byte); false, and nothing changed, when the string is shared or this is no string.
    bool AppendInPlace(std::string_view tail, const MeterRef& meter);
    // True when both hold the very same string storage.
    bool SharesText(const Value& other) const noexcept;
    // Reading a counted string whole (converting it, looking it up) is work charged to its meter:
    // a long one reads the clock (MemoryMeter::ChargeWork). Nothing for other values.
    void ChargeReading() const {
        if (m_kind == Kind::String && m_string->meter)
            m_string->meter->ChargeWork(m_string->text.size());
    }

    Kind Type() const noexcept { return m_kind; }
    bool IsEmpty() const noexcept { return Type() == Kind::Empty; }
    bool IsOmitted() const noexcept { return IsEmpty() && m_scalar.serial == kOmittedMark; }
    bool IsNull() const noexcept { return Type() == Kind::Null; }
    bool IsString() const noexcept { return Type() == Kind::String; }
    bool IsArray() const noexcept { return Type() == Kind::Array; }
    bool IsObject() const noexcept { return Type() == Kind::Object; }
    // Boolean, Byte, Integer, Long, Single, Double, Currency or Date.
    bool IsNumber() const noexcept;

    // The content as the kind says; std::bad_variant_access for another kind.
    bool Bool() const { return Expect(Kind::Boolean).m_scalar.boolean; }
    std::int16_t Integer() const { return Expect(Kind::Integer).m_scalar.integer; }
    std::int32_t Long() const { return Expect(Kind::Long).m_scalar.longValue; }
    double Double() const { return Expect(Kind::Double).m_scalar.serial; }
    vb::Date Date() const { return vb::Date{Expect(Kind::Date).m_scalar.serial}; }
    std::uint8_t Byte() const { return Expect(Kind::Byte).m_scalar.byte; }
    float Single() const { return Expect(Kind::Single).m_scalar.single; }
    std::int64_t Currency() const { return Expect(Kind::Currency).m_scalar.currency; } // scaled
    const std::string& Str() const { return Expect(Kind::String).m_string->text; }
    const ArrayPtr& Arr() const { return Expect(Kind::Array).m_array; }
    const ObjectPtr& Obj() const { return Expect(Kind::Object).m_object; }

private:
    static constexpr double kOmittedMark = 1; // an Empty's payload, otherwise 0
    using StringPtr = std::shared_ptr<StringBox>;
    explicit Value(StringPtr s) noexcept : m_kind(Kind::String) { new (&m_string) StringPtr(std::move(s)); }

    const Value& Expect(Kind kind) const {
        if (m_kind != kind)
            throw std::bad_variant_access();
        return *this;
    }
    // Copy and move into a Value whose m_kind is already other's, with nothing held yet.
    void CopyFrom(const Value& other) noexcept {
        if (HoldsPointer())
            CopyPointerFrom(other);
        else
            m_scalar = other.m_scalar;
    }
    void MoveFrom(Value& other) noexcept {
        if (HoldsPointer())
            MovePointerFrom(other);
        else
            m_scalar = other.m_scalar;
    }
    void CopyPointerFrom(const Value& other) noexcept {
        switch (m_kind) {
        case Kind::String:
            new (&m_string) StringPtr(other.m_string);
            break;
        case Kind::Array:
            new (&m_array) ArrayPtr(other.m_array);
            break;
        case Kind::Object:
            new (&m_object) ObjectPtr(other.m_object);
            break;
        default:
            m_scalar = other.m_scalar;
            break;
        }
    }
    void MovePointerFrom(Value& other) noexcept {
        switch (m_kind) {
        case Kind::String:
            new (&m_string) StringPtr(std::move(other.m_string));
            break;
        case Kind::Array:
            new (&m_array) ArrayPtr(std::move(other.m_array));
            break;
        case Kind::Object:
            new (&m_object) ObjectPtr(std::move(other.m_object));
            break;
        default:
            m_scalar = other.m_scalar;
            break;
        }
    }
    bool HoldsPointer() const noexcept { return m_kind >= Kind::String; }
    // Out of line: the scalar paths, the frequent ones, stay small enough to inline.
    Value& ReplacePointer(Value&& other) noexcept;
    void DestroyPointer() noexcept;
    void ReleasePointer() noexcept {
        switch (m_kind) {
        case Kind::String:
            m_string.~StringPtr();
            break;
        case Kind::Array:
            m_array.~ArrayPtr();
            break;
        case Kind::Object:
            m_object.~ObjectPtr();
            break;
        default:
            break;
        }
    }

    union Scalar {
        bool boolean;
        std::int16_t integer;
        std::int32_t longValue;
        double serial; // a Double, or a Date's serial
        std::uint8_t byte;
        float single;
        std::int64_t currency;
    };
    // A tagged union rather than std::variant: copying and releasing values is the interpreter's
    // most frequent work, and this keeps it to an inline test of the kind.
    Kind m_kind{Kind::Empty};
    union {
        Scalar m_scalar;
        StringPtr m_string;
        ArrayPtr m_array;
        ObjectPtr m_object;
    };
};

// A VBScript array: one to 60 dimensions, each with lower bound 0, elements in column-major order
// (the first index varies fastest), as VBScript stores them.
class Array {
public:
    // Throws Abort (error 7) when the meter has no room; vb::Error 9 for a bad bound.
    Array(std::vector<long> upperBounds, MeterRef meter);
    Array(const Array& other);
    Array& operator=(const Array&) = delete;
    ~Array();

    std::size_t Dimensions() const noexcept { return m_upper.size(); }
    long UBound(std::size_t dimension) const { return m_upper.at(dimension); }
    std::size_t Count() const noexcept { return m_items.size(); }
    // Element by indices; vb::Error 9 when the indices do not fit.
    Value& At(const std::vector<long>& indices);
    Value& Item(std::size_t flat) { return m_items.at(flat); }
    const std::vector<Value>& Items() const noexcept { return m_items; }

    bool Fixed() const noexcept { return m_fixed; }
    void SetFixed(bool fixed) noexcept { m_fixed = fixed; }

    // A new array of other bounds keeping the elements whose indices still fit (ReDim Preserve:
    // only the last dimension may change).
    std::shared_ptr<Array> Resized(std::vector<long> upperBounds) const;

private:
    std::vector<long> m_upper;
    std::vector<Value> m_items;
    MeterRef m_meter;
    bool m_fixed{false};
};

// An object a script can reach: the Err object, instances of the script's classes, the run-time
// objects (Dictionary, RegExp...) and objects the host adds. Members are found by lower-case
// name; the member "" is the default member.
class Object {
public:
    virtual ~Object() = default;
    virtual std::string TypeName() const = 0;
    // A property read or method call; vb::Error 438 when the object has no such member.
    virtual Value Invoke(const std::string& member, std::vector<Value>& args) = 0;
    // A property assignment with its index arguments (Set when isSet); vb::Error 438 when the
    // object has no such property.
    virtual void Assign(const std::string& member, std::vector<Value>& args, const Value& value,
                        bool isSet) = 0;
    // Whether the object has a member of that name (for named objects whose members are global).
    virtual bool HasMember(const std::string&) const { return false; }
    // The elements For Each walks; vb::Error 451 when the object is no collection.
    virtual std::vector<Value> Elements();
    // The default property (used when the object stands where a plain value is needed).
    Value DefaultValue();
    // The values the object holds for a script (a class's fields, a dictionary's keys and items),
    // to find reference cycles, and taking them out, to break one. None by default.
    virtual void VisitValues(const std::function<void(const Value&)>&) const {}
    virtual void TakeValues(std::vector<Value>&) {}
    // A run-time object a script makes counts its memory and long loops against the script's
    // meter (one without a meter yet takes it). None by default.
    virtual void AttachMeter(const MeterRef&) {}
};

// Breaks the reference cycles among the objects reachable from candidates: an object that only
// other objects of that graph refer to (no variable, host or object outside it) has its values
// taken and released. For an engine that goes, so that objects its script linked in a cycle do
// not live on; no script code runs.
void BreakCycles(std::vector<ObjectPtr> candidates) noexcept;

// Destroys the values without deep recursion: elements that hold further arrays or objects are
// released one after another instead of inside each other's destructors, so that a long chain
// of nested arrays or linked objects cannot exhaust the stack when it goes.
void ReleaseValues(std::vector<Value>& values) noexcept;

// The value to store in a variable: arrays are copied (VBScript's value semantics); everything
// else is shared.
Value CopyArrayForStore(const Value& v);
inline Value CopyForStore(const Value& v) {
    return v.IsArray() ? CopyArrayForStore(v) : v;
}
// The same for a value about to go: an array nothing else holds (a function's result, a fresh
// Split) is taken over instead of copied.
Value TakeArrayForStore(Value&& v);
inline Value TakeForStore(Value&& v) {
    return v.IsArray() ? TakeArrayForStore(std::move(v)) : std::move(v);
}

} // namespace script
