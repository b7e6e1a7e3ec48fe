/*
 * Carries out a late-bound call by member name. A name counts as a property when the control's
 * property list finds it or when it is "Name" or "Index"; any other name goes to the control's
 * CallMethod. Reads go through GetByName, and writes go through SetProperty with the last
 * argument.
 */
#include "platform/ui/LateBound.h"

#include "platform/ui/Control.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"

namespace ui {

namespace {

bool Is(const std::string& name, const char* other) {
    return vb::EqualsNoCase(name, other);
}

// Name and Index are answered by the control itself; any other property whose value is not held as
// a Variant raises 13.
vb::Variant GetByName(Control& control, const std::string& name) {
    if (Is(name, "Name"))
        return vb::Variant(control.Name());
    if (Is(name, "Index"))
        return vb::Variant(control.Index());
    const PropertyValue value = control.GetProperty(name);
    const auto* variant = std::get_if<vb::Variant>(&value);
    if (!variant)
        vb::Raise(vb::err::TypeMismatch, control.Name());
    return *variant;
}

} // namespace

vb::Variant CallByName(Control& control, std::string_view member, com::CallType type, com::Args args) {
    const std::string name(member);
    const auto list = control.Properties();
    const bool property = list.Find(name) || Is(name, "Name") || Is(name, "Index");
    switch (type) {
    case com::vbGet:
        if (!property)
            return control.CallMethod(name, args);
        // A property read takes no arguments; vbMethod on a property skips this check.
        com::CheckArgCount(args, 0);
        return GetByName(control, name);
    case com::vbMethod:
        return property ? GetByName(control, name) : control.CallMethod(name, args);
    case com::vbLet:
    case com::vbSet:
        if (!property)
            vb::Raise(vb::err::ObjectDoesntSupport, control.Name());
        // A Let or Set with no value at all is error 449.
        if (args.empty())
            vb::Raise(449, control.Name());
        if (Is(name, "Name") || Is(name, "Index"))
            vb::Raise(vb::err::PropertyIsReadOnly, control.Name(), "'" + name + "' property is read-only");
        // Only the last argument is used as the value; any earlier ones are ignored.
        control.SetProperty(name, args.back());
        return {};
    }
    // Reached only for a call type outside the four handled above, and raises 5.
    vb::Raise(vb::err::InvalidProcedureCall, control.Name());
}

} // namespace ui
