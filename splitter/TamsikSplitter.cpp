/*
 * Registers and unregisters the splitter library and describes its one creatable class.
 * ServerClasses pairs the class and type-library ids with a factory that builds a tqvSplitter2
 * with no parent. RegisterServer first lets the platform write those class keys, then adds the
 * type library, both interfaces, the Control marker and the file version, turning any exception
 * into SELFREG_E_CLASS. UnregisterServer removes the interfaces and the type library before the
 * class keys.
 */
#include "splitter/TamsikSplitter.h"

#include <memory>
#include <string>

#include "platform/com/Guid.h"
#include "platform/com/Registration.h"
#include "platform/win/Paths.h"
#include "platform/win/Registry.h"
#include "splitter/SplitterTypes.h"
#include "splitter/tqvSplitter2.h"

namespace TamsikSplitter {

namespace {

com::GUID Id(std::string_view text) {
    return com::GUID::Parse(text);
}

std::string ClassKey() {
    // Parsed and printed again, so the key uses the GUID's own text form.
    return "CLSID\\" + Id(ids::Class).ToString();
}

} // namespace

std::vector<com::ServerClass> ServerClasses() {
    return {{Id(ids::Class), std::string(ProgId), std::string(ProgId),
             [] { return std::make_shared<tqvSplitter2>(nullptr); }, Id(ids::TypeLibrary),
             std::string(LibraryVersion)}};
}

com::HRESULT RegisterServer(const std::filesystem::path& library) {
    const com::HRESULT classes = com::server::Register(ServerClasses(), library);
    // A failed class registration is returned unchanged, and nothing else is written.
    if (classes != com::S_OK)
        return classes;
    try {
        const std::string path = win::ToWindows(library);
        com::RegisterTypeLib({Id(ids::TypeLibrary), std::string(LibraryVersion), std::string(LibraryHelpText),
                              path, win::ToWindows(library.parent_path())});
        com::RegisterInterface(
            {Id(ids::DefaultInterface), std::string(DefaultInterfaceName), Id(ids::TypeLibrary)});
        com::RegisterInterface(
            {Id(ids::EventInterface), std::string(EventInterfaceName), Id(ids::TypeLibrary)});
        win::Registry::SetString(win::HKEY_CLASSES_ROOT, ClassKey() + "\\Control", "", "");
        win::Registry::SetString(win::HKEY_CLASSES_ROOT, ClassKey() + "\\InprocServer32", "FileVersion",
                                 std::string(FileVersion));
    } catch (const std::exception&) {
        return com::SELFREG_E_CLASS;
    }
    return com::S_OK;
}

com::HRESULT UnregisterServer() {
    try {
        com::UnregisterInterface(Id(ids::EventInterface));
        com::UnregisterInterface(Id(ids::DefaultInterface));
        com::UnregisterTypeLib(Id(ids::TypeLibrary), LibraryVersion);
    } catch (const std::exception&) {
        return com::SELFREG_E_CLASS;
    }
    // The class keys go last, and their result is the call's result.
    return com::server::Unregister(ServerClasses());
}

} // namespace TamsikSplitter
