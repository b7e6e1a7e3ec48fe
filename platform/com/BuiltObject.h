#pragma once
// com::BuiltObject: an object of a class of a built component (BuiltFile.h).
//
// A built file keeps a class's public properties, not its code, so the object holds one value per
// property, readable and writable by name (Empty until set); any other name raises 438. CreateObject
// makes one when a class's registered server (InprocServer32, or LocalServer32 for an ActiveX EXE)
// is a built file.
#include "platform/com/BuiltFile.h"
#include "platform/com/Dispatch.h"

#include <map>
#include <memory>
#include <string>

namespace com {

class BuiltObject : public Dispatch {
public:
    explicit BuiltObject(const BuiltClass& builtClass);

    const std::string& ClassName() const noexcept { return m_class.name; }
    const std::string& ProgId() const noexcept { return m_class.progId; }
    bool IsUserControl() const noexcept { return m_class.userControl; }

private:
    BuiltClass m_class;
    std::map<std::string, vb::Variant> m_values;
};

// True when the file at the native path starts as a built file does: only a regular file is looked
// into (the type checked on the opened file, a pipe never waited on), and only its first bytes read.
bool IsBuiltFile(const std::filesystem::path& nativePath);

// The object of the class `clsid` that the built file at the Windows path serves; raises 429 when
// the file does not serve it.
std::shared_ptr<BuiltObject> CreateBuiltObject(const GUID& clsid, const std::string& windowsPath);

} // namespace com
