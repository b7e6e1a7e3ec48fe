/*
 * Implements what the entry points defined by TAMSIK_COM_SERVER call. It finds a library's own
 * file with dladdr, creates an object by class identifier from the library's class list, and
 * writes or removes that list's registry entries. Each function reports failure as an HRESULT and
 * does not let a std::exception leave it.
 */
#include "platform/com/Server.h"

#include "platform/com/Registration.h"
#include "platform/vb/Error.h"
#include "platform/win/Paths.h"

#include <dlfcn.h>

namespace com {

std::filesystem::path ModulePath(const void* addressInModule) {
    Dl_info info{};
    // dladdr returns 0 when the address lies in no loaded object; an empty path is returned then,
    // or when it gives no file name.
    if (::dladdr(addressInModule, &info) == 0 || !info.dli_fname)
        return {};
    // dli_fname is the name the object was loaded by, which may be relative; absolute resolves it
    // against the current directory.
    return std::filesystem::absolute(info.dli_fname);
}

namespace server {

HRESULT GetClassObject(const std::vector<ServerClass>& classes, const GUID* clsid, vb::ObjectRef* object) {
    if (!clsid || !object)
        return E_FAIL;
    // The first entry with a matching clsid decides the answer: a factory that throws a
    // std::exception or returns a null object gives E_FAIL, and no match gives
    // CLASS_E_CLASSNOTAVAILABLE.
    for (const auto& entry : classes) {
        if (entry.clsid != *clsid)
            continue;
        try {
            *object = entry.create();
        } catch (const std::exception&) {
            return E_FAIL;
        }
        return *object ? S_OK : E_FAIL;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT Register(const std::vector<ServerClass>& classes, const std::filesystem::path& library) {
    try {
        // The path is converted to Windows form once. Each class is registered as an in-process
        // server with the Apartment threading model, since localServer and threadingModel keep
        // their defaults.
        const std::string path = win::ToWindows(library);
        for (const auto& entry : classes) {
            ClassRegistration registration;
            registration.clsid = entry.clsid;
            registration.progId = entry.progId;
            registration.description = entry.description;
            registration.serverPath = path;
            registration.typeLib = entry.typeLib;
            registration.version = entry.version;
            // A failure stops the loop and answers SELFREG_E_CLASS; classes registered before it
            // stay in the hive.
            RegisterClass(registration);
        }
    } catch (const std::exception&) {
        return SELFREG_E_CLASS;
    }
    return S_OK;
}

HRESULT Unregister(const std::vector<ServerClass>& classes) {
    try {
        for (const auto& entry : classes)
            UnregisterClass(entry.clsid);
    } catch (const std::exception&) {
        return SELFREG_E_CLASS;
    }
    return S_OK;
}

} // namespace server
} // namespace com
