/*
 * Turns a class recorded in a built file into a live object that holds only that class's property
 * values, and tells built files apart from real server libraries by their opening bytes.
 * CreateBuiltObject reads and parses the whole file, then copies the matching class into a new
 * BuiltObject.
 */
#include "platform/com/BuiltObject.h"

#include "platform/vb/Error.h"
#include "platform/win/Files.h"

namespace com {

BuiltObject::BuiltObject(const BuiltClass& builtClass) : m_class(builtClass) {
    for (const auto& property : m_class.properties) {
        // Indexing the map inserts an Empty value, so every property exists before its first Let;
        // each lambda captures its own copy of the property name as its key.
        m_values[property];
        DeclareProperty(
            property, [this, property] { return m_values[property]; },
            [this, property](const vb::Variant& value) { m_values[property] = value; });
    }
}

bool IsBuiltFile(const std::filesystem::path& nativePath) {
    static constexpr std::string_view start = "TAMSIK-BUILT ";
    // Only a regular file is looked into, checked on the file opened (without waiting on a pipe).
    const auto head = win::ReadFileStart(nativePath, start.size());
    // A file shorter than the marker, or one that cannot be read, gives no head or a shorter one,
    // so it is not taken for a built file.
    return head && *head == start;
}

std::shared_ptr<BuiltObject> CreateBuiltObject(const GUID& clsid, const std::string& windowsPath) {
    const BuiltFile file = BuiltFile::Read(windowsPath);
    const BuiltClass* built = file.FindClass(clsid);
    if (!built)
        vb::Raise(vb::err::CannotCreateObject, "", windowsPath + " does not serve " + clsid.ToString());
    return std::make_shared<BuiltObject>(*built);
}

} // namespace com
