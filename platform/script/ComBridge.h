#pragma once
// Values and objects across the boundary between scripts and the COM stand-in (platform/com).
//
// - A script's values become vb::Variant and back; an array cannot cross (13 Type mismatch).
//   vb::Variant has no Single or Currency: a script's Single or Currency reaches the host as the
//   Double of the same value (a Currency beyond 2^53 ten-thousandths loses its last digits). A
//   Byte stays a Byte both ways.
// - A COM object handed to a script (an argument of Run, a named object, what CreateObject makes)
//   is reached through late binding (com::Dispatch: Get/Call, Let, Set by name); a script's own
//   object handed out (a class instance, a Dictionary) is offered to the host as a com::Dispatch
//   whose members are the script object's. An object that crosses back is unwrapped, so identity
//   (Is) holds across the boundary.
// - RegisterScriptingClasses makes the run-time objects creatable by ProgID through
//   com::CreateObject: "Scripting.Dictionary", "VBScript.RegExp" and
//   "Scripting.FileSystemObject" (paths through the machine folder's drive mapping, win::ToNative).
//   Objects made this way are not charged to a script's memory meter; their texts are, when the
//   script makes them.
#include "platform/script/Value.h"
#include "platform/vb/Variant.h"

namespace script {

Value FromVariant(const vb::Variant& v);
vb::Variant ToVariant(const Value& v);
ObjectPtr FromComObject(const vb::ObjectRef& object);
vb::ObjectRef ToComObject(const ObjectPtr& object);

// Registers the run-time classes' factories; calling it again is harmless.
void RegisterScriptingClasses();

} // namespace script
