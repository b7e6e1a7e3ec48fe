/*
 * Creates objects by CLSID or ProgID from, in turn, this program's registered factories, a built
 * file named as the class's server, or a shared library loaded with dlopen and asked through its
 * TamsikGetClassObject export. Factories and loaded libraries live in function-local static maps
 * shared by every call. Each failure stores its reason in a thread-local string before raising
 * 429, so LastCreateError reads it on the same thread. CallServerRegistration uses the same loader
 * for DllRegisterServer and DllUnregisterServer, and FreeUnusedLibraries closes the libraries
 * whose TamsikCanUnloadNow answers S_OK.
 */
#include "platform/com/CreateObject.h"

#include "platform/com/BuiltObject.h"
#include "platform/com/Registration.h"
#include "platform/com/Server.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "platform/win/Paths.h"

#include <dlfcn.h>

#include <algorithm>
#include <map>

namespace com {

namespace {

struct Registered {
    std::string progId;
    Factory factory;
};

// A function-local static is built on first use, so registering a factory works even from another
// translation unit's static initialisation.
std::map<GUID, Registered>& Factories() {
    static std::map<GUID, Registered> factories;
    return factories;
}

thread_local std::string t_lastError;

// The raised error keeps VB's standard 429 text; the specific reason goes only into t_lastError.
[[noreturn]] void CannotCreate(std::string why) {
    t_lastError = std::move(why);
    vb::Raise(vb::err::CannotCreateObject);
}

// Loaded server libraries by native path. Only a library that says it is unused is unloaded
// (FreeUnusedLibraries): its objects may outlive any count kept here.
std::map<std::string, void*>& LoadedServers() {
    static std::map<std::string, void*> loaded;
    return loaded;
}

void* LoadServer(const std::filesystem::path& library) {
    auto& loaded = LoadedServers();
    const auto key = library.string();
    // A path already loaded answers its cached handle, so each library is opened once per load and
    // the single dlclose in FreeUnusedLibraries balances it.
    if (const auto it = loaded.find(key); it != loaded.end())
        return it->second;
    // RTLD_NOW resolves every symbol now, so a library with unresolved symbols fails here, with
    // dlerror's text kept as the reason; RTLD_LOCAL keeps its symbols from binding libraries
    // loaded later.
    void* handle = ::dlopen(key.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        CannotCreate("cannot load " + key + ": " + (why ? why : "unknown reason"));
    }
    loaded.emplace(key, handle);
    return handle;
}

vb::ObjectRef CreateFromServer(const GUID& clsid, const std::string& windowsPath) {
    std::filesystem::path library;
    try {
        library = win::ToNative(windowsPath);
    } catch (const vb::Error& e) {
        CannotCreate("bad server path \"" + windowsPath + "\" for " + clsid.ToString() + ": " +
                     e.Description());
    }
    // A built file is text, not a library, so it is checked before dlopen; its errors (53, 75,
    // 321, 429) become 429, with their description kept as the reason.
    if (IsBuiltFile(library)) {
        try {
            return CreateBuiltObject(clsid, windowsPath);
        } catch (const vb::Error& e) {
            CannotCreate(e.Description());
        }
    }
    void* handle = LoadServer(library);
    auto entry = reinterpret_cast<GetClassObjectFunction>(::dlsym(handle, "TamsikGetClassObject"));
    if (!entry)
        CannotCreate(library.string() + " has no TamsikGetClassObject");
    vb::ObjectRef object;
    // The entry writes the object through the pointer; a success code with a null object still
    // counts as the class not being served.
    const HRESULT result = entry(&clsid, &object);
    if (result != S_OK || !object)
        CannotCreate(library.string() + " does not serve " + clsid.ToString());
    return object;
}

} // namespace

void RegisterFactory(const GUID& clsid, std::string progId, Factory factory) {
    Factories()[clsid] = Registered{std::move(progId), std::move(factory)};
}

void RevokeFactory(const GUID& clsid) {
    Factories().erase(clsid);
}

bool HasFactory(const GUID& clsid) {
    return Factories().contains(clsid);
}

vb::ObjectRef CreateObject(const GUID& clsid) {
    // The program's factory wins over the hive, and a factory that answers nothing is a failure
    // rather than a fall-through to the hive.
    if (const auto it = Factories().find(clsid); it != Factories().end()) {
        auto object = it->second.factory();
        if (!object)
            CannotCreate("the factory for " + clsid.ToString() + " gave nothing");
        return object;
    }
    auto server = InprocServerPath(clsid);
    // An empty InprocServer32 counts as missing; LocalServer32 is used only when it names a built
    // file, so an ordinary local server executable is never opened with dlopen.
    if (!server || server->empty()) {
        // An ActiveX EXE built by the compiler stand-in is registered as a local server.
        const auto local = LocalServerPath(clsid);
        if (local && !local->empty() && IsBuiltFile(win::ToNative(*local)))
            server = local;
    }
    if (!server || server->empty())
        CannotCreate("class " + clsid.ToString() + " is not registered");
    return CreateFromServer(clsid, *server);
}

vb::ObjectRef CreateObject(std::string_view progId) {
    if (const auto clsid = CLSIDFromProgID(progId))
        return CreateObject(*clsid);
    // Only when the hive has no such ProgID are the factories' ProgIDs compared without regard to
    // case; the first match in CLSID order wins.
    for (const auto& [clsid, registered] : Factories()) {
        if (!registered.progId.empty() && vb::EqualsNoCase(registered.progId, progId))
            return CreateObject(clsid);
    }
    CannotCreate("ProgID \"" + std::string(progId) + "\" is not registered");
}

HRESULT CallServerRegistration(const std::filesystem::path& library, bool registering) {
    const char* name = registering ? "DllRegisterServer" : "DllUnregisterServer";
    try {
        void* handle = LoadServer(library);
        auto entry = reinterpret_cast<RegisterServerFunction>(::dlsym(handle, name));
        if (!entry)
            CannotCreate(library.string() + " has no " + name);
        return entry();
    } catch (const vb::Error&) {
        return E_FAIL;
    }
}

std::string LastCreateError() {
    return t_lastError;
}

std::vector<std::filesystem::path> FreeUnusedLibraries() {
    std::vector<std::filesystem::path> unloaded;
    auto& loaded = LoadedServers();
    for (auto it = loaded.begin(); it != loaded.end();) {
        auto canUnload = reinterpret_cast<CanUnloadNowFunction>(::dlsym(it->second, "TamsikCanUnloadNow"));
        // A library without the export, or one answering anything but S_OK, stays loaded; erase
        // answers the next iterator, so the loop continues safely.
        if (canUnload && canUnload() == S_OK) {
            ::dlclose(it->second);
            unloaded.emplace_back(it->first);
            it = loaded.erase(it);
        } else {
            ++it;
        }
    }
    return unloaded;
}

} // namespace com
