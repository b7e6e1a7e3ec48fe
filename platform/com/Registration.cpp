/*
 * Writes and removes COM class, type-library and interface entries under HKEY_CLASSES_ROOT, and
 * reads them back. Each public write runs inside Hive, so a registry failure anywhere in a
 * multi-key write becomes a VB PermissionDenied error, and the keys written before it stay in
 * place. Look-ups go through Default, which turns a missing or unreadable value into an empty
 * optional and never raises. All keys are built from GUID::ToString, so writers and readers share
 * one braced upper-case form.
 */
#include "platform/com/Registration.h"

#include "platform/vb/Error.h"
#include "platform/win/Registry.h"

namespace com {

namespace {

using win::HKEY_CLASSES_ROOT;
namespace Registry = win::Registry;

// Each interface that RegisterInterface writes names this one proxy/stub class.
constexpr std::string_view kDispatchProxy = "{00020424-0000-0000-C000-000000000046}";

std::string ClassKey(const GUID& clsid) {
    return "CLSID\\" + clsid.ToString();
}

// Runs a hive operation, turning its failure into the VB error a caller can report.
template <typename F> auto Hive(F&& action) {
    try {
        return action();
    } catch (const win::RegistryError& e) {
        vb::Raise(vb::err::PermissionDenied, "Registry", e.what());
    }
}

void SetDefault(std::string_view path, std::string_view value) {
    // The empty value name addresses the key's default value.
    Registry::SetString(HKEY_CLASSES_ROOT, path, "", value);
}

std::optional<std::string> Default(std::string_view path) {
    try {
        return Registry::GetString(HKEY_CLASSES_ROOT, path, "");
    } catch (const win::RegistryError&) {
        return std::nullopt;
    }
}

} // namespace

void RegisterClass(const ClassRegistration& r) {
    Hive([&] {
        const std::string key = ClassKey(r.clsid);
        const std::string clsid = r.clsid.ToString();
        SetDefault(key, r.description);
        // The server subkey is LocalServer32 for a program and InprocServer32 for a library, and
        // only the library form gets a ThreadingModel value.
        const std::string server = key + (r.localServer ? "\\LocalServer32" : "\\InprocServer32");
        SetDefault(server, r.serverPath);
        if (!r.localServer)
            Registry::SetString(HKEY_CLASSES_ROOT, server, "ThreadingModel", r.threadingModel);
        if (r.typeLib)
            SetDefault(key + "\\TypeLib", r.typeLib->ToString());
        if (!r.version.empty())
            SetDefault(key + "\\VERSION", r.version);
        // An empty ProgID ends the write here, so no ProgID keys are created and the class is
        // reachable by CLSID only.
        if (r.progId.empty())
            return;
        // The ProgID is written both ways: under the class key, and as its own top-level key
        // pointing back with the CLSID, which CLSIDFromProgID and UnregisterClass read.
        SetDefault(key + "\\ProgID", r.progId);
        SetDefault(r.progId, r.description);
        SetDefault(r.progId + "\\CLSID", clsid);
    });
}

void UnregisterClass(const GUID& clsid) {
    Hive([&] {
        // The ProgID must be read before the class key is deleted, because its only record lives
        // under that key.
        if (const auto progId = Default(ClassKey(clsid) + "\\ProgID"); progId && !progId->empty()) {
            // Only when the ProgID still names this class: another server may have taken it over.
            if (CLSIDFromProgID(*progId) == clsid)
                Registry::DeleteTree(HKEY_CLASSES_ROOT, *progId);
        }
        Registry::DeleteTree(HKEY_CLASSES_ROOT, ClassKey(clsid));
    });
}

void RegisterTypeLib(const TypeLibRegistration& r) {
    Hive([&] {
        const std::string key = "TypeLib\\" + r.libid.ToString() + "\\" + r.version;
        SetDefault(key, r.description);
        SetDefault(key + "\\0\\win32", r.path);
        SetDefault(key + "\\FLAGS", "0");
        SetDefault(key + "\\HELPDIR", r.helpDir);
    });
}

void UnregisterTypeLib(const GUID& libid, std::string_view version) {
    Hive([&] {
        const std::string library = "TypeLib\\" + libid.ToString();
        Registry::DeleteTree(HKEY_CLASSES_ROOT, library + "\\" + std::string(version));
        // KeyExists is checked first so SubKeys is only asked about a key that is there; the
        // library key goes only when no other version remains under it.
        if (Registry::KeyExists(HKEY_CLASSES_ROOT, library) &&
            Registry::SubKeys(HKEY_CLASSES_ROOT, library).empty())
            Registry::DeleteTree(HKEY_CLASSES_ROOT, library);
    });
}

void RegisterInterface(const InterfaceRegistration& r) {
    Hive([&] {
        const std::string key = "Interface\\" + r.iid.ToString();
        SetDefault(key, r.name);
        SetDefault(key + "\\ProxyStubClsid32", kDispatchProxy);
        SetDefault(key + "\\TypeLib", r.typeLib.ToString());
        // Version is a named value beside the default {libid} value on the same key.
        Registry::SetString(HKEY_CLASSES_ROOT, key + "\\TypeLib", "Version", r.version);
    });
}

void UnregisterInterface(const GUID& iid) {
    Hive([&] { Registry::DeleteTree(HKEY_CLASSES_ROOT, "Interface\\" + iid.ToString()); });
}

std::optional<GUID> CLSIDFromProgID(std::string_view progId) {
    // An empty ProgID would make the path "\CLSID" at the hive root, so it is refused before any
    // read.
    if (progId.empty())
        return std::nullopt;
    const auto text = Default(std::string(progId) + "\\CLSID");
    // A value that is present but not a braced GUID yields nothing, as a missing one does.
    return text ? GUID::TryParse(*text) : std::nullopt;
}

std::optional<std::string> ProgIDFromCLSID(const GUID& clsid) {
    return Default(ClassKey(clsid) + "\\ProgID");
}

std::optional<std::string> InprocServerPath(const GUID& clsid) {
    return Default(ClassKey(clsid) + "\\InprocServer32");
}

std::optional<std::string> LocalServerPath(const GUID& clsid) {
    return Default(ClassKey(clsid) + "\\LocalServer32");
}

std::optional<std::string> TypeLibPath(const GUID& libid, std::string_view version) {
    // Reads the default value of the \0\win32 subkey, where RegisterTypeLib stores the path.
    return Default("TypeLib\\" + libid.ToString() + "\\" + std::string(version) + "\\0\\win32");
}

} // namespace com
