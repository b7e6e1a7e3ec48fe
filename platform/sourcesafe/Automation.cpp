#include "platform/sourcesafe/Automation.h"

#include "platform/com/CreateObject.h"
#include "platform/sourcesafe/VSSDatabase.h"

namespace sourcesafe {

com::GUID DatabaseClassId() {
    return com::GUID::Parse("{E4292BE7-B7FE-40CD-92B0-37CF0C6EC5BC}");
}

com::GUID DatabaseIndependentClassId() {
    return com::GUID::Parse("{A19BC9FE-B02C-424C-853B-25A2CEEB5945}");
}

void RegisterAutomation() {
    // The factory registry keeps one ProgID per class, so the version-independent name has a class
    // identifier of its own; both create the same object.
    auto factory = [] { return vb::ObjectRef(std::make_shared<VSSDatabase>()); };
    com::RegisterFactory(DatabaseClassId(), "SourceSafe.0", factory);
    com::RegisterFactory(DatabaseIndependentClassId(), "SourceSafe", factory);
}

} // namespace sourcesafe
