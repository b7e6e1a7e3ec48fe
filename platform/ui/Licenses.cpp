/*
 * Keeps the process-wide map from ProgID to key behind VB's Licenses collection, raising VB errors
 * for a bad Add or Remove.
 */
#include "platform/ui/Licenses.h"

#include "platform/vb/Error.h"

namespace ui {

std::string LicenseList::Add(const std::string& progId, const std::string& key) {
    if (progId.empty())
        vb::Raise(vb::err::InvalidProcedureCall, "Licenses.Add");
    if (Contains(progId))
        vb::Raise(vb::err::KeyAlreadyAssociated, "Licenses.Add");
    // The key is stored as given, even when empty, and the same string is answered.
    m_keys.emplace(progId, key);
    return key;
}

void LicenseList::Remove(const std::string& progId) {
    if (m_keys.erase(progId) == 0)
        vb::Raise(vb::err::InvalidProcedureCall, "Licenses.Remove");
}

LicenseList& Licenses() {
    // Created on the first call and kept for the life of the process.
    static LicenseList licenses;
    return licenses;
}

} // namespace ui
