#pragma once
// In-process servers: shared libraries that serve classes to CreateObject.
//
// A server library exports three C entry points (the dlopen'd counterparts of a COM DLL's):
//
//   HRESULT TamsikGetClassObject(const com::GUID* clsid, vb::ObjectRef* object);
//       creates an object of the class; S_OK, CLASS_E_CLASSNOTAVAILABLE or E_FAIL.
//   HRESULT DllRegisterServer();    writes its classes into the hive with the library's own path.
//   HRESULT DllUnregisterServer();  removes them.
//
// and may export a fourth, when it can be unloaded while its host goes on (FreeUnusedLibraries in
// CreateObject.h):
//
//   HRESULT TamsikCanUnloadNow();   S_OK when none of its objects is alive and nothing it made is
//                                   left in the host (a factory, a window, a timer), else S_FALSE.
//
// A library lists its classes once and lets TAMSIK_COM_SERVER define the three:
//
//   static std::vector<com::ServerClass> Classes() {
//       return {{com::GUID::Parse("{...}"), "TamsikTest.Connect", "Test add-in",
//                [] { return std::make_shared<Connect>(); }}};
//   }
//   TAMSIK_COM_SERVER(Classes)
//
// The library links the platform libraries it uses; a host program that exports its own symbols
// (ENABLE_EXPORTS) shares its copies of them with the library, so both see one registry, one user
// and one set of factories.
#include "platform/com/Guid.h"
#include "platform/vb/Variant.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace com {

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
inline constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);

struct ServerClass {
    GUID clsid;
    std::string progId;
    std::string description;
    std::function<vb::ObjectRef()> create;
    std::optional<GUID> typeLib{};
    std::string version{};
};

// The native path of the shared library (or program) holding the given address.
std::filesystem::path ModulePath(const void* addressInModule);

namespace server {
HRESULT GetClassObject(const std::vector<ServerClass>& classes, const GUID* clsid, vb::ObjectRef* object);
HRESULT Register(const std::vector<ServerClass>& classes, const std::filesystem::path& library);
HRESULT Unregister(const std::vector<ServerClass>& classes);
} // namespace server

using GetClassObjectFunction = HRESULT (*)(const GUID*, vb::ObjectRef*);
using RegisterServerFunction = HRESULT (*)();
using CanUnloadNowFunction = HRESULT (*)();

// What regsvr32 does: loads the library and calls its DllRegisterServer (or DllUnregisterServer).
// Answers E_FAIL when the library cannot be loaded or lacks the entry point (LastCreateError says
// why), else the entry point's answer.
HRESULT CallServerRegistration(const std::filesystem::path& library, bool registering = true);

} // namespace com

#define TAMSIK_COM_SERVER(classesFunction)                                                                   \
    extern "C" __attribute__((visibility("default"))) com::HRESULT TamsikGetClassObject(                     \
        const com::GUID* clsid, vb::ObjectRef* object) {                                                     \
        return com::server::GetClassObject(classesFunction(), clsid, object);                                \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) com::HRESULT DllRegisterServer() {                     \
        return com::server::Register(classesFunction(),                                                      \
                                     com::ModulePath(reinterpret_cast<const void*>(&TamsikGetClassObject))); \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) com::HRESULT DllUnregisterServer() {                   \
        return com::server::Unregister(classesFunction());                                                   \
    }
