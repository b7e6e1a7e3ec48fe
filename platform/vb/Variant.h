#pragma once
// vb::Variant: VB's Variant as a value type.
//
// Holds one of Empty, Null, Boolean, Byte, Integer (16-bit), Long (32-bit), Double, Date, String
// (narrow code-page text) or an object reference. Conversions with VB's rules (CStr, CLng with
// banker's rounding and error 6 on overflow, CBool...) live in Conversion.h; the accessors here
// answer only what is stored.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace vb {

// Base of every object a Variant can refer to (late-bound COM objects, forms, controls).
class Object {
public:
    virtual ~Object() = default;
};
using ObjectRef = std::shared_ptr<Object>;

// An OLE automation date: days since 30 December 1899, the fraction the time of day.
struct Date {
    double serial{0};
    friend bool operator==(const Date&, const Date&) = default;
};

// VarType numbers, as VB answers them.
enum class VarType : int {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Double = 5,
    Date = 7,
    String = 8,
    Object = 9,
    Boolean = 11,
    Byte = 17,
};

struct Null {
    friend bool operator==(Null, Null) = default;
};

class Variant {
public:
    Variant() = default;
    Variant(Null) : m_value(Null{}) {}
    Variant(bool value) : m_value(value) {}
    Variant(std::uint8_t value) : m_value(value) {}
    Variant(std::int16_t value) : m_value(value) {}
    Variant(int value) : m_value(static_cast<std::int32_t>(value)) {}
    Variant(long value); // a Long: error 6 (overflow) outside the 32-bit range
    Variant(double value) : m_value(value) {}
    Variant(Date value) : m_value(value) {}
    Variant(std::string value) : m_value(std::move(value)) {}
    Variant(const char* value) : m_value(std::string(value)) {}
    Variant(ObjectRef value) : m_value(std::move(value)) {}

    VarType Type() const noexcept;
    bool IsEmpty() const noexcept { return m_value.index() == 0; }
    bool IsNull() const noexcept { return std::holds_alternative<Null>(m_value); }
    bool IsObject() const noexcept { return std::holds_alternative<ObjectRef>(m_value); }
    bool IsString() const noexcept { return std::holds_alternative<std::string>(m_value); }
    bool IsNumeric() const noexcept; // a stored number (Boolean, Byte, Integer, Long, Double)

    // The stored value of exactly that type; nullptr when another type is stored.
    template <typename T> const T* Get() const noexcept { return std::get_if<T>(&m_value); }
    const std::string* String() const noexcept { return Get<std::string>(); }
    ObjectRef Object() const noexcept;

    using Storage = std::variant<std::monostate, Null, bool, std::uint8_t, std::int16_t, std::int32_t, double,
                                 Date, std::string, ObjectRef>;
    const Storage& Value() const noexcept { return m_value; }

    friend bool operator==(const Variant&, const Variant&) = default;

private:
    Storage m_value;
};

} // namespace vb
