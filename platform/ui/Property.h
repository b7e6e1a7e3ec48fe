#pragma once
// Properties by name and property bags.
//
// Every control declares its properties once (Control::Describe), with their design defaults (named in
// the class's Defaults, which its fields' initial values use too). That one list serves three purposes:
// a property can be read and set by name (late binding, a renderer or a test observing the model), a
// form's controls can be saved to and read back from a PropertyBag, and the toolkit restores a form's
// controls to their design state when the form is unloaded.
//
// A PropertyBag holds named values, names compared without regard to case. As in VB, WriteProperty
// leaves out a value equal to its default (and removes one written before), and ReadProperty answers the
// default for a missing name, so that a bag holds only what differs from the defaults. A value written
// without a default is always stored.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/vb/Variant.h"

namespace ui {

using PropertyValue = std::variant<vb::Variant, Font>;

// Conversions between stored values and C++ types. Numbers convert into one another (VB's rounding to
// even for whole numbers), Booleans to and from numbers (True is -1); anything else is error 13.
template <typename T> PropertyValue ToPropertyValue(const T& value);
template <typename T> T FromPropertyValue(const PropertyValue& value);

#define TAMSIK_UI_PROPERTY_TYPE(T)                                                                           \
    template <> PropertyValue ToPropertyValue<T>(const T& value);                                            \
    template <> T FromPropertyValue<T>(const PropertyValue& value);
TAMSIK_UI_PROPERTY_TYPE(std::string)
TAMSIK_UI_PROPERTY_TYPE(bool)
TAMSIK_UI_PROPERTY_TYPE(int)
TAMSIK_UI_PROPERTY_TYPE(std::int16_t) // VB's Integer: error 6 outside its range
TAMSIK_UI_PROPERTY_TYPE(long)
TAMSIK_UI_PROPERTY_TYPE(double)
TAMSIK_UI_PROPERTY_TYPE(Font)
TAMSIK_UI_PROPERTY_TYPE(vb::Variant)
#undef TAMSIK_UI_PROPERTY_TYPE

class PropertyBag {
public:
    void WriteValue(const std::string& name, const PropertyValue& value, const PropertyValue& defaultValue);
    // Without a default: the value is always written.
    void WriteValue(const std::string& name, const PropertyValue& value);
    PropertyValue ReadValue(const std::string& name, const PropertyValue& defaultValue) const;

    template <typename T> void WriteProperty(const std::string& name, const T& value, const T& defaultValue) {
        WriteValue(name, ToPropertyValue(value), ToPropertyValue(defaultValue));
    }
    template <typename T> void WriteProperty(const std::string& name, const T& value) {
        WriteValue(name, ToPropertyValue(value));
    }
    template <typename T> T ReadProperty(const std::string& name, const T& defaultValue) const {
        return FromPropertyValue<T>(ReadValue(name, ToPropertyValue(defaultValue)));
    }

    bool Contains(const std::string& name) const { return m_values.count(name) != 0; }
    std::size_t Count() const noexcept { return m_values.size(); }
    const std::map<std::string, PropertyValue, vb::NoCaseLess>& Values() const noexcept { return m_values; }

private:
    std::map<std::string, PropertyValue, vb::NoCaseLess> m_values;
};

class Control;

struct PropertyInfo {
    std::string Name;
    std::function<PropertyValue(const Control&)> Get;
    std::function<void(Control&, const PropertyValue&)> Set; // empty: read-only
    PropertyValue Default;
    bool Persisted{true}; // saved in property bags and restored at unload
};

// The properties of one control, in declaration order (the order in which they are restored).
class PropertyList {
public:
    // The getter may be the base class's (a control's Font), the setter the control's own.
    template <typename G, typename C, typename R, typename A>
    void Add(std::string name, R (G::*get)() const, void (C::*set)(A), std::decay_t<R> defaultValue) {
        using T = std::decay_t<R>;
        m_list.push_back(
            {std::move(name),
             [get](const Control& c) { return ToPropertyValue<T>((static_cast<const C&>(c).*get)()); },
             [set](Control& c, const PropertyValue& v) {
                 (static_cast<C&>(c).*set)(FromPropertyValue<T>(v));
             },
             ToPropertyValue<T>(defaultValue), true});
    }
    // A property that is set at run time only, and neither saved nor restored.
    template <typename G, typename C, typename R, typename A>
    void AddRunTime(std::string name, R (G::*get)() const, void (C::*set)(A)) {
        using T = std::decay_t<R>;
        Add(std::move(name), get, set, T{});
        m_list.back().Persisted = false;
    }
    template <typename C, typename R> void AddReadOnly(std::string name, R (C::*get)() const) {
        using T = std::decay_t<R>;
        m_list.push_back(
            {std::move(name),
             [get](const Control& c) { return ToPropertyValue<T>((static_cast<const C&>(c).*get)()); },
             {},
             ToPropertyValue<T>(T{}),
             false});
    }

    // A class whose new controls start an inherited property at a value of their own (a ComboBox's
    // Height) gives the property that value as its default.
    void SetDefault(const std::string& name, PropertyValue defaultValue);

    const PropertyInfo* Find(const std::string& name) const;
    const std::vector<PropertyInfo>& Items() const noexcept { return m_list; }

private:
    std::vector<PropertyInfo> m_list;
};

} // namespace ui
