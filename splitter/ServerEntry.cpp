// The entry points of the control library "TamsikSplitter.ocx".
#include "platform/com/Server.h"
#include "splitter/TamsikSplitter.h"

// Hosts call this export to get a class object; the platform matches clsid against the class list
// from ServerClasses and fills object.
extern "C" __attribute__((visibility("default"))) com::HRESULT TamsikGetClassObject(const com::GUID* clsid,
                                                                                    vb::ObjectRef* object) {
    return com::server::GetClassObject(TamsikSplitter::ServerClasses(), clsid, object);
}

extern "C" __attribute__((visibility("default"))) com::HRESULT DllRegisterServer() {
    // The path of this library itself, found from the address of a function it exports.
    return TamsikSplitter::RegisterServer(
        com::ModulePath(reinterpret_cast<const void*>(&TamsikGetClassObject)));
}

extern "C" __attribute__((visibility("default"))) com::HRESULT DllUnregisterServer() {
    return TamsikSplitter::UnregisterServer();
}
