/*
 * Converts typed property values to and from PropertyValue and stores them per name. Scalars are
 * wrapped in vb::Variant and read back through the vb conversion functions, so a value stored as
 * one scalar type can be read as another. Font is held directly and must be read back as Font.
 * PropertyBag keeps only values that differ from the default the caller passes, and PropertyList
 * finds property entries by name, ignoring case.
 */
#include "platform/ui/Property.h"

#include <stdexcept>

#include "platform/ui/Control.h"
#include "platform/vb/Conversion.h"

namespace ui {

namespace {

// Every scalar FromPropertyValue passes through here, so reading a stored Font as a string or
// number raises TypeMismatch instead of converting it.
const vb::Variant& AsVariant(const PropertyValue& value) {
    const auto* variant = std::get_if<vb::Variant>(&value);
    if (!variant)
        vb::Raise(vb::err::TypeMismatch);
    return *variant;
}

} // namespace

template <> PropertyValue ToPropertyValue<std::string>(const std::string& value) {
    return vb::Variant(value);
}
template <> PropertyValue ToPropertyValue<bool>(const bool& value) {
    return vb::Variant(value);
}
template <> PropertyValue ToPropertyValue<int>(const int& value) {
    return vb::Variant(value);
}
template <> PropertyValue ToPropertyValue<std::int16_t>(const std::int16_t& value) {
    return vb::Variant(value);
}
template <> PropertyValue ToPropertyValue<long>(const long& value) {
    return vb::Variant(value);
}
template <> PropertyValue ToPropertyValue<double>(const double& value) {
    return vb::Variant(value);
}
template <> PropertyValue ToPropertyValue<Font>(const Font& value) {
    return value;
}
template <> PropertyValue ToPropertyValue<vb::Variant>(const vb::Variant& value) {
    return value;
}

template <> std::string FromPropertyValue<std::string>(const PropertyValue& value) {
    return vb::CStr(AsVariant(value));
}
template <> bool FromPropertyValue<bool>(const PropertyValue& value) {
    return vb::CBool(AsVariant(value));
}
template <> int FromPropertyValue<int>(const PropertyValue& value) {
    return vb::CInt(AsVariant(value));
}
template <> std::int16_t FromPropertyValue<std::int16_t>(const PropertyValue& value) {
    return vb::CInt(AsVariant(value));
}
template <> long FromPropertyValue<long>(const PropertyValue& value) {
    return vb::CLng(AsVariant(value));
}
template <> double FromPropertyValue<double>(const PropertyValue& value) {
    return vb::CDbl(AsVariant(value));
}
// Unlike the scalars, a Font gets no coercion: only a stored Font passes, and anything else raises
// TypeMismatch.
template <> Font FromPropertyValue<Font>(const PropertyValue& value) {
    const auto* font = std::get_if<Font>(&value);
    if (!font)
        vb::Raise(vb::err::TypeMismatch);
    return *font;
}
template <> vb::Variant FromPropertyValue<vb::Variant>(const PropertyValue& value) {
    return AsVariant(value);
}

void PropertyBag::WriteValue(const std::string& name, const PropertyValue& value,
                             const PropertyValue& defaultValue) {
    // Writing the default erases the entry, so the bag holds only non-default values; e.g. writing
    // false with default false removes an earlier true, and ReadValue with that default then
    // yields false.
    if (value == defaultValue) {
        m_values.erase(name);
        return;
    }
    m_values.insert_or_assign(name, value);
}

// Stores the value even if it equals a default.
void PropertyBag::WriteValue(const std::string& name, const PropertyValue& value) {
    m_values.insert_or_assign(name, value);
}

PropertyValue PropertyBag::ReadValue(const std::string& name, const PropertyValue& defaultValue) const {
    const auto found = m_values.find(name);
    return found == m_values.end() ? defaultValue : found->second;
}

// Changes only an already listed property, at its first case-insensitive match; an unknown name is
// a programming error, so it throws logic_error instead of raising a VB error.
void PropertyList::SetDefault(const std::string& name, PropertyValue defaultValue) {
    for (auto& info : m_list)
        if (vb::EqualsNoCase(info.Name, name)) {
            info.Default = std::move(defaultValue);
            return;
        }
    throw std::logic_error("no property " + name + " to give a default");
}

// Returns the first entry whose name matches ignoring case, or nullptr when none does.
const PropertyInfo* PropertyList::Find(const std::string& name) const {
    for (const auto& info : m_list)
        if (vb::EqualsNoCase(info.Name, name))
            return &info;
    return nullptr;
}

} // namespace ui
