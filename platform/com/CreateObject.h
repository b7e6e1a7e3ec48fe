#pragma once
// Object creation by ProgID or CLSID, as VB's CreateObject and New do it.
//
// Where a class comes from, in this order:
// 1. a factory this program registered for the CLSID (RegisterFactory), as a running program's
//    class objects take precedence on Windows;
// 2. the in-process server registered for the CLSID in the hive (CLSID\{...}\InprocServer32): a
//    shared library loaded with dlopen from that path and asked through its exported
//    TamsikGetClassObject (see Server.h). A library stays loaded until FreeUnusedLibraries finds
//    it unused, or until the program ends.
// 3. a built file (BuiltFile.h) registered as the class's server (InprocServer32, or LocalServer32
//    for an ActiveX EXE): an object holding the class's public properties (BuiltObject.h).
// A ProgID is turned into its CLSID through the hive (<ProgID>\CLSID) and, failing that, through
// the ProgIDs given to RegisterFactory.
//
// Anything else raises 429 "ActiveX component can't create object"; LastCreateError() then says
// why (unknown ProgID, missing library, missing entry point, class not served...).
#include "platform/com/Guid.h"
#include "platform/vb/Variant.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace com {

using Factory = std::function<vb::ObjectRef()>;

// Makes the class creatable in this program; progId may be empty. A later call replaces it.
void RegisterFactory(const GUID& clsid, std::string progId, Factory factory);
void RevokeFactory(const GUID& clsid);
// Whether this program registered a factory for the class.
bool HasFactory(const GUID& clsid);

vb::ObjectRef CreateObject(std::string_view progId);
vb::ObjectRef CreateObject(const GUID& clsid);

// Why the last failed creation on this thread failed.
std::string LastCreateError();

// Unloads every server library loaded here whose TamsikCanUnloadNow (Server.h) answers S_OK, as a
// host does after releasing an add-in; a library without that entry stays loaded. Answers the
// native paths of the libraries unloaded.
std::vector<std::filesystem::path> FreeUnusedLibraries();

} // namespace com
