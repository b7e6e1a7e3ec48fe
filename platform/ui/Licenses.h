#pragma once
// ui::LicenseList: VB's Licenses collection, the license keys of control classes added at run time.
//
// No control class of the toolkit or the system asks for a license, so Controls.Add never looks here;
// the list is kept so that programs that add keys before Controls.Add run as written.
//   - Add(progId, key) keeps the key under the ProgID (compared without regard to case) and answers it.
//     An empty ProgID is error 5; a ProgID added before is error 457 (the collection's "This key is
//     already associated with an element of this collection": VB's own number for this case is not
//     documented, so the collection's is used).
//   - Remove(progId) forgets it; error 5 when it is not there.
#include <map>
#include <string>

#include "platform/ui/Property.h"
#include "platform/vb/Text.h"

namespace ui {

class LicenseList {
public:
    std::string Add(const std::string& progId, const std::string& key = {});
    void Remove(const std::string& progId);
    int Count() const noexcept { return static_cast<int>(m_keys.size()); }
    bool Contains(const std::string& progId) const { return m_keys.count(progId) != 0; }
    void Clear() noexcept { m_keys.clear(); }

private:
    std::map<std::string, std::string, vb::NoCaseLess> m_keys;
};

// The process's one list.
LicenseList& Licenses();

} // namespace ui
