#pragma once
// Class, type-library and interface registration in the machine's registry hive.
//
// What is written, as COM servers write it on Windows (all under HKEY_CLASSES_ROOT):
//
//   <ProgID>                              (default) = description
//   <ProgID>\CLSID                        (default) = {clsid}
//   CLSID\{clsid}                         (default) = description
//   CLSID\{clsid}\ProgID                  (default) = ProgID
//   CLSID\{clsid}\InprocServer32          (default) = server path (Windows form), ThreadingModel
//   CLSID\{clsid}\LocalServer32           (default) = program path, for a class served by a program
//   CLSID\{clsid}\TypeLib                 (default) = {libid}            (when the class has one)
//   CLSID\{clsid}\VERSION                 (default) = version            (when the class has one)
//   TypeLib\{libid}\<version>             (default) = description
//   TypeLib\{libid}\<version>\0\win32     (default) = type library path (Windows form)
//   TypeLib\{libid}\<version>\FLAGS       (default) = "0"
//   TypeLib\{libid}\<version>\HELPDIR     (default) = help folder
//   Interface\{iid}                       (default) = interface name
//   Interface\{iid}\ProxyStubClsid32      (default) = {00020424-0000-0000-C000-000000000046}
//   Interface\{iid}\TypeLib               (default) = {libid}, Version = version
//
// Registering again overwrites; unregistering a missing entry is not an error. Failures of the hive
// raise VB error 70 ("Permission denied") with the hive's message as description.
#include "platform/com/Guid.h"

#include <optional>
#include <string>
#include <string_view>

namespace com {

struct ClassRegistration {
    GUID clsid;
    std::string progId;      // may be empty: the class is then reachable by CLSID only
    std::string description; // the class's help string
    std::string serverPath;  // Windows path of the shared library (or of the program when local)
    bool localServer{false}; // served by a program (LocalServer32) rather than a library
    std::string threadingModel{"Apartment"};
    std::optional<GUID> typeLib{};
    std::string version{}; // type library version, "1.0"
};

struct TypeLibRegistration {
    GUID libid;
    std::string version{"1.0"};
    std::string description;
    std::string path; // Windows path of the file holding the type library
    std::string helpDir{};
};

struct InterfaceRegistration {
    GUID iid;
    std::string name;
    GUID typeLib;
    std::string version{"1.0"};
};

void RegisterClass(const ClassRegistration& registration);
// Removes CLSID\{clsid} and the ProgID keys that name this class.
void UnregisterClass(const GUID& clsid);

void RegisterTypeLib(const TypeLibRegistration& registration);
// Removes that version; the library's key goes too once it holds no version.
void UnregisterTypeLib(const GUID& libid, std::string_view version);

void RegisterInterface(const InterfaceRegistration& registration);
void UnregisterInterface(const GUID& iid);

// Look-ups; nothing when the entry is missing or malformed.
std::optional<GUID> CLSIDFromProgID(std::string_view progId);
std::optional<std::string> ProgIDFromCLSID(const GUID& clsid);
std::optional<std::string> InprocServerPath(const GUID& clsid);
std::optional<std::string> LocalServerPath(const GUID& clsid);
std::optional<std::string> TypeLibPath(const GUID& libid, std::string_view version);

} // namespace com
