#pragma once
// The splitter library's COM server: what DllRegisterServer writes and the class it serves.
//
// The library registers, under HKEY_CLASSES_ROOT, the class tqvSplitter2 with the ProgID
// "TamsikSplitter.tqvSplitter2", its type library TamsikSplitter 1.0 ("Tamsik Splitter Control") and the
// interfaces _tqvSplitter2 and __tqvSplitter2, all with the library's own path; the class key also
// gets "Control" (a control, not only an object) and its file version. DllUnregisterServer removes
// them. A created object is a tqvSplitter2 without a host, ready for Controls.Add to site it.
#include <filesystem>
#include <vector>

#include "platform/com/Server.h"

namespace TamsikSplitter {

std::vector<com::ServerClass> ServerClasses();
com::HRESULT RegisterServer(const std::filesystem::path& library);
com::HRESULT UnregisterServer();

} // namespace TamsikSplitter
