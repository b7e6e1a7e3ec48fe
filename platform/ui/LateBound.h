#pragma once
// Late-bound access to any control by member name, as VB's CallByName and untyped Object variables do.
//
//     ui::CallByName(control, "Caption", com::vbLet, {vb::Variant("Go")});
//     vb::Variant caption = ui::CallByName(control, "Caption", com::vbGet);
//
// Properties are those the control declares (Control::Properties) plus "Name" and, for an element of a
// control array, "Index" (both read-only); methods are those of Control::CallMethod. Names compare without
// regard to case. Get (vbGet, or vbMethod on a property) answers the value; a Font property cannot travel
// in a Variant here and raises 13. Let (vbLet, or vbSet) takes the value as the last argument, converted
// to the property's type (error 13 when it cannot be). Errors as VB gives them: 438 for a name the control
// does not have, 383 for setting a read-only property, 449 for a Let without a value.
#include <string_view>

#include "platform/com/Dispatch.h"

namespace ui {

class Control;

vb::Variant CallByName(Control& control, std::string_view name, com::CallType type, com::Args args = {});

} // namespace ui
