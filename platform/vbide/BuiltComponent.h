#pragma once
// What the environment writes when it makes a project's compiled file (com::BuiltFile): the
// project's name, type and version, and for an ActiveX project its type library and public classes.
//
// Identifiers follow the project's compatibility setting, as VB keeps them:
//   CompatibleMode "2" (binary) with a readable CompatibleEXE32: the type library, and each class's
//     class and interface identifiers, are those of that file (a class it lacks gets new ones);
//   CompatibleMode "1" (project) with a readable CompatibleEXE32: its type library identifier is kept,
//     the classes get new identifiers;
//   otherwise (no compatibility, or no readable file): all identifiers are new.
// CompatibleEXE32 is relative to the project's folder. A public class is a class module or user
// control with "Attribute VB_Exposed = True"; its properties are its public Property procedures and
// public variables.
#include "platform/com/BuiltFile.h"

namespace vbide {

class VBProject;

com::BuiltFile BuiltFileOf(VBProject& project);

} // namespace vbide
