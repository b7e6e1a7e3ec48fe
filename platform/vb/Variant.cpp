/*
 * Implements the Variant members that take more than one line: the range-checked Long constructor,
 * the mapping from storage index to VB's VarType numbers, the numeric test and the object
 * accessor.
 */
#include "platform/vb/Variant.h"

#include "platform/vb/Error.h"

#include <limits>

namespace vb {

Variant::Variant(long value) {
    // A value such as 3000000000 raises error 6 (overflow); anything in range is stored as
    // int32_t, so Type() then answers Long.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        Raise(err::Overflow);
    m_value = static_cast<std::int32_t>(value);
}

VarType Variant::Type() const noexcept {
    // The cases follow the order of the Storage alternatives: index 4 (int16_t) is Integer and
    // index 5 (int32_t) is Long, and the default takes index 9, the ObjectRef, so reordering
    // Storage means changing this switch.
    switch (m_value.index()) {
    case 0:
        return VarType::Empty;
    case 1:
        return VarType::Null;
    case 2:
        return VarType::Boolean;
    case 3:
        return VarType::Byte;
    case 4:
        return VarType::Integer;
    case 5:
        return VarType::Long;
    case 6:
        return VarType::Double;
    case 7:
        return VarType::Date;
    case 8:
        return VarType::String;
    default:
        return VarType::Object;
    }
}

bool Variant::IsNumeric() const noexcept {
    const auto t = Type();
    return t == VarType::Boolean || t == VarType::Byte || t == VarType::Integer || t == VarType::Long ||
           t == VarType::Double;
}

ObjectRef Variant::Object() const noexcept {
    // get_if yields null for any other alternative, so Empty, Null, numbers and strings all give
    // nullptr.
    const auto* ref = std::get_if<ObjectRef>(&m_value);
    return ref ? *ref : nullptr;
}

} // namespace vb
